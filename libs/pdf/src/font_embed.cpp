#include "font_embed.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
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
  const std::uint32_t cid = glyph_count + static_cast<std::uint32_t>(glyph_of.size());
  if (cid > 0xFFFF) return {glyph, width(glyph)};
  glyph_of.emplace(cid, glyph);
  alias.emplace(key, cid);
  unicode.emplace(cid, std::string(text));
  return {cid, width(cid)};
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
  const std::string program(data == nullptr ? "" : data, length);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  if (program.empty()) return error(fmt::format("the font `{} {}` could not be subset", f.family, f.style));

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
  if (!glyph_of.empty()) {
    // Two bytes a CID: the glyph ids themselves, then the further CIDs'
    // glyphs.
    std::string map;
    const std::uint32_t last = glyph_of.rbegin()->first;
    map.reserve(2 * (std::size_t{last} + 1));
    for (std::uint32_t cid = 0; cid <= last; ++cid) {
      const auto further = glyph_of.find(cid);
      const std::uint32_t gid = further != glyph_of.end() ? further->second : cid < glyph_count ? cid : 0;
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
