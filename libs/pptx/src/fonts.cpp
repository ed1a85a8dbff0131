// Fonts on slides: the typeface, bold and italic under which a face is
// named, the registry of used faces, their Embedded OpenType blobs, and the
// per-face character and glyph maps of the text writer.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/utf16.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/fonts/substituted_glyphs.hpp"
#include "writer.hpp"

namespace qw::pptx {

namespace {

using ByteSpan = std::span<const std::uint8_t>;

// Reads a big-endian value, the byte order of TrueType and OpenType files. A read that would run
// past the end gives 0 instead of failing, so callers treat 0 as "nothing there" or check the size
// first.
std::uint32_t be32(ByteSpan b, std::size_t at) {
  return at + 4 <= b.size() ? (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3] : 0;
}
// The 16-bit counterpart of be32, with the same 0 for a read past the end. A truncated name table
// therefore reports a count of 0 and its record loop does not run.
std::uint16_t be16(ByteSpan b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]) : 0;
}

// The offset of the face's table directory: the file start, or the first
// face of a collection.
std::optional<std::size_t> face_offset(ByteSpan data) {
  // Twelve bytes cover the fixed part of either header; a shorter file has no usable table
  // directory.
  if (data.size() < 12) return std::nullopt;
  if (be32(data, 0) == 0x74746366) {  // "ttcf"
    if (be32(data, 8) == 0) return std::nullopt;
    // The first entry of the collection's offset list. Only this face is ever looked at, which is
    // why embed_used_fonts also checks face_index.
    return be32(data, 12);
  }
  return 0;
}

// The bytes of a table by tag; nothing when absent or out of the file.
std::optional<ByteSpan> table(ByteSpan data, std::uint32_t tag) {
  const auto base = face_offset(data);
  if (!base) return std::nullopt;
  // The table count sits 4 bytes into the directory, and the 16-byte records start at 12. With a
  // base of 0, record 2 is read at 12 + 2 * 16 = 44.
  const std::uint16_t count = be16(data, *base + 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = *base + 12 + i * 16;
    if (rec + 16 > data.size()) return std::nullopt;
    if (be32(data, rec) != tag) continue;
    // Table offsets count from the start of the file, also within a collection, so the base is not
    // added. The 64-bit type keeps the sum of two 32-bit values from wrapping before it is
    // compared with the file size.
    const std::uint64_t offset = be32(data, rec + 8), length = be32(data, rec + 12);
    if (offset + length > data.size()) return std::nullopt;
    return data.subspan(offset, length);
  }
  return std::nullopt;
}

// Table tags are four ASCII characters packed big-endian, so they compare directly with what be32
// reads from a record.
constexpr std::uint32_t kTagName = 0x6E616D65, kTagOs2 = 0x4F532F32, kTagHead = 0x68656164, kTagGlyf = 0x676C7966;

// The Embedded OpenType header is little-endian, unlike the font tables it is filled from. Values
// are therefore read with be32 or be16 and written with these helpers, never copied across as raw
// bytes.
void append_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append_le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes one name field of the header: two padding bytes, the length in bytes, then the UTF-16LE
// units without a terminator. "Arial" becomes 0, 10 and five units. The cut at 32767 units keeps
// the byte length at 65534 or less, so it fits the 16-bit field and agrees with the units that
// follow.
void append_eot_name(std::vector<std::uint8_t>& out, std::string_view name) {
  std::u16string units = utf16::from_utf8(name);
  if (units.size() > 32767) units.resize(32767);
  append_le16(out, 0);
  append_le16(out, static_cast<std::uint16_t>(std::min<std::size_t>(2 * units.size(), 0xFFFE)));
  for (char16_t u : units) append_le16(out, u);
}

// True for an instance of a variable font. Its file holds the names and outlines of the default
// instance, so neither can stand for this face.
bool has_variation(const fonts::FontFace& face) { return !face.coordinates.empty() || !face.location.empty(); }

}  // namespace

