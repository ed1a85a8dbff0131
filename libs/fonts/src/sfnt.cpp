/*
 * Parses fonts in the sfnt layout, a directory of tagged tables with big-endian numbers, and
 * assembles such fonts from separate tables. A table lookup finds the face's offset first, through
 * the collection header if there is one, then walks the directory and returns a view into the
 * caller's bytes, which must outlive it. The name table can be read as a list of records, searched
 * by name_string, or as an index that keeps one record per id and decodes its text on request.
 * Data that runs past the end gives empty or shortened results instead of an error.
 */
#include "sfnt.hpp"

#include <algorithm>

#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"

namespace qw::fonts::sfnt {

namespace {

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired
// surrogate becomes U+FFFD and the unit after it is still decoded by itself. An odd last byte is
// dropped.
std::string decode_utf16be(Bytes b) {
  std::string out;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = static_cast<char32_t>((b[i] << 8) | b[i + 1]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size()) {
      char32_t lo = static_cast<char32_t>((b[i + 2] << 8) | b[i + 3]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::append(out, c);
  }
  return out;
}

std::string decode_mac_roman(Bytes b) {
  std::string out;
  for (auto byte : b) utf8::append(out, byte < 0x80 ? char32_t{byte} : char32_t{kMacRoman[byte - 0x80]});
  return out;
}

// Languages are numbered per platform: 0x0409 is US English on platform 3 (Windows), and 0 is
// English on platform 1 (Macintosh).
bool is_us_english(const NameRecord& r) {
  return (r.platform == 3 && r.language == 0x0409) || (r.platform == 1 && r.language == 0);
}

}  // namespace

// Records of 16 bytes follow a 12-byte header. One record cut short empties the whole result.
// Offsets and lengths are returned as stored, unchecked against the font's size, so a caller has
// to check them before use.
std::vector<TableRecord> read_table_directory(Bytes font, std::size_t face_offset) {
  std::vector<TableRecord> out;
  auto count = u16(font, face_offset + 4);
  if (!count) return out;
  out.reserve(*count);
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t at = face_offset + 12 + 16 * i;
    auto tag = u32(font, at);
    auto offset = u32(font, at + 8);
    auto length = u32(font, at + 12);
    if (!tag || !offset || !length) return {};
    out.push_back({*tag, *offset, *length});
  }
  return out;
}

// A font that is not a collection counts as one face at offset 0. For a collection, a list cut
// short within the first `limit` entries gives no faces at all.
std::vector<std::uint32_t> face_offsets(Bytes font, std::uint32_t limit) {
  auto head = u32(font, 0);
  if (!head) return {};
  if (*head != kTtcf) return {0};
  auto n = u32(font, 8);
  if (!n) return {};
  // No space is reserved from the count in the file; the vector grows only as entries are really
  // read.
  std::vector<std::uint32_t> out;
  std::uint32_t count = std::min(*n, limit);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto off = u32(font, 12 + 4 * std::size_t{i});
    if (!off) return {};
    out.push_back(*off);
  }
  return out;
}

std::optional<std::uint32_t> face_offset(Bytes font, std::uint32_t index) {
  auto head = u32(font, 0);
  if (!head) return std::nullopt;
  if (*head != kTtcf) {
    // A single font has only face 0; any other index is refused rather than mapped to it.
    if (index != 0) return std::nullopt;
    return 0;
  }
  auto n = u32(font, 8);
  if (!n || index >= *n) return std::nullopt;
  return u32(font, 12 + 4 * std::size_t{index});
}

Bytes find_table(Bytes font, std::uint32_t index, Tag tag) {
  // Shaping asks for a table on every run, so the directory is walked in
  // place rather than copied out; like read_table_directory, one malformed
  // record makes the whole directory unreadable.
  auto off = face_offset(font, index);
  if (!off) return {};
  auto count = u16(font, *off + 4);
  if (!count) return {};
  std::optional<TableRecord> found;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t at = *off + 12 + 16 * i;
    auto t = u32(font, at);
    auto offset = u32(font, at + 8);
    auto length = u32(font, at + 12);
    if (!t || !offset || !length) return {};
    // The first record with the tag wins, but the walk goes on, since a malformed record further
    // on must still void the directory.
    if (*t == tag && !found) found = TableRecord{*t, *offset, *length};
  }
  if (!found) return {};
  // Compares by subtraction, so a large offset plus length cannot overflow. With 100 bytes, offset
  // 90 and length 20, only 10 bytes remain and the result is empty.
  if (found->offset > font.size() || font.size() - found->offset < found->length) return {};
  return font.subspan(found->offset, found->length);
}

