#pragma once
// One input of the delimited-text fuzz target: the first byte picks the
// delimiter (or none) and the file name, the rest is the file. Whatever the
// bytes, the parser gives fields within the limit and records of exactly
// one cell per field, or an error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qw/commands/datamerge/source_parse.hpp"

namespace qw::commands::datamerge::test {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

inline void fuzz_csv_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t pick = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<doc::Delimiter> delimiter;
  if (pick % 4 == 1) delimiter = doc::Delimiter::kComma;
  if (pick % 4 == 2) delimiter = doc::Delimiter::kTab;
  if (pick % 4 == 3) delimiter = doc::Delimiter::kSemicolon;
  constexpr std::string_view kNames[] = {"data.csv", "data.tsv", "data.txt", "data"};
  auto parsed = parse_delimited_text(bytes, kNames[(pick / 4) % 4], delimiter);
  if (!parsed) {
    require(!parsed.error().empty(), "an empty parse error");
    return;
  }
  require(!parsed->fields.empty() && parsed->fields.size() <= kMaxFields, "a field count out of range");
  require(parsed->records.size() <= kMaxDataRows, "too many records");
  for (const auto& record : parsed->records) require(record.size() == parsed->fields.size(), "a ragged record");
  for (const doc::DataField& f : parsed->fields) require(!f.name.empty(), "an empty field name");
}

}  // namespace qw::commands::datamerge::test
