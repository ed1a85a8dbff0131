#pragma once
// Alerts shown one after another: one raised while another alert shows
// waits for it to be closed, so that every failure gets its own.
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// Shows an alert: at once, or after the alerts showing and waiting now.
void show_alert(AppState& state, DialogState alert);
// The first alert waiting, shown once no dialog is open; a stage of the
// frame update.
void show_waiting_alert(AppState& state);

}  // namespace qw::desktop
