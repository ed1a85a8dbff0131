// HarfBuzz glue. Buffers are filled straight from the UTF-8 text with
// byte-offset clusters; ICU gives the embedding levels and scripts that cut
// horizontal text into runs.
#include "qw/base/ascii.hpp"
#include "qw/compose/shape_engine.hpp"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/base/utf8.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {
namespace {

// Rounds to the nearest integer and clamps, since casting a NaN or an out-of-range double to an
// integer is undefined. 2.5 gives 3, -2.5 gives -3, NaN gives 0.
std::int32_t round_to_i32(double v) {
  if (std::isnan(v)) return 0;
  v = std::round(v);  // halves away from zero
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int32_t add_saturating(std::int32_t a, std::int32_t b) {
  // The sum is taken in 64 bits, where two 32-bit values cannot overflow, and is clamped before it
  // is narrowed.
  std::int64_t s = std::int64_t{a} + b;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The engine can use the face when it has a font with glyphs.
bool engine_accepts(const fonts::FontFace& face) {
  return face.hb_font() && face.hb_face() && hb_face_get_glyph_count(face.hb_face()) > 0;
}

// Turns a tag such as "en_US" into "en-us", the hyphenated form HarfBuzz language strings use.
std::string engine_language(std::string_view tag) {
  std::string s(tag);
  for (char& c : s) c = c == '_' ? '-' : lower_ascii(c);
  return s;
}

// Without a language the buffer is left unset, and the later hb_buffer_guess_segment_properties
// call fills in the default. It must therefore run before that call.
void set_language(hb_buffer_t* buf, const EngineRunContext& context) {
  if (!context.language) return;
  std::string lang = engine_language(*context.language);
  hb_buffer_set_language(buf, hb_language_from_string(lang.data(), static_cast<int>(lang.size())));
}

// Fills the buffer with text[start, end) (clusters relative to `start`),
// with the text around it, or the caller's context at the ends, as context.
void fill_buffer(hb_buffer_t* buf, std::string_view text, std::size_t start, std::size_t end, bool all_caps,
                 const EngineRunContext& context) {
  std::string_view pre = start == 0 ? context.pre_context : text.substr(0, start);
  std::string_view post = end == text.size() ? context.post_context : text.substr(end);
  // hb_buffer_add does not set the content type, while guessing the properties and shaping both
  // expect a buffer marked as Unicode.
  hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
  // Context is set before the first character (the engine keeps it only
  // while the buffer is empty) and after the last (adding clears it).
  if (!pre.empty()) hb_buffer_add_utf8(buf, pre.data(), static_cast<int>(pre.size()), static_cast<unsigned>(pre.size()), 0);
  std::size_t i = start;
  while (i < end) {
    // Characters are added one at a time so that each keeps the byte offset of its source, even
    // when its capital takes a different number of UTF-8 bytes.
    std::size_t at = i;
    char32_t c = utf8::decode(text, i);
    if (all_caps) c = all_caps_char(c);
    hb_buffer_add(buf, c, static_cast<unsigned>(at - start));
  }
  if (!post.empty()) hb_buffer_add_utf8(buf, post.data(), static_cast<int>(post.size()), 0, 0);
}

// Nominal glyphs from the face's character map, for faces the engine
// cannot shape.
void nominal_glyphs(const fonts::FontFace& face, std::string_view text, std::size_t start, std::size_t end,
                    bool all_caps, bool vertical, std::vector<EngineGlyph>& out) {
  // With neither a HarfBuzz font nor a character map there is nothing to look up, so no glyphs are
  // added.
  if (!face.hb_font() && fonts::face_table(face, fonts::make_tag('c', 'm', 'a', 'p')).empty()) return;
  std::size_t i = start;
  while (i < end) {
    std::size_t at = i;
    char32_t c = utf8::decode(text, i);
    if (all_caps) c = all_caps_char(c);
    EngineGlyph g;
    g.cluster = at - start;
    g.glyph_id = fonts::lookup_glyph_for_char(face, c);
    if (vertical) {
      // Without vertical metrics a glyph advances one em. The metric is read as a magnitude and
      // negated below, because downward advances are negative here as in the engine's
      // top-to-bottom output: 1000 units per em gives -1000.
      double adv = face.units_per_em;
      if (face.hb_font() && !fonts::face_table(face, fonts::make_tag('v', 'm', 't', 'x')).empty() &&
          g.glyph_id < hb_face_get_glyph_count(face.hb_face()))
        adv = std::abs(static_cast<double>(hb_font_get_glyph_v_advance(face.hb_font(), g.glyph_id)));
      g.y_advance = round_to_i32(-adv);
    } else {
      g.x_advance = round_to_i32(fonts::get_glyph_advance(face, g.glyph_id));
    }
    out.push_back(g);
  }
}

// A right-to-left run comes from the engine in visual order: put its
// clusters back in ascending order, each cluster's glyphs as they came.
void to_logical_order(std::span<EngineGlyph> glyphs) {
  if (glyphs.size() < 2) return;
  struct Group {
    std::uint64_t cluster;
    std::size_t first, count;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j].cluster == glyphs[i].cluster) ++j;
    groups.push_back({glyphs[i].cluster, i, j - i});
    i = j;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.cluster < b.cluster; });
  std::vector<EngineGlyph> copy(glyphs.begin(), glyphs.end());
  std::size_t k = 0;
  for (const Group& g : groups)
    for (std::size_t n = 0; n < g.count; ++n) glyphs[k++] = copy[g.first + n];
}

