#include "qw/engine/prefs.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace qw::engine {
namespace {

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

json::Value finite_or_null(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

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
    case 3: return finite_or_null(p.star_inset);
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
    case 18: {
      json::Array a;
      for (const auto& [typed, replacement] : p.autocorrect_list)
        a.push_back(json::Value::array({typed, replacement}));
      return json::Value(std::move(a));
    }
    case 19: return p.show_added_text;
    case 20: return p.show_note_anchors;
    case 21: return finite_or_null(p.recovery_minutes);
    case 22: return p.link_text_files;
  }
  return {};
}

Status type_error(std::string_view key, const json::Value& v, std::string_view expected) {
  return qw::error(fmt::format("invalid type: {}, expected {} (field `{}`)", json::describe(v), expected, key));
}

Status read_bool(const json::Value& v, std::string_view key, bool& out) {
  if (auto b = v.get_bool()) {
    out = *b;
    return {};
  }
  return type_error(key, v, "a boolean");
}

Status read_f64(const json::Value& v, std::string_view key, double& out) {
  auto d = v.get_f64();
  if (!d) return type_error(key, v, "f64");
  if (!std::isfinite(*d)) return qw::error(fmt::format("non-finite number in `{}`", key));
  out = *d;
  return {};
}

Status read_strings(const json::Value& v, std::string_view key, std::vector<std::string>& out) {
  const json::Array* a = v.as_array();
  if (!a) return type_error(key, v, "a sequence");
  std::vector<std::string> list;
  for (const auto& e : *a) {
    auto s = e.get_string();
    if (!s) return type_error(key, e, "a string");
    list.emplace_back(*s);
  }
  out = std::move(list);
  return {};
}

Status read_field(Prefs& p, std::size_t i, const json::Value& v) {
  std::string_view key = kKeys[i];
  switch (i) {
    case 0: return read_bool(v, key, p.show_hidden_characters);
    case 1: return read_bool(v, key, p.typographers_quotes);
    case 2: {
      auto n = v.get_u64();
      if (!v.is_integer()) return type_error(key, v, "u32");
      if (!n || *n > 0xFFFFFFFFu) return qw::error(fmt::format("invalid value: {}, expected u32", json::describe(v)));
      p.polygon_sides = static_cast<std::uint32_t>(*n);
      return {};
    }
    case 3: return read_f64(v, key, p.star_inset);
    case 4: return read_bool(v, key, p.scale_strokes);
    case 5: return read_bool(v, key, p.dimensions_include_stroke);
    case 6: return read_bool(v, key, p.transformations_are_totals);
    case 7: return read_bool(v, key, p.absolute_page_numbers);
    case 8: return read_bool(v, key, p.highlight_hj);
    case 9: return read_bool(v, key, p.highlight_keeps);
    case 10: return read_bool(v, key, p.highlight_custom_tracking);
    case 11: return read_bool(v, key, p.highlight_substituted_fonts);
    case 12: return read_bool(v, key, p.rich_black_output);
    case 13: return read_strings(v, key, p.favorite_fonts);
    case 14: return read_strings(v, key, p.recent_fonts);
    case 15: return read_bool(v, key, p.show_font_names_in_english);
    case 16: return read_bool(v, key, p.smart_text_reflow);
    case 17: return read_bool(v, key, p.autocorrect);
    case 18: {
      const json::Array* a = v.as_array();
      if (!a) return type_error(key, v, "a sequence");
      std::vector<std::pair<std::string, std::string>> list;
      for (const auto& pair : *a) {
        const json::Array* two = pair.as_array();
        if (!two || two->size() != 2 || !(*two)[0].is_string() || !(*two)[1].is_string())
          return type_error(key, pair, "a tuple of size 2");
        list.emplace_back(*(*two)[0].as_string(), *(*two)[1].as_string());
      }
      p.autocorrect_list = std::move(list);
      return {};
    }
    case 19: return read_bool(v, key, p.show_added_text);
    case 20: return read_bool(v, key, p.show_note_anchors);
    case 21: return read_f64(v, key, p.recovery_minutes);
    case 22: return read_bool(v, key, p.link_text_files);
  }
  return {};
}

}  // namespace

Prefs make_default_prefs() {
  Prefs p;
  p.autocorrect_list = {
      {"teh", "the"},         {"adn", "and"},           {"taht", "that"},    {"recieve", "receive"},
      {"seperate", "separate"}, {"occured", "occurred"}, {"untill", "until"}, {"wich", "which"},
      {"becuase", "because"}, {"definately", "definitely"}, {"thier", "their"}, {"alot", "a lot"},
  };
  return p;
}

json::Value prefs_to_json(const Prefs& prefs) {
  json::Object o;
  for (std::size_t i = 0; i < kPrefsFieldCount; ++i) o.set(std::string(kKeys[i]), field_value(prefs, i));
  return json::Value(std::move(o));
}

std::string prefs_to_json_text(const Prefs& prefs) {
  json::Writer w(json::Style::pretty);
  w.begin_object();
  for (std::size_t i = 0; i < kPrefsFieldCount; ++i) {
    w.key(kKeys[i]);
    w.value(field_value(prefs, i));
  }
  w.end_object();
  auto text = std::move(w).finish();
  return text ? *text : std::string();
}

std::size_t prefs_field_from_key(std::string_view key) {
  for (std::size_t i = 0; i < kPrefsFieldCount; ++i)
    if (kKeys[i] == key) return i;
  return kPrefsFieldCount;
}

Res<Prefs> prefs_from_json(const json::Value& value) {
  Prefs p = make_default_prefs();
  if (const json::Object* o = value.as_object()) {
    for (const auto& m : *o) {
      std::size_t i = prefs_field_from_key(m.key);
      if (i == kPrefsFieldCount) continue;
      if (auto s = read_field(p, i, m.value); !s) return std::unexpected(s.error());
    }
    return p;
  }
  if (const json::Array* a = value.as_array()) {
    if (a->size() > kPrefsFieldCount)
      return qw::error(fmt::format("invalid length {}, expected struct Prefs with 23 elements", a->size()));
    for (std::size_t i = 0; i < a->size(); ++i)
      if (auto s = read_field(p, i, (*a)[i]); !s) return std::unexpected(s.error());
    return p;
  }
  return qw::error(fmt::format("invalid type: {}, expected struct Prefs", json::describe(value)));
}

}  // namespace qw::engine
