#pragma once
// Where the command-line program gets its engines and its command table:
// the process's, with every command module's groups and the canvas tools.
#include "qw/commands/registry.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::cli {

inline engine::Engine new_engine() { return tools::make_engine(); }
inline const engine::CommandTable& command_rows() { return commands::get_command_table(); }

}  // namespace qw::cli