// A half-open byte range of the text with one direction and one script. HB_SCRIPT_INVALID means
// that HarfBuzz is left to guess the script.
struct TextRun {
  std::size_t start = 0, end = 0;
  bool rtl = false;
  hb_script_t script = HB_SCRIPT_INVALID;
};

// Common, inherited and unknown characters (spaces, digits, punctuation, combining marks) do not
// start a script run; they join the run around them.
bool is_specific(UScriptCode s) { return s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_UNKNOWN; }

UScriptCode script_of(char32_t c) {
  // ASCII is answered without ICU: setting bit 0x20 folds capitals onto small letters, so one
  // range test covers both.
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? USCRIPT_LATIN : USCRIPT_COMMON;
  UErrorCode err = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &err);
  return U_FAILURE(err) ? USCRIPT_UNKNOWN : s;
}

hb_script_t hb_script_of(UScriptCode s) {
  if (!is_specific(s)) return HB_SCRIPT_INVALID;
  // For text with no specific script this receives USCRIPT_INVALID_CODE, which has no short name;
  // the null check turns that into HB_SCRIPT_INVALID.
  const char* name = uscript_getShortName(s);
  if (!name) return HB_SCRIPT_INVALID;
  hb_script_t h = hb_script_from_string(name, -1);
  return h == HB_SCRIPT_UNKNOWN ? HB_SCRIPT_INVALID : h;
}

// Right-to-left levels per byte; empty when the text cannot hold any.
std::vector<std::uint8_t> byte_levels(std::string_view text) {
  bool may_be_rtl = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf8::decode(text, i);
    // U+0590 starts the Hebrew block, and no strong right-to-left letter lies below it. The test
    // is coarse: CJK text also passes and goes on to the bidi analysis.
    if (c >= 0x0590) {
      may_be_rtl = true;
      break;
    }
  }
  if (!may_be_rtl) return {};
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(u.length(), 0, &err);
  if (U_FAILURE(err)) return {};
  // The bidi object keeps a pointer into `u` instead of copying the text, so `u` must outlive it
  // and stay unmodified until ubidi_close. The paragraph direction comes from the first strong
  // character, or is left-to-right if there is none.
  ubidi_setPara(bidi, u.getBuffer(), u.length(), UBIDI_DEFAULT_LTR, nullptr, &err);
  std::vector<std::uint8_t> levels;
  if (U_SUCCESS(err)) {
    const UBiDiLevel* lv = ubidi_getLevels(bidi, &err);
    if (U_SUCCESS(err) && lv) {
      levels.assign(text.size(), 0);
      std::size_t byte = 0;
      int32_t unit = 0;
      // ICU counts UTF-16 units and the result counts UTF-8 bytes, so the two positions advance
      // side by side. A Hebrew letter moves 2 bytes and 1 unit, an emoji above U+FFFF 4 bytes and
      // 2 units. Each byte of a character gets its level, so levels can be looked up at any byte
      // offset.
      while (byte < text.size() && unit < u.length()) {
        std::size_t at = byte;
        char32_t c = utf8::decode(text, byte);
        std::uint8_t level = lv[unit];
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(at), levels.begin() + static_cast<std::ptrdiff_t>(byte),
                  level);
        unit += c >= 0x10000 ? 2 : 1;
      }
    }
  }
  ubidi_close(bidi);
  return levels;
}

