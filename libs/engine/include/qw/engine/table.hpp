#pragma once
// The command table: the ordered rows of every command, with a lookup by id.
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qw/engine/command.hpp"

namespace qw::engine {

class CommandTable {
 public:
  CommandTable() = default;
  explicit CommandTable(std::vector<CommandDescriptor> rows);

  // The row whose id equals `id` byte for byte, or nullptr.
  const CommandDescriptor* find(std::string_view id) const;
  std::span<const CommandDescriptor> rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }

 private:
  std::vector<CommandDescriptor> rows_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// A builder of one group of the table: its rows, new, in the group's order.
using GroupBuilder = std::vector<CommandDescriptor> (*)();

// The table from the groups in the order given. A row without a handler or
// an availability check is left out: only working commands are listed.
CommandTable build_command_table(std::span<const GroupBuilder> groups);

// The groups the engine core itself declares, in table order; the command
// layer places them among the command modules' groups.
std::span<const GroupBuilder> core_command_groups();

}  // namespace qw::engine
