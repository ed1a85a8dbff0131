#pragma once
// The Properties panel's character and paragraph sections. Each reads the attributes in force at the
// start of the text selection ("type.selectionAttrs") and sends one
// "type.char" or "type.para" per edit.
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/type_fields.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

void show_character_section(AppState& state, uikit::Window& window);
void show_paragraph_section(AppState& state, uikit::Window& window);
// The bulleted and numbered list toggles and "Options".
void bullets_and_numbering_buttons(AppState& state, uikit::Window& window, std::string_view list_type);

}  // namespace qw::desktop::properties
