#pragma once
// Spreadsheet cells as the two XLSX readers see them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office_xml.hpp"

namespace qw::textimport {

struct SheetCell {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::string text;
};

// "B3" gives (2, 1); "$B$3", "3" and "A0" give none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view text);
std::string xlsx_cell_text(const XmlElement& cell, const std::vector<std::string>& shared);
// A number as a cell shows it: whole numbers as integers, others rounded to
// ten decimals in the shortest form, never with an exponent.
std::string format_cell_number(double value);

}  // namespace qw::textimport
