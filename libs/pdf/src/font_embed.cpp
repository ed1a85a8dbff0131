/*
 * Embeds a font face in a PDF as a Type 0 font holding the glyphs that were shown. A PdfFont comes
 * from create; use and use_composite then hand out a CID and width for what is drawn and record
 * widths, Unicode text, further CIDs and composite glyphs in the font's maps. PdfFont::write turns
 * those maps into the subset, the widths array, the CID-to-glyph map and the Unicode map, so it
 * belongs after the last use. Composite glyphs are added by taking the subset TrueType program
 * apart, appending glyphs that refer to existing ones, and writing the file anew.
 */
#include "font_embed.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "qw/base/fnv.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::pdf {
namespace {

// A read past the end gives 0, so a short or empty head table leads to a zero bounding box and not
// to a failure.
std::int16_t read_i16(std::span<const std::uint8_t> t, std::size_t at) {
  if (at + 2 > t.size()) return 0;
  return static_cast<std::int16_t>((t[at] << 8) | t[at + 1]);
}

// The face's PostScript name with only name-safe characters.
std::string base_name(const fonts::FontFace& face) {
  std::string name;
  if (const auto& ps = fonts::postscript_name(face); ps && !ps->empty()) {
    name = *ps;
  } else {
    name = face.family + "-" + face.style;
  }
  std::string out;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Spaces, control bytes, non-ASCII bytes and PDF delimiters are dropped: "My Font#1" becomes
    // "MyFont1". A name with nothing left falls back to "Font" below.
    if (u > 0x20 && u < 0x7F && std::string_view("#()<>[]{}/%").find(c) == std::string_view::npos) out += c;
  }
  return out.empty() ? std::string("Font") : out;
}

