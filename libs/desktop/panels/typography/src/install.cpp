/*
 * Registers with docking one draw function for each of the keys "character", "paragraph" and
 * "typography"; the functions capture nothing, work on the state and window passed at each call,
 * and ignore the text argument.
 */
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"

namespace qw::desktop::typography {

void install_type_panels(AppState& state) {
  docking::register_panel_body(state, "character", [](AppState& state, uikit::Window& window, std::string_view) {
    show_character_panel(state, window);
  });
  docking::register_panel_body(state, "paragraph", [](AppState& state, uikit::Window& window, std::string_view) {
    show_paragraph_panel(state, window);
  });
  docking::register_panel_body(state, "typography", [](AppState& state, uikit::Window& window, std::string_view) {
    show_typography_panel(state, window);
  });
}

}  // namespace qw::desktop::typography
