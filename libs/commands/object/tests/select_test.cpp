// Selection walks, shape conversion, text frame options and anchor moves.
#include "object_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::Fixture;

TEST(SelectWalks, StackingOrderSkipsLockedAndHiddenObjects) {
  Fixture f;
  // All three have the same box, so only the order of creation, a at the back and c in front,
  // tells them apart.
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1}), c = f.rect({0, 0, 1, 1});
  f.slot().selection = {};
  // With nothing selected, a walk downwards begins at the front.
  EXPECT_EQ(f.run("select.nextBelow", "{}"), fmt::format(R"({{"id":{}}})", c.value));
  EXPECT_EQ(f.run("select.nextBelow", "{}"), fmt::format(R"({{"id":{}}})", b.value));
  EXPECT_EQ(f.run("select.lastBelow", "{}"), fmt::format(R"({{"id":{}}})", a.value));
  // At the back there is nothing further below: the walk stays on a and doesn't wrap to the front.
  EXPECT_EQ(f.run("select.nextBelow", "{}"), fmt::format(R"({{"id":{}}})", a.value));
  EXPECT_EQ(f.run("select.firstAbove", "{}"), fmt::format(R"({{"id":{}}})", c.value));
  // The same at the other end, where the frontmost object stays selected.
  EXPECT_EQ(f.run("select.nextAbove", "{}"), fmt::format(R"({{"id":{}}})", c.value));
  // A locked selected object is not a candidate: next above starts from the back.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, c)->locked = true; });
  EXPECT_EQ(f.run("select.nextAbove", "{}"), fmt::format(R"({{"id":{}}})", a.value));
  // Everything on a hidden layer: nothing to walk to, the selection stays.
  f.edit([&](doc::Document& d) { d.layers.front().visible = false; });
  // Kept to show that a walk without a target doesn't count as a change.
  const auto generation = f.slot().generation;
  EXPECT_EQ(f.run("select.firstAbove", "{}"), "null");
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{a.value});
  EXPECT_EQ(f.slot().generation, generation);
}

TEST(SelectWalks, GroupsContainersAndContent) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1}), c = f.rect({0, 0, 1, 1});
  const json::Value g = testing::parse(f.run("object.group", fmt::format(R"({{"ids":[{},{},{}]}})", a.value, b.value, c.value)));
  const ItemId group(g["id"].get_u64().value());
  // The new group is what is selected after grouping, and its content is the rearmost member.
  EXPECT_EQ(f.run("select.content", "{}"), fmt::format(R"({{"id":{}}})", a.value));
  // Next goes towards the back and previous towards the front, and both wrap. From a, the
  // rearmost, next lands on c; previous returns to a and then steps up to b.
  EXPECT_EQ(f.run("select.nextInGroup", "{}"), fmt::format(R"({{"id":{}}})", c.value));
  EXPECT_EQ(f.run("select.previousInGroup", "{}"), fmt::format(R"({{"id":{}}})", a.value));
  EXPECT_EQ(f.run("select.previousInGroup", "{}"), fmt::format(R"({{"id":{}}})", b.value));
  // A member counts as its outermost group in the stacking order.
  EXPECT_EQ(f.run("select.nextAbove", "{}"), fmt::format(R"({{"id":{}}})", group.value));
  // A group that lies directly on the spread has no container, and it stays selected.
  EXPECT_EQ(f.run("select.container", "{}"), "null");
  f.slot().selection.items = {b.value};
  EXPECT_EQ(f.run("select.container", "{}"), fmt::format(R"({{"id":{}}})", group.value));
  // The walks ignore `ids`: content of the selected group is its first member.
  EXPECT_EQ(f.run("select.content", fmt::format(R"({{"ids":[{}]}})", c.value)), fmt::format(R"({{"id":{}}})", a.value));
  // The call before left a selected, an empty frame with nothing inside to select.
  EXPECT_EQ(f.run("select.content", "{}"), "null");
}

