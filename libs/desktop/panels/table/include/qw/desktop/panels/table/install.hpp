#pragma once
// Puts the table panel's body in the dock's panel registry.
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

void install_table_panel_family(AppState& state);

}  // namespace qw::desktop
