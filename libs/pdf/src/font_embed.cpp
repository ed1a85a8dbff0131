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
    if (u > 0x20 && u < 0x7F && std::string_view("#()<>[]{}/%").find(c) == std::string_view::npos) out += c;
  }
  return out.empty() ? std::string("Font") : out;
}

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
  font->cff = !glyf;
  font->glyph_count = std::max(1u, hb_face_get_glyph_count(font->face->hb_face()));
  return font;
}

PdfFont::Use PdfFont::use(std::uint32_t glyph, std::string_view text, bool shares_previous) {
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
  if (own->second == text || cff) return {glyph, width(glyph)};
  const auto key = std::make_pair(glyph, std::string(text));
  if (auto it = alias.find(key); it != alias.end()) return {it->second, width(it->second)};
  const std::uint32_t cid = next_cid();
  if (cid > 0xFFFF) return {glyph, width(glyph)};
  glyph_of.emplace(cid, glyph);
  alias.emplace(key, cid);
  unicode.emplace(cid, std::string(text));
  return {cid, width(cid)};
}

std::uint32_t PdfFont::next_cid() const {
  return glyph_count + static_cast<std::uint32_t>(glyph_of.size() + composite_of.size());
}

std::optional<PdfFont::Use> PdfFont::use_composite(const Composite& made, std::string_view text) {
  if (cff || made.parts.empty()) return std::nullopt;
  auto key = std::make_pair(made, std::string(text));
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

std::uint32_t be16(std::string_view t, std::size_t at) {
  return at + 2 <= t.size() ? (std::uint32_t{static_cast<std::uint8_t>(t[at])} << 8) | static_cast<std::uint8_t>(t[at + 1])
                            : 0;
}
std::uint32_t be32(std::string_view t, std::size_t at) { return (be16(t, at) << 16) | be16(t, at + 2); }
std::int16_t be16s(std::string_view t, std::size_t at) { return static_cast<std::int16_t>(be16(t, at)); }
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
  std::optional<std::array<int, 4>> box;  // xMin, yMin, xMax, yMax
};

}  // namespace