TEST(ConvertShape, TableOfShapesAndRefusals) {
  struct Case {
    std::string_view to;
    Box box;
    doc::Shape shape;
    doc::CornerShape corner;
    // The sizes fit a sixth of the shorter side, held between 1 and 12: 30 gives 5, 3 would give
    // 0.5 and gets 1, and 300 would give 50 and gets 12.
    double size;
  } cases[] = {
      {"roundedRectangle", {0, 0, 30, 90}, doc::Shape::kRectangle, doc::CornerShape::kRounded, 5},
      {"beveledRectangle", {0, 0, 3, 90}, doc::Shape::kRectangle, doc::CornerShape::kBevel, 1},
      {"inverseRoundedRectangle", {0, 0, 300, 600}, doc::Shape::kRectangle, doc::CornerShape::kInverseRounded, 12},
      {"ellipse", {0, 0, 30, 90}, doc::Shape::kOval, doc::CornerShape::kNone, 0},
      {"triangle", {0, 0, 30, 90}, doc::Shape::kPolygon, doc::CornerShape::kNone, 0},
      {"orthogonalLine", {0, 0, 50, 50}, doc::Shape::kGraphicLine, doc::CornerShape::kNone, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    const ItemId id = f.rect(c.box);
    // No ids are passed, so the command works on the selection, which is the rectangle just made.
    EXPECT_EQ(f.run("object.convertShape", fmt::format(R"({{"to":"{}"}})", c.to)), R"({"changed":1})") << c.to;
    EXPECT_EQ(f.item(id).shape, c.shape) << c.to;
    EXPECT_EQ(f.item(id).extras->corners->corners[2].shape, c.corner) << c.to;
    EXPECT_EQ(f.item(id).extras->corners->corners[2].size, c.size) << c.to;
    // The line runs level through the middle of the 50 by 50 box, at y = 25, so its bounds have no
    // height. The other shapes keep the box they were converted in.
    EXPECT_EQ(box_text(f.bounds(id)), c.to == "orthogonalLine" ? "0 25 50 25" : box_text(c.box)) << c.to;
  }
  Fixture f;
  const ItemId rect = f.rect({0, 0, 10, 10});
  const json::Value text = testing::parse(f.run("frame.create", R"({"rect":[0,0,10,10],"content":"text","caret":false})"));
  const ItemId frame(text["id"].get_u64().value());
  // The rectangle is converted first, then the text frame refuses: nothing stays changed.
  testing::expect_refused_unchanged(f, "object.convertShape", fmt::format(R"({{"to":"line","ids":[{},{}]}})", rect.value, frame.value),
                                    "invalid parameters for `object.convertShape`: a text frame can't become a line");
  EXPECT_EQ(f.item(rect).shape, doc::Shape::kRectangle);
  // Shape names are case-sensitive too; `ellipse` in the table above is accepted.
  testing::expect_refused_unchanged(f, "object.convertShape", R"({"to":"Ellipse"})",
                                    "invalid parameters for `object.convertShape`: unknown shape `Ellipse`");
  testing::expect_refused_unchanged(f, "object.convertShape", R"({"to":5})",
                                    "invalid parameters for `object.convertShape`: `to` must be a string");
}

TEST(TextFrameOptions, ColumnsInsetsAndTheColumnRule) {
  Fixture f;
  const json::Value made = testing::parse(f.run("frame.create", R"({"rect":[0,0,100,100],"content":"text","caret":false})"));
  const ItemId id(made["id"].get_u64().value());
  // Looks the options up afresh each time, as the reference may not outlive the next edit.
  auto options = [&]() -> const doc::TextFrameOptions& { return f.item(id).content.text()->options; };
  struct Case {
    std::string_view params;
    std::uint32_t columns;
    doc::Insets inset;
    // Stands for the rows that give no answer of their own.
    std::string_view answer = R"({"changed":1})";
  } cases[] = {
      // One column already: nothing changes.
      {R"({"columns":0})", 1, {}, R"({"changed":0})"},
      // Forty columns with gutters of 12 pt leave a 100 pt frame no room:
      // kept, and said.
      {R"({"columns":41})", 40, {},
       R"({"changed":1,"warnings":["frame 7: its 40 columns' gutters (39 x 12 pt) are as wide as the frame inside its insets (100 pt) or wider: its text has no room"]})"},
      {R"({"columns":2.5})", 40, {},
       "invalid parameters for `object.textFrameOptions`: `columns` must be a non-negative integer"},
      // A negative count was brought to one column.
      {R"({"columns":-1})", 40, {},
       "invalid parameters for `object.textFrameOptions`: `columns` must be a non-negative integer"},
      {R"({"inset":[10,null,10,null]})", 40, {10, 0, 10, 0},
       R"({"changed":1,"warnings":["frame 7: its 40 columns' gutters (39 x 12 pt) are as wide as the frame inside its insets (100 pt) or wider: its text has no room"]})"},
      {R"({"inset":4,"verticalJustification":"center","columns":3})", 3, {4, 4, 4, 4}},
  };
  // The rows share one frame and build on each other, so their order matters. The refused rows
  // expect the 40 columns left by the row with 41, which is capped at 40. In the inset row the
  // nulls become 0, and the two tens don't narrow the frame, as the warning still says 100 pt.
  // Three columns need only 2 x 12 = 24 pt of the 92 left by insets of 4, so the warning ends
  // there.
  for (const Case& c : cases) {
    EXPECT_EQ(f.run("object.textFrameOptions", c.params), c.answer) << c.params;
    EXPECT_EQ(options().columns, c.columns) << c.params;
    EXPECT_EQ(options().inset, c.inset) << c.params;
  }
  // A null weight is accepted along with the other two settings and doesn't stop them from being
  // stored.
  EXPECT_EQ(f.run("object.textFrameOptions", R"({"columnRuleWeight":null,"columnRuleColor":"[Black]","columnRuleTint":0.5})"),
            R"({"changed":1})");
  // 0.5 has an exact float value, so comparing for equality is sound here.
  EXPECT_EQ(options().column_rule_tint, 0.5f);
  // An enumeration that does not read is refused with the reader's error.
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"verticalJustification":"middle","columns":2})",
                                    "invalid parameters for `object.textFrameOptions`: `verticalJustification`: "
                                    "unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`");
  // An inset that is not one number or four is refused, not passed over.
  for (const auto& [params, error] : {
           // Both members are deduced as const char pointers, which gives the pairs one common
           // type, as a braced list in a range-based for needs.
           std::pair{R"({"inset":[10,10]})", "`inset`: invalid length 2, expected an array of length 4"},
           std::pair{R"({"inset":"x"})", "`inset`: invalid type: string \"x\", expected an array of length 4"},
           std::pair{R"({"inset":[1,"2",3,4]})", "`inset[1]`: invalid type: string \"2\", expected f64"},
       })
    testing::expect_refused_unchanged(f, "object.textFrameOptions", params,
                                      std::string("invalid parameters for `object.textFrameOptions`: ") + error);
  // A tint out of range is refused, unlike a column count that is too high, which is capped.
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"columnRuleTint":1.5})",
                                    "invalid parameters for `object.textFrameOptions`: columnRuleTint must be a tint "
                                    "from 0 to 1, not 1.5");
  // The limits are named in the message, and the value is quoted back as it was given, with its
  // unit.
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"columnRuleWeight":"12pt"})",
                                    "invalid parameters for `object.textFrameOptions`: columnRuleWeight must be a "
                                    "number of points from 0 to 1000, not \"12pt\"");
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"columnRuleColor":"Nope"})",
                                    "invalid parameters for `object.textFrameOptions`: `columnRuleColor`: no swatch `Nope`");
  // A value that is no name is refused the same way, with the value.
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"columnRuleColor":5})",
                                    "invalid parameters for `object.textFrameOptions`: no swatch 5");
  testing::expect_refused_unchanged(f, "object.textFrameOptions", R"({"columnRuleColor":"Black"})",
                                    "invalid parameters for `object.textFrameOptions`: `columnRuleColor`: no swatch "
                                    "`Black` (did you mean `[Black]`?)");

  // With only a text insertion point, the frames of its story change.
  const StoryId story(made["story"].get_u64().value());
  f.slot().selection = {};
  // The caret names the story and the frame it stands in, while no item is selected.
  f.slot().selection.text = engine::TextCaret{story, 0, 0, id, std::nullopt};
  // A negative gutter is brought to 0. The direction of the text belongs to the story and not to
  // the frame, so it is read from there below.
  EXPECT_EQ(f.run("object.textFrameOptions", R"({"gutter":-3,"vertical":true})"), R"({"changed":1})");
  EXPECT_EQ(options().gutter, 0);
  EXPECT_TRUE(f.doc().stories.at(story)->vertical);
}

