// The grid check a table record must pass before anything indexes its
// cells: shared by the record reader and validate_table, so that both name
// the fault alike.
#pragma once

#include <optional>
#include <string>

#include "qw/doc/table_model.hpp"

namespace qw::doc {

// "table {}: no rows or columns" or "table {}: {} cells for {}×{}"; nothing
// when the cell list fills the grid.
std::optional<std::string> table_shape_fault(const Table& table);

}  // namespace qw::doc
