#pragma once
// Text routines shared by command handlers of several areas: the order of
// table rows for sorting, MECARD escaping, previews and character filters.
// Characters are Unicode scalar values of UTF-8 text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/table.hpp"

namespace qw::engine {

// The cells of a table row by row, as "table.sortRows" gives them.
struct CellGrid {
  const std::vector<doc::Cell>& cells;
  std::size_t rows = 0;
  std::size_t columns = 0;
};
// True when row a goes before row b: numbers (commas removed) in the
// IEEE total order when both cells read as numbers, else the lower-cased
// texts byte by byte; reversed when descending.
bool compare_table_rows_by_column(const CellGrid& grid, std::size_t column, bool descending, std::size_t a,
                                  std::size_t b);
std::string escape_mecard_value(std::string_view text);
std::string first_word(std::string_view text);
// At most n characters as one line: leading control characters, white
// space and U+E00E skipped; control characters and U+E00E inside become
// spaces.
std::string one_line_preview(std::string_view text, std::size_t n);
std::string first_chars(std::string_view text, std::size_t n);
// Every carriage return and line feed pair as a single line feed.
std::string replace_crlf(std::string_view text);
// Without U+E000..U+E1FF.
std::string strip_marker_characters(std::string_view text);
// Without U+E000..U+F8FF.
std::string strip_private_use_characters(std::string_view text);

}  // namespace qw::engine
