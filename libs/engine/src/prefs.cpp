/*
 * Converts the preferences record to and from JSON and supplies its default values. Writing goes
 * field by field through an index, which picks both the key and the value; reading goes through a
 * record description built from the same key table. The object form is also what the `prefs.set`
 * command merges its parameters into before reading the result back.
 */
#include "qw/engine/prefs.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"

namespace qw::engine {
namespace {

// The position in this table ties three places together: entry i must name the field that case i
// of `field_value` returns and that the record description binds to `kKeys[i]`. Entry 2,
// "polygonSides", goes with case 2 and `polygon_sides`. Inserting a key in the middle shifts every
// later one, so the cases and the bindings must move with it. Too few entries would still compile
// and leave empty keys at the end.
constexpr std::array<std::string_view, kPrefsFieldCount> kKeys = {
    "showHiddenCharacters",    "typographersQuotes",  "polygonSides",
    "starInset",               "scaleStrokes",        "dimensionsIncludeStroke",
    "transformationsAreTotals", "absolutePageNumbers", "highlightHj",
    "highlightKeeps",          "highlightCustomTracking", "highlightSubstitutedFonts",
    "richBlackOutput",         "favoriteFonts",       "recentFonts",
    "showFontNamesInEnglish",  "smartTextReflow",     "autocorrect",
    "autocorrectList",         "showAddedText",       "showNoteAnchors",
    "recoveryMinutes",         "linkTextFiles",
};


// An empty list becomes an empty array, so the key is still written with a list as its value.
json::Value strings(const std::vector<std::string>& list) {
  json::Array a;
  for (const auto& s : list) a.emplace_back(s);
  return json::Value(std::move(a));
}

// Field i of the record as a JSON value.
json::Value field_value(const Prefs& p, std::size_t i) {
  switch (i) {
    case 0: return p.show_hidden_characters;
    case 1: return p.typographers_quotes;
    case 2: return p.polygon_sides;
    // JSON has no way to write infinity or NaN, so a number that is not finite goes out as null;
    // `recovery_minutes` is treated alike.
    case 3: return json::finite_or_null(p.star_inset);
    case 4: return p.scale_strokes;
    case 5: return p.dimensions_include_stroke;
    case 6: return p.transformations_are_totals;
    case 7: return p.absolute_page_numbers;
    case 8: return p.highlight_hj;
    case 9: return p.highlight_keeps;
    case 10: return p.highlight_custom_tracking;
    case 11: return p.highlight_substituted_fonts;
    case 12: return p.rich_black_output;
    case 13: return strings(p.favorite_fonts);
    case 14: return strings(p.recent_fonts);
    case 15: return p.show_font_names_in_english;
    case 16: return p.smart_text_reflow;
    case 17: return p.autocorrect;
    // Each pair is written as an array of two strings, the typed text first: ["teh", "the"].
    case 18: {
      json::Array a;
      for (const auto& [typed, replacement] : p.autocorrect_list)
        a.push_back(json::Value::array({typed, replacement}));
      return json::Value(std::move(a));
    }
    case 19: return p.show_added_text;
    case 20: return p.show_note_anchors;
    case 21: return json::finite_or_null(p.recovery_minutes);
    case 22: return p.link_text_files;
  }
  // Reached only by an index without a case above. A larger `kPrefsFieldCount` without a new case
  // would end here and write a default value under the new key.
  return {};
}

}  // namespace

// Only the autocorrect list is filled in here; the other fields keep what `Prefs` itself starts
// with. The record description takes its defaults from this function, so stored preferences
// without an "autocorrectList" member are read with these twelve pairs.
Prefs make_default_prefs() {
  Prefs p;
  p.autocorrect_list = {
      {"teh", "the"},         {"adn", "and"},           {"taht", "that"},    {"recieve", "receive"},
      {"seperate", "separate"}, {"occured", "occurred"}, {"untill", "until"}, {"wich", "which"},
      {"becuase", "because"}, {"definately", "definitely"}, {"thier", "their"}, {"alot", "a lot"},
  };
  return p;
}

// Every field is set, even one still at its default. `apply_settings_patch` refuses a key it does
// not find in this object, so a preference missing here could not be changed by `prefs.set`.
json::Value prefs_to_value(const Prefs& prefs) {
  json::Object o;
  for (std::size_t i = 0; i < kPrefsFieldCount; ++i) o.set(std::string(kKeys[i]), field_value(prefs, i));
  return json::Value(std::move(o));
}

// Gives the same keys, values and order as `prefs_to_value`, but writes them straight to indented
// text without building the object first.
std::string prefs_to_json_text(const Prefs& prefs) {
  json::Writer w(json::Style::pretty);
  w.begin_object();
  for (std::size_t i = 0; i < kPrefsFieldCount; ++i) {
    w.key(kKeys[i]);
    w.value(field_value(prefs, i));
  }
  w.end_object();
  auto text = std::move(w).finish();
  // A failed write comes back as an empty string. A successful one has at least the braces, so
  // empty text always means failure.
  return text ? *text : std::string();
}

// Read by the record codec, so that its errors are those of every other
// record; a member left out keeps its value in the default record.
const json::Record<Prefs>& describe_json(json::Of<Prefs>) {
  // Built once, on the first call, and shared by all later reads; the returned reference stays
  // valid because the record is static. The defaults are those of that first call.
  static const auto r = [] {
    const Prefs d = make_default_prefs();
    return json::Record<Prefs>("Prefs")
        .field(std::string(kKeys[0]), &Prefs::show_hidden_characters, json::default_to(d.show_hidden_characters))
        .field(std::string(kKeys[1]), &Prefs::typographers_quotes, json::default_to(d.typographers_quotes))
        .field(std::string(kKeys[2]), &Prefs::polygon_sides, json::default_to(d.polygon_sides))
        .field(std::string(kKeys[3]), &Prefs::star_inset, json::default_to(d.star_inset))
        .field(std::string(kKeys[4]), &Prefs::scale_strokes, json::default_to(d.scale_strokes))
        .field(std::string(kKeys[5]), &Prefs::dimensions_include_stroke, json::default_to(d.dimensions_include_stroke))
        .field(std::string(kKeys[6]), &Prefs::transformations_are_totals,
               json::default_to(d.transformations_are_totals))
        .field(std::string(kKeys[7]), &Prefs::absolute_page_numbers, json::default_to(d.absolute_page_numbers))
        .field(std::string(kKeys[8]), &Prefs::highlight_hj, json::default_to(d.highlight_hj))
        .field(std::string(kKeys[9]), &Prefs::highlight_keeps, json::default_to(d.highlight_keeps))
        .field(std::string(kKeys[10]), &Prefs::highlight_custom_tracking, json::default_to(d.highlight_custom_tracking))
        .field(std::string(kKeys[11]), &Prefs::highlight_substituted_fonts,
               json::default_to(d.highlight_substituted_fonts))
        .field(std::string(kKeys[12]), &Prefs::rich_black_output, json::default_to(d.rich_black_output))
        .field(std::string(kKeys[13]), &Prefs::favorite_fonts, json::default_to(d.favorite_fonts))
        .field(std::string(kKeys[14]), &Prefs::recent_fonts, json::default_to(d.recent_fonts))
        .field(std::string(kKeys[15]), &Prefs::show_font_names_in_english,
               json::default_to(d.show_font_names_in_english))
        .field(std::string(kKeys[16]), &Prefs::smart_text_reflow, json::default_to(d.smart_text_reflow))
        .field(std::string(kKeys[17]), &Prefs::autocorrect, json::default_to(d.autocorrect))
        .field(std::string(kKeys[18]), &Prefs::autocorrect_list, json::default_to(d.autocorrect_list))
        .field(std::string(kKeys[19]), &Prefs::show_added_text, json::default_to(d.show_added_text))
        .field(std::string(kKeys[20]), &Prefs::show_note_anchors, json::default_to(d.show_note_anchors))
        .field(std::string(kKeys[21]), &Prefs::recovery_minutes, json::default_to(d.recovery_minutes))
        .field(std::string(kKeys[22]), &Prefs::link_text_files, json::default_to(d.link_text_files));
  }();
  return r;
}

// Fails when a member can't be read as its field's type, and `prefs.set` then leaves the engine's
// preferences as they were. That command also calls this once per given key, until one fails on
// its own, to name the key at fault, so it must stay free of side effects.
Res<Prefs> prefs_from_value(const json::Value& value) { return json::read_from_value<Prefs>(value); }

}  // namespace qw::engine
