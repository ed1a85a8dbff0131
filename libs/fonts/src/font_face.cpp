/*
 * Turns raw sfnt bytes into face descriptions and HarfBuzz-backed faces, then answers questions
 * about them. Enumeration opens the members of a file and yields one description per usable named
 * instance, or one for the member itself; build_font_face turns a description's values into a face
 * whose weight, slant and metrics are settled before it is returned. Coverage, PostScript name,
 * CJK info and em box wait for their first query, run under a once-flag in the face, and come back
 * as references into it. HarfBuzz reads the font bytes in place, so each face keeps its own
 * FontData.
 */
#include "qw/base/ascii.hpp"
#include "qw/fonts/font_face.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include <hb-ot.h>
#include <hb.h>

#include "face_access.hpp"
#include "qw/fonts/font_database.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

namespace {

// Counting starts at 1, so 0 is not handed out unless the 32-bit counter wraps. Ids form the upper
// half of the outline cache key and must not repeat among live faces.
std::atomic<std::uint32_t> g_next_face_id{1};

constexpr Tag kName = make_tag('n', 'a', 'm', 'e');
constexpr Tag kOs2 = make_tag('O', 'S', '/', '2');
constexpr Tag kHead = make_tag('h', 'e', 'a', 'd');
constexpr Tag kFvar = make_tag('f', 'v', 'a', 'r');
constexpr Tag kAvar = make_tag('a', 'v', 'a', 'r');
constexpr Tag kMvar = make_tag('M', 'V', 'A', 'R');
constexpr Tag kBase = make_tag('B', 'A', 'S', 'E');
constexpr Tag kWght = make_tag('w', 'g', 'h', 't');
constexpr Tag kItal = make_tag('i', 't', 'a', 'l');
constexpr Tag kSlnt = make_tag('s', 'l', 'n', 't');

// Tests the version found at a member's own offset, so the collection tag is not accepted here: a
// collection must already have been resolved to one of its faces.
bool is_known_sfnt_version(std::uint32_t v) {
  return v == 0x00010000 || v == make_tag('O', 'T', 'T', 'O') || v == make_tag('t', 'r', 'u', 'e') ||
         v == make_tag('t', 'y', 'p', '1');
}

// Draw callbacks that append to a GlyphPath, negating y.
void draw_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  static_cast<GlyphPath*>(data)->push_back({PathVerb::move_to, {{{x, -y}}}});
}
void draw_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  static_cast<GlyphPath*>(data)->push_back({PathVerb::line_to, {{{x, -y}}}});
}
void draw_quad(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  static_cast<GlyphPath*>(data)->push_back({PathVerb::quad_to, {{{cx, -cy}, {x, -y}}}});
}
void draw_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
                float x, float y, void*) {
  static_cast<GlyphPath*>(data)->push_back({PathVerb::cubic_to, {{{c1x, -c1y}, {c2x, -c2y}, {x, -y}}}});
}
void draw_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  static_cast<GlyphPath*>(data)->push_back({PathVerb::close, {}});
}

// Built once on first use, since initialisation of a static local is thread-safe, and made
// immutable so that all threads can draw with the same table. It is kept for the life of the
// process.
hb_draw_funcs_t* path_draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, draw_move, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, draw_line, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, draw_quad, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, draw_cubic, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, draw_close, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// The glyph's top in font units (y up) when it has an outline.
std::optional<double> probe_height(hb_font_t* font, std::initializer_list<char32_t> chars, double upem) {
  // Characters are tried in the order given and the first plausible top wins; a missing or blank
  // glyph just moves on to the next.
  for (char32_t c : chars) {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, c, &g)) continue;
    hb_glyph_extents_t ext{};
    if (!hb_font_get_glyph_extents(font, g, &ext)) continue;
    if (ext.height == 0 && ext.width == 0) continue;
    double top = ext.y_bearing;
    // With 1000 units per em a top of 4000 is accepted and 4001 is not. A glyph lying wholly below
    // the baseline fails the first test.
    if (top > 0 && top <= 4 * upem) return top;
  }
  return std::nullopt;
}

}  // namespace

