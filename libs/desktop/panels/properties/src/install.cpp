#include "qw/desktop/panels/properties/install.hpp"

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"

namespace qw::desktop::properties {

void install_properties_panels(FamilyServices services) {
  set_document_setup_opener(services.open_document_setup);
  docking::register_panel_body("properties", [](AppState& state, uikit::Window& window, std::string_view) {
    show_properties_panel(state, window);
  });
  docking::register_panel_body("effects", [](AppState& state, uikit::Window& window, std::string_view) {
    show_effects_panel(state, window);
  });
}

}  // namespace qw::desktop::properties
