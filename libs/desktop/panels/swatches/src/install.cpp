/*
 * Ties three panel ids to the functions that draw them, each through a lambda that drops the
 * string argument the panel functions do not take.
 */
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/swatches/color_panel.hpp"
#include "qw/desktop/panels/swatches/gradient_panel.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"

namespace qw::desktop::panels {

void install_swatches_family(AppState& state) {
  // The lambdas capture nothing, so no reference to this state is kept; the one to draw comes in
  // with the call.
  docking::register_panel_body(state, "swatches",
                               [](AppState& s, uikit::Window& w, std::string_view) { show_swatches_panel(s, w); });
  docking::register_panel_body(state, "color", [](AppState& s, uikit::Window& w, std::string_view) { show_color_panel(s, w); });
  docking::register_panel_body(state, "gradient",
                               [](AppState& s, uikit::Window& w, std::string_view) { show_gradient_panel(s, w); });
}

}  // namespace qw::desktop::panels
