/*
 * Writes font tables byte by byte in big-endian order and joins them into a complete font in
 * memory. A test fills in a TestFont, calls build, and then either turns the bytes into a face
 * with face_from or writes them into a TempDir for a database to discover. Tables that grow are
 * appended to, while tables of fixed layout start as zeroed buffers whose fields are set at their
 * offsets.
 */
#pragma once
// Builds tiny synthetic fonts for the tests: just the tables a case needs
// (names, OS/2, meta, cmap, metrics), no outlines.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/fonts/font_face.hpp"
#include "sfnt.hpp"

namespace qw::fonts::testing {

using Bytes = std::vector<std::uint8_t>;

// Appends the high byte first, as font files require: 0x1234 becomes 0x12, 0x34.
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<std::uint16_t>(v >> 16));
  put16(b, static_cast<std::uint16_t>(v));
}
// Overwrites in place without a bounds check, so the buffer must already hold at least at + 2
// bytes.
inline void set16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  set16(b, at, static_cast<std::uint16_t>(v >> 16));
  set16(b, at + 2, static_cast<std::uint16_t>(v));
}

// The defaults mean a Windows platform record, Unicode BMP encoding, US English. Platform 1 is
// Macintosh, whose text is stored one byte per character.
struct NameEntry {
  std::uint16_t id = 1;
  std::string text;  // ASCII
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t language = 0x0409;
};

inline Bytes name_table(std::vector<NameEntry> names) {
  Bytes strings;
  Bytes t;
  put16(t, 0);
  put16(t, static_cast<std::uint16_t>(names.size()));
  // Offset of the string storage: a 6-byte header plus 12 bytes per record, so 30 for two names.
  put16(t, static_cast<std::uint16_t>(6 + 12 * names.size()));
  for (const auto& n : names) {
    Bytes s;
    for (char c : n.text) {
      if (n.platform == 1) {
        s.push_back(static_cast<std::uint8_t>(c));
      } else {
        // Other platforms store UTF-16, so "Regular" takes 14 bytes. Going through unsigned char
        // avoids sign extension.
        put16(s, static_cast<unsigned char>(c));
      }
    }
    put16(t, n.platform);
    put16(t, n.encoding);
    put16(t, n.language);
    put16(t, n.id);
    put16(t, static_cast<std::uint16_t>(s.size()));
    // The offset counts from the start of the string storage and must be taken before this string
    // is appended. For "Test Sans" and "Regular" the offsets are 0 and 18.
    put16(t, static_cast<std::uint16_t>(strings.size()));
    strings.insert(strings.end(), s.begin(), s.end());
  }
  t.insert(t.end(), strings.begin(), strings.end());
  return t;
}

struct Os2 {
  std::uint16_t version = 4;
  std::uint16_t weight = 400;
  std::uint16_t fs_type = 0;
  std::uint8_t family_class = 0;
  std::array<std::uint8_t, 10> panose{};
  std::uint16_t fs_selection = 0;
  std::int16_t typo_ascender = 800;
  std::int16_t typo_descender = -200;
  std::uint32_t code_pages1 = 0;
  std::uint32_t code_pages2 = 0;
  std::int16_t x_height = 0;
  std::int16_t cap_height = 0;
  // Size of the finished table in bytes. A smaller value gives a table cut short, for fonts that
  // lack the later fields.
  std::size_t length = 96;
};

inline Bytes os2_table(const Os2& o) {
  // The buffer has at least 96 bytes while the fields are written, so the offsets below are in
  // range even for a short table. The resize at the end then cuts it to the requested length.
  Bytes b(std::max<std::size_t>(o.length, 96), 0);
  set16(b, 0, o.version);
  set16(b, 4, o.weight);
  // Width class 5 is normal width.
  set16(b, 6, 5);
  set16(b, 8, o.fs_type);
  // This is the high byte of the 16-bit family class field; the subclass in the low byte stays 0.
  b[30] = o.family_class;
  for (int i = 0; i < 10; ++i) b[32 + i] = o.panose[i];
  set16(b, 62, o.fs_selection);
  set16(b, 68, static_cast<std::uint16_t>(o.typo_ascender));
  // Negative values are stored as two's complement: -200 becomes 0xFF38.
  set16(b, 70, static_cast<std::uint16_t>(o.typo_descender));
  set32(b, 78, o.code_pages1);
  set32(b, 82, o.code_pages2);
  set16(b, 86, static_cast<std::uint16_t>(o.x_height));
  set16(b, 88, static_cast<std::uint16_t>(o.cap_height));
  b.resize(o.length);
  return b;
}

