#pragma once
// Run shaping: a byte range of a story's text with the paragraph's
// attributes becomes shaped glyphs, each carrying its face, advance,
// offsets, scales, the metrics line heights need, the characters it stands
// for and the index of its paint style in the composition's style table.
//
// Layers, top down: shape_text_run (style ranges, character runs, composite
// fonts, hidden text, note references, tate-chu-yoko), shape_segment (one
// attribute set: digits, fallback faces, marker characters, aki, tsume,
// jidori), shape_face_run (one face: features, vertical sub-runs, the word
// cache, point values) and the engine glue of shape_engine.hpp.
//
// Lengths are points; text positions are byte offsets into the story text.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "overlay_span.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/shape_engine.hpp"
#include "qw/compose/shaped_char.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

struct ShapingContext {
  double auto_leading = 1.2;  // a multiple of the point size
  doc::AdvancedType advanced_type;
  bool glyph_fallback = false;
  bool operator==(const ShapingContext&) const = default;
};

// The size of an anchored object at its marker.
struct InlineObjectEntry {
  enum class Kind : std::uint8_t { kInline, kOther };
  Kind kind = Kind::kInline;
  double baseline_offset = 0;
  double width = 0;
  double height = 0;
  double space_above = 0;  // added above the line for the other kind
  bool leave_unchanged = false;
};

// What only the composer knows, read by shaping.
struct ShapeEnvironment {
  std::vector<std::string> hidden_conditions;
  std::optional<std::string> page_number;  // for U+E000, and U+E007, U+E008 without their own
  std::optional<std::string> next_page_number;      // U+E007
  std::optional<std::string> previous_page_number;  // U+E008
  std::optional<std::string> section;      // for U+E001
  std::optional<std::string> footnote_reference_style;
  std::optional<doc::Position> footnote_reference_position;
  std::vector<std::string> variables;  // by marker code - U+E100
  // By byte offset of the marker.
  std::map<std::uint64_t, std::string> note_numbers;  // U+E00A, U+E00F
  std::map<std::uint64_t, std::string> xref_texts;    // U+E00C
  std::map<std::uint64_t, InlineObjectEntry> inline_objects;  // U+E00E
  bool vertical = false;
};

// The paint styles of one composition and, per font family, whether the
// family is missing. Owned by the composer; glyphs index `styles`.
struct GlyphStyleTable {
  std::vector<GlyphStyle> styles;
  std::unordered_map<std::string, bool> family_missing;
};

struct ShapedRun {
  std::vector<ShapedGlyph> glyphs;  // logical order
  std::uint64_t start = 0, end = 0;
};

// The spans of a paragraph's nested and GREP styles over [start, end) of
// `text`, offsets into `text` (which holds part of the story, the
// paragraph among it): the overlay step of composition supplies it.
using OverlaySpanFn = std::vector<OverlaySpan> (*)(std::span<const doc::NestedStyle> nested,
                                                   std::span<const doc::GrepStyle> grep, std::string_view text,
                                                   std::uint64_t start, std::uint64_t end,
                                                   std::uint64_t drop_cap_end);

struct DropCapStyle {
  std::uint64_t end = 0;  // where the drop-cap characters end
  std::string style;      // the paragraph's dropCapStyle
};

// The style ranges laid over a run.
struct RunOverlays {
  std::span<const doc::NestedStyle> nested;
  std::span<const doc::GrepStyle> grep;
  std::span<const OverlaySpan> composer_ranges;
  std::optional<DropCapStyle> drop_cap;
  OverlaySpanFn overlay_spans = nullptr;
};

ShapedRun shape_text_run(const fonts::FontResolver& resolver, const doc::Styles& styles, const doc::Story& story,
                         std::uint64_t start, std::uint64_t end, const doc::CharProps& paragraph,
                         const ShapingContext& context, const ShapeEnvironment& environment, GlyphStyleTable& table,
                         const RunOverlays& overlays = {});

// The index of the style of `attrs` in the table, appended when new.
std::uint32_t intern_glyph_style(GlyphStyleTable& table, const fonts::FontResolver& resolver,
                                 const doc::CharProps& attrs);

// The hyphen shown at an automatic hyphenation break after `before`.
ShapedGlyph make_hyphen_glyph(const ShapedGlyph& before);

// ---- the layers below shape_text_run ----

// One segment of one attribute set; appends its glyphs. `text` is the
// story's text from byte `text_start` on, which the offsets point into;
// the environment's markers are found by their offsets in the story.
void shape_segment(const fonts::FontResolver& resolver, std::string_view text, std::uint64_t start,
                   std::uint64_t end, const doc::CharProps& attrs, const ShapingContext& context,
                   std::uint32_t style, const ShapeEnvironment& environment, std::vector<ShapedGlyph>& out,
                   std::uint64_t text_start = 0);

// One stretch in one face; appends one record per glyph. With a
// replacement text that text is shaped instead of [start, end) and every
// glyph is attributed to that range.
void shape_face_run(std::string_view text, std::uint64_t start, std::uint64_t end,
                    std::optional<std::string_view> replacement, const doc::CharProps& attrs,
                    const fonts::FontFaceRef& face, const ShapingContext& context, std::uint32_t style,
                    std::vector<ShapedGlyph>& out, bool vertical);

// The feature settings the attributes ask for, in the order they are
// passed to the engine.
std::vector<Feature> build_feature_list(const doc::CharProps& attrs);
// The list for upright sub-runs of vertical text.
std::vector<Feature> upright_feature_list(std::span<const Feature> features, const doc::CharProps& attrs,
                                          bool vertical);

// Upright in vertical text: Hangul, CJK, kana, full-width forms and the
// supplementary ideographic planes.
bool is_upright_char(char32_t c);

// Effective size and baseline shift after superscript or subscript.
struct SizeAndShift {
  double size = 0;
  double baseline_shift = 0;
};
SizeAndShift effective_size_and_shift(const doc::CharProps& attrs, const ShapingContext& context);

// The placeholder glyph of a marker character.
ShapedGlyph make_marker_glyph(const fonts::FontFaceRef& primary, const doc::CharProps& attrs,
                              const ShapingContext& context, std::uint32_t style, std::uint64_t offset,
                              char32_t marker);

// The word cache's plan and word limits. Reaching the plan limit empties the
// plan list; the words of a plan are dropped gradually, those unused
// longest first, so that a plan never holds more than the word limit.
inline constexpr std::size_t kShapePlanLimit = 64;
inline constexpr std::size_t kWordCacheLimit = 50000;

// Counters of the word cache, for tests and measurements.
struct WordCacheStats {
  std::size_t plans = 0;
  std::uint64_t words_shaped = 0;  // pieces shaped because they were missing
  std::uint64_t words_reused = 0;
  std::size_t words = 0;  // words held, over all plans
};
WordCacheStats word_cache_stats();
void clear_word_cache();

}  // namespace qw::compose
