// Fills, strokes, stroke types, named stroke styles and the transparency
// effects in document.json.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/styles_sheet_json.hpp"

namespace qw::doc {
namespace {

using item_test::Case;
using item_test::check_cases;
using item_test::From;
using item_test::read_ok;
using item_test::reread;

// What an empty stroke record writes. gapOverprint, gradientAngle and gradientVector are not in
// it, since they are left out while false or unset.
constexpr std::string_view kBlackStroke =
    R"({"swatch":"[Black]","tint":1.0,"weight":1.0,"type":{"kind":"solid"},"align":"center","cap":"butt",)"
    R"("join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]","gapTint":1.0,)"
    R"("overprint":false})";

// The array order is swatch, tint, gradientAngle, gradientVector, overprint, so a sixth element is
// an error.
TEST(FormatItemPaint, Fill) {
  // The two gradient members are optional: null reads as unset, and an unset one is not written.
  // Tint is a plain number and refuses null. When set, the gradient members are written between
  // tint and overprint, wherever they stood in the input.
  check_cases<Fill>({
      {"{}", R"({"swatch":"[None]","tint":1.0,"overprint":false})"},
      {"[]", R"({"swatch":"[None]","tint":1.0,"overprint":false})"},
      {R"(["[Black]",0.5])", R"({"swatch":"[Black]","tint":0.5,"overprint":false})"},
      {R"({"swatch":"[Paper]","tint":0.5,"gradientAngle":null,"gradientVector":null})",
       R"({"swatch":"[Paper]","tint":0.5,"overprint":false})"},
      {R"({"gradientAngle":30,"gradientVector":[0,0,100,0],"tint":1})",
       R"({"swatch":"[None]","tint":1.0,"gradientAngle":30.0,"gradientVector":[0.0,0.0,100.0,0.0],)"
       R"("overprint":false})"},
      {R"({"gradientVector":[0,0,100]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"gradientVector":[0,0,100,0,1]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"gradientVector":"a"})", "error: invalid type: string \"a\", expected an array of length 4"},
      {R"({"tint":null})", "error: invalid type: null, expected f32"},
      {R"({"tint":"1"})", "error: invalid type: string \"1\", expected f32"},
      {R"(["a",1,null,null,false,1])", "error: invalid length 6, expected fewer elements in array"},
      {"null", "error: invalid type: null, expected struct Fill"},
  });
  EXPECT_EQ(read_ok<Fill>("{}"), default_fill());
}

// A stroke has 16 members, and those not given keep the values of the black stroke. Array elements
// go by position, so in ["[Black]",1,2] the 1 is the tint and the 2 is the weight.
TEST(FormatItemPaint, Stroke) {
  // "width" is not a member name, so that row keeps weight 1.0. The cap rows walk through the
  // forms an enum value may take: a name in exact case, or an object with one key whose value is
  // null. An empty object and an object with two keys get the same error. A stroke type is a
  // tagged record, and the bare string "solid" does not stand for it. In the last row replace
  // swaps all sixteen characters for a list of ones, which fails at the swatch before its length
  // matters.
  check_cases<Stroke>({
      {"{}", std::string(kBlackStroke)},
      {R"({"width":3})", std::string(kBlackStroke)},
      {R"(["[Black]",1,2])",
       R"({"swatch":"[Black]","tint":1.0,"weight":2.0,"type":{"kind":"solid"},"align":"center","cap":"butt",)"
       R"("join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]","gapTint":1.0,)"
       R"("overprint":false})"},
      {R"({"gapOverprint":true,"overprint":true,"gradientAngle":90})",
       R"({"swatch":"[Black]","tint":1.0,"weight":1.0,"type":{"kind":"solid"},"align":"center","cap":"butt",)"
       R"("join":"miter","miterLimit":4.0,"start":"none","end":"none","gapSwatch":"[None]","gapTint":1.0,)"
       R"("overprint":true,"gapOverprint":true,"gradientAngle":90.0})"},
      {R"({"cap":"square"})", "error: unknown variant `square`, expected one of `butt`, `round`, `projecting`"},
      {R"({"cap":"Round"})", "error: unknown variant `Round`, expected one of `butt`, `round`, `projecting`"},
      {R"({"cap":{"round":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"cap":{"round":null,"butt":null}})", "error: invalid value: map, expected map with a single key"},
      {R"({"cap":{}})", "error: invalid value: map, expected map with a single key"},
      {R"({"cap":1})", "error: invalid type: integer `1`, expected string or map"},
      {R"({"cap":true})", "error: invalid type: boolean `true`, expected string or map"},
      {R"({"cap":null})", "error: invalid type: null, expected string or map"},
      {R"({"align":"centre"})", "error: unknown variant `centre`, expected one of `center`, `inside`, `outside`"},
      {R"({"start":"Triangle"})",
       "error: unknown variant `Triangle`, expected one of `none`, `simpleWide`, `simple`, `triangle`, "
       "`triangleWide`, `barbed`, `curved`, `circle`, `circleSolid`, `square`, `squareSolid`, `bar`"},
      {R"({"type":"solid"})", "error: invalid type: string \"solid\", expected internally tagged enum StrokeType"},
      {"[" + std::string(16, '1').replace(0, 16, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1") + "]",
       "error: invalid type: integer `1`, expected a string"},
  });
  // "triangle" is also the beginning of "triangleWide"; reading both at once shows that names are
  // matched whole.
  Stroke s = read_ok<Stroke>(R"({"cap":{"round":null},"start":"triangle","end":"triangleWide"})");
  EXPECT_EQ(s.cap, Cap::kRound);
  EXPECT_EQ(s.start, Arrowhead::kTriangle);
  EXPECT_EQ(s.end, Arrowhead::kTriangleWide);
  // The rows above check the text of the default; this ties it to the function that supplies it,
  // so neither can change alone.
  EXPECT_EQ(read_ok<Stroke>("{}"), default_black_stroke());
  // The single-key form with an empty object only inside a group's item.
  EXPECT_EQ(reread<Stroke>(R"({"cap":{"round":{}}})"), "error: invalid type: map, expected unit");
  EXPECT_EQ(read_ok<Stroke>(R"({"cap":{"round":{}}})", From::kCollected).cap, Cap::kRound);
  // Seventeen elements are one too many.
  EXPECT_EQ(reread<Stroke>(R"(["a",1,1,["solid"],"center","butt","miter",4,"none","none","b",1,false,false,)"
                           R"(null,null,0])"),
            "error: invalid length 17, expected fewer elements in array");
}