std::string tag_text(Tag tag) {
  std::string s(4, ' ');
  // The first character sits in the highest byte, so the shifts run 24, 16, 8, 0: 0x68656164
  // becomes "head".
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
  return s;
}

// Sets no owner, so the bytes must outlive this FontData and every face built from it.
FontData FontData::compiled_in(std::span<const std::uint8_t> bytes) {
  FontData d;
  d.view_ = bytes;
  return d;
}

FontData FontData::buffer(std::vector<std::uint8_t> bytes) {
  FontData d;
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // The view is taken from the vector in its final heap place, and before the pointer is moved
  // away on the next line. Copies of the FontData share that vector, so the address stays valid
  // until the last one goes.
  d.view_ = std::span<const std::uint8_t>(owned->data(), owned->size());
  d.owned_ = std::move(owned);
  return d;
}

// The owner is only kept alive, not looked into; the caller must pass bytes that stay valid for as
// long as it exists.
FontData FontData::held(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes) {
  FontData d;
  d.view_ = bytes;
  d.owned_ = std::move(owner);
  return d;
}

// Both releases are needed: hb_font_create took a reference of its own to the face, apart from the
// one held in hb_face_.
FontFace::~FontFace() {
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
}

// Returns a face the caller must destroy, or null. The checks come first because hb_face_create
// does not report bad data with a null result; it hands back a face without tables.
hb_face_t* FaceAccess::open_hb_face(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  auto off = sfnt::face_offset(bytes, index);
  if (!off) return nullptr;
  auto version = sfnt::u32(bytes, *off);
  if (!version || !is_known_sfnt_version(*version)) return nullptr;
  auto dir = sfnt::read_table_directory(bytes, *off);
  if (dir.empty()) return nullptr;
  // The blob borrows the bytes without copying and has no destroy callback, so whoever holds the
  // resulting face must keep them alive.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, index);
  // The face holds its own reference to the blob, so this one can go at once.
  hb_blob_destroy(blob);
  // With null arguments the call returns the total number of tables; zero means HarfBuzz could not
  // make sense of the data.
  if (hb_face_get_table_tags(face, 0, nullptr, nullptr) == 0) {
    hb_face_destroy(face);
    return nullptr;
  }
  return face;
}

sfnt::NameIndex FaceAccess::names(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  return sfnt::NameIndex(sfnt::find_table(bytes, index, kName));
}

// Ids 16 and 17 are the typographic family and subfamily, 1 and 2 the legacy pair. A face without
// a family name is rejected, while a missing style becomes "Regular".
std::optional<std::pair<std::string, std::string>> read_face_names(const sfnt::NameIndex& names) {
  auto family = sfnt::read_name_string(names, {16, 1});
  if (!family) return std::nullopt;
  auto style = sfnt::read_name_string(names, {17, 2});
  return std::pair{*family, style ? *style : std::string("Regular")};
}

// Ids 21 and 22 hold the weight/width/slope family and subfamily. A result means they differ from
// the given names in more than ASCII case; a pair that merely repeats them gives nullopt.
std::optional<WwsNames> read_wws_names(const sfnt::NameIndex& names, std::string_view family,
                                       std::string_view style) {
  auto wws_family = sfnt::name_string(names, 21);
  if (!wws_family) return std::nullopt;
  auto wws_sub = sfnt::name_string(names, 22);
  WwsNames w{*wws_family, wws_sub ? *wws_sub : std::string("Regular")};
  if (equal_ignoring_ascii_case(w.family, family) && equal_ignoring_ascii_case(w.subfamily, style)) return std::nullopt;
  return w;
}

