#pragma once
// The edit group of the command table: undo and redo over each document's
// history of whole-document snapshots, and the selection commands. The engine records the steps (one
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

// Selection commands; each raises the slot's generation and answers null.
// `ids` (items of the document only), `add`, `content`.
engine::CommandResult cmd_selection_set(engine::Engine& engine, const json::Value& params);
// `id` joins the selection or leaves it.
engine::CommandResult cmd_selection_toggle(engine::Engine& engine, const json::Value& params);
// All text of the text selection's target, else every selectable top-level
// item of the spreads shown (document or parent spreads).
engine::CommandResult cmd_edit_select_all(engine::Engine& engine, const json::Value& params);
engine::CommandResult cmd_edit_deselect_all(engine::Engine& engine, const json::Value& params);

}  // namespace qw::commands