TEST(FormatItemPaint, StrokeTypes) {
  // Only dashed, stripes and style have a member, and each requires it, though a dashed pattern
  // may be empty. The other kinds ignore "pattern" in an object but refuse an extra element in an
  // array. A band is a pair of numbers such as [0,0.25]; one number gives "expected a tuple of
  // size 2", and three give the sequence wording, because members of a tagged record are read from
  // a collected copy.
  check_cases<StrokeType>({
      {R"({"kind":"solid"})", R"({"kind":"solid"})"},
      {R"(["solid"])", R"({"kind":"solid"})"},
      {R"({"kind":"solid","pattern":[1,2]})", R"({"kind":"solid"})"},
      {R"({"kind":"wavy","pattern":[1]})", R"({"kind":"wavy"})"},
      {R"({"pattern":[4,2],"kind":"dashed"})", R"({"kind":"dashed","pattern":[4.0,2.0]})"},
      {R"(["dashed",[4,2]])", R"({"kind":"dashed","pattern":[4.0,2.0]})"},
      {R"({"kind":"dashed","pattern":[]})", R"({"kind":"dashed","pattern":[]})"},
      {R"({"kind":"stripes","bands":[[0,0.25],[0.75,0.25]]})",
       R"({"kind":"stripes","bands":[[0.0,0.25],[0.75,0.25]]})"},
      {R"({"kind":"style","name":"Rope"})", R"({"kind":"style","name":"Rope"})"},
      {R"(["solid",1])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"dashed"})", "error: missing field `pattern`"},
      {R"({"kind":"stripes"})", "error: missing field `bands`"},
      {R"({"kind":"style"})", "error: missing field `name`"},
      {R"(["dashed"])", "error: invalid length 0, expected struct variant StrokeType::Dashed with 1 element"},
      {R"(["stripes"])", "error: invalid length 0, expected struct variant StrokeType::Stripes with 1 element"},
      {R"(["style"])", "error: invalid length 0, expected struct variant StrokeType::Style with 1 element"},
      {R"(["dashed",[1],2])", "error: invalid length 2, expected 1 element in sequence"},
      {R"({"kind":"stripes","bands":[[0,0.25,1]]})", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"kind":"stripes","bands":[[0]]})", "error: invalid length 1, expected a tuple of size 2"},
      {R"({"kind":"Dashed","pattern":[1]})",
       "error: unknown variant `Dashed`, expected one of `solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, "
       "`thinThin`, `thickThick`, `thinThickThin`, `thickThinThick`, `wavy`, `hashed`, `stripes`, `style`"},
      {R"({"pattern":[1]})", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"({"kind":1,"pattern":[1]})", "error: invalid type: integer `1`, expected variant identifier"},
      {"\"solid\"", "error: invalid type: string \"solid\", expected internally tagged enum StrokeType"},
      {"null", "error: invalid type: null, expected internally tagged enum StrokeType"},
  });
  // The 13 kinds have indexes 0 to 12 in the order listed by the unknown variant error, so 1 is
  // dashed and 13 is out of range. The second row shows that an index brings the same required
  // members as the name does.
  check_cases<StrokeType>(
      {
          {R"({"kind":1,"pattern":[1]})", R"({"kind":"dashed","pattern":[1.0]})"},
          {R"({"kind":1})", "error: missing field `pattern`"},
          {R"({"kind":13})", "error: invalid value: integer `13`, expected variant index 0 <= i < 13"},
      },
      From::kCollected);
}

