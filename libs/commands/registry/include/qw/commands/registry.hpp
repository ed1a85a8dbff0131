#pragma once
// The command layer's registration point: the groups of the command table
// in table order, gathered from the engine core and every command module,
// and the engine context the programs run with.
#include <memory>
#include <span>

#include "qw/engine/engine.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {

// Every group builder of the table, in the table's order.
std::span<const engine::GroupBuilder> command_groups();

// The process's context: the table of all command groups and the hooks the
// command modules fill. Built once, on first use; shared by every engine.
std::shared_ptr<const engine::EngineContext> process_engine_context();

// The process's command table (that of `process_engine_context`).
const engine::CommandTable& get_command_table();

// A new engine over the process context.
engine::Engine make_engine();

}  // namespace qw::commands
