// IDML numbers, self references, built-in style names, interface colours,
// nested-style delimiters and the enumeration readers.
#include <limits>

#include <gtest/gtest.h>

#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

// Rounding happens at the ninth decimal and trailing zeros are dropped. 2.5e-10 is a quarter of
// the last place and gives 0, while -6e-10 is 0.6 of it and rounds away to -0.000000001. A
// negative value that rounds to nothing must also lose its sign, so -2.5e-10 and -0.0 both print
// as 0. Infinities and NaN have no decimal form and are written as 0.
TEST(IdmlNames, NumbersAreRoundedToNineDecimalsWithoutExponent) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {12.0, "12"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333"},
      {2.5e-10, "0"},
      {-2.5e-10, "0"},
      {-6e-10, "-0.000000001"},
      {72.0000000004, "72"},
      {0.0, "0"},
      {-0.0, "0"},
      {1e15, "1000000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e-10, "0"},
      {-3.5, "-3.5"},
      {12.345, "12.345"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_xml_number(c.x), c.text) << c.x;
  // A value too large to scale by 10^9 keeps all its digits, no exponent.
  std::string huge = format_xml_number(1e300);
  // 1e300 has 301 digits before the decimal point.
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos);
  // The digits may differ from a one followed by zeros, as long as they parse back to the same
  // double.
  EXPECT_EQ(std::stod(huge), 1e300);
  EXPECT_EQ(format_xml_point(12, -3.5), "12 -3.5");
}