TEST(FormatItemPaint, StrokeStyleDefs) {
  // The outer "kind" is a member holding a whole stroke type, which has a "kind" tag of its own.
  // Both members are required, and the inner type may take its array form, as in
  // ["Dots",["dotted"]].
  check_cases<StrokeStyleDef>({
      {R"({"name":"Rope","kind":{"kind":"stripes","bands":[[0,0.5]]}})",
       R"({"name":"Rope","kind":{"kind":"stripes","bands":[[0.0,0.5]]}})"},
      {R"(["Dots",["dotted"]])", R"({"name":"Dots","kind":{"kind":"dotted"}})"},
      {R"({"kind":{"kind":"dotted"}})", "error: missing field `name`"},
      {R"({"name":"A"})", "error: missing field `kind`"},
      {R"(["A"])", "error: invalid length 1, expected struct StrokeStyleDef with 2 elements"},
  });
  // A list stops at its first bad element.
  auto list = json::decode_text<std::vector<StrokeStyleDef>>(R"([{"name":"A","kind":["solid"]},{"name":"B"}])");
  // The valid first element does not give a shortened list: the whole read fails. The check has to
  // stop the test, because the error is taken from the result next.
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().message, "missing field `kind`");
}

TEST(FormatItemPaint, EffectsDefaultsAndOmissions) {
  // The drop shadow and the feather are written even when nothing differs from the defaults. The
  // other seven effects are left out until one of their members changes.
  const std::string default_written =
      R"({"dropShadow":{"on":false,"color":"[Black]","opacity":0.75,"angle":135.0,"distance":7.0,"size":5.0,)"
      R"("spread":0.0},"feather":0.0})";
  // An effect may be given in part, and the members not named keep their defaults, but null is
  // refused for an effect as a whole and for its members. Arrays nested in an effect follow the
  // same length rules: three widths are too few and five are too many. With nine members in
  // Effects, the array of ten fails on its length.
  check_cases<Effects>({
      {"{}", default_written},
      {"[]", default_written},
      {R"({"feather":3})", R"({"dropShadow":{"on":false,"color":"[Black]","opacity":0.75,"angle":135.0,)"
                           R"("distance":7.0,"size":5.0,"spread":0.0},"feather":3.0})"},
      {R"({"feather":"3"})", "error: invalid type: string \"3\", expected f64"},
      {R"({"feather":null})", "error: invalid type: null, expected f64"},
      {R"({"innerGlow":null})", "error: invalid type: null, expected struct InnerGlow"},
      {R"({"dropShadow":{"on":1}})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"dropShadow":{"color":null}})", "error: invalid type: null, expected a string"},
      {R"({"dropShadow":{"opacity":"x"}})", "error: invalid type: string \"x\", expected f32"},
      {R"({"directionalFeather":{"widths":5}})", "error: invalid type: integer `5`, expected an array of length 4"},
      {R"({"directionalFeather":{"widths":[1,2,3]}})", "error: invalid length 3, expected an array of length 4"},
      {R"({"directionalFeather":{"widths":[1,2,3,4,5]}})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"directionalFeather":[true,[0,0,0,0],1]})", "error: invalid length 3, expected fewer elements in array"},
      {R"({"gradientFeather":{"vector":[0,0,10]}})", "error: invalid length 3, expected an array of length 4"},
      {R"({"satin":[false,"[Black]",0.5,120,7,7,false,1]})", "error: invalid length 8, expected fewer elements in array"},
      {"[{},0,{},{},{},{},{},{},{},{}]", "error: invalid length 10, expected fewer elements in array"},
      {"7", "error: invalid type: integer `7`, expected struct Effects"},
  });
  // The same satin array as above, with the same length 8, but from the collected copy the message
  // states the exact count of 7 instead of asking for fewer elements.
  EXPECT_EQ(reread<Effects>(R"({"satin":[false,"[Black]",0.5,120,7,7,false,1]})", From::kCollected),
            "error: invalid length 8, expected 7 elements in sequence");
  EXPECT_EQ(read_ok<Effects>("{}"), Effects{});
  // Nine elements, one for each member. The second is the feather, a plain number, which is why it
  // is 0 between empty objects; those stand for effects left at their defaults.
  EXPECT_EQ(read_ok<Effects>("[{},0,{},{},{},{},{},{},{}]"), Effects{});

  // Short arrays fill an effect from its first member on: [true,"[Paper]"] sets on and color, and
  // [true,10] sets the bevel's on and size. The size of 5 and the depth of 100 checked below are
  // therefore defaults that survived. The unknown "blur" is skipped.
  Effects e = read_ok<Effects>(R"({"dropShadow":[true,"[Paper]"],"bevel":[true,10],"innerShadow":{"size":9},)"
                               R"("outerGlow":{"opacity":2,"size":-3,"blur":4},"innerGlow":[]})");
  EXPECT_TRUE(e.drop_shadow.on);
  EXPECT_EQ(e.drop_shadow.color, "[Paper]");
  EXPECT_EQ(e.drop_shadow.size, 5);
  EXPECT_TRUE(e.bevel.on);
  EXPECT_EQ(e.bevel.size, 10);
  EXPECT_TRUE(e.bevel.global_light);
  EXPECT_EQ(e.bevel.depth, 100);
  EXPECT_EQ(e.inner_shadow.size, 9);
  // Opacity 2 and size -3 are stored as given; reading does not clamp them to a range.
  EXPECT_EQ(e.outer_glow.opacity, 2.0f);
  EXPECT_EQ(e.outer_glow.size, -3);
  EXPECT_EQ(e.inner_glow, Effects{}.inner_glow);
}

