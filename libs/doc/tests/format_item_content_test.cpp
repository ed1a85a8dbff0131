// The content of a page item (unassigned, text frame, placed graphic,
// group), text frame options and type on a path, and the item's text wrap,
// liquid rules, export options and flex layout in document.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/item_json.hpp"

namespace qw::doc {
namespace {

using item_test::Case;
using item_test::check_cases;
using item_test::From;
using item_test::read_ok;
using item_test::reread;

// The compact text of options read from an empty record. baselineGrid and path are not in it,
// because both are optional and left out while unset. The rows compare text, so key order counts,
// and so does the number form: columns is an integer and prints as 1, gutter is floating point and
// prints as 12.0.
constexpr std::string_view kDefaultOptions =
    R"({"columns":1,"columnsKind":"fixedNumber","gutter":12.0,"columnWidth":0.0,"balanceColumns":false,)"
    R"("inset":[0.0,0.0,0.0,0.0],"verticalJustification":"top","vjParagraphSpacingLimit":0.0,)"
    R"("firstBaseline":"ascent","firstBaselineMin":0.0,"ignoreWrap":false,"autoSize":"off",)"
    R"("autoSizeRef":4,"columnRule":false,"columnRuleWeight":1.0,"columnRuleColor":"[Black]",)"
    R"("columnRuleTint":1.0,"columnRuleOffset":0.0,"columnRuleTopInset":0.0,"columnRuleBottomInset":0.0})";

// Content reads from an object tagged by "type" or from an array whose first element is the tag
// and whose rest go by position, and it writes back as an object in either case. Lengths in the
// array errors leave the tag out: ["unassigned",3] reports length 1, and ["graphic",12,[100,50]]
// reports 2.
TEST(FormatItemContent, VariantsInBothForms) {
  const std::string text7 = std::string(R"({"type":"text","story":7,"options":)") + std::string(kDefaultOptions) + "}";
  // The last three members have defaults, so the array may stop after "xf". Stopping one element
  // earlier fails, and the message then gives the full member count, 6, not the three that are
  // required.
  const std::string graphic12 =
      R"({"type":"graphic","asset":12,"size":[100.0,50.0],"xf":[1.0,0.0,0.0,1.0,0.0,0.0],)"
      R"("autoFit":"none","fitAlign":4,"crop":[0.0,0.0,0.0,0.0]})";
  // Extra members are ignored in an object but refused in an array, where there is no name to skip
  // by. An empty array reports the same error as an object without a tag. An integer member takes
  // no floating point text, so fitAlign 4.0 fails although its value is whole. Members are read
  // from a collected copy here, which is why five crop numbers give "expected 4 elements in
  // sequence" where a record read directly says "expected fewer elements in array".
  const std::vector<Case> cases = {
      {R"({"type":"unassigned"})", R"({"type":"unassigned"})"},
      {R"(["unassigned"])", R"({"type":"unassigned"})"},
      {R"({"type":"unassigned","story":3})", R"({"type":"unassigned"})"},
      {R"(["unassigned",3])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"({"story":7,"type":"text"})", text7},
      {R"(["text",7])", text7},
      {R"(["graphic",12,[100,50],[1,0,0,1,0,0]])", graphic12},
      {R"(["graphic",12,[100,50]])", "error: invalid length 2, expected struct Graphic with 6 elements"},
      {R"(["text"])", "error: invalid length 0, expected struct TextFrame with 2 elements"},
      {R"({"type":"text"})", "error: missing field `story`"},
      {R"({"type":"group"})", "error: missing field `items`"},
      {R"(["group"])", "error: invalid length 0, expected struct variant Content::Group with 1 element"},
      {R"({"type":"group","items":[]})", R"({"type":"group","items":[]})"},
      {R"({"type":"unassigned","items":[]})", R"({"type":"unassigned"})"},
      {R"({"story":7})", "error: missing field `type`"},
      {"[]", "error: missing field `type`"},
      {R"({"type":"Text"})", "error: unknown variant `Text`, expected one of `unassigned`, `text`, `graphic`, `group`"},
      {R"({"type":1,"story":7})", "error: invalid type: integer `1`, expected variant identifier"},
      {"\"text\"", "error: invalid type: string \"text\", expected internally tagged enum Content"},
      {R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"autoFit":null})",
       "error: invalid type: null, expected string or map"},
      {R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"fitAlign":4.0})",
       "error: invalid type: floating point `4.0`, expected u8"},
      {R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"fitAlign":256})",
       "error: invalid value: integer `256`, expected u8"},
      {R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"crop":[1,2,3]})",
       "error: invalid length 3, expected an array of length 4"},
      {R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"crop":[0,0,0,0,0]})",
       "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"type":"graphic","asset":-1,"size":[1,1],"xf":[1,0,0,1,0,0]})",
       "error: invalid value: integer `-1`, expected u64"},
  };
  check_cases<Content>(cases);
  // Inside a group the tag may be the variant's index.
  EXPECT_EQ(reread<Content>(R"({"type":1,"story":7})", From::kCollected), text7);
  // Indexes count from 0 in the order unassigned, text, graphic, group, so 1 above means text and
  // 4 is the first value out of range. Reordering the variants would change what a stored index
  // means.
  EXPECT_EQ(reread<Content>(R"({"type":4})", From::kCollected),
            "error: invalid value: integer `4`, expected variant index 0 <= i < 4");
  // The u8 range is the limit the reader puts on fitAlign: 9 is kept as given, while 256 fails in
  // the rows above.
  Graphic g = *read_ok<Content>(R"({"type":"graphic","asset":1,"size":[1,1],"xf":[1,0,0,1,0,0],"fitAlign":9})")
                   .graphic();
  EXPECT_EQ(g.fit_align, 9);
}

