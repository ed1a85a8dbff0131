#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP: `kill`, Ctrl+C, the end of
// the session or the terminal) end the program's loop as the platform's
// quit does, and are told apart from a window's close button: the program
// then keeps its unsaved work and ends without asking. A second signal of
// the kind ends the program at once, as the system's default would.
#include <optional>

namespace qw::uikit {

// Installs the handlers, once; called before the first window opens.
void watch_termination_signals();
// The first termination signal the program received, if one came.
std::optional<int> termination_signal();

}  // namespace qw::uikit