// Six capital letters, the form PDF asks of a subset's name prefix. They derive from the CIDs
// shown and the font's index, so that two fonts showing the same CIDs still start from different
// hashes; the widths in the map play no part.
std::string subset_tag(const std::map<std::uint32_t, double>& glyphs, std::uint32_t index) {
  // FNV-1a's steps over whole glyph numbers rather than bytes.
  std::uint64_t h = kFnv1aOffset ^ index;
  for (const auto& [g, w] : glyphs) {
    h ^= g;
    h *= kFnv1aPrime;
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

}  // namespace

// Refuses a face that can't be embedded before an object number is reserved for it. The number is
// taken here and filled by write, so other objects can refer to the font while its glyphs are
// still being collected.
Res<PdfFontRef> PdfFont::create(PdfWriter& writer, std::shared_ptr<const fonts::FontFace> face, std::uint32_t index) {
  if (!face) return error("no font face");
  if (face->data.bytes().empty() || face->hb_face() == nullptr) return error("the font has no font data");
  if (fonts::read_font_embedding_rights(*face)) return error("the font's licence does not allow embedding");
  const bool glyf = !fonts::face_table(*face, fonts::make_tag('g', 'l', 'y', 'f')).empty();
  const bool cff = !fonts::face_table(*face, fonts::make_tag('C', 'F', 'F', ' ')).empty();
  if (!glyf && !cff) return error("the font has neither TrueType nor CFF outlines");
  if (!face->coordinates.empty()) return error("instances of variable fonts are drawn as outlines");
  auto font = std::make_shared<PdfFont>();
  font->face = std::move(face);
  font->object = writer.reserve();
  font->index = index;
  // A face with both kinds of outline counts as TrueType, which lets it have further CIDs and
  // composite glyphs; a CFF font gets neither.
  font->cff = !glyf;
  // At least 1, so that the CIDs handed out past the font's glyphs can't start at 0, which belongs
  // to glyph 0.
  font->glyph_count = std::max(1u, hb_face_get_glyph_count(font->face->hb_face()));
  return font;
}

// The first text a glyph is shown with takes the CID equal to its glyph id; another text needs a
// CID of its own, since the Unicode map holds one text per CID. With 500 glyphs, glyph 36 shown as
// "A" is CID 36, and shown later as a Greek Alpha it becomes CID 500, which the CID-to-glyph map
// leads back to glyph 36.
PdfFont::Use PdfFont::use(std::uint32_t glyph, std::string_view text, bool shares_previous) {
  // Looking up a width also enters the CID in `widths`, and that map decides which glyphs the
  // subset keeps, so every return path goes through here. The advance is taken from `glyph`, as a
  // further CID is not a glyph id. It is in thousandths of the em: 1229 units of 2048 give 600.
  auto width = [&](std::uint32_t cid) {
    auto it = widths.find(cid);
    if (it == widths.end()) {
      const double upem = face->units_per_em > 0 ? face->units_per_em : 1000;
      const double w = std::round(fonts::get_glyph_advance(*face, glyph) * 1000.0 / upem);
      it = widths.emplace(cid, std::isfinite(w) ? w : 0).first;
    }
    return it->second;
  };
  // A glyph that adds no text is shown by a CID that reads nothing, so
  // that a reader following the Unicode map in content order never reads
  // its cluster's text twice, nor a letter it stands for elsewhere.
  if (shares_previous) text = {};
  const auto own = unicode.find(glyph);
  if (own == unicode.end()) {
    unicode.emplace(glyph, std::string(text));
    return {glyph, width(glyph)};
  }
  // A CFF font is written without a CID-to-glyph map, so a further CID could not be led back to
  // this glyph. It keeps its first CID, and with it the first text recorded.
  if (own->second == text || cff) return {glyph, width(glyph)};
  const auto key = std::make_pair(glyph, std::string(text));
  if (auto it = alias.find(key); it != alias.end()) return {it->second, width(it->second)};
  const std::uint32_t cid = next_cid();
  // Text is shown with two-byte codes, so there is no CID above 0xFFFF. The glyph is still drawn
  // right, but reads as the text it was first shown with.
  if (cid > 0xFFFF) return {glyph, width(glyph)};
  glyph_of.emplace(cid, glyph);
  alias.emplace(key, cid);
  unicode.emplace(cid, std::string(text));
  return {cid, width(cid)};
}

// Further CIDs and composites share one range past the font's glyphs. As both maps only grow, by
// one entry for each number taken, the sum of their sizes gives the next free number without a
// counter.
std::uint32_t PdfFont::next_cid() const {
  return glyph_count + static_cast<std::uint32_t>(glyph_of.size() + composite_of.size());
}

// Gives nothing for a CFF font, a composite without parts, or when the CIDs are used up; the
// caller then has to draw the parts another way. The text is part of the key, so the same
// composite shown for two texts takes two CIDs and is appended to the program twice.
std::optional<PdfFont::Use> PdfFont::use_composite(const Composite& made, std::string_view text) {
  if (cff || made.parts.empty()) return std::nullopt;
  auto key = std::make_pair(made, std::string(text));
  // The width was stored when the CID was made, so `at` finds it.
  if (auto it = composite_alias.find(key); it != composite_alias.end()) return Use{it->second, widths.at(it->second)};
  const std::uint32_t cid = next_cid();
  if (cid > 0xFFFF) return std::nullopt;
  const double upem = face->units_per_em > 0 ? face->units_per_em : 1000;
  const double w = std::round(made.advance * 1000.0 / upem);
  composite_of.emplace(cid, made);
  composite_alias.emplace(std::move(key), cid);
  unicode.emplace(cid, std::string(text));
  widths.emplace(cid, w);
  return Use{cid, w};
}

namespace {

// Reads past the end give 0. The table readers below check sizes where a 0 would mislead them, and
// lean on this elsewhere.
std::uint32_t be16(std::string_view t, std::size_t at) {
  return at + 2 <= t.size() ? (std::uint32_t{static_cast<std::uint8_t>(t[at])} << 8) | static_cast<std::uint8_t>(t[at + 1])
                            : 0;
}
std::uint32_t be32(std::string_view t, std::size_t at) { return (be16(t, at) << 16) | be16(t, at + 2); }
std::int16_t be16s(std::string_view t, std::size_t at) { return static_cast<std::int16_t>(be16(t, at)); }
// Unlike the reads, this checks no bounds: the caller must know that both bytes exist. The minimum
// sizes asked for in read_glyph_tables cover the fixed fields written later.
void put16(std::string& t, std::size_t at, std::uint32_t v) {
  t[at] = static_cast<char>((v >> 8) & 0xFF);
  t[at + 1] = static_cast<char>(v & 0xFF);
}
void put32(std::string& t, std::size_t at, std::uint32_t v) {
  put16(t, at, v >> 16);
  put16(t, at + 2, v & 0xFFFF);
}
void append16(std::string& t, std::uint32_t v) {
  t += static_cast<char>((v >> 8) & 0xFF);
  t += static_cast<char>(v & 0xFF);
}
void append32(std::string& t, std::uint32_t v) {
  append16(t, v >> 16);
  append16(t, v & 0xFFFF);
}
void pad4(std::string& t) {
  while (t.size() % 4 != 0) t += '\0';
}
// The sum of the big-endian 32-bit words, wrapping at 2^32. A short last word is filled with zeros
// on the right, so bytes 00 01 02 count as 0x00010200 and a table sums the same before and after
// padding.
std::uint32_t table_checksum(std::string_view t) {
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < t.size(); at += 4) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b)
      word = (word << 8) | (at + b < t.size() ? static_cast<std::uint8_t>(t[at + b]) : 0u);
    sum += word;
  }
  return sum;
}

