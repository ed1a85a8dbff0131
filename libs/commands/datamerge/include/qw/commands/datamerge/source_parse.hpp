#pragma once
// Data-merge sources turned into fields and records: delimited text
// (comma, tab or semicolon), the rows of a spreadsheet and inline JSON
// rows. Pure functions; the errors and warnings are the user's texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/data_merge.hpp"

namespace qw::commands::datamerge {

inline constexpr std::size_t kMaxFields = 200;
inline constexpr std::size_t kMaxDataRows = 100000;

struct ParsedSource {
  std::vector<doc::DataField> fields;
  std::vector<std::vector<std::string>> records;  // one cell per field
  std::vector<std::string> warnings;
  doc::Delimiter delimiter = doc::Delimiter::kComma;
};

// The extension of the last path component in ASCII lower case; empty when
// there is none (a name whose only dot is its first character has none).
std::string lowercase_extension(std::string_view name);

// `name` picks the delimiter by extension when none is given and is quoted
// in the UTF-8 error.
Result<ParsedSource, std::string> parse_delimited_text(std::string_view bytes, std::string_view name,
                                                       std::optional<doc::Delimiter> delimiter);
Result<ParsedSource, std::string> parse_sheet_rows(const std::vector<std::vector<std::string>>& rows);
Result<ParsedSource, std::string> parse_json_rows(const json::Array& rows);

// Whether `c` occurs outside quotes in the first non-blank line, and
// whether every quoted field there was closed and followed by white space
// only.
struct SniffResult {
  bool found = false;
  bool clean = true;
};
SniffResult sniff_delimiter_candidate(std::string_view text, char c);

}  // namespace qw::commands::datamerge
