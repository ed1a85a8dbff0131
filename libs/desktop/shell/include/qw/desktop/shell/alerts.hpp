#pragma once
// Alerts shown one after another: one raised while another alert shows
// waits for it to be closed, so that every failure gets its own.
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// Shows an alert: at once, or after the alerts showing and waiting now.
void show_alert(AppState& state, DialogState alert);
// The first alert waiting, shown once no dialog is open; a stage of the
// frame update.
void show_waiting_alert(AppState& state);
// What opening or reading a file warned of, told in the status line after
// `label` (the file's name; may be empty) and one a line in an "Import
// Warnings" alert; nothing when there are none.
void show_import_warnings(AppState& state, const std::string& label, const std::vector<std::string>& warnings);
// The strings of an answer's "warnings" list.
std::vector<std::string> answer_warnings(const json::Value& answer);

}  // namespace qw::desktop
