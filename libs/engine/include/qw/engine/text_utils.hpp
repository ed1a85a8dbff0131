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
std::string escape_mecard_text(std::string_view text);
std::string first_word(std::string_view text);
std::string first_chars(std::string_view text, std::size_t n);
// Every carriage return and line feed pair as a single line feed.
std::string replace_crlf(std::string_view text);
// The text without the characters that stand for story markers (U+E000 to
// U+E1FF); everything else is kept, forced line breaks (U+2028) too.
std::string strip_private_markers(std::string_view text);

}  // namespace qw::engine
