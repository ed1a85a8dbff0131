/*
 * Works out a font's outline kind, generic class and PANOSE bytes for export, and finds the font
 * for a family name. The class comes from table data and the family name; where these say nothing,
 * the outline of one letter is measured for foot serifs. The result is kept on the face under its
 * once flag. A family among the database's or the document's faces is answered from those;
 * otherwise the catalogue leads to a file, which is read and built into a face for this answer.
 */
#include "qw/fonts/export_traits.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "builtin_fonts.hpp"
#include "file_io.hpp"
#include "qw/fonts/document_fonts.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

namespace {

constexpr Tag kOs2 = make_tag('O', 'S', '/', '2');
constexpr Tag kPost = make_tag('p', 'o', 's', 't');

// Reads exactly four characters of the tag, so shorter names need their trailing space, as in "CFF
// ".
bool has_table(const FontFace& face, const char* tag) {
  return !face_table(face, make_tag(tag[0], tag[1], tag[2], tag[3])).empty();
}

// The outline as polylines (curves cut into short lines).
std::vector<std::vector<Point>> flatten(const GlyphPath& path) {
  std::vector<std::vector<Point>> out;
  Point cur{}, start{};
  auto line_to = [&](Point p) {
    if (out.empty()) out.push_back({cur});
    out.back().push_back(p);
    cur = p;
  };
  constexpr int kSteps = 24;
  for (const auto& e : path) {
    switch (e.verb) {
      case PathVerb::move_to:
        out.push_back({e.points[0]});
        cur = start = e.points[0];
        break;
      case PathVerb::line_to: line_to(e.points[0]); break;
      case PathVerb::quad_to: {
        // The curve's start is copied because line_to moves cur at each step. Counting begins at 1
        // since the start is already the polyline's last point.
        Point p0 = cur;
        for (int i = 1; i <= kSteps; ++i) {
          double t = double(i) / kSteps, u = 1 - t;
          line_to(p0 * (u * u) + e.points[0] * (2 * u * t) + e.points[1] * (t * t));
        }
        break;
      }
      case PathVerb::cubic_to: {
        Point p0 = cur;
        for (int i = 1; i <= kSteps; ++i) {
          double t = double(i) / kSteps, u = 1 - t;
          line_to(p0 * (u * u * u) + e.points[0] * (3 * u * u * t) + e.points[1] * (3 * u * t * t) +
                  e.points[2] * (t * t * t));
        }
        break;
      }
      case PathVerb::close:
        line_to(start);
        break;
    }
  }
  return out;
}

// The distance between the leftmost and rightmost crossing of the outline
// with the line y = y0, or nothing.
std::optional<double> width_at(const std::vector<std::vector<Point>>& lines, double y0) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& poly : lines) {
    for (std::size_t i = 1; i < poly.size(); ++i) {
      Point a = poly[i - 1], b = poly[i];
      // One end is inclusive and the other strict, so an edge lying flat on y0 matches neither
      // case and the division below is never by zero. An edge from (0, 0) to (10, 20) crosses y0 =
      // 5 at x = 2.5.
      if ((a.y <= y0 && b.y > y0) || (b.y <= y0 && a.y > y0)) {
        double x = a.x + (y0 - a.y) * (b.x - a.x) / (b.y - a.y);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  }
  // Without a crossing lo stays above hi, and a single crossing point makes them equal; both give
  // nothing.
  if (!(lo < hi)) return std::nullopt;
  return hi - lo;
}

bool contains_word(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace

// The sources are tried from the most to the least direct: the pitch flag, PANOSE, the IBM class,
// then words in the name. The monospace words are the exception and come before the serif bytes,
// since a monospaced face may also carry a serif style.
GenericFontClass classify_generic_family(const std::array<std::uint8_t, 10>& panose, std::uint8_t ibm,
                                         bool fixed_pitch, std::string_view family) {
  using G = GenericFontClass;
  if (fixed_pitch) return G::monospace;
  if (panose[0] == 2 && panose[3] == 9) return G::monospace;
  std::string name = sfnt::unicode_lower(family);
  // The space before "code" lets "Example Code" match but not "Barcode".
  if (contains_word(name, "mono") || contains_word(name, "courier") || contains_word(name, " code")) return G::monospace;
  if (panose[0] == 2) {
    // Values outside 2 to 15 decide nothing here and fall through to the IBM class.
    std::uint8_t serif = panose[1];
    if (serif == 6) return G::slab_serif;
    if (serif >= 2 && serif <= 10) return G::serif;
    if (serif >= 11 && serif <= 15) return G::sans_serif;
  } else if (panose[0] == 3) {
    return G::script;
  } else if (panose[0] == 4) {
    return G::decorative;
  } else if (panose[0] == 5) {
    return G::symbol;
  }
  switch (ibm) {
    case 1: case 2: case 3: case 7: return G::serif;
    case 4: case 5: return G::slab_serif;
    case 8: return G::sans_serif;
    case 9: return G::decorative;
    case 10: return G::script;
    case 12: return G::symbol;
    default: break;
  }
  if (contains_word(name, "slab")) return G::slab_serif;
  // Tested before "serif", so that "Example Sans Serif" comes out as sans serif.
  for (const char* w : {"sans", "grotesk", "grotesque", "gothic", "helvetica", "arial"})
    if (contains_word(name, w)) return G::sans_serif;
  for (const char* w : {"script", "hand", "brush"})
    if (contains_word(name, w)) return G::script;
  if (contains_word(name, "serif")) return G::serif;
  return G::unclassified;
}

// Compares the letter's width just above its foot with its width at half height. With y down, a
// letter from -700 to 0 is measured at -14 and -350; a stem 80 wide needs a foot wider than 128 to
// count as serif.
FootSerifs has_foot_serifs(const FontFace& face) {
  std::uint32_t glyph = lookup_glyph_for_char(face, U'l');
  if (glyph == 0) glyph = lookup_glyph_for_char(face, U'I');
  if (glyph == 0) return FootSerifs::undetermined;
  auto lines = flatten(glyph_outline_path(face, glyph));
  double top = std::numeric_limits<double>::infinity(), bottom = -top;
  for (const auto& poly : lines)
    for (const auto& p : poly) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  double height = bottom - top;
  // An empty outline leaves the height at minus infinity, which this test also rejects.
  if (!(height > 1)) return FootSerifs::undetermined;
  auto foot = width_at(lines, bottom - 0.02 * height);
  auto middle = width_at(lines, top + 0.5 * height);
  if (!foot || !middle) return FootSerifs::undetermined;
  return *foot > 1.6 * *middle ? FootSerifs::serif : FootSerifs::no_serif;
}

const FontExportTraits& export_traits(const FontFace& face) {
  // Other threads asking for the same face wait here until the traits are stored. They are
  // gathered in a local first, so an exception leaves the face untouched and the next call tries
  // again.
  std::call_once(face.traits_once_, [&] {
    FontExportTraits t;
    std::uint8_t ibm = 0;
    bool fixed = false;
    if (face.hb_face()) {
      // The order matters, as a font may have several of these tables: a variable font with CFF2
      // outlines counts as variable. With none of them the default, truetype, stays.
      if (has_table(face, "COLR") || has_table(face, "SVG ") || has_table(face, "CBDT") || has_table(face, "sbix"))
        t.outline_kind = OutlineKind::colour;
      else if (has_table(face, "fvar"))
        t.outline_kind = OutlineKind::variable;
      else if (has_table(face, "CFF ") || has_table(face, "CFF2"))
        t.outline_kind = OutlineKind::cff;
      auto os2 = face_table(face, kOs2);
      // A shorter table leaves PANOSE and the IBM class at zero, so the pitch flag, the name and
      // the outline decide.
      if (os2.size() >= 78) {
        std::copy(os2.begin() + 32, os2.begin() + 42, t.panose.begin());
        ibm = os2[30];
      }
      auto post = face_table(face, kPost);
      fixed = post.size() >= 32 && sfnt::u32(post, 12).value_or(0) != 0;
    }
    t.generic_class = classify_generic_family(t.panose, ibm, fixed, face.family);
    if (t.generic_class == GenericFontClass::unclassified) {
      switch (has_foot_serifs(face)) {
        case FootSerifs::serif: t.generic_class = GenericFontClass::serif; break;
        case FootSerifs::no_serif: t.generic_class = GenericFontClass::sans_serif; break;
        case FootSerifs::undetermined: break;
      }
    }
    face.traits_ = t;
  });
  return face.traits_;
}

std::optional<FontFileInfo> describe_font_for_export(const FontResolver& resolver, std::string_view family) {
  auto styles = list_font_family_styles(resolver, family);
  if (styles.empty()) return std::nullopt;
  std::string style = styles.front().style;
  for (const auto& s : styles)
    if (s.style == "Regular") style = "Regular";

  auto has_family = [&](const FontFaceRef& f) { return equal_ignoring_ascii_case(f->family, family); };
  auto loaded = loaded_faces_with_family(*resolver.database, family);
  bool known = std::any_of(loaded->begin(), loaded->end(), has_family) ||
               (resolver.document_faces &&
                std::any_of(resolver.document_faces->begin(), resolver.document_faces->end(), has_family));
  // A known family is answered here for good: if no face is found, the catalogue is not tried.
  if (known) {
    auto face = find_font_face(resolver, family, style);
    if (!face) return std::nullopt;
    return FontFileInfo{export_traits(*face), font_file_time(*face)};
  }

  ensure_font_catalogue(*resolver.database);
  std::string path;
  {
    auto catalogue = resolver.database->catalogue();
    const std::string wanted = sfnt::unicode_lower(style);
    const CatalogEntry* first = nullptr;
    const CatalogEntry* exact = nullptr;
    for (const auto& e : *catalogue) {
      if (!equal_ignoring_ascii_case(e.family, family)) continue;
      if (!first) first = &e;
      if (!exact && sfnt::unicode_lower(e.style) == wanted) exact = &e;
    }
    if (!first) return std::nullopt;
    // Both pointers lead into the catalogue, so the path is copied out before the block lets go of
    // it.
    path = (exact ? exact : first)->path;
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kDocumentFontFileBytes) return std::nullopt;
  auto bytes = read_file_prefix(path, kDocumentFontFileBytes);
  if (!bytes) return std::nullopt;
  FontData data = FontData::buffer(std::move(*bytes));
  const std::string wanted = sfnt::unicode_lower(style);
  std::optional<FaceDescription> chosen;
  // A file may hold several families and styles, so the choice is made again among its faces: the
  // exact style if present, else the first face of the family.
  for (auto& d : enumerate_font_faces(data.bytes())) {
    if (!equal_ignoring_ascii_case(d.family, family)) continue;
    if (sfnt::unicode_lower(d.style) == wanted) {
      chosen = d;
      break;
    }
    if (!chosen) chosen = d;
  }
  if (!chosen) return std::nullopt;
  // The face is not added to the database here, so a later call for this family that gets this far
  // reads the file again. The origin carries the path that the file time is looked up by.
  auto face = build_font_face(data, chosen->face_index, chosen->family, chosen->style, chosen->coordinates,
                              FontOrigin{FontOriginKind::installed, path});
  if (!face) return std::nullopt;
  return FontFileInfo{export_traits(*face), font_file_time(*face)};
}

}  // namespace qw::fonts