// Walks the name records for one name id. The first English text wins at once; otherwise the first
// readable text in another language is returned after the loop. Nothing comes back when the table
// is absent or no record has visible text, and callers then use the face's own family or style.
std::optional<std::string> font_name_by_id(const fonts::FontFace& face, std::uint16_t name_id) {
  const auto names = table(face.data.bytes(), kTagName);
  if (!names) return std::nullopt;
  const ByteSpan t = *names;
  const std::uint16_t count = be16(t, 2), strings = be16(t, 4);
  std::optional<std::string> first;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t rec = 6 + i * 12;
    if (rec + 12 > t.size()) break;
    const std::uint16_t platform = be16(t, rec), language = be16(t, rec + 4), id = be16(t, rec + 6);
    const std::uint16_t length = be16(t, rec + 8), offset = be16(t, rec + 10);
    // A record whose text would lie outside the table is skipped rather than ending the search,
    // since a later record may still be usable.
    if (id != name_id || std::size_t{strings} + offset + length > t.size()) continue;
    const ByteSpan raw = t.subspan(std::size_t{strings} + offset, length);
    std::string text;
    if (platform == 0 || platform == 3) {
      for (std::size_t k = 0; k + 1 < raw.size(); k += 2) {
        char32_t c = static_cast<char32_t>((raw[k] << 8) | raw[k + 1]);
        if (c >= 0xD800 && c < 0xDC00 && k + 3 < raw.size()) {
          const char32_t low = static_cast<char32_t>((raw[k + 2] << 8) | raw[k + 3]);
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          k += 2;
        }
        utf8::append(text, c);
      }
    } else {
      for (std::uint8_t b : raw) utf8::append(text, b);
    }
    // A blank name would leave a run without a visible typeface, so it counts as absent and the
    // search goes on.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    // Windows English is language 0x?409 (primary id 9); Macintosh English is 0.
    const bool english = (platform == 3 && (language & 0x3FF) == 0x09) || (platform == 1 && language == 0) ||
                         platform == 0;
    if (english) return text;
    if (!first) first = std::move(text);
  }
  return first;
}

// Gives the typeface, bold and italic to name in a run, computed once per face id and then taken
// from fonts.typefaces. Each call also makes sure the combination is in fonts.used, the list that
// embed_used_fonts later works from.
RunFont typeface_for_face(FontState& fonts, const compose::FaceRef& face) {
  RunFont font;
  if (const auto it = fonts.typefaces.find(face->id); it != fonts.typefaces.end()) {
    font = it->second;
  } else {
    if (!has_variation(*face)) {
      // Names 1 and 2 are the family and style under which a static font is grouped in fours, so
      // bold and italic can be read from the style text. "Bold Oblique" sets both flags.
      font.typeface = font_name_by_id(*face, 1).value_or(face->family);
      const std::string sub = lower_ascii(font_name_by_id(*face, 2).value_or(face->style));
      font.bold = sub.find("bold") != std::string::npos;
      font.italic = sub.find("italic") != std::string::npos || sub.find("oblique") != std::string::npos;
    } else {
      const std::string style = lower_ascii(face->style);
      // These four styles can be expressed by the family plus the two flags. Other instances need
      // the style in the typeface name.
      if (style == "bold" || style == "italic" || style == "regular" || style == "bold italic") {
        font.typeface = face->family;
        font.bold = face->weight >= 650;
        font.italic = face->italic;
      } else {
        std::string name = face->style;
        // Slant is carried by the italic flag, so it is taken out of the name. Family "Foo" with
        // style "SemiBold Italic" becomes typeface "Foo SemiBold" with italic set.
        for (std::size_t at; (at = name.find(" Italic")) != std::string::npos;) name.erase(at, 7);
        font.typeface = face->family + " " + name;
        font.italic = face->italic;
      }
    }
    fonts.typefaces[face->id] = font;
  }
  // Two faces that resolve to the same typeface and flags share one entry, and the face seen first
  // supplies the file to embed.
  if (std::ranges::none_of(fonts.used, [&](const UsedFont& u) {
        return u.typeface == font.typeface && u.bold == font.bold && u.italic == font.italic;
      }))
    fonts.used.push_back({font.typeface, font.bold, font.italic, face});
  return font;
}

