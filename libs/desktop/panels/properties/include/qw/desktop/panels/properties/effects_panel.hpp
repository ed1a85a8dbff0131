#pragma once
// The Effects panel: the first selected object's blend mode and opacity,
// its drop shadow, and for groups their isolation and knockout.
#include <cstdint>
#include <optional>
#include <string>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/item.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// The sixteen blend modes in the order their list shows them: their names
// shown (English) and sent.
struct BlendModeName {
  std::string_view shown;
  std::string_view sent;
};
std::span<const BlendModeName> blend_mode_names();

// The "object.opacity" parameters of a percentage typed into the opacity
// field, held to 0 to 1.
json::Value opacity_params(double percent);
// "Normal 100%", the mode and the opacity to the whole percent.
std::string effects_summary_text(std::string_view language, doc::BlendMode mode, double opacity);

// The blend dropdown and the opacity field.
void blend_opacity_row(AppState& state, uikit::Window& window, doc::BlendMode mode, double opacity);
void show_effects_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
