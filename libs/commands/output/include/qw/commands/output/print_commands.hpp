#pragma once
// The package and print group of the command table: printing the active
// document through the system spooler and listing its printers.
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the group whose handlers exist, in table order.
std::vector<engine::CommandDescriptor> package_print_commands();

// "file.printers": {printers: [names], default}.
engine::CommandResult cmd_file_printers(engine::Engine& engine, const engine::DeclaredView& params);

// "file.print": the document's PDF handed to the spooler (or, with
// "dryRun", only the command line that would be run).
engine::CommandResult cmd_file_print(engine::Engine& engine, const engine::DeclaredView& params);

// "file.printBooklet": every page imposed as printer spreads in one PDF.
engine::CommandResult cmd_file_print_booklet(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
