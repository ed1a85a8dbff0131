// The values that commands exchange for anchored-object positions and flex
// layouts: positions as JSON values (keys in byte order) and the
// enumerations read from parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/anchored_json.hpp"
#include "qw/doc/item_json.hpp"

namespace qw::doc {
namespace {

using item_test::reread;

// Goes through a JSON value, not the direct encoder, so the keys come out in byte order, whatever
// order the position's record has. The result is dereferenced without a check, so callers must
// pass positions that can be written.
std::string value_text(const AnchorPosition& p) { return *json::to_compact(json::to_value(p)); }

TEST(FormatItemValues, AnchorPositionsAsValues) {
  // The whole number 2 is written as 2.0 because the offset is a floating-point member.
  EXPECT_EQ(value_text(InlinePosition{2}), R"({"kind":"inline","y_offset":2.0})");
  EXPECT_EQ(value_text(AboveLinePosition{AnchorAlign::kCenter, 3, 4}),
            R"({"align":"center","kind":"aboveLine","space_after":4.0,"space_before":3.0})");
  // A default position still writes its full set of keys. The two point members are integers and
  // appear as 0, while the offsets are floating point and appear as 0.0.
  EXPECT_EQ(value_text(CustomPosition{}),
            R"({"keep_within_column":false,"kind":"custom","object_point":0,"ref_point":0,)"
            R"("x_offset":0.0,"x_relative":"anchor","y_offset":0.0,"y_relative":"anchor"})");
}

TEST(FormatItemValues, EnumerationsFromParameters) {
  // Each row pairs an input with the text written back, or with "error: " and the message. A value
  // name may stand alone or as the single key of a map holding null, and both forms are written
  // back as the plain string. A map with no key and one with two keys give the same error.
  const std::vector<item_test::Case> relative = {
      {R"("pageEdge")", R"("pageEdge")"},
      {R"({"pageEdge":null})", R"("pageEdge")"},
      {R"("PageEdge")",
       "error: unknown variant `PageEdge`, expected one of `anchor`, `textFrame`, `columnEdge`, `pageMargin`, "
       "`pageEdge`"},
      {R"({"pageEdge":true})", "error: invalid type: boolean `true`, expected unit"},
      {R"({"pageEdge":null,"anchor":null})", "error: invalid value: map, expected map with a single key"},
      {"{}", "error: invalid value: map, expected map with a single key"},
      {"4", "error: invalid type: integer `4`, expected string or map"},
  };
  item_test::check_cases<AnchorRelative>(relative);
  // Decoding to the enumerator checks what the name means. Comparing text with text would still
  // pass if two names were swapped in both reading and writing.
  EXPECT_EQ(json::decode_text<FlexDirection>(R"("rowReverse")").value(), FlexDirection::kRowReverse);
  EXPECT_EQ(json::decode_text<FlexJustify>(R"("spaceEvenly")").value(), FlexJustify::kSpaceEvenly);
  EXPECT_EQ(reread<FlexAlign>(R"("middle")"), "error: unknown variant `middle`, expected one of `start`, `center`, `end`");
  EXPECT_EQ(reread<AnchorAlign>("[]"), "error: invalid type: sequence, expected string or map");
}

// The value names of the item format's enumerations, in their order, as
// the unknown-variant error lists them.
template <class E>
std::string names_listed() {
  // No enumeration tested here has a value named "?", so the read fails and its message carries
  // the complete list of names. That makes the order of the names visible without listing the
  // enumerators.
  return reread<E>(R"("?")");
}

TEST(FormatItemValues, EnumerationNamesInOrder) {
  // The prefix stops before "one of" because the wording after it depends on how many names there
  // are.
  const std::string prefix = "error: unknown variant `?`, expected ";
  EXPECT_EQ(names_listed<BlendMode>(),
            prefix + "one of `Normal`, `Darken`, `Multiply`, `ColorBurn`, `Lighten`, `Screen`, `ColorDodge`, "
                     "`Overlay`, `SoftLight`, `HardLight`, `Difference`, `Exclusion`, `Hue`, `Saturation`, `Color`, "
                     "`Luminosity`");
  EXPECT_EQ(names_listed<Fitting>(), prefix + "one of `none`, `fillProportionally`, `fitProportionally`, "
                                              "`fitContentToFrame`, `centerContent`");
  EXPECT_EQ(names_listed<ColumnsKind>(), prefix + "one of `fixedNumber`, `fixedWidth`, `flexibleWidth`");
  EXPECT_EQ(names_listed<FirstBaseline>(),
            prefix + "one of `ascent`, `capHeight`, `leading`, `xHeight`, `fixed`, `emboxHeight`");
  EXPECT_EQ(names_listed<AutoSize>(), prefix + "one of `off`, `heightOnly`, `widthOnly`, `heightAndWidth`, "
                                               "`heightAndWidthProportionally`");
  EXPECT_EQ(names_listed<PathAlign>(), prefix + "one of `baseline`, `ascender`, `descender`, `center`");
  EXPECT_EQ(names_listed<WrapMode>(),
            prefix + "one of `none`, `boundingBox`, `contour`, `jumpObject`, `jumpToNextColumn`");
  EXPECT_EQ(names_listed<FlexJustify>(), prefix + "one of `flexStart`, `center`, `flexEnd`, `spaceBetween`, "
                                                  "`spaceAround`, `spaceEvenly`");
  // With two names the message joins them with "or" and drops "one of", unlike the longer lists
  // around it.
  EXPECT_EQ(names_listed<FlexSize>(), prefix + "`fixed` or `auto`");
  EXPECT_EQ(names_listed<Join>(), prefix + "one of `miter`, `round`, `bevel`");
  EXPECT_EQ(names_listed<AnchorAlign>(), prefix + "one of `left`, `center`, `right`");
  // Every name reads back to the value that wrote it.
  for (std::size_t i = 0; i < enum_names<BlendMode>().size(); ++i) {
    // The cast treats an index into the name table as an enumerator, so the enumerators must count
    // up from 0 in table order without gaps. Inserting a blend mode in one place and not the other
    // would break this.
    auto mode = static_cast<BlendMode>(i);
    EXPECT_EQ(json::read_from_value<BlendMode>(json::to_value(mode)).value(), mode) << i;
  }
}

TEST(FormatItemValues, IdTextsInMessages) {
  EXPECT_EQ(ItemId{0}.display(), "i0");
  EXPECT_EQ(LayerId{3}.display(), "l3");
  // This is the largest unsigned 64-bit number, 2 to the power 64 minus 1. It must appear in full
  // and not turn into a negative number.
  EXPECT_EQ(StoryId{18446744073709551615u}.display(), "s18446744073709551615");
  // The formatter has to give the same text as display(), since messages are built with it.
  EXPECT_EQ(fmt::format("no such item {}", ItemId{12}), "no such item i12");
}

}  // namespace
}  // namespace qw::doc
