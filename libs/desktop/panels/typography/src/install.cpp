#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"

namespace qw::desktop::typography {

void install_type_panels() {
  docking::register_panel_body("character", [](AppState& state, uikit::Window& window, std::string_view) {
    show_character_panel(state, window);
  });
  docking::register_panel_body("paragraph", [](AppState& state, uikit::Window& window, std::string_view) {
    show_paragraph_panel(state, window);
  });
  docking::register_panel_body("typography", [](AppState& state, uikit::Window& window, std::string_view) {
    show_typography_panel(state, window);
  });
}

}  // namespace qw::desktop::typography