std::vector<NameRecord> read_name_records(Bytes table, std::size_t limit, bool with_text) {
  std::vector<NameRecord> out;
  auto count = u16(table, 2);
  auto storage = u16(table, 4);
  if (!count || !storage) return out;
  std::size_t n = std::min<std::size_t>(*count, limit);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = 6 + 12 * i;
    auto platform = u16(table, at), encoding = u16(table, at + 2), language = u16(table, at + 4),
         id = u16(table, at + 6), length = u16(table, at + 8), offset = u16(table, at + 10);
    // The offset is the record's last field, so if it can be read the other five can too. Records
    // read so far are kept.
    if (!offset) break;
    NameRecord r{*platform, *encoding, *language, *id, std::nullopt};
    if (!with_text) {
      out.push_back(std::move(r));
      continue;
    }
    std::size_t start = std::size_t{*storage} + *offset;
    // A string outside the table, or in an encoding not handled here, leaves `text` unset; the
    // record is still listed.
    if (start <= table.size() && table.size() - start >= *length) {
      Bytes raw = table.subspan(start, *length);
      if (r.platform == 0 || r.platform == 3) {
        r.text = decode_utf16be(raw);
      } else if (r.platform == 1 && r.encoding == 0) {
        r.text = decode_mac_roman(raw);
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

bool decodable(std::uint16_t platform, std::uint16_t encoding) {
  return platform == 0 || platform == 3 || (platform == 1 && encoding == 0);
}

}  // namespace

NameIndex::NameIndex(Bytes table, std::size_t limit) {
  auto count = u16(table, 2);
  auto storage = u16(table, 4);
  if (!count || !storage) return;
  // Records stop at the first one that does not fit in the table.
  std::size_t n = std::min<std::size_t>({*count, limit, table.size() >= 6 ? (table.size() - 6) / 12 : 0});
  auto at16 = [&](std::size_t at) { return static_cast<std::uint16_t>((table[at] << 8) | table[at + 1]); };
  // The chosen record of each id so far: a first US English record replaces
  // a first record of another language, and nothing replaces it. Found by
  // a walk over the few ids of a usual table, by a table of every id once
  // there are many.
  constexpr std::size_t kWalkedIds = 32;
  std::vector<std::int32_t> slot;
  std::int32_t none = -1;
  // Returns the position in chosen_ for an id, or -1. During the walk the reference is to the
  // shared `none`, so writing to it has no lasting effect and the next call walks again. Once the
  // table exists, the write below records the new position. It is built when 32 ids are held and
  // another one appears.
  auto slot_of = [&](std::uint16_t id) -> std::int32_t& {
    if (!slot.empty()) return slot[id];
    for (std::size_t k = 0; k < chosen_.size(); ++k)
      if (chosen_[k].name_id == id) {
        none = static_cast<std::int32_t>(k);
        return none;
      }
    if (chosen_.size() < kWalkedIds) {
      none = -1;
      return none;
    }
    slot.assign(65536, -1);
    for (std::size_t k = 0; k < chosen_.size(); ++k) slot[chosen_[k].name_id] = static_cast<std::int32_t>(k);
    return slot[id];
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = 6 + 12 * i;
    const std::uint16_t platform = at16(at), encoding = at16(at + 2), id = at16(at + 6);
    if (!decodable(platform, encoding)) continue;
    std::int32_t& s = slot_of(id);
    if (s >= 0 && chosen_[static_cast<std::size_t>(s)].us_english) continue;
    const std::uint16_t language = at16(at + 4), length = at16(at + 8), offset = at16(at + 10);
    const bool us = (platform == 3 && language == 0x0409) || (platform == 1 && language == 0);
    if (s >= 0 && !us) continue;
    const std::size_t start = std::size_t{*storage} + offset;
    // A string that does not fit is passed over before anything is chosen, so a later record of
    // the same id can still take its place.
    if (start > table.size() || table.size() - start < length) continue;
    Choice c{id, us, platform, encoding, table.subspan(start, length)};
    if (s < 0) {
      s = static_cast<std::int32_t>(chosen_.size());
      chosen_.push_back(c);
    } else {
      chosen_[static_cast<std::size_t>(s)] = c;
    }
  }
  // name() finds ids by binary search, which needs this order. Each id occurs once in chosen_.
  std::sort(chosen_.begin(), chosen_.end(), [](const Choice& a, const Choice& b) { return a.name_id < b.name_id; });
}

std::optional<std::string> NameIndex::name(std::uint16_t name_id) const {
  auto it = std::lower_bound(chosen_.begin(), chosen_.end(), name_id,
                             [](const Choice& c, std::uint16_t id) { return c.name_id < id; });
  if (it == chosen_.end() || it->name_id != name_id) return std::nullopt;
  // The constructor kept platform 1 only with encoding 0, so the platform alone decides the
  // decoder here.
  std::string text = it->platform == 1 ? decode_mac_roman(it->raw) : decode_utf16be(it->raw);
  if (text.empty()) return std::nullopt;
  return text;
}

// The order of ids is the order of preference; a missing or empty name passes on to the next id.
std::optional<std::string> NameIndex::first(std::initializer_list<std::uint16_t> ids) const {
  for (auto id : ids)
    if (auto s = name(id)) return s;
  return std::nullopt;
}

// The first US English record with text decides, even if that text is empty; another language is
// not tried then. Without one, the first record in any language serves.
std::optional<std::string> name_string(const std::vector<NameRecord>& records, std::uint16_t name_id) {
  const NameRecord* first = nullptr;
  for (const auto& r : records) {
    if (r.name_id != name_id || !r.text) continue;
    if (is_us_english(r)) {
      if (r.text->empty()) return std::nullopt;
      return r.text;
    }
    if (!first) first = &r;
  }
  if (!first || first->text->empty()) return std::nullopt;
  return first->text;
}

std::optional<std::string> read_name_string(const std::vector<NameRecord>& records,
                                            std::initializer_list<std::uint16_t> ids) {
  for (auto id : ids) {
    if (auto s = name_string(records, id)) return s;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> assemble_font(std::vector<std::pair<Tag, std::vector<std::uint8_t>>> tables) {
  // Sorted tags let readers find a table by binary search, which the header fields below describe.
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint8_t> out;
  auto put16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(static_cast<std::uint16_t>(v >> 16));
    put16(static_cast<std::uint16_t>(v));
  };
  auto n = static_cast<std::uint16_t>(tables.size());
  // Finds the largest power of two not above n. For 10 tables that is 8, with log2 3, so the
  // header gets 8 * 16 = 128, 3, and 160 - 128 = 32.
  std::uint16_t pow2 = 1, log2 = 0;
  while (pow2 * 2 <= n) {
    pow2 *= 2;
    ++log2;
  }
  put32(0x00010000);
  put16(n);
  put16(static_cast<std::uint16_t>(pow2 * 16));
  put16(log2);
  put16(static_cast<std::uint16_t>(n * 16 - pow2 * 16));
  // Data starts after the directory, on a multiple of 4. Rounding here must match the padding
  // written below: with two tables the first starts at 44, and if it has 5 bytes the next starts
  // at 52.
  std::size_t offset = 12 + 16 * tables.size();
  for (const auto& [tag, data] : tables) {
    put32(tag);
    put32(0);
    put32(static_cast<std::uint32_t>(offset));
    put32(static_cast<std::uint32_t>(data.size()));
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

// Maps code points one to one, without regard to locale. The result may differ in byte length from
// the input. decode moves `i` forward, which is what ends the loop.
std::string unicode_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = utf8::decode(s, i);
    utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return out;
}

}  // namespace qw::fonts::sfnt
