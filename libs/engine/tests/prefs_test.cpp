/*
 * Checks how the preferences are written to JSON and read back, then how a typed page reference is
 * resolved to a page index. Reading starts from the defaults and overlays what is given, either as
 * an object by name or as an array by position, and a value of the wrong type fails the whole
 * read. The page tests share one five-page document with two numbering sections, and switch
 * between section labels and absolute numbers through a preference on the engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qw/doc/new_document.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/engine/prefs.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

TEST(Prefs, DefaultsInKeyOrder) {
  std::string text = prefs_to_json_text(make_default_prefs());
  const char* keys[] = {"showHiddenCharacters", "typographersQuotes", "polygonSides", "starInset",
                        "scaleStrokes", "dimensionsIncludeStroke", "transformationsAreTotals",
                        "absolutePageNumbers", "highlightHj", "highlightKeeps", "highlightCustomTracking",
                        "highlightSubstitutedFonts", "richBlackOutput", "favoriteFonts", "recentFonts",
                        "showFontNamesInEnglish", "smartTextReflow", "autocorrect", "autocorrectList",
                        "showAddedText", "showNoteAnchors", "recoveryMinutes", "linkTextFiles"};
  std::size_t at = 0;
  // Each search starts where the last key was found, so a key written out of order is not found.
  // The closing quote keeps "autocorrect" from matching "autocorrectList".
  for (const char* k : keys) {
    std::size_t found = text.find(std::string("\"") + k + "\"", at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found;
  }
  EXPECT_NE(text.find("\"polygonSides\": 6"), std::string::npos);
  EXPECT_NE(text.find("\"starInset\": 0.0"), std::string::npos);
  EXPECT_NE(text.find("\"recoveryMinutes\": 0.5"), std::string::npos);
  json::Value v = prefs_to_value(make_default_prefs());
  ASSERT_EQ(v["autocorrectList"].size(), 12u);
  EXPECT_EQ(v["autocorrectList"][std::size_t{0}], json::Value::array({"teh", "the"}));
}

TEST(Prefs, NanWrittenAsNullAndKeysMatchedExactly) {
  Prefs p = make_default_prefs();
  p.star_inset = std::nan("");
  EXPECT_TRUE(prefs_to_value(p)["starInset"].is_null());
  // Unknown names are skipped here, whereas the prefs.set command refuses them. "PolygonSides" is
  // such a name, so 8 wins over 9, and members not given keep their defaults.
  auto read = prefs_from_value(json::Value::object({{"PolygonSides", 9}, {"version", 3}, {"polygonSides", 8}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->polygon_sides, 8u);
  EXPECT_EQ(read->autocorrect_list.size(), 12u);
  auto bad = prefs_from_value(json::Value("x"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: string \"x\", expected struct Prefs");
}

// The reader's errors are the record codec's: the array form reads its
// members before it counts the surplus, and no message names the field.
TEST(Prefs, ReadErrorsAreTheRecordCodecs) {
  // The 23 fields in order, and one more.
  json::Array long_array = {false, true,  6,     0.0,   true,           true,           true,  false,
                            false, false, false, true,  false,          json::Array{},  json::Array{}, false,
                            true,  false, json::Array{}, true, true, 0.5, false, 1};
  // Guards the table below: the list has to be exactly one longer than the record for the length
  // error to be the one tested.
  ASSERT_EQ(long_array.size(), 24u);
  json::Array long_bad_first = long_array;
  // This list is both too long and wrong in its first element; the type error is reported because
  // elements are read first.
  long_bad_first[0] = json::Value(1);
  struct Case {
    json::Value value;
    const char* error;
  } cases[] = {
      {json::Value(long_array), "invalid length 24, expected fewer elements in array"},
      {json::Value(long_bad_first), "invalid type: integer `1`, expected a boolean"},
      {json::Value::object({{"polygonSides", "eight"}}), "invalid type: string \"eight\", expected u32"},
      {json::Value::object({{"polygonSides", 6.0}}), "invalid type: floating point `6.0`, expected u32"},
      {json::Value::object({{"polygonSides", -1}}), "invalid value: integer `-1`, expected u32"},
      {json::Value::object({{"polygonSides", 4294967296}}), "invalid value: integer `4294967296`, expected u32"},
      {json::Value::object({{"favoriteFonts", json::Value()}}), "invalid type: null, expected a sequence"},
      {json::Value::object({{"recentFonts", json::Value::array({"A", 2})}}),
       "invalid type: integer `2`, expected a string"},
      {json::Value::object({{"autocorrectList", json::Value::array({json::Value::array({"teh"})})}}),
       "invalid length 1, expected a tuple of size 2"},
      {json::Value::array({true, json::Value()}), "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto r = prefs_from_value(c.value);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().message, c.error);
  }

  // 4294967295 is the largest u32, one below the value refused above. An integer is accepted for a
  // float, but 6.0 is not accepted for an integer.
  auto max = prefs_from_value(json::Value::object({{"polygonSides", 4294967295}, {"starInset", 1}}));
  ASSERT_TRUE(max);
  EXPECT_EQ(max->polygon_sides, 4294967295u);
  EXPECT_EQ(max->star_inset, 1.0);
  // A short array fills members from the front, so one element sets the first preference and the
  // rest stay at their defaults.
  auto first = prefs_from_value(json::Value::array({true}));
  ASSERT_TRUE(first);
  Prefs expected = make_default_prefs();
  expected.show_hidden_characters = true;
  EXPECT_EQ(*first, expected);
  EXPECT_EQ(prefs_from_value(json::Value(json::Array{})), make_default_prefs());
  // An empty list that is given replaces the twelve default entries; only a missing member falls
  // back to them.
  auto empty_list = prefs_from_value(json::Value::object({{"autocorrectList", json::Value(json::Array{})}}));
  ASSERT_TRUE(empty_list);
  EXPECT_TRUE(empty_list->autocorrect_list.empty());
}

// Three pages numbered i, ii, iii, then a section starting at 1.
Engine engine_with_sections() {
  static const CommandTable empty;
  Engine e = create_engine(empty);
  // Five single pages give the labels i, ii, iii, 1, 2 at indexes 0 to 4.
  doc::NewDocumentOptions o;
  o.pages = 5;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  d.sections.clear();
  doc::Section first;
  first.start = 0;
  first.style = doc::NumberStyle::kLowerRoman;
  doc::Section second;
  second.start = 3;
  second.start_number = 1;
  d.sections = {first, second};
  add_document_slot(e, make_document_slot(std::move(d), std::nullopt));
  return e;
}

// A label is tried first, in any case, then the position counted from 1. So "1" is index 3, the
// page labelled 1, while "3" matches no label and means the third page, index 2. A leading plus
// skips the labels, making "+1" index 0.
TEST(PageRefs, LabelsNumbersAndAbsolute) {
  Engine e = engine_with_sections();
  struct Case {
    const char* text;
    std::optional<std::size_t> page;
  } cases[] = {
      {"ii", 1}, {"II", 1}, {"1", 3}, {"+1", 0}, {" 3 ", 2}, {"\u00A03\u2003", 2}, {"\t+1\u3000", 0}, {"0", std::nullopt}, {"6", std::nullopt},
      {"+0", std::nullopt}, {"++3", 2}, {"+", std::nullopt}, {"++", std::nullopt}, {"+-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_reference(e, c.text), c.page) << c.text;
  EXPECT_EQ(page_display_label(e, 1), "ii");
  // With absolute numbering the section labels no longer count: "ii" finds nothing, and "2" is
  // index 1 instead of index 4, the page labelled 2.
  e.prefs.absolute_page_numbers = true;
  EXPECT_EQ(parse_page_reference(e, "ii"), std::nullopt);
  EXPECT_EQ(parse_page_reference(e, "2"), std::optional<std::size_t>(1));
  EXPECT_EQ(page_display_label(e, 0), "1");
}

}  // namespace
}  // namespace qw::engine
