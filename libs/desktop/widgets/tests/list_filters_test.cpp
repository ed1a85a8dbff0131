// The list rules of panels and dialogs, case by case.
#include <gtest/gtest.h>

#include "qw/desktop/widgets/list_filters.hpp"

namespace qw::desktop {
namespace {

// Holds the list helpers to tables of inputs and expected results: lower-casing, text and glyph
// search, dropping hidden font families, and turning JSON into display texts. No window or
// application state is needed, and the JSON inputs are built from literals by this helper.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(ListFilters, LowerCaseFollowsUnicode) {
  // Lower-casing can change a text's length: U+0130 becomes two code points, "i" and U+0307.
  // Arabic letters have no case and come back unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Zoom In", "zoom in"}, {"\u00c9T\u00c9", "\u00e9t\u00e9"}, {"\u0130", "i\u0307"}, {"\u0645\u0644\u0641", "\u0645\u0644\u0641"}, {"", ""}};
  for (const auto& [text, lower] : cases) EXPECT_EQ(lower_case(text), lower) << text;
}

// The shortcut and menu lists search either of two texts, lower-cased by
// Unicode's rules; the search itself is taken as given.
TEST(ListFilters, SearchTextInEitherTextLowerCased) {
  struct Case {
    std::string_view search, first, second;
    bool found;
  };
  const Case cases[] = {
      {"", "Anything", "at.all", true},
      {"zoom", "Zoom In", "view.zoomIn", true},
      {"zoomin", "Zoom In", "view.zoomIn", true},  // found in the second text
      {"\u00e9t\u00e9", "R\u00c9SUM\u00c9 \u00c9T\u00c9", "", true},
      {"Zoom", "Zoom In", "view.zoomIn", false},  // a search not lower-cased finds nothing upper-case
      {"pan", "Zoom In", "view.zoomIn", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches_search_text(c.search, c.first, c.second), c.found) << c.search << " in " << c.first;
}

TEST(ListFilters, HiddenFamiliesGoTheRestKeepTheirOrder) {
  // A leading dot is what hides a family. The empty name has no first character and must stay, and
  // the second member "x" doesn't save ".Hidden".
  std::vector<FontFamilyEntry> families = {{".SF NS", {}}, {"Inter", {}}, {"", {}}, {".Hidden", "x"}, {"Noto", {}}};
  drop_hidden_font_families(families);
  EXPECT_EQ(families, (std::vector<FontFamilyEntry>{{"Inter", {}}, {"", {}}, {"Noto", {}}}));
}

TEST(ListFilters, GlyphSearchByCodeCharacterOrHexadecimal) {
  struct Case {
    char32_t glyph;
    const char* search;
    std::optional<char32_t> code;
    bool found;
  };
  // A search matches the character itself or part of its lower-case hexadecimal code: "41" finds
  // "A" (41) and U+0141 (141), but not "B" (42). The character comparison keeps case, so "é"
  // doesn't find "É". "U+0051" finds "Q" through the separate code argument.
  const Case cases[] = {
      {U'A', "41", std::nullopt, true},        {0x141, "41", std::nullopt, true},   {U'B', "41", std::nullopt, false},
      {U'a', "a", std::nullopt, true},         {0x0A, "a", std::nullopt, true},     {U'b', "a", std::nullopt, false},
      {U'\u00e9', "\u00e9", std::nullopt, true}, {0xE9, "e9", std::nullopt, true}, {0x1F600, "1f600", std::nullopt, true},
      {U'\u00c9', "\u00e9", std::nullopt, false}, {U'Z', "", std::nullopt, true},   {U'Q', "U+0051", U'Q', true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyph_matches_search(c.glyph, c.search, c.code), c.found)
        << static_cast<std::uint32_t>(c.glyph) << " for " << c.search;
}

TEST(ListFilters, HiddenLayers) {
  // Only a literal false hides a layer: a missing "visible" or the number 0 doesn't. A hidden
  // layer without a name still yields an entry, a null.
  EXPECT_EQ(hidden_layer_names(parse(R"([{"name": "Art", "visible": false}, {"name": "Text", "visible": true},
                                         {"name": "Notes"}, {"visible": false}, {"name": "Odd", "visible": 0}])")),
            (std::vector<json::Value>{json::Value("Art"), json::Value()}));
  EXPECT_TRUE(hidden_layer_names(parse("{}")).empty());
}

TEST(ListFilters, ProblemAndStyleTexts) {
  // Missing parts become empty text while the ": " stays, so even the bare number 7 gives a line
  // and entries keep their positions.
  EXPECT_EQ(xml_problem_texts(parse(R"([{"path": "/doc/p[2]", "message": "unexpected"}, {"message": "no root"}, 7])")),
            (std::vector<std::string>{"/doc/p[2]: unexpected", ": no root", ": "}));
  // The first callback labels the key and the second formats the value. "fontStyle" comes out
  // before "size" although the object gives them the other way round.
  auto texts = style_setting_texts(parse(R"({"size": 12, "fontStyle": "Bold"})"),
                                   [](std::string_view key) { return "<" + std::string(key) + ">"; },
                                   [](const json::Value& v) { return v.is_string() ? *v.as_string() : std::string("n"); });
  EXPECT_EQ(texts, (std::vector<std::string>{"<fontStyle>: Bold", "<size>: n"}));
}

}  // namespace
}  // namespace qw::desktop