// Builds the header field by field in the fixed order of the format, then appends the font file
// unchanged. Fields are found by position, so adding, dropping or swapping one shifts all that
// follow. Missing or short OS/2 and head tables lead to default values, not to failure.
std::optional<std::vector<std::uint8_t>> build_eot(const fonts::FontFace& face) {
  const ByteSpan data = face.data.bytes();
  const ByteSpan os2 = table(data, kTagOs2).value_or(ByteSpan{});
  const ByteSpan head = table(data, kTagHead).value_or(ByteSpan{});
  std::vector<std::uint8_t> out;
  append_le32(out, 0);  // EOTSize, filled in last
  append_le32(out, 0);  // FontDataSize
  append_le32(out, 0x00020001);
  append_le32(out, 0);
  for (std::size_t i = 0; i < 10; ++i) out.push_back(os2.size() >= 42 ? os2[32 + i] : 0);
  out.push_back(1);
  out.push_back(face.italic ? 1 : 0);
  append_le32(out, os2.size() >= 6 ? be16(os2, 4) : 400);
  append_le16(out, os2.size() >= 10 ? be16(os2, 8) : 0);
  append_le16(out, 0x504C);
  for (std::size_t k = 0; k < 4; ++k) append_le32(out, os2.size() >= 46 + 4 * k ? be32(os2, 42 + 4 * k) : 0);
  // Version 0 of the OS/2 table does not define the code page fields. An absent table reads as
  // version 0 and takes the same path.
  const bool v1 = be16(os2, 0) != 0;
  append_le32(out, v1 && os2.size() >= 82 ? be32(os2, 78) : 0);
  append_le32(out, v1 && os2.size() >= 86 ? be32(os2, 82) : 0);
  append_le32(out, head.size() >= 12 ? be32(head, 8) : 0);
  for (int i = 0; i < 16; ++i) out.push_back(0);
  const std::string family = font_name_by_id(face, 1).value_or(face.family);
  const std::string style = font_name_by_id(face, 2).value_or(face.style);
  append_eot_name(out, family);
  append_eot_name(out, style);
  append_eot_name(out, font_name_by_id(face, 5).value_or(""));
  append_eot_name(out, font_name_by_id(face, 4).value_or(family + " " + style));
  append_eot_name(out, "");
  // Both sizes are stored in 32 bits, so a larger result cannot be described by the header.
  if (out.size() + data.size() >= (std::uint64_t{1} << 32)) return std::nullopt;
  out.insert(out.end(), data.begin(), data.end());
  const auto total = static_cast<std::uint32_t>(out.size());
  const auto font_size = static_cast<std::uint32_t>(data.size());
  // The total is known only now. Bytes 0 to 3 and 4 to 7 are the two placeholders written first,
  // filled in the same little-endian order.
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(total >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(font_size >> (8 * i));
  }
  return out;
}

