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

// The process-wide table, built once on first use from the command
// modules' lists.
const CommandTable& command_table();
// The row of the process-wide table with that id (byte for byte), or nullptr.
const CommandDescriptor* find_command(std::string_view id);

}  // namespace qw::engine