// Which effect members the writer puts out: each row changes one thing from
// the defaults and names the piece of text that must (or must not) appear.
TEST(FormatItemPaint, EffectsWrittenOnlyWhereTheyDiffer) {
  // The change is a plain function pointer, so the lambdas in the rows must not capture anything.
  struct Row {
    const char* name;
    void (*change)(Effects&);
    std::string_view piece;
    bool present;
  };
  // An effect is written as soon as one member differs, even while it is off, so that a size of 9
  // on a disabled inner shadow is not lost. globalLight is written only against its own default,
  // which is false for the drop shadow and true for the bevel. That is why "bevel on" expects no
  // "globalLight" at all, although both effects are in the text. Two points are written as four
  // numbers in a row, and the left width is the second of its four.
  const std::vector<Row> rows = {
      {"default", [](Effects&) {}, R"("innerShadow")", false},
      {"drop shadow global light", [](Effects& e) { e.drop_shadow.global_light = true; },
       R"("angle":135.0,"globalLight":true,"distance")", true},
      {"inner shadow on", [](Effects& e) { e.inner_shadow.on = true; },
       R"("innerShadow":{"on":true,"color":"[Black]","opacity":0.75,"angle":135.0,"distance":7.0,"size":7.0,)"
       R"("choke":0.0})", true},
      {"inner shadow off with size 9", [](Effects& e) { e.inner_shadow.size = 9; }, R"("innerShadow")", true},
      {"outer glow in paper", [](Effects& e) { e.outer_glow.color = "[Paper]"; },
       R"("outerGlow":{"on":false,"color":"[Paper]","opacity":0.75,"size":7.0,"spread":0.0})", true},
      {"inner glow in black", [](Effects& e) { e.inner_glow.color = "[Black]"; }, R"("innerGlow")", true},
      {"bevel without global light", [](Effects& e) { e.bevel.global_light = false; },
       R"("bevel":{"on":false,"size":7.0,"depth":100.0,"angle":120.0,"globalLight":false,"highlight")", true},
      {"bevel on", [](Effects& e) { e.bevel.on = true; }, R"("globalLight")", false},
      {"satin at 0.75", [](Effects& e) { e.satin.opacity = 0.75f; }, R"("satin":{"on":false,"color":"[Black]",)"
       R"("opacity":0.75,)", true},
      {"gradient feather with a vector", [](Effects& e) { e.gradient_feather.vector = PointPair{{0, 0}, {10, 0}}; },
       R"("gradientFeather":{"on":false,"radial":false,"angle":0.0,"start":1.0,"end":0.0,)"
       R"("vector":[0.0,0.0,10.0,0.0]})", true},
      {"directional feather width", [](Effects& e) { e.directional_feather.widths.left = 1; },
       R"("directionalFeather":{"on":false,"widths":[0.0,1.0,0.0,0.0]})", true},
      {"directional feather on", [](Effects& e) { e.directional_feather.on = true; },
       R"("directionalFeather":{"on":true,"widths":[0.0,0.0,0.0,0.0]})", true},
      {"drop shadow opacity 0.1", [](Effects& e) { e.drop_shadow.opacity = 0.1f; }, R"("opacity":0.1,)", true},
  };
  for (const Row& row : rows) {
    // Each row starts from fresh defaults. Reusing one record would add the changes up, and a
    // piece could then come from an earlier row.
    Effects e = Effects{};
    row.change(e);
    std::string out = *json::encode_compact(e);
    // One comparison serves both directions: the piece must be found where present is true and
    // must not be found where it is false.
    EXPECT_EQ(out.find(row.piece) != std::string::npos, row.present) << row.name << ": " << out;
    // Every row must also read back equal, which shows that whatever the writer left out is
    // restored by the defaults.
    EXPECT_EQ(read_ok<Effects>(out), e) << row.name;
  }
}

