#pragma once
// The edit group of the command table: undo and redo over each document's
// history of whole-document snapshots. The engine records the steps (one
// after every successful command that edits the document); these commands
// walk them, exchanging shared documents and copies of the selection.
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the edit group, in table order.
std::vector<engine::CommandDescriptor> edit_commands();

// "nothing to undo" without an active document or undo step.
std::optional<std::string> check_undo_available(const engine::Engine& engine);
// "nothing to redo" likewise.
std::optional<std::string> check_redo_available(const engine::Engine& engine);

// {"undone": label} / {"redone": label}.
engine::CommandResult cmd_edit_undo(engine::Engine& engine, const json::Value& params);
engine::CommandResult cmd_edit_redo(engine::Engine& engine, const json::Value& params);

}  // namespace qw::commands