// The order of escaping matters. With percent first, a%:b becomes a%25:b and then a%25%3ab. With
// colon first, the percent sign of the new %3a would be escaped again, giving a%25%253ab.
TEST(IdmlNames, SelfReferencesEscapePercentBeforeColon) {
  struct Case {
    std::string_view prefix;
    StyleNameTable table;
    std::string_view name;
    std::string_view ref;
  };
  // The table decides how a built-in name is spelled, so [None] gives [No character style] for
  // characters but stays [None] for cells. A slash in a model name becomes a colon, which is then
  // escaped as %3a. The slash of the $ID/ marker stays as it is.
  const Case cases[] = {
      {"ParagraphStyle", kParagraphStyleNames, "[Basic Paragraph]", "ParagraphStyle/$ID/NormalParagraphStyle"},
      {"ParagraphStyle", kParagraphStyleNames, "Heads/Level 1", "ParagraphStyle/Heads%3aLevel 1"},
      {"CharacterStyle", kCharacterStyleNames, "50% grey", "CharacterStyle/50%25 grey"},
      {"CharacterStyle", kCharacterStyleNames, "a%:b", "CharacterStyle/a%25%3ab"},
      {"CharacterStyle", kCharacterStyleNames, "[None]", "CharacterStyle/$ID/[No character style]"},
      {"ObjectStyle", kObjectStyleNames, "[Basic Text Frame]", "ObjectStyle/$ID/[Normal Text Frame]"},
      {"TableStyle", kTableStyleNames, "[Basic Table]", "TableStyle/$ID/[Basic Table]"},
      {"CellStyle", kCellStyleNames, "[None]", "CellStyle/$ID/[None]"},
      {"CellStyle", kCellStyleNames, "", "CellStyle/"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_idml_ref(c.prefix, c.table, c.name), c.ref) << c.name;
  // Without the reference step the group separator is a plain colon.
  EXPECT_EQ(model_style_name_to_idml(kParagraphStyleNames, "Heads/Level 1"), "Heads:Level 1");
}

TEST(IdmlNames, ReadingNamesBack) {
  // Hex digits are accepted in either case.
  EXPECT_EQ(decode_idml_ref_name("a%25%3ab%3Ac"), "a%:b:c");
  // Each escape is decoded once. %25 yields a percent sign that must not join the following 3a to
  // form a colon.
  EXPECT_EQ(decode_idml_ref_name("%253a"), "%3a");
  struct Case {
    std::string_view idml;
    std::string_view model;
  };
  // A $ID/ name that the table does not translate just loses its marker, as with Caption. $ID
  // without the slash is not a marker and is kept whole.
  const Case cases[] = {
      {"$ID/NormalParagraphStyle", "[Basic Paragraph]"},
      {"$ID/Caption", "Caption"},
      {"Heads:Level 1", "Heads/Level 1"},
      {"$ID/", ""},
      {"$ID", "$ID"},
  };
  for (const auto& c : cases) EXPECT_EQ(idml_style_name_to_model(kParagraphStyleNames, c.idml), c.model) << c.idml;
}

TEST(IdmlNames, InterfaceColours) {
  // The extra parentheses around the braced value keep the preprocessor from splitting the macro
  // arguments at its commas.
  EXPECT_EQ(parse_ui_color("LightBlue"), (doc::Rgb8{43, 155, 255}));
  EXPECT_EQ(parse_ui_color("DarkGreen"), (doc::Rgb8{0, 84, 0}));
  // Names must match exactly, including case and the lack of a space.
  EXPECT_FALSE(parse_ui_color("Light Blue"));
  EXPECT_FALSE(parse_ui_color("lightblue"));
  EXPECT_EQ(idml_ui_color_name({255, 153, 0}), "Gold");
  // A colour without a name gives no result, not the nearest named one.
  EXPECT_FALSE(idml_ui_color_name({1, 2, 3}));
}

TEST(IdmlNames, NestedDelimitersBothWays) {
  using K = doc::NestedUntil::Kind;
  // The first half of the pair says which form the delimiter takes, the second holds its value.
  // Literal characters go out as a string with their spaces intact.
  EXPECT_EQ(nested_delimiter_property({K::kSentences, {}}), (std::pair<std::string, std::string>{"enumeration", "Sentence"}));
  EXPECT_EQ(nested_delimiter_property({K::kChars, " ab"}), (std::pair<std::string, std::string>{"string", " ab"}));
  EXPECT_EQ(parse_nested_delimiter("string", " ab "), (doc::NestedUntil{K::kChars, " ab "}));
  // Enumeration values are trimmed before the lookup, whereas in the string form above spaces are
  // delimiters themselves and must survive.
  EXPECT_EQ(parse_nested_delimiter("enumeration", " Tabs "), (doc::NestedUntil{K::kTab, {}}));
  // An unknown enumeration value falls back to words and does not fail.
  EXPECT_EQ(parse_nested_delimiter("enumeration", "Whatever"), (doc::NestedUntil{K::kWords, {}}));
  // ^t becomes a tab, ^y vanishes and ^^ becomes one caret. The unknown ^x and the lone caret at
  // the end are kept as written.
  EXPECT_EQ(decode_caret_escapes("a^tb^yc^^d^xe^"), "a\tb\tc^d^xe^");
}

TEST(IdmlNames, EnumerationReaders) {
  EXPECT_EQ(parse_position("OTNumerator"), doc::Position::kOtNumerator);
  EXPECT_FALSE(parse_position("normal"));
  EXPECT_EQ(parse_justification("ToBindingSide"), doc::Align::kTowardsSpine);
  EXPECT_EQ(parse_start_paragraph("NextOddPage"), doc::StartParagraph::kNextOddPage);
  EXPECT_EQ(parse_digits_type("FarsiDigits"), doc::Digits::kFarsi);
  EXPECT_EQ(parse_numbering_format("A, B, C, D..."), doc::NumberStyle::kUpperLetters);
  // Surrounding spaces are ignored here, but an empty format gives no style.
  EXPECT_EQ(parse_numbering_format(" 001 "), doc::NumberStyle::kArabicThreeDigits);
  EXPECT_FALSE(parse_numbering_format(""));
  EXPECT_EQ(parse_footnote_numbering_style("Asterisks"), doc::NumberStyle::kSymbols);
  EXPECT_EQ(parse_footnote_numbering_style("Arabic"), doc::NumberStyle::kArabic);
  EXPECT_EQ(parse_measurement_unit("U"), geom::Unit::kQ);
  EXPECT_EQ(parse_measurement_unit("points"), geom::Unit::kPoints);
  EXPECT_EQ(parse_first_baseline_offset("LeadingOffset"), doc::FirstBaseline::kLeading);
  EXPECT_EQ(parse_first_baseline_offset("AscentOffset"), doc::FirstBaseline::kAscent);
  EXPECT_EQ(parse_auto_sizing_type("WidthOnly"), doc::AutoSize::kWidthOnly);
  EXPECT_EQ(parse_text_wrap_side("SideAwayFromSpine"), doc::WrapSide::kAwayFromSpine);
  EXPECT_EQ(parse_arrowhead("BarArrowHead"), doc::Arrowhead::kBar);
  EXPECT_EQ(parse_arrowhead("None"), doc::Arrowhead::kNone);
  EXPECT_EQ(parse_corner_option("FancyCorner"), geom::CornerShape::kFancy);
  // These values fit a three by three grid numbered from zero, row by row: row times 3 plus
  // column. Left centre is 1 * 3 + 0 = 3 and bottom right is 2 * 3 + 2 = 8.
  EXPECT_EQ(parse_reference_point("BottomRightAnchor"), 8);
  EXPECT_EQ(parse_reference_point("CenterAnchor"), 4);
  EXPECT_EQ(parse_reference_point("LeftCenterAnchor"), 3);
}

TEST(IdmlNames, StrokeTypes) {
  using K = doc::StrokeKind;
  struct Case {
    std::string_view text;
    K kind;
  };
  // Several names share one kind, and Triple_Stroke reads as solid. The last row shows that the
  // StrokeStyle/$ID/ prefix is optional.
  const Case cases[] = {
      {"StrokeStyle/$ID/Canned Dotted", K::kDotted},   {"StrokeStyle/$ID/Japanese Dots", K::kDotted},
      {"StrokeStyle/$ID/ThinThickThin", K::kThinThickThin}, {"StrokeStyle/$ID/Solid", K::kSolid},
      {"StrokeStyle/$ID/Triple_Stroke", K::kSolid},    {"StrokeStyle/$ID/Dashed (3 and 2)", K::kDashed},
      {"StrokeStyle/$ID/Thick - Thin", K::kThickThin}, {"StrokeStyle/$ID/Right Slant Hash", K::kHashed},
      {"Wavy", K::kWavy},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_stroke_type(c.text).kind(), c.kind) << c.text;
  EXPECT_EQ(parse_stroke_type("DashedStrokeStyle/Fine"), doc::StrokeType::style("Fine"));
  // An empty name after the slash still gives a named style, not a solid stroke.
  EXPECT_EQ(parse_stroke_type("StripedStrokeStyle/"), doc::StrokeType::style(""));
}

}  // namespace
}  // namespace qw::idml
