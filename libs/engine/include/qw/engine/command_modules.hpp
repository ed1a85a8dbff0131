#pragma once
// The lists of command-table rows, one per group of the table. Each list
// builder returns new rows in its group's order; the table is built from
// them once, in group order (see table.cpp). A module adds its builder to
// that sequence when its handlers exist.
#include <vector>

#include "qw/engine/command.hpp"

namespace qw::engine {

// Stroke styles and scripts: "script.run".
std::vector<CommandDescriptor> script_commands();
// Parent overrides, blend space and preferences: "edit.transparencyBlendSpace",
// "prefs.set", "document.preferences".
std::vector<CommandDescriptor> preference_commands();

}  // namespace qw::engine