// The outline's measures a glyph adds to a composite that holds it.
struct GlyphShape {
  std::uint32_t points = 0, contours = 0, depth = 0;
  // None for a glyph without an outline, such as a space.
  std::optional<std::array<int, 4>> box;  // xMin, yMin, xMax, yMax
};

std::unexpected<Error> malformed(std::string_view what) {
  return error(fmt::format("the font program's {} is malformed", what));
}

// The program's tables by tag, as the directory orders them.
using FontTables = std::map<std::uint32_t, std::string>;

// Copies the tables out, so they can be changed and resized apart from the program. Each entry's
// offset is checked before it is subtracted from the size, so a large offset can't wrap round and
// pass. When a tag occurs twice, the later entry is kept.
Res<FontTables> read_table_directory(std::string_view program) {
  if (program.size() < 12) return malformed("table directory");
  FontTables tables;
  const std::uint32_t table_count = be16(program, 4);
  if (12 + 16 * std::size_t{table_count} > program.size()) return malformed("table directory");
  for (std::uint32_t i = 0; i < table_count; ++i) {
    const std::size_t at = 12 + 16 * std::size_t{i};
    const std::uint32_t offset = be32(program, at + 8), length = be32(program, at + 12);
    if (offset > program.size() || length > program.size() - offset) return malformed("table directory");
    tables[be32(program, at)] = std::string(program.substr(offset, length));
  }
  return tables;
}

std::string* find_table(FontTables& tables, char a, char b, char c, char d) {
  const auto it = tables.find(fonts::make_tag(a, b, c, d));
  return it == tables.end() ? nullptr : &it->second;
}

// The tables that hold the glyphs and their measures, checked, with the
// glyphs' offsets read.
struct GlyphTables {
  // These point into the FontTables given to read_glyph_tables, which must outlive them. Erasing
  // other tables of the map leaves them valid.
  std::string *head = nullptr, *maxp = nullptr, *hhea = nullptr, *hmtx = nullptr, *loca = nullptr, *glyf = nullptr;
  std::uint32_t count = 0, metrics = 0;
  // One more than `count`: glyph k lies between offsets k and k + 1, and equal offsets mean an
  // empty glyph.
  std::vector<std::uint32_t> offsets;

  std::string_view glyph(std::uint32_t k) const {
    return k < count ? std::string_view(*glyf).substr(offsets[k], offsets[k + 1] - offsets[k]) : std::string_view{};
  }
};

