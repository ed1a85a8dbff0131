// The panel families' bodies, menus and services, installed once at start-up.
// Each family has one line here (keep them in the order of the folders).
#include "qw/desktop/app/application.hpp"

namespace qw::desktop {

void install_panel_families(AppState& state) {
  (void)state;
}

}  // namespace qw::desktop