TEST(MoveAnchors, HandlesMirrorOnSmoothAnchorsAndShapesBecomePaths) {
  Fixture f;
  const ItemId rect = f.rect({0, 0, 10, 10});
  // The turn, 0.5 radians, makes the item's axes differ from the spread's, so a shift applied in
  // the wrong coordinates would show.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, rect)->xf = Transform::rotate(0.5); });
  // Taken through the item's transform, as dx and dy are meant in spread coordinates.
  const Point before = f.item(rect).xf.apply(f.item(rect).path.subpaths[0].anchors[1].p);
  // Each pair is a sub-path and an anchor in it. There is no sub-path 9, and the call passes over
  // that pair and still moves the other.
  EXPECT_EQ(f.run("path.moveAnchors", fmt::format(R"({{"id":{},"anchors":[[0,1],[9,0]],"dx":3,"dy":4}})", rect.value)),
            "null");
  const Point after = f.item(rect).xf.apply(f.item(rect).path.subpaths[0].anchors[1].p);
  EXPECT_NEAR(after.x - before.x, 3, 1e-9);
  EXPECT_NEAR(after.y - before.y, 4, 1e-9);
  // With a corner moved, the outline is no longer a rectangle, so the item can't go on being
  // treated as one.
  EXPECT_EQ(f.item(rect).shape, doc::Shape::kPath);

  // The middle anchor is smooth: its handles at 40 and 60 lie in line on both sides of 50.
  const json::Value curve = testing::parse(f.run(
      "path.create", R"({"anchors":[{"p":[0,0]},{"p":[50,0],"in":[40,0],"out":[60,0]},{"p":[100,0]}]})"));
  const ItemId id(curve["id"].get_u64().value());
  EXPECT_EQ(f.run("path.moveAnchors", fmt::format(R"({{"id":{},"anchors":[[0,1]],"dx":10,"dy":0,"handle":"out"}})", id.value)),
            "null");
  // The out handle goes from 60 to 70, and the other one is mirrored through the anchor: 2 * 50 -
  // 70 = 30.
  EXPECT_EQ(f.item(id).path.subpaths[0].anchors[1].in, (Point{30, 0}));
  // The id is required even when there are no anchors to move; the selection doesn't stand in for
  // it.
  EXPECT_EQ(f.run("path.moveAnchors", R"({"anchors":[]})"), "invalid parameters for `path.moveAnchors`: missing id");
}

}  // namespace
}  // namespace qw::commands
