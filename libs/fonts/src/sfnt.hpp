#pragma once
// Low-level reading of OpenType (sfnt) data: big-endian fields, the table
// directory, the name table and the assembly of a small in-memory font from
// a few tables. Everything here checks its bounds: font bytes come from
// files the user (or a document) brought along.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/ascii.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::fonts::sfnt {

using Bytes = std::span<const std::uint8_t>;

inline std::optional<std::uint16_t> u16(Bytes b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline std::optional<std::int16_t> i16(Bytes b, std::size_t at) {
  auto v = u16(b, at);
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}
inline std::optional<std::uint32_t> u32(Bytes b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return std::nullopt;
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}
inline Bytes sub(Bytes b, std::size_t at, std::size_t len) {
  if (at > b.size()) return {};
  return b.subspan(at, std::min(len, b.size() - at));
}

inline constexpr Tag kTtcf = make_tag('t', 't', 'c', 'f');

// One record of a table directory.
struct TableRecord {
  Tag tag = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The table directory of the face at `face_offset` (0 for a plain font);
// empty when it cannot be read.
std::vector<TableRecord> read_table_directory(Bytes font, std::size_t face_offset);

// The offsets of the faces of a file: the collection's member offsets
// (at most `limit`), or {0} for a plain font; empty when a collection header
// is unreadable.
std::vector<std::uint32_t> face_offsets(Bytes font, std::uint32_t limit);

// The byte offset of face `index` of a file, or nothing.
std::optional<std::uint32_t> face_offset(Bytes font, std::uint32_t index);
// The first table tagged `tag` of face `index`; empty when missing or out of
// the data's bounds.
Bytes find_table(Bytes font, std::uint32_t index, Tag tag);

// One decoded name record.
struct NameRecord {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t language = 0;
  std::uint16_t name_id = 0;
  std::optional<std::string> text;  // absent when the encoding is not decodable
};

// The records of a name table (at most `limit` of them); without
// `with_text` only their headers (every text absent).
std::vector<NameRecord> read_name_records(Bytes name_table, std::size_t limit = 65535, bool with_text = true);

// The record of `name_id` in US English when there is one, else the first
// record of that id; empty strings count as missing.
std::optional<std::string> name_string(const std::vector<NameRecord>& records,
                                       std::uint16_t name_id);
// The first non-empty name among `ids`, in order.
std::optional<std::string> read_name_string(const std::vector<NameRecord>& records,
                                            std::initializer_list<std::uint16_t> ids);

// A name table indexed once: for each name id, the record name_string
// would choose (the first decodable US English record, else the first
// decodable one), decoded only when asked. Lookups take constant time
// whatever the number of records, which a hostile font may set to 65535.
class NameIndex {
 public:
  NameIndex() = default;
  explicit NameIndex(Bytes name_table, std::size_t limit = 65535);
  // As name_string on the table's records.
  std::optional<std::string> name(std::uint16_t name_id) const;
  // As read_name_string on the table's records.
  std::optional<std::string> first(std::initializer_list<std::uint16_t> ids) const;

 private:
  struct Choice {
    std::uint16_t name_id = 0;
    bool us_english = false;
    std::uint16_t platform = 0;
    std::uint16_t encoding = 0;
    Bytes raw;
  };
  std::vector<Choice> chosen_;  // sorted by name id, one per id
};

inline std::optional<std::string> name_string(const NameIndex& names, std::uint16_t name_id) {
  return names.name(name_id);
}
inline std::optional<std::string> read_name_string(const NameIndex& names, std::initializer_list<std::uint16_t> ids) {
  return names.first(ids);
}

// A font file holding just `tables` (sorted by tag as the format wants).
std::vector<std::uint8_t> assemble_font(std::vector<std::pair<Tag, std::vector<std::uint8_t>>> tables);

// Unicode lowercase of UTF-8 text.
std::string unicode_lower(std::string_view s);

}  // namespace qw::fonts::sfnt
