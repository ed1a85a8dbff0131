#pragma once
// Preparing a paragraph for breaking: the breaker settings and the choice
// of breaker, the drop-cap length, the list marker text, and running the
// chosen breaker.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/compose/first_fit.hpp"
#include "qw/compose/line_breaker.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

// The paragraph's justification and breaking settings; `font_size` is the
// paragraph's font size (ragged text may leave twice that at a line end).
BreakSettings break_settings_for(const doc::ParaProps& para, double font_size);

bool is_justified(doc::Align align);

enum class BreakerKind : std::uint8_t { kTotalFit, kBalanced, kFirstFit };

// First-fit for the single-line composer, for paragraphs with a tab and for
// more than kTotalFitLimit characters; balanced ragged when asked for on
// unjustified text; total-fit otherwise.
BreakerKind choose_breaker(const doc::ParaProps& para, std::span<const ShapedChar> chars);

std::vector<LineBreak> run_breaker(BreakerKind kind, std::span<const ShapedChar> chars,
                                   std::span<const std::uint8_t> points, const BreakSettings& settings,
                                   const LineMeasure& measure, const TabAdvance& tab_advance);

// Byte length of the drop cap at the start of `paragraph_text`: the first
// dropCapChars characters (at most 150), extended to the end of the
// grapheme cluster of the last one; 0 without a drop cap.
std::uint64_t drop_cap_length(std::string_view paragraph_text, const doc::ParaProps& para, bool vertical_story);

inline constexpr std::uint32_t kMaxDropCapChars = 150;

// The text of the paragraph's list marker, or nothing. `counter` is the
// running number of unnamed numbered lists; `named_number` the paragraph's
// number in its named list when it has one.
std::optional<std::string> list_marker_text(const doc::ParaProps& para, bool paragraph_empty,
                                            std::optional<std::uint32_t> named_number, std::uint32_t& counter);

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
                                                 std::span<const LineBreak> lines, std::span<const ShapedChar> chars,
                                                 std::uint64_t paragraph_end);

// Nested line styles are resolved in at most this many passes.
inline constexpr int kNestedLineStylePasses = 3;

}  // namespace qw::compose
