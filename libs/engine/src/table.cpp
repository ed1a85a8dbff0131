#include "qw/engine/table.hpp"

#include <vector>

#include "qw/engine/command_modules.hpp"

namespace qw::engine {
namespace {

using ListBuilder = std::vector<CommandDescriptor> (*)();

// The groups of the table in their fixed order. A module's builder joins
// this sequence, at its group's place, once its handlers exist.
constexpr ListBuilder kGroups[] = {
    endnote_commands,     // endnotes
    script_commands,      // stroke styles and scripts
    preference_commands,  // parent overrides, blend space and preferences
    footnote_commands,    // footnotes
};

std::vector<CommandDescriptor> build_command_table() {
  std::vector<CommandDescriptor> rows;
  for (ListBuilder group : kGroups)
    for (CommandDescriptor& row : group())
      if (row.run && row.check) rows.push_back(row);  // a row without a working handler is not listed
  return rows;
}

}  // namespace

const CommandTable& command_table() {
  static const CommandTable table(build_command_table());
  return table;
}

const CommandDescriptor* find_command(std::string_view id) { return command_table().find(id); }

}  // namespace qw::engine