Res<GlyphTables> read_glyph_tables(FontTables& tables) {
  GlyphTables t;
  t.head = find_table(tables, 'h', 'e', 'a', 'd');
  t.maxp = find_table(tables, 'm', 'a', 'x', 'p');
  t.hhea = find_table(tables, 'h', 'h', 'e', 'a');
  t.hmtx = find_table(tables, 'h', 'm', 't', 'x');
  t.loca = find_table(tables, 'l', 'o', 'c', 'a');
  t.glyf = find_table(tables, 'g', 'l', 'y', 'f');
  // The sizes reach past the last field used later: the loca format at 50 in head, the glyph count
  // at 4 in maxp, and the metric count at 34 in hhea.
  if (!t.head || t.head->size() < 54) return malformed("head table");
  if (!t.maxp || t.maxp->size() < 6) return malformed("maxp table");
  if (!t.hhea || t.hhea->size() < 36) return malformed("hhea table");
  if (!t.hmtx || !t.loca || !t.glyf) return malformed("glyph tables");
  t.count = be16(*t.maxp, 4);
  const bool long_loca = be16s(*t.head, 50) == 1;
  if (t.count == 0 || t.loca->size() < (long_loca ? 4u : 2u) * (std::size_t{t.count} + 1)) return malformed("loca table");
  t.offsets.resize(t.count + 1);
  for (std::uint32_t k = 0; k <= t.count; ++k) {
    // Short offsets are stored halved, so a stored 100 means byte 200. The offsets must rise and
    // stay within glyf, which lets glyph() cut its views without further checks.
    t.offsets[k] = long_loca ? be32(*t.loca, 4 * std::size_t{k}) : 2 * be16(*t.loca, 2 * std::size_t{k});
    if (t.offsets[k] > t.glyf->size() || (k > 0 && t.offsets[k] < t.offsets[k - 1])) return malformed("loca table");
  }
  t.metrics = be16(*t.hhea, 34);
  // Glyphs past the metric count store a bearing but no advance. With 100 glyphs and 90 metrics
  // the table needs 4 * 90 + 2 * 10 = 380 bytes. Testing metrics against count first keeps the
  // subtraction from wrapping.
  if (t.metrics == 0 || t.metrics > t.count ||
      t.hmtx->size() < 4 * std::size_t{t.metrics} + 2 * std::size_t{t.count - t.metrics})
    return malformed("hmtx table");
  return t;
}

