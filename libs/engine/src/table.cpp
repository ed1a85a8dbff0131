#include "qw/engine/table.hpp"

#include <vector>

namespace qw::engine {

// The command modules' lists, in table order. Each module adds its rows
// here once its handlers exist.
static std::vector<CommandDescriptor> build_rows() {
  std::vector<CommandDescriptor> rows;
  return rows;
}

const CommandTable& command_table() {
  static const CommandTable table(build_rows());
  return table;
}

}  // namespace qw::engine