// Read by itself the record has no tag, so the array starts at the asset, and a wrong type is
// reported against struct Graphic instead of the tagged enum.
TEST(FormatItemContent, StandAloneGraphicHasTheSameMembers) {
  EXPECT_EQ(reread<Graphic>(R"([12,[100,50],[2,0,0,2,5,5],"fitProportionally",0,[1,2,3,4]])"),
            R"({"asset":12,"size":[100.0,50.0],"xf":[2.0,0.0,0.0,2.0,5.0,5.0],)"
            R"("autoFit":"fitProportionally","fitAlign":0,"crop":[1.0,2.0,3.0,4.0]})");
  EXPECT_EQ(reread<Graphic>("7"), "error: invalid type: integer `7`, expected struct Graphic");
  EXPECT_EQ(reread<Graphic>(R"({"asset":1,"size":[1],"xf":[1,0,0,1,0,0]})"),
            "error: invalid length 1, expected an array of length 2");
}

TEST(FormatItemContent, TextFrameOptions) {
  // Of two "columns" the later one wins, and the unknown "foo" is skipped together with its nested
  // value. 4294967296 is 2^32, one more than a u32 holds. These options are read directly from
  // text, so a surplus element gives "expected fewer elements in array", and the single-key form
  // {"top":{}} is refused; the same form passes further down inside a Content.
  const std::vector<Case> cases = {
      {"{}", std::string(kDefaultOptions)},
      {"[]", std::string(kDefaultOptions)},
      {R"({"columns":2,"foo":[1,{}],"columns":3})", R"({"columns":3,)"},
      {R"({"columns":2.0})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"columns":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"columns":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"autoSizeRef":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"gutter":null})", "error: invalid type: null, expected f64"},
      {R"({"balanceColumns":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"inset":[1,2,3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"inset":[1,2,3,4,5]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"baselineGrid":[6]})", "error: invalid length 1, expected a tuple of size 2"},
      {R"({"baselineGrid":12})", "error: invalid type: integer `12`, expected a tuple of size 2"},
      {R"({"path":[5,50,false,"center",1]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"verticalJustification":"middle"})",
       "error: unknown variant `middle`, expected one of `top`, `center`, `bottom`, `justify`"},
      {R"({"verticalJustification":{"top":{}}})", "error: invalid type: map, expected unit"},
      {"\"none\"", "error: invalid type: string \"none\", expected struct TextFrameOptions"},
  };
  // Errors must match in full, but a success only has to start with the expected text, which lets
  // the "columns" row name just the first member.
  for (const Case& c : cases) {
    std::string out = reread<TextFrameOptions>(c.input);
    if (c.expected.starts_with("error")) {
      EXPECT_EQ(out, c.expected) << c.input;
    } else {
      EXPECT_TRUE(out.starts_with(c.expected)) << c.input << " gave " << out;
    }
  }
  // The record has 22 members: the 20 of kDefaultOptions in the same order, then baselineGrid and
  // path, both null here. The final 1 is the 23rd element.
  std::string array23 = "[1,\"fixedNumber\",12,0,false,[0,0,0,0],\"top\",0,\"ascent\",0,false,\"off\",4,false,1,"
                        "\"[Black]\",1,0,0,0,null,null,1]";
  EXPECT_EQ(reread<TextFrameOptions>(array23), "error: invalid length 23, expected fewer elements in array");

  // Neither autoSizeRef 9 nor a column count of 0 is refused or adjusted. A path with just a start
  // takes the defaults for its other members.
  TextFrameOptions o = read_ok<TextFrameOptions>(
      R"({"autoSizeRef":9,"columnRuleTint":0.3,"columns":0,"baselineGrid":[6,12],"path":{"start":10}})");
  EXPECT_EQ(o.auto_size_ref, 9);
  EXPECT_EQ(o.columns, 0u);
  EXPECT_EQ(o.column_rule_tint, 0.3f);
  EXPECT_EQ(o.baseline_grid, (FrameBaselineGrid{6, 12}));
  EXPECT_EQ(o.path, (PathType{10, std::nullopt, false, PathAlign::kBaseline}));
  // The tint is a 32-bit float and must be written with the digits that identify it as one.
  // Widened to a double first, 0.3f would print as 0.30000001192092896.
  std::string out = *json::encode_compact(o);
  EXPECT_NE(out.find(R"("columnRuleTint":0.3,)"), std::string::npos) << out;
  // The two optional members follow all the others once they are set, and the unset "end" of the
  // path is left out instead of being written as null.
  EXPECT_TRUE(out.ends_with(R"("columnRuleBottomInset":0.0,"baselineGrid":[6.0,12.0],)"
                            R"("path":{"start":10.0,"flip":false,"align":"baseline"}})"))
      << out;
  // Null means unset for these two optional members, whereas null for a plain member such as
  // gutter is an error.
  TextFrameOptions unset = read_ok<TextFrameOptions>(R"({"baselineGrid":null,"path":null})");
  EXPECT_EQ(unset, default_text_frame_options());
  // Inside a text frame's content (read from the collected copy) the
  // single-key form may hold an empty object.
  Content c = read_ok<Content>(R"({"type":"text","story":1,"options":{"verticalJustification":{"bottom":{}}}})");
  EXPECT_EQ(c.text()->options->vertical_justification, VerticalJustification::kBottom);
}