// A glyph's measures, its components' within components to a bounded depth.
Res<GlyphShape> glyph_shape(const GlyphTables& t, std::uint32_t k, int level) {
  // Bounds the recursion when a glyph holds itself as a component, directly or through others.
  if (level > 16) return malformed("composite glyph nesting");
  const std::string_view g = t.glyph(k);
  GlyphShape out;
  // Shorter than a glyph header: an empty glyph, with no box and nothing to add.
  if (g.size() < 10) return out;
  out.box = std::array<int, 4>{be16s(g, 2), be16s(g, 4), be16s(g, 6), be16s(g, 8)};
  const std::int16_t contours = be16s(g, 0);
  if (contours >= 0) {
    out.contours = static_cast<std::uint32_t>(contours);
    // The last contour's end point is the index of the glyph's last point, so one more is the
    // number of points.
    out.points = contours > 0 ? be16(g, 10 + 2 * (static_cast<std::size_t>(contours) - 1)) + 1 : 0;
    return out;
  }
  for (std::size_t at = 10; at + 4 <= g.size();) {
    const std::uint32_t flags = be16(g, at);
    Res<GlyphShape> part = glyph_shape(t, be16(g, at + 2), level + 1);
    if (!part) return fail(part.error());
    out.points += part->points;
    out.contours += part->contours;
    out.depth = std::max(out.depth, part->depth + 1);
    // A component record is flags and glyph id (4 bytes), then arguments as words or bytes, then
    // no scale, one scale, two, or a 2x2 matrix. Flags 0x0023 give 4 + 4 + 0 = 8 bytes; a wrong
    // step here would read the next component from the middle of a record.
    at += 4 + ((flags & 0x1) ? 4 : 2) + ((flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
    if (!(flags & 0x20)) break;
  }
  return out;
}

// The glyph tables' new contents: the font's glyphs, then the composites.
struct GrownGlyphs {
  std::string glyf;
  std::vector<std::uint32_t> offsets;
  std::vector<std::pair<std::uint32_t, std::int16_t>> metrics;  // advance, left side bearing
  std::uint32_t most_points = 0, most_contours = 0, most_parts = 0, deepest = 0;
};

// The font's own glyphs, as they are.
GrownGlyphs existing_glyphs(const GlyphTables& t) {
  GrownGlyphs out;
  out.glyf = *t.glyf;
  pad4(out.glyf);
  out.offsets.assign(t.offsets.begin(), t.offsets.end() - 1);
  // The last glyph's end moves to the padded length, so the first composite starts on a four-byte
  // boundary: 1001 bytes of glyf become 1004.
  out.offsets.push_back(static_cast<std::uint32_t>(out.glyf.size()));
  // Glyphs past the last full metric repeat its advance and take their bearing from the list after
  // it. Spelling out both lets the new table hold a full metric for each glyph.
  for (std::uint32_t k = 0; k < t.count; ++k)
    out.metrics.emplace_back(be16(*t.hmtx, 4 * std::size_t{std::min(k, t.metrics - 1)}),
                             k < t.metrics ? be16s(*t.hmtx, 4 * std::size_t{k} + 2)
                                           : be16s(*t.hmtx, 4 * std::size_t{t.metrics} + 2 * std::size_t{k - t.metrics}));
  return out;
}

// One composite glyph appended: its inked parts at their offsets (none
// when no part has an outline), its advance and its left side bearing.
Status append_composite(const GlyphTables& t, const PdfFont::Composite& c, GrownGlyphs& out) {
  std::string data;
  std::optional<std::array<int, 4>> box;
  GlyphShape total;
  std::vector<const PdfFont::Composite::Part*> inked;
  for (const PdfFont::Composite::Part& p : c.parts) {
    Res<GlyphShape> s = glyph_shape(t, p.glyph, 0);
    if (!s) return fail(s.error());
    if (!s->box) continue;  // no outline
    inked.push_back(&p);
    total.points += s->points;
    total.contours += s->contours;
    total.depth = std::max(total.depth, s->depth + 1);
    const std::array<int, 4> b{(*s->box)[0] + p.dx, (*s->box)[1] + p.dy, (*s->box)[2] + p.dx, (*s->box)[3] + p.dy};
    box = box ? std::array<int, 4>{std::min((*box)[0], b[0]), std::min((*box)[1], b[1]), std::max((*box)[2], b[2]),
                                   std::max((*box)[3], b[3])}
              : b;
  }
  if (box) {
    append16(data, 0xFFFF);  // -1: a composite
    for (int v : *box) append16(data, static_cast<std::uint16_t>(std::clamp(v, -32768, 32767)));
    for (std::size_t i = 0; i < inked.size(); ++i) {
      // Word arguments that are x and y offsets; more components after
      // all but the last.
      append16(data, 0x0001 | 0x0002 | (i + 1 < inked.size() ? 0x0020 : 0));
      append16(data, inked[i]->glyph);
      append16(data, static_cast<std::uint16_t>(inked[i]->dx));
      append16(data, static_cast<std::uint16_t>(inked[i]->dy));
    }
    pad4(data);
  }
  // With no inked part `data` is empty and the new offset equals the last one, which makes an
  // empty glyph. The offset and metric are added all the same, as glyph ids follow from the
  // position in these lists.
  out.glyf += data;
  out.offsets.push_back(static_cast<std::uint32_t>(out.glyf.size()));
  out.metrics.emplace_back(c.advance, static_cast<std::int16_t>(box ? std::clamp((*box)[0], -32768, 32767) : 0));
  out.most_points = std::max(out.most_points, total.points);
  out.most_contours = std::max(out.most_contours, total.contours);
  out.most_parts = std::max(out.most_parts, static_cast<std::uint32_t>(inked.size()));
  out.deepest = std::max(out.deepest, total.depth);
  return {};
}

// The glyph tables written anew from the grown glyphs: long offsets, a
// metric for every glyph, the counts and maxima raised to fit.
void write_glyph_tables(GlyphTables& t, GrownGlyphs&& grown) {
  const std::uint32_t total = static_cast<std::uint32_t>(grown.metrics.size());
  *t.glyf = std::move(grown.glyf);
  t.loca->clear();
  for (std::uint32_t o : grown.offsets) append32(*t.loca, o);
  // Marks the offsets as long ones, in step with the 32-bit loca just written; left at the short
  // format, a reader would halve the entries' width and find wrong glyphs.
  put16(*t.head, 50, 1);
  t.hmtx->clear();
  std::uint32_t widest = 0;
  for (const auto& [advance, lsb] : grown.metrics) {
    append16(*t.hmtx, advance);
    append16(*t.hmtx, static_cast<std::uint16_t>(lsb));
    widest = std::max(widest, advance);
  }
  put16(*t.hhea, 34, total);
  put16(*t.hhea, 10, std::max(be16(*t.hhea, 10), widest));
  put16(*t.maxp, 4, total);
  // Only a version 1.0 maxp has these maxima, and a shorter table has no room for them.
  if (be32(*t.maxp, 0) == 0x00010000 && t.maxp->size() >= 32) {
    put16(*t.maxp, 10, std::min(0xFFFFu, std::max(be16(*t.maxp, 10), grown.most_points)));
    put16(*t.maxp, 12, std::min(0xFFFFu, std::max(be16(*t.maxp, 12), grown.most_contours)));
    put16(*t.maxp, 28, std::max(be16(*t.maxp, 28), grown.most_parts));
    put16(*t.maxp, 30, std::max(be16(*t.maxp, 30), grown.deepest));
  }
}

// Glyph names and per-glyph device tables would no longer match the
// glyph count; the PDF shows glyphs by id and needs neither.
void drop_per_glyph_tables(FontTables& tables) {
  if (std::string* post = find_table(tables, 'p', 'o', 's', 't')) {
    // Version 3.0 of post is its 32-byte header without names, so cutting the table to that length
    // is enough. One too short for the header is removed whole.
    if (post->size() >= 32) {
      post->resize(32);
      put32(*post, 0, 0x00030000);
    } else {
      tables.erase(fonts::make_tag('p', 'o', 's', 't'));
    }
  }
  tables.erase(fonts::make_tag('h', 'd', 'm', 'x'));
  tables.erase(fonts::make_tag('L', 'T', 'S', 'H'));
}

// The font file: its directory, then its tables, each padded to four
// bytes, with the whole file's checksum adjustment in its head table.
std::string write_font_file(std::uint32_t version, FontTables& tables) {
  // The table and file checksums are both taken with this field at zero, so it is cleared before
  // either. The head table must exist, which read_glyph_tables has made sure of.
  put32(*find_table(tables, 'h', 'e', 'a', 'd'), 8, 0);
  std::string out;
  append32(out, version);
  const std::uint32_t n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1, log2 = 0;
  // Finds the largest power of two not above the table count, for the directory's search fields:
  // 10 tables give 8 and 3, so the fields written are 128, 3 and 32.
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  append16(out, n);
  append16(out, power * 16);
  append16(out, log2);
  append16(out, n * 16 - power * 16);
  std::size_t offset = out.size() + 16 * std::size_t{n};
  std::size_t head_at = 0;
  // The map runs in ascending tag order, as a font directory must. Lengths are recorded unpadded
  // while the offset moves by the padded size, which has to match the pad4 of the loop below; the
  // directory's own 12 + 16n bytes are a multiple of four.
  for (const auto& [tag, data] : tables) {
    append32(out, tag);
    append32(out, table_checksum(data));
    append32(out, static_cast<std::uint32_t>(offset));
    append32(out, static_cast<std::uint32_t>(data.size()));
    if (tag == fonts::make_tag('h', 'e', 'a', 'd')) head_at = offset;
    offset += (data.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : tables) {
    out += data;
    pad4(out);
  }
  // The sum was taken while the field was zero, so storing the difference makes the words of the
  // whole file add up to this constant, modulo 2^32.
  put32(out, head_at + 8, 0xB1B0AFBAu - table_checksum(out));
  return out;
}

}  // namespace

// Composite i of `made` gets glyph id `first` + i. `first` is set only on success and is the glyph
// count of `program`, which need not be that of the full font.
Res<std::string> append_composite_glyphs(std::string_view program, std::span<const PdfFont::Composite> made,
                                         std::uint32_t& first) {
  Res<FontTables> tables = read_table_directory(program);
  if (!tables) return fail(tables.error());
  Res<GlyphTables> glyphs = read_glyph_tables(*tables);
  if (!glyphs) return fail(glyphs.error());
  if (std::size_t{glyphs->count} + made.size() > 0xFFFF)
    return error("the font has no glyph ids left for composite glyphs");
  GrownGlyphs grown = existing_glyphs(*glyphs);
  for (const PdfFont::Composite& c : made)
    if (Status appended = append_composite(*glyphs, c, grown); !appended) return fail(appended.error());
  write_glyph_tables(*glyphs, std::move(grown));
  drop_per_glyph_tables(*tables);
  std::string out = write_font_file(be32(program, 0), *tables);
  first = glyphs->count;
  return out;
}

std::string build_to_unicode_cmap(const std::map<std::uint32_t, std::string>& entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Collected first because a block states its number of entries before them. CIDs whose text is
  // empty, as for glyphs that share their cluster's text, are left out here.
  std::vector<std::pair<std::uint32_t, std::string>> list;
  for (const auto& [cid, text] : entries) {
    std::string hex = utf16be_hex(text);
    if (!hex.empty() && cid <= 0xFFFF) list.emplace_back(cid, std::move(hex));
  }
  // A bfchar block may hold at most 100 entries, so 250 become blocks of 100, 100 and 50.
  for (std::size_t i = 0; i < list.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, list.size() - i);
    out += fmt::format("{} beginbfchar\n", n);
    for (std::size_t k = i; k < i + n; ++k) out += fmt::format("<{:04X}> <{}>\n", list[k].first, list[k].second);
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

namespace {

// The font program cut to the glyphs the CIDs show (glyph ids kept), and
// without the layout tables a PDF reader does not use.
Res<std::string> subset_program(const PdfFont& font) {
  const fonts::FontFace& f = *font.face;
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return error("the font subsetter could not start");
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  // `widths` holds the CIDs that were shown, not glyph ids. A composite CID stands for its parts,
  // a further CID for the glyph it was made for, and any other for the glyph of the same number.
  for (const auto& [cid, w] : font.widths) {
    if (const auto made = font.composite_of.find(cid); made != font.composite_of.end()) {
      for (const PdfFont::Composite::Part& p : made->second.parts) hb_set_add(glyphs, p.glyph);
      continue;
    }
    const auto further = font.glyph_of.find(cid);
    hb_set_add(glyphs, further == font.glyph_of.end() ? cid : further->second);
  }
  // The CIDs already in the page content and the parts of composites name glyphs by their old ids,
  // so the subset must not renumber them.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "kern", "morx", "mort", "DSIG", "MATH", "vhea",
                        "vmtx", "VORG"})
    hb_set_add(drop, HB_TAG(t[0], t[1], t[2], t[3]));
  hb_face_t* subset = hb_subset_or_fail(f.hb_face(), input);
  hb_subset_input_destroy(input);
  if (subset == nullptr) return error(fmt::format("the font `{} {}` could not be subset", f.family, f.style));
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned int length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // The blob owns the bytes, so they are copied before it is destroyed.
  std::string program(data == nullptr ? "" : data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  if (program.empty()) return error(fmt::format("the font `{} {}` could not be subset", f.family, f.style));
  return program;
}

// Composite glyphs go past the subset's glyphs, in the order of their
// CIDs: the program with them, and each one's glyph id by its CID.
Status add_composite_glyphs(const PdfFont& font, std::string& program,
                            std::map<std::uint32_t, std::uint32_t>& composite_glyph) {
  if (font.composite_of.empty()) return {};
  const fonts::FontFace& f = *font.face;
  std::vector<PdfFont::Composite> made;
  for (const auto& [cid, c] : font.composite_of) made.push_back(c);
  std::uint32_t first = 0;
  Res<std::string> with = append_composite_glyphs(program, made, first);
  if (!with) return error(fmt::format("the font `{} {}` could not be written: {}", f.family, f.style, with.error().message));
  program = std::move(*with);
  // Both loops walk the same ordered map, so ids and CIDs stay in step. They seldom match in
  // number: if CID 500 is a further CID and 501 a composite, and the subset has 300 glyphs, CID
  // 501 gets glyph 300.
  for (const auto& [cid, c] : font.composite_of) composite_glyph.emplace(cid, first++);
  return {};
}

// The widths array: a run of widths for each run of consecutive CIDs.
std::string widths_array(const std::map<std::uint32_t, double>& widths) {
  std::string w = "[";
  for (auto it = widths.begin(); it != widths.end();) {
    const std::uint32_t first = it->first;
    std::uint32_t expect = first;
    w += fmt::format("{}[", first);
    bool lead = true;
    while (it != widths.end() && it->first == expect) {
      w += (lead ? "" : " ") + pdf_number(it->second);
      lead = false;
      ++it;
      ++expect;
    }
    w += "]";
  }
  w += "]";
  return w;
}

// The CID-to-glyph map entry: identity, unless further CIDs or composite
// glyphs need a map of their own (two bytes a CID: the glyph ids
// themselves, then the further CIDs' glyphs and the composite glyphs).
std::string cid_to_glyph_map(const PdfFont& font, PdfWriter& writer,
                             const std::map<std::uint32_t, std::uint32_t>& composite_glyph) {
  // A CFF font leaves here with no entry, as use and use_composite make no further CIDs or
  // composites for it.
  if (font.glyph_of.empty() && composite_glyph.empty()) return font.cff ? "" : "/CIDToGIDMap/Identity";
  std::string map;
  const std::uint32_t last = std::max(font.glyph_of.empty() ? 0 : font.glyph_of.rbegin()->first,
                                      composite_glyph.empty() ? 0 : composite_glyph.rbegin()->first);
  map.reserve(2 * (std::size_t{last} + 1));
  for (std::uint32_t cid = 0; cid <= last; ++cid) {
    const auto further = font.glyph_of.find(cid);
    const auto made = composite_glyph.find(cid);
    // With 500 glyphs and CID 500 standing for glyph 36, the map has 501 entries, 1002 bytes, and
    // ends in 00 24. Once it replaces the identity it must cover the plain CIDs too, which the
    // third case does.
    const std::uint32_t gid = further != font.glyph_of.end() ? further->second
                              : made != composite_glyph.end() ? made->second
                              : cid < font.glyph_count        ? cid
                                                              : 0;
    map += static_cast<char>(gid >> 8);
    map += static_cast<char>(gid & 0xFF);
  }
  const std::uint32_t stream = writer.reserve();
  writer.put_stream(stream, "", map, true);
  return fmt::format("/CIDToGIDMap {} 0 R", stream);
}

}  // namespace

// The subsetting and the composites, whose failures are returned, come before anything is handed
// to the writer, so a failed font leaves no half-written set of objects.
Status PdfFont::write(PdfWriter& writer) const {
  const fonts::FontFace& f = *face;
  Res<std::string> program = subset_program(*this);
  if (!program) return fail(program.error());
  std::map<std::uint32_t, std::uint32_t> composite_glyph;  // CID → glyph id
  if (Status added = add_composite_glyphs(*this, *program, composite_glyph); !added) return added;

  const std::string name = subset_tag(widths, index) + "+" + base_name(f);
  const double upem = f.units_per_em > 0 ? f.units_per_em : 1000;
  // Font units to thousandths of the em: -200 of 2048 units gives -98.
  auto em = [&](double v) { return pdf_number(std::round(v * 1000.0 / upem)); };
  const auto head = fonts::face_table(f, fonts::make_tag('h', 'e', 'a', 'd'));
  const std::string bbox = fmt::format("[{} {} {} {}]", em(read_i16(head, 36)), em(read_i16(head, 38)),
                                       em(read_i16(head, 40)), em(read_i16(head, 42)));

  const std::uint32_t file = writer.reserve();
  // An OpenType file with CFF outlines goes under FontFile3 with its subtype; a TrueType program
  // goes under FontFile2 and states its unencoded length. The descriptor below has to pick the
  // matching key.
  if (cff)
    writer.put_stream(file, "/Subtype/OpenType", *program, true);
  else
    writer.put_stream(file, fmt::format("/Length1 {}", program->size()), *program, true);
  const std::uint32_t descriptor = writer.add(fmt::format(
      "<</Type/FontDescriptor/FontName{}/Flags {}/FontBBox{}/ItalicAngle {}/Ascent {}/Descent {}/CapHeight {}"
      "/StemV 80/{} {} 0 R>>",
      pdf_name(name), f.italic ? 4 + 64 : 4, bbox, f.italic ? -12 : 0, em(f.ascender), em(-std::abs(f.descender)),
      em(f.cap_height > 0 ? f.cap_height : f.ascender), cff ? "FontFile3" : "FontFile2", file));

  const std::string w = widths_array(widths);
  const std::string cid_to_gid = cid_to_glyph_map(*this, writer, composite_glyph);
  const std::uint32_t cid_font = writer.add(fmt::format(
      "<</Type/Font/Subtype/{}/BaseFont{}/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
      "/FontDescriptor {} 0 R/DW 1000/W {}{}>>",
      cff ? "CIDFontType0" : "CIDFontType2", pdf_name(name), descriptor, w, cid_to_gid));
  const std::uint32_t to_unicode = writer.reserve();
  writer.put_stream(to_unicode, "", build_to_unicode_cmap(unicode), true);
  // Fills the number reserved in create, last of all, when the objects it refers to have their
  // numbers.
  writer.put(object, fmt::format("<</Type/Font/Subtype/Type0/BaseFont{}/Encoding/Identity-H/DescendantFonts[{} 0 R]"
                                 "/ToUnicode {} 0 R>>",
                                 pdf_name(name), cid_font, to_unicode));
  return {};
}

}  // namespace qw::pdf