// A meta table with the given (tag, text) entries.
inline Bytes meta_table(std::vector<std::pair<std::string, std::string>> entries) {
  Bytes b;
  put32(b, 1);
  put32(b, 0);
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(entries.size()));
  // Data offsets count from the start of the table: a 16-byte header plus 12 bytes per entry, so
  // two entries put the first text at 40.
  std::uint32_t offset = static_cast<std::uint32_t>(16 + 12 * entries.size());
  Bytes data;
  for (const auto& [tag, text] : entries) {
    // Each tag must have four characters, as they are read by index.
    put32(b, make_tag(tag[0], tag[1], tag[2], tag[3]));
    put32(b, offset + static_cast<std::uint32_t>(data.size()));
    put32(b, static_cast<std::uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A format 12 character map of (code point, glyph) pairs, sorted by code.
inline Bytes cmap_table(std::vector<std::pair<std::uint32_t, std::uint32_t>> map) {
  Bytes b;
  put16(b, 0);
  put16(b, 1);
  put16(b, 3);
  put16(b, 10);
  // The single subtable, for Windows with full Unicode, starts right after the 4-byte header and
  // its 8-byte record.
  put32(b, 12);
  put16(b, 12);
  put16(b, 0);
  put32(b, static_cast<std::uint32_t>(16 + 12 * map.size()));
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(map.size()));
  // Each pair becomes a group of its own whose first and last code are equal. Nothing is sorted
  // here, so the caller must pass the codes in rising order.
  for (auto [c, g] : map) {
    put32(b, c);
    put32(b, c);
    put32(b, g);
  }
  return b;
}

// The defaults give a font that can be loaded but maps no characters. An empty cmap or advances,
// or an unset os2 or meta, leaves that table out.
struct TestFont {
  std::vector<NameEntry> names = {{1, "Test Sans"}, {2, "Regular"}};
  std::optional<Os2> os2 = Os2{};
  std::optional<Bytes> meta;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cmap;
  std::uint16_t upem = 1000;
  std::uint16_t glyphs = 10;
  std::vector<std::uint16_t> advances;  // hmtx, when given
  std::vector<std::pair<Tag, Bytes>> extra;

  Bytes build() const {
    std::vector<std::pair<Tag, Bytes>> t;
    Bytes head(54, 0);
    set32(head, 0, 0x00010000);
    set32(head, 12, 0x5F0F3CF5);
    set16(head, 18, upem);
    t.emplace_back(make_tag('h', 'e', 'a', 'd'), head);
    Bytes hhea(36, 0);
    set32(hhea, 0, 0x00010000);
    set16(hhea, 4, 800);
    set16(hhea, 6, static_cast<std::uint16_t>(-200));
    set16(hhea, 34, static_cast<std::uint16_t>(advances.size()));
    t.emplace_back(make_tag('h', 'h', 'e', 'a'), hhea);
    Bytes maxp;
    // Version 0.5 of maxp holds nothing but the glyph count.
    put32(maxp, 0x00005000);
    put16(maxp, glyphs);
    t.emplace_back(make_tag('m', 'a', 'x', 'p'), maxp);
    if (!advances.empty()) {
      Bytes hmtx;
      for (auto a : advances) {
        put16(hmtx, a);
        put16(hmtx, 0);
      }
      // Glyphs beyond the last advance share it and store only a bearing. With 3 advances and 10
      // glyphs the table is 3 × 4 + 7 × 2 = 26 bytes, and hhea has to state the 3.
      for (std::size_t g = advances.size(); g < glyphs; ++g) put16(hmtx, 0);  // left side bearings
      t.emplace_back(make_tag('h', 'm', 't', 'x'), hmtx);
    }
    t.emplace_back(make_tag('n', 'a', 'm', 'e'), name_table(names));
    if (os2) t.emplace_back(make_tag('O', 'S', '/', '2'), os2_table(*os2));
    if (meta) t.emplace_back(make_tag('m', 'e', 't', 'a'), *meta);
    if (!cmap.empty()) t.emplace_back(make_tag('c', 'm', 'a', 'p'), cmap_table(cmap));
    for (const auto& e : extra) t.push_back(e);
    return sfnt::assemble_font(std::move(t));
  }
};

inline void write_file(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives an empty vector when the file cannot be opened, which callers can test for.
inline Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A fresh empty folder under the temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qwfonts-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Family and style are passed apart from the name table, so a test with its own names supplies
// them in both places.
inline FontFaceRef face_from(const Bytes& bytes, std::string family = "Test Sans", std::string style = "Regular") {
  return build_font_face(FontData::buffer(bytes), 0, std::move(family), std::move(style), {}, {});
}

inline std::filesystem::path builtin_data_dir() { return std::filesystem::path(QW_TEST_DATA_DIR) / ".." / ".." / "data"; }

}  // namespace qw::fonts::testing