TEST(FormatItemContent, PathType) {
  // The array order is start, end, flip, align. Since end is optional, null can hold its place in
  // [5,null,true] so that true still lands on flip; start is not optional and refuses null.
  const std::vector<Case> cases = {
      {"{}", R"({"start":0.0,"flip":false,"align":"baseline"})"},
      {R"([5,null,true])", R"({"start":5.0,"flip":true,"align":"baseline"})"},
      {R"({"end":80,"align":"center"})", R"({"start":0.0,"end":80.0,"flip":false,"align":"center"})"},
      {R"({"start":null})", "error: invalid type: null, expected f64"},
      {R"([1,2,true,"center",0])", "error: invalid length 5, expected fewer elements in array"},
      {"1", "error: invalid type: integer `1`, expected struct PathType"},
  };
  check_cases<PathType>(cases);
}

TEST(FormatItemContent, WrapLiquidExportAndFlex) {
  // An array may stop early, leaving invert and side at their defaults, but offsets must have
  // exactly four numbers: one number does not stand for all four sides.
  check_cases<TextWrap>({
      {"{}", R"({"mode":"none","offsets":[0.0,0.0,0.0,0.0],"invert":false,"side":"bothSides"})"},
      {R"(["boundingBox",[6,6,6,6]])",
       R"({"mode":"boundingBox","offsets":[6.0,6.0,6.0,6.0],"invert":false,"side":"bothSides"})"},
      {R"({"offsets":6})", "error: invalid type: integer `6`, expected an array of length 4"},
      {R"({"offsets":[6,6]})", "error: invalid length 2, expected an array of length 4"},
      {R"({"offsets":null})", "error: invalid type: null, expected an array of length 4"},
      {R"({"side":"outside"})",
       "error: unknown variant `outside`, expected one of `bothSides`, `rightSide`, `leftSide`, "
       "`towardsSpine`, `awayFromSpine`, `largestArea`"},
      {R"(["contour",[0,0,0,0],false,"bothSides",1])", "error: invalid length 5, expected fewer elements in array"},
      {R"({"mode":{"contour":{}}})", "error: invalid type: map, expected unit"},
      {"null", "error: invalid type: null, expected struct TextWrap"},
  });
  // The same text fails in the rows above. Only the collected copy lets an empty object stand for
  // a variant without members.
  EXPECT_EQ(reread<TextWrap>(R"({"mode":{"contour":{}}})", From::kCollected),
            R"({"mode":"contour","offsets":[0.0,0.0,0.0,0.0],"invert":false,"side":"bothSides"})");

  // Three elements fill resizeWidth, resizeHeight and pinTop, and the other pins stay false. There
  // are six members, so a seventh element is an error.
  check_cases<ObjectLiquid>({
      {R"([true,false,true])",
       R"({"resizeWidth":true,"resizeHeight":false,"pinTop":true,"pinBottom":false,"pinLeft":false,"pinRight":false})"},
      {"[true,true,true,true,true,true,true]", "error: invalid length 7, expected fewer elements in array"},
      {R"({"pinTop":1})", "error: invalid type: integer `1`, expected a boolean"},
  });

  check_cases<ExportOptions>({
      {R"({"align":"center"})", R"({"artifact":false,"rasterize":false,"align":"center","pageBreakBefore":false})"},
      {R"({"align":null})", "error: invalid type: null, expected a string"},
  });

  const std::string default_flex =
      R"({"direction":"row","wrap":false,"justify":"flexStart","align":"start","width":"fixed",)"
      R"("height":"fixed","padding":[0.0,0.0,0.0,0.0],"gapH":0.0,"gapV":0.0})";
  // An enum value is a name or an object with that name as its single key and null as its value,
  // so {"center":null} reads as center. Negative padding is kept. The array of ten integers fails
  // on its first element, which must be a direction, before its length matters; the later array
  // with valid elements shows the length error for a tenth element after nine members.
  check_cases<FlexLayout>({
      {"{}", default_flex},
      {"[]", default_flex},
      {R"(["column",true])",
       R"({"direction":"column","wrap":true,"justify":"flexStart","align":"start","width":"fixed",)"
       R"("height":"fixed","padding":[0.0,0.0,0.0,0.0],"gapH":0.0,"gapV":0.0})"},
      {R"({"justify":{"center":null},"width":"auto","gapH":6,"padding":[-2,0,0,0]})",
       R"({"direction":"row","wrap":false,"justify":"center","align":"start","width":"auto",)"
       R"("height":"fixed","padding":[-2.0,0.0,0.0,0.0],"gapH":6.0,"gapV":0.0})"},
      {R"({"justify":{"center":null,"flexEnd":null}})", "error: invalid value: map, expected map with a single key"},
      {R"({"justify":{"center":{}}})", "error: invalid type: map, expected unit"},
      {R"({"width":120})", "error: invalid type: integer `120`, expected string or map"},
      {R"({"gapH":"4"})", "error: invalid type: string \"4\", expected f64"},
      {R"({"padding":[1,2,3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"padding":[0,0,0,0,0]})", "error: invalid length 5, expected fewer elements in array"},
      {R"({"direction":"up"})",
       "error: unknown variant `up`, expected one of `row`, `rowReverse`, `column`, `columnReverse`"},
      {"[1,2,3,4,5,6,7,8,9,10]", "error: invalid type: integer `1`, expected string or map"},
      {R"(["row",false,"flexStart","start","fixed","fixed",[0,0,0,0],0,0,1])",
       "error: invalid length 10, expected fewer elements in array"},
  });
  // Inside a group's item: the empty-object form and the sequence text.
  check_cases<FlexLayout>(
      {
          {R"({"justify":{"center":{}}})",
           R"({"direction":"row","wrap":false,"justify":"center","align":"start","width":"fixed",)"
           R"("height":"fixed","padding":[0.0,0.0,0.0,0.0],"gapH":0.0,"gapV":0.0})"},
          {R"(["row",false,"flexStart","start","fixed","fixed",[0,0,0,0],0,0,1])",
           "error: invalid length 10, expected 9 elements in sequence"},
          {R"({"padding":[0,0,0,0,0]})", "error: invalid length 5, expected 4 elements in sequence"},
      },
      From::kCollected);
}

}  // namespace
}  // namespace qw::doc
