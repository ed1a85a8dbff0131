#include "qw/engine/table.hpp"

#include <vector>

#include "qw/engine/command_modules.hpp"

namespace qw::engine {
namespace {

constexpr GroupBuilder kCoreGroups[] = {
    script_commands,      // stroke styles and scripts
    preference_commands,  // parent overrides, blend space and preferences
};

}  // namespace

CommandTable build_command_table(std::span<const GroupBuilder> groups) {
  std::vector<CommandDescriptor> rows;
  for (GroupBuilder group : groups)
    for (CommandDescriptor& row : group())
      if (row.run && row.check) rows.push_back(row);
  return CommandTable(std::move(rows));
}

std::span<const GroupBuilder> core_command_groups() { return kCoreGroups; }

}  // namespace qw::engine
