/*
 * Binds the panel name "table" to show_table_panel, dropping the third argument the registry
 * passes to a body.
 */
#include "qw/desktop/panels/table/install.hpp"

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/table/table_panel.hpp"

namespace qw::desktop {

void install_table_panel_family(AppState& state) {
  docking::register_panel_body(state, "table", [](AppState& s, uikit::Window& w, std::string_view) { show_table_panel(s, w); });
}

}  // namespace qw::desktop
