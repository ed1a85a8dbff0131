#pragma once
// The application preferences that commands consult.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/json_fwd.hpp"
#include "qw/base/result.hpp"

namespace qw::engine {

struct Prefs {
  static constexpr std::string_view kRecordName = "struct Prefs";
  bool show_hidden_characters = false;
  bool typographers_quotes = true;
  std::uint32_t polygon_sides = 6;
  double star_inset = 0.0;  // percent, 0 to 100
  bool scale_strokes = true;
  bool dimensions_include_stroke = true;
  bool transformations_are_totals = true;
  bool absolute_page_numbers = false;
  bool highlight_hj = false;
  bool highlight_keeps = false;
  bool highlight_custom_tracking = false;
  bool highlight_substituted_fonts = true;
  bool rich_black_output = false;
  std::vector<std::string> favorite_fonts;
  std::vector<std::string> recent_fonts;
  bool show_font_names_in_english = false;
  bool smart_text_reflow = true;
  bool autocorrect = false;
  std::vector<std::pair<std::string, std::string>> autocorrect_list;
  bool show_added_text = true;
  bool show_note_anchors = true;
  double recovery_minutes = 0.5;
  bool link_text_files = false;
  bool operator==(const Prefs&) const = default;
};

// The number of fields.
inline constexpr std::size_t kPrefsFieldCount = 23;

Prefs make_default_prefs();
// The record's description for the JSON codec (qw/base/json_codec.hpp).
const json::Record<Prefs>& describe_json(json::Of<Prefs>);
// The 23 keys in field order. A value that is not finite is written as null.
json::Value prefs_to_value(const Prefs& prefs);
// The key's JSON text in field order (the object tree sorts its keys).
std::string prefs_to_json_text(const Prefs& prefs);
// Reads an object (missing keys keep the defaults, unknown keys are
// skipped) or an array of the fields in order, with the record codec's
// errors.
Res<Prefs> prefs_from_value(const json::Value& value);

}  // namespace qw::engine
