/*
 * Answers per-glyph and per-character questions about a built face: mapping, advance, mark class,
 * embedding flags, file time and outline. Glyph 0 stands for a missing character throughout, so
 * the lookups return it instead of an error. Outlines pass through a cache in the font database
 * that is shared under a lock, and an empty glyph 0 is replaced there by a drawn box.
 */
#include "qw/fonts/glyphs.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include <hb-ot.h>
#include <hb.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "sfnt.hpp"

namespace qw::fonts {

namespace {
constexpr Tag kCmap = make_tag('c', 'm', 'a', 'p');
constexpr Tag kGdef = make_tag('G', 'D', 'E', 'F');
constexpr Tag kOs2 = make_tag('O', 'S', '/', '2');
constexpr Tag kHmtx = make_tag('h', 'm', 't', 'x');

// Four bytes is the cmap header alone, its version and subtable count.
bool has_usable_cmap(const FontFace& face) { return face_table(face, kCmap).size() >= 4; }
}  // namespace

std::uint32_t lookup_glyph_for_char(const FontFace& face, char32_t c) {
  if (!face.hb_font() || !has_usable_cmap(face)) return 0;
  hb_codepoint_t g = 0;
  if (!hb_font_get_nominal_glyph(face.hb_font(), c, &g)) return 0;
  return g;
}

bool face_has_char(const FontFace& face, char32_t c) {
  // Below 0x10000 the cached bitmap answers, built on first use; higher code points ask the font
  // each time.
  if (c < 0x10000) return (coverage_bitmap(face)[c / 64] >> (c % 64)) & 1;
  return lookup_glyph_for_char(face, c) != 0;
}

// Falls back to half an em when there is no horizontal metrics table or the glyph is out of range.
double get_glyph_advance(const FontFace& face, std::uint32_t glyph) {
  double half_em = face.units_per_em / 2;
  if (!face.hb_font() || face_table(face, kHmtx).empty() || glyph >= hb_face_get_glyph_count(face.hb_face()))
    return half_em;
  return hb_font_get_glyph_h_advance(face.hb_font(), glyph);
}

std::vector<CharMapping> collect_cmap_mappings(const FontFace& face) {
  std::vector<CharMapping> out;
  if (!face.hb_font() || !has_usable_cmap(face)) return out;
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(face.hb_face(), set);
  hb_codepoint_t cp = HB_SET_VALUE_INVALID;
  while (hb_set_next(set, &cp)) {
    // Surrogates are not characters and are left out even if the font maps them.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(face.hb_font(), cp, &g) && g != 0) out.push_back({cp, g});
  }
  hb_set_destroy(set);
  return out;  // a set iterates in ascending order without repeats
}

std::u32string presentation_form_letters(char32_t c) {
  // Only the two Arabic presentation-form ranges pass. U+FEFB, for example, yields lam and alef
  // (U+0644, U+0627); a character without a decomposition yields nothing.
  if (!((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))) return {};
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status) || nfkd == nullptr) return {};
  icu::UnicodeString out;
  if (!nfkd->getDecomposition(static_cast<UChar32>(c), out)) return {};
  std::u32string letters;
  for (std::int32_t i = 0; i < out.length(); i = out.moveIndex32(i, 1)) letters.push_back(static_cast<char32_t>(out.char32At(i)));
  return letters;
}

// Looks the glyph up in the GDEF class definition, where class 3 means mark.
bool is_mark_glyph(const FontFace& face, std::uint32_t glyph) {
  auto gdef = face_table(face, kGdef);
  if (gdef.size() < 12) return false;
  auto off = sfnt::u16(gdef, 4);
  if (!off || *off == 0 || *off >= gdef.size()) return false;
  auto cd = sfnt::sub(gdef, *off, gdef.size());
  auto format = sfnt::u16(cd, 0);
  if (format == 1) {
    auto start = sfnt::u16(cd, 2), count = sfnt::u16(cd, 4);
    // Testing against the start first keeps the unsigned subtraction from wrapping.
    if (!start || !count || glyph < *start || glyph - *start >= *count) return false;
    return sfnt::u16(cd, 6 + 2 * std::size_t{glyph - *start}) == 3;
  }
  if (format == 2) {
    auto count = sfnt::u16(cd, 2);
    if (!count) return false;
    // Binary search over six-byte range records, which relies on their being sorted by first
    // glyph.
    std::size_t lo = 0, hi = *count;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      auto first = sfnt::u16(cd, 4 + 6 * mid), last = sfnt::u16(cd, 6 + 6 * mid), cls = sfnt::u16(cd, 8 + 6 * mid);
      if (!first || !last || !cls) return false;
      if (glyph < *first) hi = mid;
      else if (glyph > *last) lo = mid + 1;
      else return *cls == 3;
    }
  }
  return false;
}

