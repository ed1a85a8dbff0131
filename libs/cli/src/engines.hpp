#pragma once
// Where the command-line program gets its engines and its command table:
// the process's, with every command module's groups.
#include "qw/commands/registry.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/table.hpp"

namespace qw::cli {

inline engine::Engine new_engine() { return commands::make_engine(); }
inline const engine::CommandTable& command_rows() { return commands::process_command_table(); }

}  // namespace qw::cli