// Cuts the text where the direction changes or a different specific script begins. The runs are
// contiguous, in text order, and cover the whole text; empty text gives none.
std::vector<TextRun> split_runs(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<std::uint8_t> levels = byte_levels(text);
  // Neutral characters at the start take the script of the first specific one, so "(abc" is one
  // Latin run and not a bracket followed by a word.
  UScriptCode first_specific = USCRIPT_INVALID_CODE;
  for (std::size_t i = 0; i < text.size() && first_specific == USCRIPT_INVALID_CODE;) {
    UScriptCode s = script_of(utf8::decode(text, i));
    if (is_specific(s)) first_specific = s;
  }
  UScriptCode current = first_specific;
  TextRun run;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    char32_t c = utf8::decode(text, i);
    // Odd embedding levels are right-to-left. Empty levels, from plain text or an ICU failure,
    // make the whole text left-to-right.
    bool rtl = !levels.empty() && (levels[at] & 1);
    UScriptCode s = script_of(c);
    bool starts = at == 0;
    if (!starts && rtl != run.rtl) starts = true;
    if (!starts && is_specific(s) && s != current) starts = true;
    if (starts) {
      if (at > 0) {
        run.end = at;
        runs.push_back(run);
      }
      if (is_specific(s)) current = s;
      run = TextRun{at, at, rtl, HB_SCRIPT_INVALID};
    }
    run.script = hb_script_of(current);
  }
  if (!text.empty()) {
    run.end = text.size();
    runs.push_back(run);
  }
  return runs;
}

std::vector<hb_feature_t> to_hb(std::span<const Feature> features) {
  std::vector<hb_feature_t> out;
  out.reserve(features.size());
  for (const Feature& f : features) out.push_back(hb_feature_t{f.tag, f.value, f.start, f.end});
  return out;
}

// Owns the buffer, so it is also released when growing the output vector throws.
struct BufferGuard {
  hb_buffer_t* buf = hb_buffer_create();
  ~BufferGuard() { hb_buffer_destroy(buf); }
};

