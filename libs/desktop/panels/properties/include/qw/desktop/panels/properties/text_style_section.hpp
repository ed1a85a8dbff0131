#pragma once
// The Properties panel's "Text Style" section: a switch between paragraph
// and character styles, a face with an "Ag" tile showing the selection's
// style (a trailing "+" for paragraph overrides), its popup of the
// document's styles, and the style buttons after it. The tab is the one
// state, kept in the interface state.
#include <cstdint>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// The style the face shows for tab 0 (paragraph styles) or 1 (character
// styles): the stored name, and what is shown (built-in names translated;
// "+" on the paragraph tab when the selection carries overrides).
struct TextStyleFace {
  std::string name;
  std::string shown;
  bool operator==(const TextStyleFace&) const = default;
};
TextStyleFace text_style_face(std::string_view language, std::uint8_t tab, const json::Value& selection_attrs);

// The command a pick sends: paragraph styles keep the text's overrides.
struct StyleCommand {
  std::string id;
  json::Value params;
  bool operator==(const StyleCommand&) const = default;
};
StyleCommand apply_style_command(std::uint8_t tab, const std::string& name);

void show_text_style_section(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
