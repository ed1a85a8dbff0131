#pragma once
// The order in which table rows sort by the text of one column: numbers as
// numbers (thousands separators allowed), everything else as case-folded
// text. The pairwise rule is not transitive when a column mixes numbers and
// words, so rows are sorted with a stable merge sort that needs no more of
// the rule than a yes or no per pair.
#include <cstddef>
#include <span>
#include <vector>

#include "qw/doc/table.hpp"

namespace qw::doc {

// `rows` in sorted order by the texts of `column`: a stable merge sort, so
// rows that tie keep the order they are given in. A row, column or cell
// outside the table reads as an empty text. Every cell text is read once.
std::vector<std::size_t> sort_rows_for_sort(const Table& table, std::size_t column, bool descending,
                                            std::span<const std::size_t> rows);

}  // namespace qw::doc