std::vector<FaceDescription> enumerate_font_faces(std::span<const std::uint8_t> bytes) {
  std::vector<FaceDescription> out;
  if (bytes.size() < 12) return out;
  std::uint32_t examined = 1;
  if (sfnt::u32(bytes, 0) == sfnt::kTtcf) {
    // The 12-byte minimum above guarantees this read succeeds. The count is widened to 64 bits so
    // that 4 * n cannot wrap: three members need 12 + 12 = 24 bytes, and a file too short for its
    // offset list yields nothing.
    std::uint64_t n = *sfnt::u32(bytes, 8);
    if (bytes.size() < 12 + 4 * n) return out;
    // At most 1024 members are examined, however many the header claims.
    examined = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, 1024));
  } else {
    hb_face_t* probe = FaceAccess::open_hb_face(bytes, 0);
    if (!probe) return out;
    hb_face_destroy(probe);
  }
  // The members of a collection may share one name table: it is indexed
  // once.
  const std::uint8_t* indexed_at = nullptr;
  std::size_t indexed_size = 0;
  sfnt::NameIndex names;
  for (std::uint32_t index = 0; index < examined; ++index) {
    hb_face_t* face = FaceAccess::open_hb_face(bytes, index);
    if (!face) continue;
    auto name_table = sfnt::find_table(bytes, index, kName);
    // Same address and same size mean the same table, so the index is reused. Index 0 is forced
    // through because an empty table could otherwise match the starting null pointer and zero
    // size.
    if (name_table.data() != indexed_at || name_table.size() != indexed_size || index == 0) {
      names = sfnt::NameIndex(name_table);
      indexed_at = name_table.data();
      indexed_size = name_table.size();
    }
    auto fs = read_face_names(names);
    if (!fs) {
      hb_face_destroy(face);
      // A skipped member leaves a gap: the recorded index is the position in the collection, not
      // in the output.
      continue;
    }
    std::vector<FaceDescription> instances;
    // 16 bytes is the length of the fvar header; anything shorter is treated as a static font.
    if (sfnt::find_table(bytes, index, kFvar).size() >= 16) {
      unsigned axis_count = hb_ot_var_get_axis_count(face);
      std::vector<hb_ot_var_axis_info_t> axes(axis_count);
      hb_ot_var_get_axis_infos(face, 0, &axis_count, axes.data());
      unsigned count = std::min(hb_ot_var_get_named_instance_count(face), kMaxNamedInstances);
      std::unordered_set<std::string> taken;  // ASCII-lowercased names
      for (unsigned j = 0; j < count; ++j) {
        auto name_id = hb_ot_var_named_instance_get_subfamily_name_id(face, j);
        auto name = names.name(static_cast<std::uint16_t>(name_id));
        if (!name) continue;
        // Of instances whose names differ only in ASCII case, the first one is kept.
        if (!taken.insert(lower_ascii(*name)).second) continue;
        std::vector<float> coords(axis_count);
        // An in/out count: capacity going in, number written coming out. The loop below stops at
        // the smaller of the two counts.
        unsigned n = axis_count;
        hb_ot_var_named_instance_get_design_coords(face, j, &n, coords.data());
        FaceDescription d{fs->first, *name, index, {}};
        for (unsigned a = 0; a < axis_count && a < n; ++a) d.coordinates.push_back({axes[a].tag, coords[a]});
        instances.push_back(std::move(d));
      }
    }
    hb_face_destroy(face);
    // The member's own style is listed only when no named instance was usable; otherwise the
    // instances stand in for it, each carrying its design coordinates.
    if (instances.empty()) {
      out.push_back({fs->first, fs->second, index, {}});
    } else {
      for (auto& d : instances) out.push_back(std::move(d));
    }
  }
  return out;
}

