#pragma once
// The Properties panel's character and paragraph sections, and the kerning
// field that other panels reuse. Each reads the attributes in force at the
// start of the text selection ("type.selectionAttrs") and sends one
// "type.char" or "type.para" per edit.
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// The "type.selectionAttrs" result, none without a document, a text
// selection or when the query fails.
std::optional<json::Value> query_selection_type_attrs(const AppState& state);

// What the kerning face shows for a kerning attribute: a manual value in its
// shortest form, "0" for none, "Optical", else "Metrics".
std::string kerning_face_text(const json::Value& kerning);
// The face and its popup; a choice is sent as "type.char".
void kerning_field(AppState& state, uikit::Window& window, std::string_view id, const json::Value& kerning,
                   float width);

// The leading a field shows: fixed leading in points, or automatic leading
// (the size times "autoLeading", 1.2 without one), to the hundredth; none
// for automatic leading without a size.
struct LeadingShown {
  std::optional<double> value;
  bool automatic = false;
};
LeadingShown leading_shown(const json::Value& chars, const json::Value& para);

// The alignment names in the order of their values.
std::optional<std::uint8_t> align_from_json_value(const json::Value& value);
std::string_view align_to_json_string(std::uint8_t align);

void show_character_section(AppState& state, uikit::Window& window);
void show_paragraph_section(AppState& state, uikit::Window& window);
// The bulleted and numbered list toggles and "Options".
void bullets_and_numbering_buttons(AppState& state, uikit::Window& window, std::string_view list_type);

}  // namespace qw::desktop::properties
