/*
 * Ties panel ids to the functions that draw them, by registering one callback per id with docking;
 * nothing is drawn during installation itself.
 */
#include "qw/desktop/panels/properties/install.hpp"

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/flex_section.hpp"
#include "qw/desktop/panels/properties/links_preflight.hpp"
#include "qw/desktop/panels/properties/object_panels.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"

namespace qw::desktop::properties {

void install_properties_panels(AppState& state, FamilyServices services) {
  set_document_setup_opener(state, services.open_document_setup);
  // The callback captures nothing: it draws with the state and window passed at each call, not the
  // outer `state`, and ignores the string argument.
  docking::register_panel_body(state, "properties", [](AppState& state, uikit::Window& window, std::string_view) {
    show_properties_panel(state, window);
  });
  docking::register_panel_body(state, "effects", [](AppState& state, uikit::Window& window, std::string_view) {
    show_effects_panel(state, window);
  });
  using Body = void (*)(AppState&, uikit::Window&);
  // Functions in this table must match `Body` exactly; for example, the "links" row makes the loop
  // below register a callback that runs show_links_panel(state, window).
  static constexpr std::pair<const char*, Body> kObjectPanels[] = {
      {"textWrap", show_text_wrap_panel}, {"align", show_align_panel},           {"stroke", show_stroke_panel},
      {"attributes", show_attributes_panel}, {"pathfinder", show_pathfinder_panel}, {"links", show_links_panel},
      {"preflight", show_preflight_panel}, {"flexLayout", show_flex_layout_panel},
  };
  // `body` is captured by value, so each callback keeps its own function pointer after the loop's
  // binding is gone.
  for (const auto& [id, body] : kObjectPanels)
    docking::register_panel_body(state, id, [body](AppState& state, uikit::Window& window, std::string_view) {
      body(state, window);
    });
}

}  // namespace qw::desktop::properties
