// The display texts of attribute keys and values, and the GREP check.
#include <gtest/gtest.h>

#include "qw/desktop/dialogs/display_texts.hpp"

namespace qw::desktop {
namespace {

// The result is unwrapped with no check of its own, so each JSON text in the tables below has to
// be valid.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(DisplayTexts, KeysBecomeLabels) {
  struct Case {
    std::string_view key, label;
  };
  // A capital inside a key starts a new word and is lowered, while the first letter is raised:
  // "baselineShift" gives "Baseline shift", and "Tint" gains no leading space. Letters beyond
  // ASCII follow suit, and raising one may lengthen the text, as ß becomes "SS".
  for (const Case& c : std::initializer_list<Case>{{"fontFamily", "Font family"},
                                                  {"baselineShift", "Baseline shift"},
                                                  {"hScale", "H scale"},
                                                  {"leadingAki", "Leading aki"},
                                                  {"x", "X"},
                                                  {"Tint", "Tint"},
                                                  {"", ""},
                                                  {"\u00dfe", "SSe"},
                                                  {"a\u00c9b", "A \u00e9b"}})
    EXPECT_EQ(humanize_attribute_key(c.key), c.label) << c.key;
  // These three names differ from what the key alone would give ("hScale" would read "H scale");
  // "fontFamily" reads just as its humanized key.
  EXPECT_EQ(attribute_display_name("en", "capitalization"), "Case");
  EXPECT_EQ(attribute_display_name("en", "hScale"), "Horizontal Scale");
  EXPECT_EQ(attribute_display_name("en", "otfFeatures"), "OpenType Features");
  EXPECT_EQ(attribute_display_name("en", "fontFamily"), "Font family");
  // French sets a no-break space before its colon: the name ended with it.
  EXPECT_EQ(attribute_display_name("fr", "capitalization"), "Casse");
}

TEST(DisplayTexts, ALabelLosesItsColonAndTheSpaceBeforeIt) {
  struct Case {
    std::string_view label, name;
  };
  // Only the final colon goes, so "Ratio: 2:" keeps its first. The full-width colon counts too,
  // and a lone colon leaves an empty name.
  for (const Case& c : {Case{"Word Spacing:", "Word Spacing"}, Case{"Casse\u00A0:", "Casse"},
                        Case{"Espacement des mots :", "Espacement des mots"}, Case{"\u30B1\u30FC\u30B9\uFF1A", "\u30B1\u30FC\u30B9"},
                        Case{"Ratio: 2:", "Ratio: 2"}, Case{"Plain", "Plain"}, Case{":", ""}})
    EXPECT_EQ(label_without_colon(c.label), c.name) << c.label;
}

TEST(DisplayTexts, ValuesBecomeTexts) {
  struct Case {
    std::string_view json, text;
  };
  // Numbers keep at most three decimals, with halves rounded away from zero: 0.0625 gives 0.063,
  // where rounding to even would give 0.062. A tiny negative shows "0" without a sign. In an
  // object "value" wins over "kind", and with neither the text is empty.
  for (const Case& c : std::initializer_list<Case>{{"null", ""},
                                                  {"true", "on"},
                                                  {"false", "off"},
                                                  {"12.0", "12"},
                                                  {"0.12345", "0.123"},
                                                  {"0.0625", "0.063"},
                                                  {"-0.0625", "-0.063"},
                                                  {"-0.0001", "0"},
                                                  {R"([true, 2.5, "x"])", "on, 2.5, x"},
                                                  {R"({"kind": "solid"})", "solid"},
                                                  {R"({"value": 3, "kind": "x"})", "3"},
                                                  {"{}", ""}})
    EXPECT_EQ(attribute_value_text(parse(c.json)), c.text) << c.json;
}

TEST(DisplayTexts, GrepPatternsThatCannotCompile) {
  // The group is never closed.
  EXPECT_TRUE(is_invalid_grep_pattern("("));
  EXPECT_FALSE(is_invalid_grep_pattern("\\d+"));
  // An empty pattern is not reported as invalid.
  EXPECT_FALSE(is_invalid_grep_pattern(""));
}

}  // namespace
}  // namespace qw::desktop
