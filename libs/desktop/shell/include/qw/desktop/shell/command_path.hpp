#pragma once
// The one road by which the interface runs a command: the interface's own
// commands first, then the engine on the active document, with the paste
// and copy steps that link the engine's clipboard to the system's, the
// interface's reaction to what the command asked for, and the status text.
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

using CommandOutcome = Result<json::Value, std::string>;

CommandOutcome run_command_from_gui(AppState& state, std::string_view id, json::Value params);

// The same for commands that open or place a file: a failure opens the
// "Can't Open the File" (or "Can't Place the File") alert, warnings of a
// successful import the "Import Warnings" one.
// A "file.open" of a file an open document was read from (or saved to,
// or recovered for) shows that document instead.
CommandOutcome run_file_command(AppState& state, std::string_view id, json::Value params);

// When `path` is the file of an open document (under another spelling
// too), that document becomes the active one: its index, or why it could
// not be shown; nothing when no open document has that file.
std::optional<CommandOutcome> show_document_of_file(AppState& state, std::string_view path);

// Whether a call runs for the user (not for a control client): only such
// calls read and write the system clipboard.
bool is_interactive_call(const AppState& state);

// The text a paste takes: the clipboard text a control client handed the
// interface while it is held, else the system clipboard's (none without a
// clipboard provider or text).
std::optional<std::string> interface_clipboard_text(const AppState& state);

// The text a file's messages name it by: the last component of a "path",
// else the "name", else empty.
std::string file_label(const json::Value& params);

}  // namespace qw::desktop