// Shapes one run and appends its glyphs to `out`, with clusters relative to the whole `text` and,
// for right-to-left runs, in logical order.
void shape_horizontal_run(const fonts::FontFace& face, std::string_view text, const TextRun& run,
                          std::span<const hb_feature_t> features, bool all_caps, const EngineRunContext& context,
                          std::vector<EngineGlyph>& out) {
  std::size_t first = out.size();
  if (!engine_accepts(face)) {
    nominal_glyphs(face, text, run.start, run.end, all_caps, false, out);
  } else {
    BufferGuard g;
    fill_buffer(g.buf, text, run.start, run.end, all_caps, context);
    if (run.script != HB_SCRIPT_INVALID) hb_buffer_set_script(g.buf, run.script);
    set_language(g.buf, context);
    // The tatweel flag has to be requested before hb_shape; otherwise the glyph flags read below
    // would not carry it.
    hb_buffer_set_flags(g.buf, HB_BUFFER_FLAG_PRODUCE_SAFE_TO_INSERT_TATWEEL);
    // Guessing fills in just what is still unset, so the script and language set above survive.
    // The direction is set afterwards because the bidi level, not the script, decides it: digits
    // inside Arabic text run left to right.
    hb_buffer_guess_segment_properties(g.buf);
    hb_buffer_set_direction(g.buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(face.hb_font(), g.buf, features.data(), static_cast<unsigned>(features.size()));
    unsigned n = 0;
    // Both arrays belong to the buffer, so their values are copied out before the guard destroys
    // it.
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(g.buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(g.buf, &n);
    for (unsigned k = 0; k < n; ++k) {
      EngineGlyph e;
      e.cluster = info[k].cluster;
      e.glyph_id = info[k].codepoint;
      e.x_advance = pos[k].x_advance;
      e.x_offset = pos[k].x_offset;
      e.y_offset = pos[k].y_offset;
      e.tatweel_safe = (hb_glyph_info_get_glyph_flags(&info[k]) & HB_GLYPH_FLAG_SAFE_TO_INSERT_TATWEEL) != 0;
      e.rtl = run.rtl ? 1 : 0;
      out.push_back(e);
    }
  }
  // Clusters came back relative to the run. Only the glyphs from `first` on are touched, since
  // earlier entries belong to runs already finished.
  for (std::size_t k = first; k < out.size(); ++k) out[k].cluster += run.start;
  if (run.rtl) to_logical_order(std::span(out).subspan(first));
}

std::vector<EngineGlyph> shape_horizontal(const fonts::FontFace& face, std::string_view text,
                                          std::span<const Feature> features, bool all_caps,
                                          const EngineRunContext& context) {
  std::vector<EngineGlyph> out;
  if (text.empty()) return out;
  out.reserve(text.size());
  std::vector<hb_feature_t> hb_features = to_hb(features);
  for (const TextRun& run : split_runs(text)) shape_horizontal_run(face, text, run, hb_features, all_caps, context, out);
  return out;
}

}  // namespace

std::pair<std::int32_t, std::int32_t> vertical_origin(const fonts::FontFace& face, std::uint32_t glyph) {
  // The fallback origin is half the advance across and the top of the em box. Font data can
  // replace y alone; x stays at half the advance.
  double x = fonts::get_glyph_advance(face, glyph) / 2;
  double y = fonts::ideographic_em_box(face).top;
  bool has_vorg = !fonts::face_table(face, fonts::make_tag('V', 'O', 'R', 'G')).empty();
  bool has_vmtx = !fonts::face_table(face, fonts::make_tag('v', 'm', 't', 'x')).empty();
  if (face.hb_font() && (has_vorg || has_vmtx)) {
    hb_glyph_extents_t ext{};
    // VORG is enough by itself. With vmtx alone the origin depends on the glyph's bounds, so a
    // glyph without extents keeps the em box top.
    if (has_vorg || hb_font_get_glyph_extents(face.hb_font(), glyph, &ext)) {
      hb_position_t ox = 0, oy = 0;
      hb_font_get_glyph_v_origin(face.hb_font(), glyph, &ox, &oy);
      y = oy;
    }
  }
  return {round_to_i32(x), round_to_i32(y)};
}

char32_t all_caps_char(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  // Below U+00B5, a to z are the only characters with a capital, so most Latin text skips ICU.
  if (c <= 0xB4) return c;
  icu::UnicodeString s(static_cast<UChar32>(c));
  // The root locale keeps the result independent of the system's language settings.
  s.toUpper(icu::Locale::getRoot());
  return s.isEmpty() ? c : static_cast<char32_t>(s.char32At(0));
}

std::vector<EngineGlyph> shape_with_engine(const fonts::FontFace& face, std::string_view text,
                                           std::span<const Feature> features, bool all_caps,
                                           const EngineRunContext& context) {
  return shape_horizontal(face, text, features, all_caps, context);
}

std::vector<EngineGlyph> shape_with_engine_plain(const fonts::FontFace& face, std::string_view text,
                                                 std::span<const Feature> features,
                                                 const EngineRunContext& context) {
  return shape_horizontal(face, text, features, false, context);
}

// Shapes the whole text top to bottom in a single buffer, with no split by direction or script.
// Offsets are returned relative to the glyph's ordinary horizontal origin.
std::vector<EngineGlyph> shape_vertical_with_engine(const fonts::FontFace& face, std::string_view text,
                                                    std::span<const Feature> features, bool all_caps,
                                                    const EngineRunContext& context) {
  std::vector<EngineGlyph> out;
  if (text.empty()) return out;
  out.reserve(text.size());
  if (!engine_accepts(face)) {
    nominal_glyphs(face, text, 0, text.size(), all_caps, true, out);
    for (EngineGlyph& g : out) {
      auto [ox, oy] = vertical_origin(face, g.glyph_id);
      // Mimics the engine, whose top-to-bottom offsets already have the vertical origin
      // subtracted, so that the loop at the end can serve both branches. For these glyphs the two
      // steps cancel: -500 + 500 = 0.
      g.x_offset = -ox;
      g.y_offset = -oy;
    }
  } else {
    BufferGuard g;
    fill_buffer(g.buf, text, 0, text.size(), all_caps, context);
    set_language(g.buf, context);
    hb_buffer_guess_segment_properties(g.buf);
    // Set after the guess, which derives a horizontal direction from the script and would
    // overwrite nothing but an unset one.
    hb_buffer_set_direction(g.buf, HB_DIRECTION_TTB);
    std::vector<hb_feature_t> hb_features = to_hb(features);
    hb_shape(face.hb_font(), g.buf, hb_features.data(), static_cast<unsigned>(hb_features.size()));
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(g.buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(g.buf, &n);
    for (unsigned k = 0; k < n; ++k)
      out.push_back(EngineGlyph{info[k].cluster, info[k].codepoint, pos[k].x_advance, pos[k].y_advance,
                                pos[k].x_offset, pos[k].y_offset, false, 0});
  }
  // Adds the vertical origin back, leaving the font's own positioning adjustments in the offsets.
  for (EngineGlyph& g : out) {
    auto [ox, oy] = vertical_origin(face, g.glyph_id);
    g.x_offset = add_saturating(g.x_offset, ox);
    g.y_offset = add_saturating(g.y_offset, oy);
  }
  return out;
}

}  // namespace qw::compose