// Sorts the used fonts into embeddable families and refused ones with a reason. A refusal skips
// that font alone; the others are still embedded.
FontEmbedding embed_used_fonts(const std::vector<UsedFont>& used) {
  FontEmbedding result;
  for (const UsedFont& u : used) {
    const fonts::FontFace& face = *u.face;
    const ByteSpan data = face.data.bytes();
    auto refuse = [&](std::string_view reason) {
      result.refused.push_back(fmt::format("{} {} ({})", face.family, face.style, reason));
    };
    const bool cff = data.size() >= 4 && (be32(data, 0) == 0x4F54544F || be32(data, 0) == 0x74746366);
    // What remains after this test is a single-face file with a glyf table, whose bytes describe
    // exactly the face that was used.
    if (face.face_index != 0 || has_variation(face) || cff || !face_offset(data) || !table(data, kTagGlyf)) {
      refuse("not a TrueType font");
      continue;
    }
    const ByteSpan os2 = table(data, kTagOs2).value_or(ByteSpan{});
    if (fonts::read_font_embedding_rights(face) || (os2.size() >= 10 && (be16(os2, 8) & 0x0200))) {
      refuse("its licence forbids embedding");
      continue;
    }
    auto eot = build_eot(face);
    if (!eot) {
      refuse("not a TrueType font");
      continue;
    }
    // Faces with the same typeface share one family entry, so regular and bold end up in two slots
    // of it.
    auto family = std::ranges::find_if(result.families, [&](const auto& f) { return f.typeface == u.typeface; });
    if (family == result.families.end()) {
      result.families.push_back({u.typeface, {}});
      // The iterator is taken again after push_back, which may move the vector's storage.
      family = result.families.end() - 1;
    }
    // Regular is 0, bold 1, italic 2 and bold italic 3. The package writer names the slots in this
    // same order, so the two must change together.
    family->slots[(u.italic ? 2 : 0) + (u.bold ? 1 : 0)] = std::move(*eot);
  }
  return result;
}

namespace {

// Builds the character map of a face on first use and keeps it under the face id. emplace ignores
// repeated keys, so the first mapping listed for a character stays.
const std::map<char32_t, std::uint32_t>& char_map(FontState& fonts, const fonts::FontFace& face) {
  auto it = fonts.char_maps.find(face.id);
  if (it == fonts.char_maps.end()) {
    std::map<char32_t, std::uint32_t> map;
    for (const auto& m : fonts::collect_cmap_mappings(face)) map.emplace(static_cast<char32_t>(m.code_point), m.glyph);
    it = fonts.char_maps.emplace(face.id, std::move(map)).first;
  }
  return it->second;
}

}  // namespace

std::optional<std::uint32_t> char_glyph(FontState& fonts, const fonts::FontFace& face, char32_t c) {
  const auto& map = char_map(fonts, face);
  const auto it = map.find(c);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Nothing means the face has no glyph for the character, which callers can tell apart from a glyph
// whose advance is zero.
std::optional<double> advance_for_char(FontState& fonts, const fonts::FontFace& face, char32_t c) {
  const auto glyph = char_glyph(fonts, face, c);
  if (!glyph) return std::nullopt;
  return fonts::get_glyph_advance(face, *glyph);
}

// The reverse lookup, with its own cache. When several characters share a glyph, the first one
// listed by the font's character map is returned.
std::optional<char32_t> char_for_glyph(FontState& fonts, const fonts::FontFace& face, std::uint32_t glyph) {
  auto it = fonts.glyph_maps.find(face.id);
  if (it == fonts.glyph_maps.end()) {
    std::map<std::uint32_t, char32_t> map;
    for (const auto& m : fonts::collect_cmap_mappings(face)) map.emplace(m.glyph, static_cast<char32_t>(m.code_point));
    it = fonts.glyph_maps.emplace(face.id, std::move(map)).first;
  }
  const auto found = it->second.find(glyph);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

// Works like char_for_glyph, but over the glyphs that collect_substituted_glyph_chars reports. The
// separate cache lets a caller tell a direct mapping from a substituted one.
std::optional<char32_t> substituted_char_for_glyph(FontState& fonts, const fonts::FontFace& face, std::uint32_t glyph) {
  auto it = fonts.substituted_maps.find(face.id);
  if (it == fonts.substituted_maps.end()) {
    std::map<std::uint32_t, char32_t> map;
    for (const auto& m : fonts::collect_substituted_glyph_chars(face))
      map.emplace(m.glyph, static_cast<char32_t>(m.code_point));
    it = fonts.substituted_maps.emplace(face.id, std::move(map)).first;
  }
  const auto found = it->second.find(glyph);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

}  // namespace qw::pptx