Res<std::string> append_composite_glyphs(std::string_view program, std::span<const PdfFont::Composite> made,
                                         std::uint32_t& first) {
  auto broken = [](std::string_view what) { return error(fmt::format("the font program's {} is malformed", what)); };
  if (program.size() < 12) return broken("table directory");
  std::map<std::uint32_t, std::string> tables;  // by tag, as the directory orders them
  const std::uint32_t table_count = be16(program, 4);
  if (12 + 16 * std::size_t{table_count} > program.size()) return broken("table directory");
  for (std::uint32_t i = 0; i < table_count; ++i) {
    const std::size_t at = 12 + 16 * std::size_t{i};
    const std::uint32_t offset = be32(program, at + 8), length = be32(program, at + 12);
    if (offset > program.size() || length > program.size() - offset) return broken("table directory");
    tables[be32(program, at)] = std::string(program.substr(offset, length));
  }
  auto table = [&](char a, char b, char c, char d) -> std::string* {
    const auto it = tables.find(fonts::make_tag(a, b, c, d));
    return it == tables.end() ? nullptr : &it->second;
  };
  std::string* head = table('h', 'e', 'a', 'd');
  std::string* maxp = table('m', 'a', 'x', 'p');
  std::string* hhea = table('h', 'h', 'e', 'a');
  std::string* hmtx = table('h', 'm', 't', 'x');
  std::string* loca = table('l', 'o', 'c', 'a');
  std::string* glyf = table('g', 'l', 'y', 'f');
  if (!head || head->size() < 54) return broken("head table");
  if (!maxp || maxp->size() < 6) return broken("maxp table");
  if (!hhea || hhea->size() < 36) return broken("hhea table");
  if (!hmtx || !loca || !glyf) return broken("glyph tables");
  const std::uint32_t count = be16(*maxp, 4);
  const bool long_loca = be16s(*head, 50) == 1;
  if (count == 0 || loca->size() < (long_loca ? 4u : 2u) * (std::size_t{count} + 1)) return broken("loca table");
  std::vector<std::uint32_t> offsets(count + 1);
  for (std::uint32_t k = 0; k <= count; ++k) {
    offsets[k] = long_loca ? be32(*loca, 4 * std::size_t{k}) : 2 * be16(*loca, 2 * std::size_t{k});
    if (offsets[k] > glyf->size() || (k > 0 && offsets[k] < offsets[k - 1])) return broken("loca table");
  }
  const std::uint32_t metrics = be16(*hhea, 34);
  if (metrics == 0 || metrics > count || hmtx->size() < 4 * std::size_t{metrics} + 2 * std::size_t{count - metrics})
    return broken("hmtx table");
  if (std::size_t{count} + made.size() > 0xFFFF) return error("the font has no glyph ids left for composite glyphs");
  auto glyph = [&](std::uint32_t k) {
    return k < count ? std::string_view(*glyf).substr(offsets[k], offsets[k + 1] - offsets[k]) : std::string_view{};
  };
  // Components within components, to a bounded depth.
  std::function<Res<GlyphShape>(std::uint32_t, int)> shape = [&](std::uint32_t k, int level) -> Res<GlyphShape> {
    if (level > 16) return broken("composite glyph nesting");
    const std::string_view g = glyph(k);
    GlyphShape out;
    if (g.size() < 10) return out;
    out.box = std::array<int, 4>{be16s(g, 2), be16s(g, 4), be16s(g, 6), be16s(g, 8)};
    const std::int16_t contours = be16s(g, 0);
    if (contours >= 0) {
      out.contours = static_cast<std::uint32_t>(contours);
      out.points = contours > 0 ? be16(g, 10 + 2 * (static_cast<std::size_t>(contours) - 1)) + 1 : 0;
      return out;
    }
    for (std::size_t at = 10; at + 4 <= g.size();) {
      const std::uint32_t flags = be16(g, at);
      Res<GlyphShape> part = shape(be16(g, at + 2), level + 1);
      if (!part) return fail(part.error());
      out.points += part->points;
      out.contours += part->contours;
      out.depth = std::max(out.depth, part->depth + 1);
      at += 4 + ((flags & 0x1) ? 4 : 2) + ((flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
      if (!(flags & 0x20)) break;
    }
    return out;
  };
  std::string new_glyf = *glyf;
  pad4(new_glyf);
  std::vector<std::uint32_t> new_offsets(offsets.begin(), offsets.end() - 1);
  new_offsets.push_back(static_cast<std::uint32_t>(new_glyf.size()));
  std::vector<std::pair<std::uint32_t, std::int16_t>> new_metrics;  // advance, left side bearing
  for (std::uint32_t k = 0; k < count; ++k)
    new_metrics.emplace_back(be16(*hmtx, 4 * std::size_t{std::min(k, metrics - 1)}),
                             k < metrics ? be16s(*hmtx, 4 * std::size_t{k} + 2)
                                         : be16s(*hmtx, 4 * std::size_t{metrics} + 2 * std::size_t{k - metrics}));
  std::uint32_t most_points = 0, most_contours = 0, most_parts = 0, deepest = 0;
  for (const PdfFont::Composite& c : made) {
    std::string data;
    std::optional<std::array<int, 4>> box;
    GlyphShape total;
    std::vector<const PdfFont::Composite::Part*> inked;
    for (const PdfFont::Composite::Part& p : c.parts) {
      Res<GlyphShape> s = shape(p.glyph, 0);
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
    new_glyf += data;
    new_offsets.push_back(static_cast<std::uint32_t>(new_glyf.size()));
    new_metrics.emplace_back(c.advance, static_cast<std::int16_t>(box ? std::clamp((*box)[0], -32768, 32767) : 0));
    most_points = std::max(most_points, total.points);
    most_contours = std::max(most_contours, total.contours);
    most_parts = std::max(most_parts, static_cast<std::uint32_t>(inked.size()));
    deepest = std::max(deepest, total.depth);
  }
  const std::uint32_t total = static_cast<std::uint32_t>(new_metrics.size());
  *glyf = std::move(new_glyf);
  loca->clear();
  for (std::uint32_t o : new_offsets) append32(*loca, o);
  put16(*head, 50, 1);
  hmtx->clear();
  std::uint32_t widest = 0;
  for (const auto& [advance, lsb] : new_metrics) {
    append16(*hmtx, advance);
    append16(*hmtx, static_cast<std::uint16_t>(lsb));
    widest = std::max(widest, advance);
  }
  put16(*hhea, 34, total);
  put16(*hhea, 10, std::max(be16(*hhea, 10), widest));
  put16(*maxp, 4, total);
  if (be32(*maxp, 0) == 0x00010000 && maxp->size() >= 32) {
    put16(*maxp, 10, std::min(0xFFFFu, std::max(be16(*maxp, 10), most_points)));
    put16(*maxp, 12, std::min(0xFFFFu, std::max(be16(*maxp, 12), most_contours)));
    put16(*maxp, 28, std::max(be16(*maxp, 28), most_parts));
    put16(*maxp, 30, std::max(be16(*maxp, 30), deepest));
  }
  // Glyph names and per-glyph device tables would no longer match the
  // glyph count; the PDF shows glyphs by id and needs neither.
  if (std::string* post = table('p', 'o', 's', 't')) {
    if (post->size() >= 32) {
      post->resize(32);
      put32(*post, 0, 0x00030000);
    } else {
      tables.erase(fonts::make_tag('p', 'o', 's', 't'));
    }
  }
  tables.erase(fonts::make_tag('h', 'd', 'm', 'x'));
  tables.erase(fonts::make_tag('L', 'T', 'S', 'H'));
  put32(*table('h', 'e', 'a', 'd'), 8, 0);

  std::string out;
  append32(out, be32(program, 0));
  const std::uint32_t n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1, log2 = 0;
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
  put32(out, head_at + 8, 0xB1B0AFBAu - table_checksum(out));
  first = count;
  return out;
}

std::string build_to_unicode_cmap(const std::map<std::uint32_t, std::string>& entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint32_t, std::string>> list;
  for (const auto& [cid, text] : entries) {
    std::string hex = utf16be_hex(text);
    if (!hex.empty() && cid <= 0xFFFF) list.emplace_back(cid, std::move(hex));
  }
  for (std::size_t i = 0; i < list.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, list.size() - i);
    out += fmt::format("{} beginbfchar\n", n);
    for (std::size_t k = i; k < i + n; ++k) out += fmt::format("<{:04X}> <{}>\n", list[k].first, list[k].second);
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

Status PdfFont::write(PdfWriter& writer) const {
  const fonts::FontFace& f = *face;
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return error("the font subsetter could not start");
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  for (const auto& [cid, w] : widths) {
    if (const auto made = composite_of.find(cid); made != composite_of.end()) {
      for (const Composite::Part& p : made->second.parts) hb_set_add(glyphs, p.glyph);
      continue;
    }
    const auto further = glyph_of.find(cid);
    hb_set_add(glyphs, further == glyph_of.end() ? cid : further->second);
  }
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
  std::string program(data == nullptr ? "" : data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  if (program.empty()) return error(fmt::format("the font `{} {}` could not be subset", f.family, f.style));
  // Composite glyphs go past the subset's glyphs, in the order of their
  // CIDs.
  std::map<std::uint32_t, std::uint32_t> composite_glyph;  // CID → glyph id
  if (!composite_of.empty()) {
    std::vector<Composite> made;
    for (const auto& [cid, c] : composite_of) made.push_back(c);
    std::uint32_t first = 0;
    Res<std::string> with = append_composite_glyphs(program, made, first);
    if (!with) return error(fmt::format("the font `{} {}` could not be written: {}", f.family, f.style, with.error().message));
    program = std::move(*with);
    for (const auto& [cid, c] : composite_of) composite_glyph.emplace(cid, first++);
  }

  const std::string name = subset_tag(widths, index) + "+" + base_name(f);
  const double upem = f.units_per_em > 0 ? f.units_per_em : 1000;
  auto em = [&](double v) { return pdf_number(std::round(v * 1000.0 / upem)); };
  const auto head = fonts::face_table(f, fonts::make_tag('h', 'e', 'a', 'd'));
  const std::string bbox = fmt::format("[{} {} {} {}]", em(read_i16(head, 36)), em(read_i16(head, 38)),
                                       em(read_i16(head, 40)), em(read_i16(head, 42)));

  const std::uint32_t file = writer.reserve();
  if (cff)
    writer.put_stream(file, "/Subtype/OpenType", program, true);
  else
    writer.put_stream(file, fmt::format("/Length1 {}", program.size()), program, true);
  const std::uint32_t descriptor = writer.add(fmt::format(
      "<</Type/FontDescriptor/FontName{}/Flags {}/FontBBox{}/ItalicAngle {}/Ascent {}/Descent {}/CapHeight {}"
      "/StemV 80/{} {} 0 R>>",
      pdf_name(name), f.italic ? 4 + 64 : 4, bbox, f.italic ? -12 : 0, em(f.ascender), em(-std::abs(f.descender)),
      em(f.cap_height > 0 ? f.cap_height : f.ascender), cff ? "FontFile3" : "FontFile2", file));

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
  std::string cid_to_gid = cff ? "" : "/CIDToGIDMap/Identity";
  if (!glyph_of.empty() || !composite_glyph.empty()) {
    // Two bytes a CID: the glyph ids themselves, then the further CIDs'
    // glyphs and the composite glyphs.
    std::string map;
    const std::uint32_t last = std::max(glyph_of.empty() ? 0 : glyph_of.rbegin()->first,
                                        composite_glyph.empty() ? 0 : composite_glyph.rbegin()->first);
    map.reserve(2 * (std::size_t{last} + 1));
    for (std::uint32_t cid = 0; cid <= last; ++cid) {
      const auto further = glyph_of.find(cid);
      const auto made = composite_glyph.find(cid);
      const std::uint32_t gid = further != glyph_of.end() ? further->second
                                : made != composite_glyph.end() ? made->second
                                : cid < glyph_count ? cid : 0;
      map += static_cast<char>(gid >> 8);
      map += static_cast<char>(gid & 0xFF);
    }
    const std::uint32_t stream = writer.reserve();
    writer.put_stream(stream, "", map, true);
    cid_to_gid = fmt::format("/CIDToGIDMap {} 0 R", stream);
  }
  const std::uint32_t cid_font = writer.add(fmt::format(
      "<</Type/Font/Subtype/{}/BaseFont{}/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
      "/FontDescriptor {} 0 R/DW 1000/W {}{}>>",
      cff ? "CIDFontType0" : "CIDFontType2", pdf_name(name), descriptor, w, cid_to_gid));
  const std::uint32_t to_unicode = writer.reserve();
  writer.put_stream(to_unicode, "", build_to_unicode_cmap(unicode), true);
  writer.put(object, fmt::format("<</Type/Font/Subtype/Type0/BaseFont{}/Encoding/Identity-H/DescendantFonts[{} 0 R]"
                                 "/ToUnicode {} 0 R>>",
                                 pdf_name(name), cid_font, to_unicode));
  return {};
}

}  // namespace qw::pdf