// Returns null if the bytes cannot be opened as a face. The remaining steps have fallbacks, so a
// missing table lowers the quality of a value but does not fail the build.
FontFaceRef build_font_face(const FontData& data, std::uint32_t face_index, std::string family,
                            std::string style, std::vector<AxisValue> coordinates, FontOrigin origin) {
  auto bytes = data.bytes();
  hb_face_t* hbface = FaceAccess::open_hb_face(bytes, face_index);
  if (!hbface) return nullptr;
  hb_face_make_immutable(hbface);
  // The scale is left at HarfBuzz's default, the units per em, so every position read below is in
  // font units.
  hb_font_t* hbfont = hb_font_create(hbface);

  auto face = FaceAccess::make();
  // The face takes over both HarfBuzz references here, and its destructor gives them back.
  FaceAccess::set_hb(*face, hbface, hbfont);
  face->origin = std::move(origin);
  // Keeps the font bytes alive for the blob, which only points at them.
  face->data = data;
  face->face_index = face_index;
  face->family = std::move(family);
  face->style = std::move(style);
  face->coordinates = std::move(coordinates);

  if (!face->coordinates.empty() && sfnt::find_table(bytes, face_index, kFvar).size() >= 16) {
    std::vector<hb_variation_t> vars;
    for (const auto& c : face->coordinates) vars.push_back({c.tag, c.value});
    hb_font_set_variations(hbfont, vars.data(), static_cast<unsigned>(vars.size()));
    unsigned n = 0;
    // The array belongs to the HarfBuzz font, so its values are copied into the face.
    const int* norm = hb_font_get_var_coords_normalized(hbfont, &n);
    face->location.assign(norm, norm + n);
  }
  // Must follow the variation setup, since setters are ignored on an immutable font. From here on
  // it can be read from several threads.
  hb_font_make_immutable(hbfont);

  double upem = hb_face_get_upem(hbface);
  face->units_per_em = upem > 0 ? upem : 1;
  double u = face->units_per_em;

  auto os2 = sfnt::find_table(bytes, face_index, kOs2);
  auto head = sfnt::find_table(bytes, face_index, kHead);

  // Weight and italic.
  auto coord = [&](Tag t) -> std::optional<float> {
    std::optional<float> v;
    for (const auto& c : face->coordinates)
      if (c.tag == t) v = c.value;
    return v;
  };
  // An explicit wght coordinate comes first. An instance without one is judged by its style name,
  // because OS/2 describes the default instance: "SemiBold" gives 600. Only a face without
  // coordinates uses the OS/2 weight class, with 400 when that is absent or zero.
  if (auto w = coord(kWght)) {
    face->weight = *w;
  } else if (!face->coordinates.empty()) {
    face->weight = style_name_weight(face->style);
  } else {
    auto wc = sfnt::u16(os2, 4);
    face->weight = wc && *wc > 0 ? static_cast<float>(*wc) : 400.0f;
  }
  bool reader_italic = false;
  if (auto sel = sfnt::u16(os2, 62)) {
    // Bits 0 and 9 of fsSelection are italic and oblique. The head table's macStyle, where bit 1
    // is italic, is consulted only when OS/2 is too short to hold this field.
    reader_italic = (*sel & 0x0001) || (*sel & 0x0200);
  } else if (auto mac = sfnt::u16(head, 44)) {
    reader_italic = (*mac & 0x0002) != 0;
  }
  // An ital or slnt coordinate settles the matter alone, so flags and style name are ignored then.
  // Slant counts in either direction: -12 is italic, 0 is upright.
  if (auto it = coord(kItal)) {
    face->italic = *it >= 0.5f;
  } else if (auto sl = coord(kSlnt)) {
    face->italic = std::fabs(*sl) > 0.1f;
  } else {
    face->italic = reader_italic || style_name_is_italic(face->style);
  }

  // Vertical metrics.
  hb_font_extents_t ext{};
  hb_font_get_h_extents(hbfont, &ext);
  face->metrics_ascent = ext.ascender;
  // HarfBuzz gives depths below the baseline as negative numbers; the face stores them positive,
  // so -200 becomes 200.
  face->descender = -static_cast<double>(ext.descender);
  face->ascender = face->metrics_ascent;
  // 78 bytes is the length of a version 0 OS/2 table, which makes the unchecked read of the
  // typographic ascender at 68 valid.
  if (os2.size() >= 78) {
    double a = *sfnt::i16(os2, 68);
    if (!face->coordinates.empty() && sfnt::find_table(bytes, face_index, kMvar).size() >= 12)
      a += hb_ot_metrics_get_variation(hbfont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    // An implausible value leaves ascender equal to metrics_ascent, which itself is not changed
    // here and feeds the fallbacks below.
    if (a > 0 && a <= 4 * u) face->ascender = a;
  }
  hb_position_t pos = 0;
  // Three sources in order: the font's own metric, the measured top of a flat-topped capital, then
  // a share of the ascent, so an ascent of 1000 gives 720.
  if (hb_ot_metrics_get_position(hbfont, HB_OT_METRICS_TAG_CAP_HEIGHT, &pos) && pos > 0 && pos <= 4 * u) {
    face->cap_height = pos;
  } else if (auto h = probe_height(hbfont, {U'H', U'I', U'E', U'T'}, u)) {
    face->cap_height = *h;
  } else {
    face->cap_height = 0.72 * face->metrics_ascent;
  }
  pos = 0;
  // Works like the cap height, with flat-topped lowercase letters and half the ascent as the last
  // resort.
  if (hb_ot_metrics_get_position(hbfont, HB_OT_METRICS_TAG_X_HEIGHT, &pos) && pos > 0 && pos <= 4 * u) {
    face->x_height = pos;
  } else if (auto h = probe_height(hbfont, {U'x', U'z', U'v'}, u)) {
    face->x_height = *h;
  } else {
    face->x_height = 0.5 * face->metrics_ascent;
  }

  face->wws = read_wws_names(FaceAccess::names(bytes, face_index), face->family, face->style);
  // Taken last, so a failed build uses up no id.
  face->id = g_next_face_id.fetch_add(1);
  return face;
}

// Keeps the enumeration order and silently drops descriptions that fail to build, so the result
// may be shorter than the enumeration or empty.
std::vector<FontFaceRef> build_all_faces(const FontData& data, const FontOrigin& origin) {
  std::vector<FontFaceRef> out;
  for (auto& d : enumerate_font_faces(data.bytes())) {
    if (auto f = build_font_face(data, d.face_index, d.family, d.style, d.coordinates, origin))
      out.push_back(std::move(f));
  }
  return out;
}

// The order of tests matters, because the compound words contain the simple ones: "ExtraLight"
// must give 200 before "light" can give 300, and "SemiBold" 600 before "bold" gives 700. A name
// with no known word is 400.
float style_name_weight(std::string_view style) {
  std::string s = sfnt::unicode_lower(style);
  auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
  if (has("extralight") || has("ultralight")) return 200;
  if (has("semibold") || has("demibold")) return 600;
  if (has("extrabold") || has("ultrabold")) return 800;
  if (has("hairline") || has("thin")) return 100;
  if (has("light")) return 300;
  if (has("medium")) return 500;
  if (has("bold")) return 700;
  if (has("black")) return 900;
  if (has("heavy")) return 900;
  return 400;
}

bool style_name_is_italic(std::string_view style) {
  std::string s = sfnt::unicode_lower(style);
  // "it" must be the whole name, since as a substring it would also match a word like "white".
  return s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos || s == "it";
}

// Counts different words, not occurrences: "Condensed Narrow" gives 2, "Condensed Condensed" gives
// 1.
int style_name_width_words(std::string_view style) {
  std::string s = sfnt::unicode_lower(style);
  int n = 0;
  for (const char* w : {"condensed", "compressed", "narrow", "extended", "expanded", "wide"})
    if (s.find(w) != std::string::npos) ++n;
  return n;
}

// "Foo (TTF)" gives "Foo", while "Foo (Bold)" and "Foo" give nullopt, so a result always means
// something was removed. A name that is nothing but the suffix is left alone too.
std::optional<std::string> strip_font_format_suffix(std::string_view name) {
  std::string_view s = name;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  if (s.empty() || s.back() != ')') return std::nullopt;
  auto open = s.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view before = s.substr(0, open);
  while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
  if (before.empty()) return std::nullopt;
  // The length leaves out both parentheses: in "Foo (TTF)" the size is 9 and open is 4, so three
  // characters are taken from position 5. The closing parenthesis checked above keeps the
  // subtraction from going below zero.
  std::string note(trim_ascii_space(s.substr(open + 1, s.size() - open - 2)));
  for (const char* f : {"otf", "tt", "ttf", "ttc", "t1"})
    if (equal_ignoring_ascii_case(note, f)) return std::string(before);
  return std::nullopt;
}

// An empty path can mean a blank glyph, an index out of range or a face without a HarfBuzz font.
// Coordinates are font units with y pointing down, the baseline at 0.
GlyphPath glyph_outline_path(const FontFace& face, std::uint32_t glyph) {
  GlyphPath path;
  if (!face.hb_font() || glyph >= hb_face_get_glyph_count(face.hb_face())) return path;
  hb_font_get_glyph_shape(face.hb_font(), glyph, path_draw_funcs(), &path);
  return path;
}

// The span points into the face's data and must not outlive it.
std::span<const std::uint8_t> face_table(const FontFace& face, Tag tag) {
  return sfnt::find_table(face.data.bytes(), face.face_index, tag);
}

// One bit per code point below 0x10000, 1024 words of 64 bits: 'A' is 65, so word 1, bit 1.
// Without a HarfBuzz font all bits stay zero.
const std::array<std::uint64_t, 1024>& coverage_bitmap(const FontFace& face) {
  std::call_once(face.coverage_once_, [&] {
    auto bits = std::make_unique<std::array<std::uint64_t, 1024>>();
    bits->fill(0);
    if (face.hb_font()) {
      hb_set_t* set = hb_set_create();
      hb_face_collect_unicodes(face.hb_face(), set);
      hb_codepoint_t cp = HB_SET_VALUE_INVALID;
      // The set is walked in ascending order, so the first code point past the range ends the
      // work.
      while (hb_set_next(set, &cp) && cp < 0x10000) {
        hb_codepoint_t g = 0;
        // A code point mapped to glyph 0 counts as not covered.
        if (hb_font_get_nominal_glyph(face.hb_font(), cp, &g) && g != 0) (*bits)[cp / 64] |= std::uint64_t{1} << (cp % 64);
      }
      hb_set_destroy(set);
    }
    face.coverage_ = std::move(bits);
  });
  return *face.coverage_;
}

const std::optional<std::string>& postscript_name(const FontFace& face) {
  std::call_once(face.postscript_once_, [&] {
    // Name id 6 is the PostScript name. A missing name is remembered as well, so the table is not
    // searched again.
    face.postscript_ = sfnt::name_string(FaceAccess::names(face.data.bytes(), face.face_index), 6);
  });
  return face.postscript_;
}

const CjkInfo& cjk_info(const FontFace& face) {
  std::call_once(face.cjk_once_,
                 [&] { face.cjk_ = cjk_class_and_native_name(face.data.bytes(), face.face_index, face.family); });
  return face.cjk_;
}

namespace {

// The ideographic box from the BASE table's horizontal axis, if it has one.
std::optional<IdeographicEmBox> base_table_em_box(std::span<const std::uint8_t> base, double u) {
  using sfnt::u16;
  // The BASE header keeps the offset of the horizontal axis at byte 4, and zero means there is
  // none.
  auto axis_off = u16(base, 4);
  if (!axis_off || *axis_off == 0) return std::nullopt;
  auto axis = sfnt::sub(base, *axis_off, base.size());
  auto tags_off = u16(axis, 0), scripts_off = u16(axis, 2);
  if (!tags_off || !scripts_off || *tags_off == 0 || *scripts_off == 0) return std::nullopt;
  auto tags = sfnt::sub(axis, *tags_off, axis.size());
  auto ntags = u16(tags, 0);
  if (!ntags) return std::nullopt;
  // These are positions in the tag list, and each script's coordinates are stored in that same
  // order. 'ideo' is the bottom edge of the box and 'idtp' the top.
  std::optional<std::size_t> ideo, idtp;
  for (std::size_t i = 0; i < *ntags; ++i) {
    auto t = sfnt::u32(tags, 2 + 4 * i);
    if (!t) return std::nullopt;
    if (*t == make_tag('i', 'd', 'e', 'o') && !ideo) ideo = i;
    if (*t == make_tag('i', 'd', 't', 'p') && !idtp) idtp = i;
  }
  if (!ideo && !idtp) return std::nullopt;
  auto scripts = sfnt::sub(axis, *scripts_off, axis.size());
  auto nscripts = u16(scripts, 0);
  if (!nscripts) return std::nullopt;
  struct Rec {
    Tag tag;
    std::uint16_t offset;
    std::size_t order;
  };
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < *nscripts; ++i) {
    auto t = sfnt::u32(scripts, 2 + 6 * i);
    auto o = u16(scripts, 6 + 6 * i);
    // A truncated script list still leaves the records read so far usable, whereas a truncated tag
    // list above gives up altogether.
    if (!t || !o) break;
    recs.push_back({*t, *o, i});
  }
  // Han is preferred, then kana, then the default script, then the rest; the stable sort keeps
  // file order among equals.
  auto rank = [](Tag t) {
    if (t == make_tag('h', 'a', 'n', 'i')) return 0;
    if (t == make_tag('k', 'a', 'n', 'a')) return 1;
    if (t == make_tag('D', 'F', 'L', 'T')) return 2;
    return 3;
  };
  std::stable_sort(recs.begin(), recs.end(), [&](const Rec& a, const Rec& b) { return rank(a.tag) < rank(b.tag); });
  for (const auto& r : recs) {
    auto script = sfnt::sub(scripts, r.offset, scripts.size());
    auto values_off = u16(script, 0);
    if (!values_off || *values_off == 0) continue;
    auto values = sfnt::sub(script, *values_off, script.size());
    auto ncoords = u16(values, 2);
    if (!ncoords) continue;
    // Offsets count from the start of the values table, and the coordinate follows a two-byte
    // format field. A missing index, offset or value reads as an absent edge.
    auto coord = [&](std::optional<std::size_t> idx) -> std::optional<double> {
      if (!idx || *idx >= *ncoords) return std::nullopt;
      auto off = u16(values, 4 + 2 * *idx);
      if (!off || *off == 0) return std::nullopt;
      auto c = sfnt::i16(values, std::size_t{*off} + 2);
      if (!c) return std::nullopt;
      return static_cast<double>(*c);
    };
    auto bottom = coord(ideo), top = coord(idtp);
    if (top && bottom) {
      // A box whose top is not above its bottom is discarded and the next script gets its turn.
      if (*top > *bottom) return IdeographicEmBox{*top, *bottom, true};
      continue;
    }
    // With one edge known, the other lies one em away: a bottom of -120 at 1000 units per em puts
    // the top at 880.
    if (bottom) return IdeographicEmBox{*bottom + u, *bottom, true};
    if (top) return IdeographicEmBox{*top, *top - u, true};
  }
  return std::nullopt;
}

}  // namespace

