#pragma once
// Preparing a paragraph for breaking: the breaker settings and the choice
// of breaker, the drop-cap length, the list marker text, and running the
// chosen breaker.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "composer_state.hpp"
#include "first_fit.hpp"
#include "line_breaker.hpp"
#include "line_measure.hpp"
#include "line_place.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/hyphenation.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/fonts/font_database.hpp"
#include "shape_run.hpp"

namespace qw::compose {

// The paragraph's justification and breaking settings; `font_size` is the
// paragraph's font size (ragged text may leave twice that at a line end).
BreakSettings break_settings_for(const doc::ParaProps& para, double font_size);

bool is_justified(doc::Align align);

enum class BreakerKind : std::uint8_t { kTotalFit, kBalanced, kFirstFit };

// First-fit for the single-line composer, for paragraphs with a tab and for
// more than kTotalFitLimit characters; balanced ragged when asked for on
// unjustified text; total-fit otherwise.
BreakerKind choose_breaker(const doc::ParaProps& para, std::span<const ShapedGlyph> chars);

std::vector<LineBreak> run_breaker(BreakerKind kind, std::span<const ShapedGlyph> chars,
                                   std::span<const std::uint8_t> points, const BreakSettings& settings,
                                   const LineMeasure& measure, const TabAdvance& tab_advance);

// Byte length of the drop cap at the start of `paragraph_text`: the first
// dropCapChars characters (at most 150), extended to the end of the
// grapheme cluster of the last one; 0 without a drop cap.
std::uint64_t drop_cap_length(std::string_view paragraph_text, const doc::ParaProps& para, bool vertical_story);

inline constexpr std::uint32_t kMaxDropCapChars = 150;

// The text of the paragraph's list marker, or nothing. `counter` holds the
// running numbers of unnamed numbered lists by level; `named_number` the
// paragraph's number in its named list when it has one. A numbered
// paragraph sets the number of its level (the deepest level its number
// expression names) and clears the deeper levels, so "^1.^2" reads the
// first level's number beside its own.
std::optional<std::string> list_marker_text(const doc::ParaProps& para, bool paragraph_empty,
                                            std::optional<std::uint32_t> named_number, ListCounts& counter,
                                            const ListCounts* named_levels = nullptr);

// A character style applied to a range of story text.
struct StyleRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string style;
  bool operator==(const StyleRange&) const = default;
};

// The ranges the paragraph's nested line styles cover once it is broken
// into `lines`: each entry takes the next `lines` lines (a count of 0 ends
// the list; "[None]" takes its lines but styles nothing).
std::vector<StyleRange> nested_line_style_ranges(std::span<const doc::NestedLineStyle> styles,
                                                 std::span<const LineBreak> lines, std::span<const ShapedGlyph> chars,
                                                 std::uint64_t paragraph_end);

// Nested line styles are resolved in at most this many passes.
inline constexpr int kNestedLineStylePasses = 3;

// Writes the embedding level of the Unicode bidirectional algorithm into
// every character (paragraph level from `direction`) and turns mirrorable
// glyphs to the form their level wants.
void paragraph_bidi_levels(std::span<ShapedGlyph> chars, const doc::PieceText& story_text, doc::TextDirection direction);

// What stays the same for every paragraph of one story composition.
struct StoryPrep {
  const doc::Document* document = nullptr;
  const doc::Story* story = nullptr;
  fonts::FontResolver fonts;
  doc::HyphenationExceptions exceptions;
  std::vector<std::string> hidden_conditions;
  std::uint64_t endnotes_before_story = 0;  // endnotes of the stories before this one
  bool has_variables = false;               // the text holds a text-variable marker
  GlyphStyleTable styles;                   // grows as paragraphs are shaped
};

// Whether a text-variable marker starts within bytes [from, to) of `text`.
bool holds_variable_marker(std::string_view text, std::size_t from = 0,
                           std::size_t to = std::string_view::npos);

// Whether a next or previous page number marker (U+E007, U+E008) starts
// within bytes [from, to) of `text`.
bool holds_jump_marker(std::string_view text, std::size_t from = 0, std::size_t to = std::string_view::npos);
// The same in a story's text, read piece by piece.
bool holds_variable_marker(const doc::PieceText& text, std::size_t from = 0, std::size_t to = std::string_view::npos);
bool holds_jump_marker(const doc::PieceText& text, std::size_t from = 0, std::size_t to = std::string_view::npos);

// `has_variables`, when given, is known of the text, which is then not
// looked through for markers.
StoryPrep make_story_prep(const doc::Document& document, const doc::Story& story, fonts::FontDatabase& fonts,
                          std::optional<bool> has_variables = std::nullopt);

// Where the paragraph is about to be composed, and what the run keeps
// from paragraph to paragraph.
struct ParagraphPlace {
  std::size_t index = 0;  // paragraph index
  std::uint64_t start = 0, end = 0;
  // Where shaping stops when only the first part of a long paragraph is
  // shaped (see kShapeWindow); none shapes it to its end.
  std::optional<std::uint64_t> shape_end;
  const FrameSlot* slot = nullptr;  // the current slot, or the last one past the end of the chain
  std::optional<Box> nested_column;  // the measure for nested line styles; none past the chain
  bool page_given = false;           // of the options
  std::uint64_t page_index = 0;
  std::optional<std::string> page_number_text;
  std::optional<std::string> section_marker_text;
  std::optional<std::string> prefix_text;  // only for the first paragraph
  std::optional<std::uint32_t> named_number;
  std::optional<ListCounts> named_levels;  // the levels of its named list, down to its own
  std::vector<std::string> variables;  // values of the text variables for the page
  std::map<std::uint64_t, std::string> xref_texts;
  // Adds what other parts of composition know to the shaping environment
  // (the reference numbers of footnotes).
  std::function<void(ShapeEnvironment&)> environment;
};

// A paragraph of more than twice this many bytes is shaped only as far as
// composition may set it: this much first, four times as much each time
// its lines reach past half of what was shaped, so that the lines set, the
// breaker chosen and the keeps are those of the whole paragraph, while a
// paragraph of millions of characters running out of its frames is not
// shaped to its end.
inline constexpr std::uint64_t kShapeWindow = std::uint64_t{1} << 16;

// Where shaping of the paragraph [start, end) stops when at most `window`
// bytes of it are shaped: after a space near that point or at the next
// character's start; none when the whole paragraph is to be shaped.
std::optional<std::uint64_t> shape_window_end(const doc::PieceText& story_text, std::uint64_t start, std::uint64_t end,
                                              std::uint64_t window);

// A paragraph ready for breaking.
struct PreparedParagraph {
  doc::ResolvedParagraph attrs;
  double end_leading = 0;  // leading of empty lines
  double cap_height = 0;   // of the paragraph's font
  LineMetrics empty_metrics;  // of a line without characters
  std::uint64_t drop_cap_length = 0;
  std::optional<DropCapSetup> drop_cap;
  std::vector<ShapedGlyph> chars;    // drop-cap characters taken out; to place.shape_end when set
  std::vector<std::uint8_t> points;  // hyphenation points, one per character
  BreakSettings settings;
  std::optional<std::uint32_t> first_style, last_style;  // glyph styles of the first and last text
  double grid_increment = 0;  // handed to the drop cap when every line sits on the grid
};

// Resolves, shapes and readies one paragraph (the list counter of the run
// advances); `resolved` is the paragraph's resolved attributes.
PreparedParagraph prepare_paragraph(StoryPrep& prep, const ParagraphPlace& place, doc::ResolvedParagraph resolved,
                                    ListCounts& list_counter);

}  // namespace qw::compose