bool read_font_embedding_rights(const FontFace& face) {
  auto os2 = face_table(face, kOs2);
  if (os2.size() < 78) return false;
  // True only when bit 1, restricted licence, is the sole one set of bits 1 to 3: 0x0002 gives
  // true, 0x0006 false.
  return (*sfnt::u16(os2, 8) & 0x000E) == 0x0002;
}

bool font_allows_bitmap_embedding_only(const FontFace& face) {
  auto os2 = face_table(face, kOs2);
  if (os2.size() < 78) return false;
  return (*sfnt::u16(os2, 8) & 0x0200) != 0;
}

std::optional<FileTime> font_file_time(const FontFace& face) {
  if (face.origin.path.empty() ||
      (face.origin.kind != FontOriginKind::installed && face.origin.kind != FontOriginKind::document))
    return std::nullopt;
  struct statx sx {};
  if (statx(AT_FDCWD, face.origin.path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
  // statx can succeed without filling every field, so the mask decides; birth time is preferred
  // over modification time.
  if (sx.stx_mask & STATX_BTIME) return FileTime{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
  if (sx.stx_mask & STATX_MTIME) return FileTime{sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  return std::nullopt;
}

std::optional<GlyphPath> build_missing_glyph_box(const FontFace& face) {
  if (!glyph_outline_path(face, 0).empty()) return std::nullopt;
  double u = face.units_per_em;
  double w = get_glyph_advance(face, 0);
  if (!(w > 0) || !std::isfinite(w)) w = u / 2;
  double h = face.cap_height;
  if (!(h > 0) || !std::isfinite(h)) h = 0.7 * u;
  // The frame takes at most a quarter of the box's width or height, so the inner contour cannot
  // turn inside out. At 1000 units, width 500 and height 700 it is 50.
  double i = std::min({0.05 * u, 0.8 * w / 4, h / 4});
  auto mv = [](double x, double y) { return PathElement{PathVerb::move_to, {{{x, y}}}}; };
  auto ln = [](double x, double y) { return PathElement{PathVerb::line_to, {{{x, y}}}}; };
  PathElement close{PathVerb::close, {}};
  // The inner contour runs opposite to the outer one, so the middle stays open under a nonzero
  // fill too.
  return GlyphPath{mv(0.1 * w, -h),         ln(0.9 * w, -h),         ln(0.9 * w, 0),          ln(0.1 * w, 0),
                   close,                   mv(0.1 * w + i, -h + i), ln(0.1 * w + i, -i),    ln(0.9 * w - i, -i),
                   ln(0.9 * w - i, -h + i), close};
}

GlyphOutline get_cached_glyph_outline(FontDatabase& db, const FontFace& face, std::uint32_t glyph) {
  // Face id in the high half, glyph in the low half.
  std::uint64_t key = (std::uint64_t{face.id} << 32) | glyph;
  {
    std::lock_guard lock(db.outlines_lock);
    auto it = db.outlines.find(key);
    if (it != db.outlines.end()) return it->second;
  }
  // Drawn without the lock held. Two threads may build the same outline, and the later one
  // replaces an equal entry.
  GlyphPath path = glyph_outline_path(face, glyph);
  if (glyph == 0 && path.empty()) {
    if (auto box = build_missing_glyph_box(face)) path = std::move(*box);
  }
  auto outline = std::make_shared<const GlyphPath>(std::move(path));
  std::lock_guard lock(db.outlines_lock);
  // A full cache is emptied whole; outlines already handed out live on through their shared
  // pointers.
  if (db.outlines.size() >= kOutlineCacheLimit) db.outlines.clear();
  db.outlines[key] = outline;
  return outline;
}

}  // namespace qw::fonts
