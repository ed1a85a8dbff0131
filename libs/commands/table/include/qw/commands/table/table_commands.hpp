#pragma once
// The table command group: its rows in table order. Rows whose handler is
// not built yet carry none and are left out of the engine's table.
#include <vector>

#include "qw/engine/command.hpp"

namespace qw::commands {

std::vector<engine::CommandDescriptor> table_commands();

}  // namespace qw::commands
