#pragma once
// The character attribute pages both style dialogs share: editors that bind
// one character attribute ("c." and its document.json key) to a checkbox, a
// choice box, a number field or a swatch choice, and the pages built from
// them (basic and advanced formats, colour, OpenType features, underline
// and strikethrough).
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::doc {
struct Document;
}

namespace qw::desktop {

struct CharAttrFieldContext {
  // The style's character attributes before the dialog's changes (the
  // document.json keys); what an editor shows without a field.
  json::Value effective_values;
  // In the character dialog every editor can return its attribute to "not
  // set" (null).
  bool unset_allowed = false;
};

struct CharAttrChoice {
  json::Value value;
  std::string_view label;  // English; translated when drawn
};

// The value a click on the checkbox stores: with unset allowed, not set →
// on → off → not set; else the toggled value.
json::Value next_char_checkbox_value(const json::Value& shown, bool unset_allowed);
// What a number field stores for an entry (already clamped to the field's
// shown limits): the entry divided by the scale, null when not finite.
json::Value char_number_value(double entered, double scale);

// The leading as a number field shows it: a {"kind": "points"} leading's
// value, nothing for any other form.
std::optional<double> shown_points_leading(const json::Value& leading);

void edit_dialog_char_attr_checkbox(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                    std::string_view label);
// A choice box heard as `heard`.
void edit_dialog_char_attr_choice(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                  const uikit::AccessibleName& heard, std::span<const CharAttrChoice> choices);
// A number field heard as `label` (the English of the row's label, which
// the dialog translates).
void edit_dialog_char_attr_number(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view label,
                                  std::string_view name, std::string_view suffix, double scale, double minimum,
                                  double maximum);
// The document's swatches by name, after a first entry (the empty text)
// labelled `first` when one is given, in a choice box heard as `heard`.
void edit_dialog_char_attr_swatch(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                  const uikit::AccessibleName& heard, std::optional<std::string_view> first,
                                  const doc::Document& document);

// The Basic Character Formats page: the grid of formats (the eight rows of
// show_basic_character_formats) and, under it, the grid of the four flags
// (show_character_flags).
void show_basic_character_section(DialogFrame& frame, const CharAttrFieldContext& context);
void show_basic_character_formats(DialogFrame& frame, const CharAttrFieldContext& context);
void show_character_flags(DialogFrame& frame, const CharAttrFieldContext& context);
// The Advanced Character Formats page: one grid of its rows.
void show_advanced_character_section(DialogFrame& frame, const CharAttrFieldContext& context);
void show_advanced_character_formats(DialogFrame& frame, const CharAttrFieldContext& context);
void show_char_color_section(DialogFrame& frame, const CharAttrFieldContext& context, const doc::Document& document);
void show_opentype_features_section(DialogFrame& frame, const CharAttrFieldContext& context);
// `which` is "underline" or "strikethrough".
void show_underline_strikethrough_section(DialogFrame& frame, const CharAttrFieldContext& context,
                                          const doc::Document& document, std::string_view which);


// A feature list after a click on stylistic set `n` (1 to 20).
json::Value toggle_stylistic_set(const json::Value& features, unsigned n);

}  // namespace qw::desktop