// One reader serves a fill or stroke wherever it stands: an item of a
// spread, an item inside a group, an object style, a cell stroke override.
// An absent stroke record leaves an item unstroked; a stroke record with
// its swatch absent is black, in every one of these places.
TEST(FormatItemPaint, OneFormWhereverFillsAndStrokesStand) {
  // The smallest item used here: it has no stroke record at all, while the next one has an empty
  // record. The difference between those two is what the checks below rest on.
  const std::string item = R"({"id":1,"layer":1,"path":{"subpaths":[]}})";
  const std::string stroked = R"({"id":2,"layer":1,"path":{"subpaths":[]},"stroke":{},"fill":["[Paper]"]})";
  // The group holds the very same two texts, so any difference from the items read at the top
  // level can only come from the reading inside a group.
  const std::string group =
      R"({"id":3,"layer":1,"path":{"subpaths":[]},"content":{"type":"group","items":[)" + item + "," + stroked +
      "]}}";
  Item top = read_ok<Item>(item);
  Item top_stroked = read_ok<Item>(stroked);
  Item g = read_ok<Item>(group);
  // Stops the test if the content is not a group, as the next line goes through the pointer. The
  // size check after it protects the indexing in the same way.
  ASSERT_TRUE(g.content.group());
  const auto& members = g.content.group()->items;
  ASSERT_EQ(members.size(), 2u);
  // Without a stroke record the item takes default_stroke(); with an empty one,
  // default_black_stroke(). Merging the two defaults would put strokes on items that have none.
  EXPECT_EQ(top.stroke, default_stroke());
  EXPECT_EQ(members[0]->stroke, default_stroke());
  EXPECT_EQ(top_stroked.stroke, default_black_stroke());
  EXPECT_EQ(members[1]->stroke, default_black_stroke());
  EXPECT_EQ(top_stroked.fill->swatch, "[Paper]");
  EXPECT_EQ(members[1]->fill, top_stroked.fill);

  // The empty stroke record is black here as well, and a null fill leaves the style without one
  // instead of giving it the default fill.
  ObjectStyle style = read_ok<ObjectStyle>(R"({"name":"Boxed","stroke":{},"fill":null})");
  EXPECT_EQ(style.stroke, default_black_stroke());
  EXPECT_FALSE(style.fill);

  // The "kind" of a cell stroke override holds a whole stroke type, not just its name. The tag
  // therefore appears nested, the bare string "dashed" is refused, and a dashed type still needs
  // its pattern.
  CellStrokeAttrs dotted = read_ok<CellStrokeAttrs>(R"({"kind":{"kind":"dotted"}})");
  EXPECT_EQ(dotted.kind, StrokeType::of(StrokeKind::kDotted));
  EXPECT_EQ(reread<CellStrokeAttrs>(R"({"kind":"dashed"})"),
            "error: invalid type: string \"dashed\", expected internally tagged enum StrokeType");
  EXPECT_EQ(reread<CellStrokeAttrs>(R"({"kind":{"kind":"dashed"}})"), "error: missing field `pattern`");
}

}  // namespace
}  // namespace qw::doc