// Tries sources from most to least specific and stops at the first that fits. The box's last field
// is true when it came from the font and false for the fixed default.
const IdeographicEmBox& ideographic_em_box(const FontFace& face) {
  std::call_once(face.em_box_once_, [&] {
    double u = face.units_per_em;
    if (auto box = base_table_em_box(face_table(face, kBase), u)) {
      face.em_box_ = *box;
      return;
    }
    auto os2 = face_table(face, kOs2);
    // cjk_info runs under a different once-flag, so calling it from inside this one does not
    // deadlock.
    if (cjk_info(face).language_class != CjkLanguageClass::none && os2.size() >= 78) {
      double a = *sfnt::i16(os2, 68), d = *sfnt::i16(os2, 70);
      // Accepted only if the typographic ascender and descender span exactly one em, as 880 and
      // -120 do at 1000.
      if (a > 0 && a <= u && a - d == u) {
        face.em_box_ = {a, a - u, true};
        return;
      }
    }
    // Asks the font again instead of using face.cap_height, which may hold an estimate made from
    // the ascent.
    hb_position_t cap = 0;
    if (face.hb_font() && hb_ot_metrics_get_position(face.hb_font(), HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) && cap > 0 &&
        cap <= 4 * u) {
      // Centres the em on the capitals: a cap height of 700 at 1000 units per em gives 850 and
      // -150, and both middles lie at 350.
      double top = (cap + u) / 2;
      face.em_box_ = {top, top - u, true};
      return;
    }
    if (face.hb_font()) {
      if (auto h = probe_height(face.hb_font(), {U'H'}, u)) {
        double top = (*h + u) / 2;
        face.em_box_ = {top, top - u, true};
        return;
      }
    }
    face.em_box_ = {0.88 * u, -0.12 * u, false};
  });
  return face.em_box_;
}

}  // namespace qw::fonts
