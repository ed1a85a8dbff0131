// The panel families' bodies, menus and services, installed once at start-up.
// Each family has one line here (keep them in the order of the folders).
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"

namespace qw::desktop {

void install_panel_families(AppState& state) {
  panels::install_panel_hosts(state);
}

}  // namespace qw::desktop
