// The page item record in document.json: its members, defaults, omissions,
// keyed and positional forms, and groups of items to any depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/item_json.hpp"

namespace qw::doc {
namespace {

using item_test::Case;
using item_test::From;
using item_test::pretty;
using item_test::read_ok;
using item_test::reread;

// A minimal item with the given extra members.
std::string item_with(std::string_view extra) {
  // Id, layer and path are the members without a default, so this is the shortest keyed item that
  // reads.
  std::string s = R"({"id":7,"layer":1,"path":{"subpaths":[]})";
  // The comma is added here, so `extra` must be bare members separated by commas, with none at its
  // start or end. Empty text adds nothing and keeps the JSON valid.
  if (!extra.empty()) s += "," + std::string(extra);
  return s + "}";
}

// This text is compared as a whole, so it pins the order of members, the default values and the
// number format at once. A changed default in any of the nested records shows up here. It also
// serves as input below, as the spelling in which the defaults are written out.
constexpr std::string_view kMinimalWritten =
    R"({"id":7,"layer":1,"shape":"rectangle","path":{"subpaths":[]},)"
    R"("xf":[1.0,0.0,0.0,1.0,0.0,0.0],)"
    R"("fill":{"swatch":"[None]","tint":1.0,"overprint":false},)"
    R"("stroke":{"swatch":"[None]","tint":1.0,"weight":1.0,"type":{"kind":"solid"},"align":"center",)"
    R"("cap":"butt","join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]",)"
    R"("gapTint":1.0,"overprint":false},)"
    R"("corners":{"corners":[{"shape":"none","size":0.0},{"shape":"none","size":0.0},)"
    R"({"shape":"none","size":0.0},{"shape":"none","size":0.0}]},)"
    R"("opacity":1.0,"blend":"Normal",)"
    R"("effects":{"dropShadow":{"on":false,"color":"[Black]","opacity":0.75,"angle":135.0,)"
    R"("distance":7.0,"size":5.0,"spread":0.0},"feather":0.0},)"
    R"("wrap":{"mode":"none","offsets":[0.0,0.0,0.0,0.0],"invert":false,"side":"bothSides"},)"
    R"("locked":false,"hidden":false,"nonprinting":false,"objectStyle":"",)"
    R"("content":{"type":"unassigned"}})";

TEST(FormatItemRecord, MinimalItemTakesEveryDefaultAndWritesSeventeenMembers) {
  // The struct is checked before the text, so that a wrong default is told apart from a member
  // that is merely written wrongly.
  Item item = read_ok<Item>(item_with(""));
  EXPECT_EQ(item.fill, default_fill());
  EXPECT_EQ(item.stroke, default_stroke());
  EXPECT_EQ(item.extras->effects, Effects{});
  EXPECT_EQ(item.object_style, "");
  EXPECT_EQ(item.content.kind(), ContentKind::kUnassigned);
  EXPECT_EQ(item.opacity, 1.0f);
  EXPECT_TRUE(item.xf.is_identity());
  EXPECT_EQ(reread<Item>(item_with("")), kMinimalWritten);
}

// The rarely set members live in one record that every item read with
// their defaults shares, whether the file leaves them out or spells them
// out; an item given one of them has a record of its own.
TEST(FormatItemRecord, ItemsReadWithTheDefaultsShareOneRecordOfTheRarelySetMembers) {
  // A default-constructed item supplies the shared record that the items read below are compared
  // with. `same_as` is used instead of `==` because an equal but separate record would also pass a
  // comparison of values.
  const Item fresh;
  // Both ways of reading are tried, since an item inside a group arrives through the collected
  // form and must share the record too.
  for (From from : {From::kTree, From::kCollected}) {
    // The three texts leave the members out, give those that are written by default, and give the
    // remaining ones as null, empty or zero.
    const std::vector<std::string> defaults = {
        item_with(""), std::string(kMinimalWritten),
        item_with(R"("overrides":null,"label":"","altText":"","liquid":null,"exportOptions":{},)"
                  R"("formField":null,"liveCaption":null,"pdfHiddenLayers":[],"media":null,"button":null,)"
                  R"("states":[],"activeState":0,"xmlTag":"","flex":null)")};
    for (const std::string& text : defaults)
      EXPECT_TRUE(read_ok<Item>(text, from).extras.same_as(fresh.extras)) << text;
    // Setting two rarely set members must detach the item from the shared record.
    const Item labelled = read_ok<Item>(item_with(R"("label":"kept","overrides":12)"), from);
    EXPECT_FALSE(labelled.extras.same_as(fresh.extras));
    EXPECT_EQ(labelled.extras->label, "kept");
    EXPECT_EQ(labelled.extras->overrides, ItemId{12});
    // Detaching the outer record does not detach the records inside it: the untouched wrap is
    // still the shared one.
    EXPECT_TRUE(labelled.extras->wrap.same_as(fresh.extras->wrap));
    // The shared record must not change when an item sets a member. Otherwise the override 12
    // would appear in every item that still has the defaults.
    EXPECT_FALSE(fresh.extras->overrides.has_value());
  }
}

TEST(FormatItemRecord, MembersReadAndWrittenByTheirRules) {
  // The first three rows show that the missing member reported is the first in the order id,
  // layer, path. Having a default does not make a member accept null: `name`, `states`, `fill` and
  // `exportOptions` may be absent but not null.
  const std::vector<Case> cases = {
      {R"({"id":7,"layer":1})", "error: missing field `path`"},
      {R"({"id":7})", "error: missing field `layer`"},
      {"{}", "error: missing field `id`"},
      {R"({"id":-7,"layer":1,"path":{"subpaths":[]}})", "error: invalid value: integer `-7`, expected u64"},
      {item_with(R"("name":null)"), "error: invalid type: null, expected a string"},
      {item_with(R"("exportOptions":null)"), "error: invalid type: null, expected struct ExportOptions"},
      {item_with(R"("activeState":-1)"), "error: invalid value: integer `-1`, expected usize"},
      {item_with(R"("opacity":"1")"), "error: invalid type: string \"1\", expected f32"},
      {item_with(R"("xf":[1,0,0,1,5])"), "error: invalid length 5, expected an array of length 6"},
      {item_with(R"("xf":{})"), "error: invalid type: map, expected an array of length 6"},
      {item_with(R"("states":null)"), "error: invalid type: null, expected a sequence"},
      {item_with(R"("fill":null)"), "error: invalid type: null, expected struct Fill"},
      {item_with(R"("shape":"square")"),
       "error: unknown variant `square`, expected one of `rectangle`, `oval`, `polygon`, "
       "`graphicLine`, `path`, `group`"},
      {"\"item\"", "error: invalid type: string \"item\", expected struct Item"},
      {"12", "error: invalid type: integer `12`, expected struct Item"},
      {"null", "error: invalid type: null, expected struct Item"},
  };
  item_test::check_cases<Item>(cases);
}

// Which members an item writes, and where: each row gives extra members
// read and a piece of the written text that must (or must not) appear.
TEST(FormatItemRecord, OptionalMembersAreWrittenOnlyWhenSet) {
  struct Row {
    std::string_view extra;
    std::string_view piece;
    bool present;
  };
  // Many pieces include neighbouring text to pin the position as well: `name` stands between id
  // and layer, and `overrides` follows content. Null and an empty object differ for an optional
  // record: `liquid` given as null is omitted, but given as {} it is written with all its flags
  // false.
  const std::vector<Row> rows = {
      {R"("overrides":null)", R"("overrides")", false},
      {R"("overrides":12)", R"("content":{"type":"unassigned"},"overrides":12})", true},
      {R"("name":"")", R"("name")", false},
      {R"("name":"Logo")", R"({"id":7,"name":"Logo","layer":1,)", true},
      {R"("exportOptions":{})", R"("exportOptions")", false},
      {R"("exportOptions":{"align":"left"})",
       R"("exportOptions":{"artifact":false,"rasterize":false,"align":"left","pageBreakBefore":false})", true},
      {R"("activeState":0)", R"("activeState")", false},
      {R"("states":["A","B"],"activeState":1)", R"("states":["A","B"],"activeState":1})", true},
      {R"("isolate":false,"knockout":false)", R"("isolate")", false},
      {R"("xmlTag":"fig","isolate":true,"flex":{})", R"("xmlTag":"fig","isolate":true,"flex":{)", true},
      {R"("liquid":{})",
       R"("liquid":{"resizeWidth":false,"resizeHeight":false,"pinTop":false,"pinBottom":false,)"
       R"("pinLeft":false,"pinRight":false})", true},
      {R"("liquid":null)", R"("liquid")", false},
      {R"("opacity":1)", R"("opacity":1.0,)", true},
      {R"("xf":[1,0,0,1,5,5])", R"("xf":[1.0,0.0,0.0,1.0,5.0,5.0])", true},
      {R"("story":{"a":[1,{}]},"Id":3)", R"("story")", false},
      {R"("pdfHiddenLayers":[],"label":"","altText":"")", R"("label")", false},
      {R"("formField":null,"liveCaption":null,"media":null,"button":null,"flex":null)", R"("media")", false},
  };
  for (const Row& row : rows) {
    // The item is read and written again before the search, so the piece is matched against the
    // writer's spelling, with 1 as 1.0, and not against the input.
    std::string out = reread<Item>(item_with(row.extra));
    EXPECT_EQ(out.find(row.piece) != std::string::npos, row.present)
        << row.extra << " gave " << out;
  }
}

TEST(FormatItemRecord, PositionalFormReportsTheFirstMissingRequiredMember) {
  // The length reported is the index of the first required element that is missing, not the number
  // given. For [7], the name at index 1 falls back to its default and the layer at index 2 is
  // missing, hence 2. For [7,"",1], the shape at index 3 has a default and the path at index 4 is
  // missing, hence 4.
  const std::vector<Case> cases = {
      {"[]", "error: invalid length 0, expected struct Item with 34 elements"},
      {"[7]", "error: invalid length 2, expected struct Item with 34 elements"},
      {R"([7,""])", "error: invalid length 2, expected struct Item with 34 elements"},
      {R"([7,"",1])", "error: invalid length 4, expected struct Item with 34 elements"},
      {R"([7,"",1,"oval"])", "error: invalid length 4, expected struct Item with 34 elements"},
  };
  item_test::check_cases<Item>(cases);
  // Five elements reach the last required member, the path, so everything after it takes the same
  // defaults as in the keyed form.
  Item item = read_ok<Item>(R"([7,"",1,"oval",{"subpaths":[]}])");
  EXPECT_EQ(item.shape, Shape::kOval);
  EXPECT_EQ(item.stroke, default_stroke());
  EXPECT_EQ(item.object_style, "");
}

// 35 elements: the 34 members and one more.
std::string item_array_of_35() {
  // The order of elements is the order of members, so a member added or moved in the item must be
  // added or moved here. Content is the 18th element, and the 23rd is {} because the export
  // options refuse null.
  std::string s = R"([7,"",1,"rectangle",{"subpaths":[]},[1,0,0,1,0,0],{},{},)"
                  R"({"corners":[["none",0],["none",0],["none",0],["none",0]]},1,"Normal",{},{},)"
                  R"(false,false,false,"",["unassigned"],null,"","",null,{},null,null,[],null,null,)"
                  R"([],0,"",false,false,null,1])";
  // The surplus element must stay a single character at the end, since the test below cuts exactly
  // three characters, `,1]`, and closes the array again to get 34 elements.
  return s;
}

TEST(FormatItemRecord, TooLongPositionalItemHasItsOwnTextInsideAGroup) {
  std::string items35 = item_array_of_35();
  EXPECT_EQ(reread<Item>(items35), "error: invalid length 35, expected fewer elements in array");
  // The 34 members alone read.
  std::string items34 = items35.substr(0, items35.size() - 3) + "]";
  // Reading the 34 elements proves that the failure above comes from the surplus one and not from
  // a member in the wrong place.
  EXPECT_EQ(read_ok<Item>(items34).content.kind(), ContentKind::kUnassigned);
  // The same array now sits in a group's items, which are read from collected values, and the
  // error names the expected count instead.
  std::string group = item_with(R"("shape":"group","content":{"type":"group","items":[)" + items35 + "]}");
  EXPECT_EQ(reread<Item>(group), "error: invalid length 35, expected 34 elements in sequence");
}

// Inside a group's items tags may be variant indexes and a dataless
// enumeration value may be {"name": {}}; at the top of a spread neither.
TEST(FormatItemRecord, GroupMembersAcceptTheCollectedForms) {
  // Type 2 stands for a graphic here, kind 1 for a dashed stroke and kind 2 for the button action
  // that goes to the last page, as the checks after the loop confirm. These numbers follow the
  // order of the variants, so reordering them would change what such input means.
  const std::string graphic_by_index =
      R"("content":{"type":2,"asset":1,"size":[10,10],"xf":[1,0,0,1,0,0]})";
  const std::string dashed_by_index = R"("stroke":{"type":{"kind":1,"pattern":[4,2]}})";
  const std::string shape_as_map = R"("shape":{"rectangle":{}})";
  const std::string button_by_index = R"("button":{"kind":2})";
  struct Row {
    std::string member;
    std::string top_level_error;
  };
  const std::vector<Row> rows = {
      {graphic_by_index, "error: invalid type: integer `2`, expected variant identifier"},
      {dashed_by_index, "error: invalid type: integer `1`, expected variant identifier"},
      {shape_as_map, "error: invalid type: map, expected unit"},
      {button_by_index, "error: invalid type: integer `2`, expected variant identifier"},
  };
  // Each member is read twice: directly in an item, where it must give its error, and then in an
  // item wrapped in a group, where it must be accepted.
  for (const Row& row : rows) {
    EXPECT_EQ(reread<Item>(item_with(row.member)), row.top_level_error) << row.member;
    std::string group =
        item_with(R"("shape":"group","content":{"type":"group","items":[)" + item_with(row.member) + "]}");
    Item g = read_ok<Item>(group);
    ASSERT_TRUE(g.content.group()) << row.member;
    ASSERT_EQ(g.content.group()->items.size(), 1u);
  }
  // The three indexed forms are put in one child to check the values they give, which the loop
  // does not do. The outer item leaves out its shape, since the content's type alone decides that
  // it holds items.
  Item g = read_ok<Item>(item_with(R"("content":{"type":"group","items":[)" +
                                   item_with(graphic_by_index + "," + dashed_by_index + "," + button_by_index) +
                                   "]}"));
  // This refers into `g`, which therefore has to stay alive and unchanged while the child is
  // checked.
  const Item& child = *g.content.group()->items[0];
  ASSERT_TRUE(child.content.graphic());
  EXPECT_EQ(child.content.graphic()->size, (Size{10, 10}));
  EXPECT_EQ(child.stroke->type, StrokeType::dashed({4, 2}));
  EXPECT_EQ(child.extras->button->kind(), ButtonActionKind::kGoToLastPage);
  // Written back, tags and enumerations are names again.
  std::string out = *json::encode_compact(g);
  // The forms by index are accepted on reading only; the writer gives names, so one save turns
  // them into the usual spelling.
  EXPECT_NE(out.find(R"("type":"graphic")"), std::string::npos);
  EXPECT_NE(out.find(R"({"kind":"dashed","pattern":[4.0,2.0]})"), std::string::npos);
  EXPECT_NE(out.find(R"("button":{"kind":"goToLastPage"})"), std::string::npos);
}

// A group of groups `depth` levels deep, each level holding a drawn frame
// beside the next group.
Item nested_group(int depth) {
  PathData square{{SubPath{{AnchorRepr::corner({0, 0}), AnchorRepr::corner({10, 0}),
                            AnchorRepr::corner({10, 10})},
                           true}}};
  // The leaf has a fill and an effect that differ from the defaults, so the round trip also covers
  // an item with a rarely set record of its own.
  Item leaf = new_item(ItemId{1000}, LayerId{1}, Shape::kPolygon, square);
  leaf.fill->swatch = "[Black]";
  leaf.extras.mut().effects->bevel.on = true;
  // With depth 0 the leaf itself is returned, without a group.
  Item current = leaf;
  // Groups are built from the inside out. For depth 3 the result is group 3, holding frame 502 and
  // group 2, which holds frame 501 and group 1, which holds frame 500 and the leaf 1000. Ids stay
  // distinct while depth is below 500.
  for (int level = 0; level < depth; ++level) {
    Item group = new_item(ItemId{static_cast<std::uint64_t>(level + 1)}, LayerId{1}, Shape::kGroup, PathData{});
    // The offset differs from level to level, so groups swapped or lost on reading would make the
    // trees unequal.
    group.xf = Transform::translate(level, 2 * level);
    Item frame = leaf;
    frame.id = ItemId{static_cast<std::uint64_t>(500 + level)};
    group.content.value = Content::Group{{ItemRef(frame), ItemRef(current)}};
    current = group;
  }
  return current;
}

TEST(FormatItemRecord, NestedGroupsRoundTripByteForByte) {
  // Depth 40 is the deepest that fits in text. A group adds three levels of nesting (item,
  // content, items array) and the leaf adds seven down to the array of a point, so 40 * 3 + 7 =
  // 127, exactly the limit. Deeper nesting inside an item's path would lower the depth that can be
  // saved.
  for (int depth : {3, 40}) {
    Item tree = nested_group(depth);
    std::string text = pretty(tree);
    auto back = json::decode_text<Item>(text);
    ASSERT_TRUE(back) << depth << ": " << back.error().message;
    EXPECT_EQ(*back, tree) << depth;
    // Equal text is checked besides equal items, so saving an unchanged document again gives the
    // same bytes.
    EXPECT_EQ(pretty(*back), text) << depth;
  }
}

TEST(FormatItemRecord, TooDeepGroupsFailWithAClearError) {
  // A tree built in memory deeper than the model allows is never written.
  ASSERT_FALSE(json::encode_compact(nested_group(kMaxItemDepth + 1)));
  // The same depth as a value tree (as a command could pass it) is refused
  // on reading, without unbounded recursion.
  json::Value tree = json::to_value(nested_group(kMaxItemDepth));
  // The outer group adds one level to a tree that already has the most groups allowed. It is put
  // together as values because the text's nesting limit would refuse such a tree before the limit
  // on groups could be reached.
  json::Value outer = json::to_value(new_item(ItemId{99}, LayerId{1}, Shape::kGroup, PathData{}));
  outer.set("content", json::Value::object({{"type", "group"}, {"items", json::Value::array({tree})}}));
  auto read = json::read_from_value<Item>(outer);
  ASSERT_FALSE(read);
  // The message is compared to make sure that the limit on groups stopped the reading, and not
  // some other error in the hand-built content.
  EXPECT_EQ(read.error().message, "groups nested deeper than 64 levels");
  // Groups within the model's limit but beyond the text's nesting limit are
  // refused when written, so no saved text fails to read back.
  auto written = json::encode_compact(nested_group(45));
  // 45 groups are within the model's 64, but they need 45 * 3 = 135 levels before the leaf's own
  // nesting is counted, which is over 127.
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "the value is nested deeper than 127 levels and could not be read back");
  // Whatever is written reads back.
  auto shallow = json::encode_compact(nested_group(30));
  // Depth 30 needs 30 * 3 + 7 = 97 levels, well inside the limit.
  ASSERT_TRUE(shallow);
  EXPECT_TRUE(json::decode_text<Item>(*shallow));
}

}  // namespace
}  // namespace qw::doc
