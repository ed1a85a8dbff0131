#pragma once
// Line breaking of one paragraph: the shared model of break opportunities
// (boxes, glue and penalties), the total-fit breaker that chooses every
// break of the paragraph together, and its balanced-ragged variant. The
// first-fit breaker is in first_fit.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "qw/compose/shaped_char.hpp"

namespace qw::compose {

// A paragraph's justification and breaking settings.
struct BreakSettings {
  double word_space_min = 0.8;
  double word_space_desired = 1.0;
  double word_space_max = 1.33;
  double letter_space_min = 0;
  double letter_space_desired = 0;
  double letter_space_max = 0;
  double glyph_scale_min = 1;
  double glyph_scale_desired = 1;
  double glyph_scale_max = 1;
  double hyphen_penalty = 275;
  double ragged_stretch = 24;    // points
  double hyphenation_zone = 0;   // points; first-fit breaker only
  std::uint32_t hyphen_limit = 0;  // most consecutive hyphenated lines; 0 = unlimited
  bool justified = false;
  bool optical_margin = false;
  bool korean_char_breaks = false;
  bool operator==(const BreakSettings&) const = default;
};

// One line chosen by a breaker; indices are into the paragraph's characters.
struct LineBreak {
  std::uint64_t start = 0;
  std::uint64_t end = 0;   // content end, trailing breaking spaces removed
  std::uint64_t next = 0;  // start of the next line
  bool hyphenated = false;
  bool forced = false;  // ends at a forced break or at the paragraph end
  bool operator==(const LineBreak&) const = default;
};

// Width available to line `line` of the current breaking pass, in points.
using LineMeasure = std::function<double(std::size_t line)>;

enum class ItemKind : std::uint8_t { kBox, kGlue, kPenalty };

inline constexpr double kInfinitePenalty = 10000;

struct BreakItem {
  double width = 0;
  std::array<double, 3> stretch{};  // word, letter, glyph
  std::array<double, 3> shrink{};
  double penalty = 0;  // >= 10000 forbids a break, <= -10000 forces one
  double hang = 0;     // box: left protrusion; glue/penalty: overhang allowed when breaking here
  ItemKind kind = ItemKind::kBox;
  bool flagged = false;    // a hyphen break
  bool emergency = false;  // a break inside an over-long word
  bool operator==(const BreakItem&) const = default;
};

struct BreakItems {
  std::vector<BreakItem> items;
  std::vector<std::size_t> index;  // per item, the character it belongs to
};

enum class FitnessClass : std::uint8_t { kTight = 0, kNormal = 1, kLoose = 2, kVeryLoose = 3 };

struct JustificationFlex {
  std::array<double, 3> stretch{};  // word, letter, glyph
  std::array<double, 3> shrink{};
  bool operator==(const JustificationFlex&) const = default;
};

// Hyphen width of a character: its scaleX times the advance of its face's
// hyphen glyph (U+002D, else U+2010, else glyph 0); a third of the
// character's em when it has no face. Keeps the (font id, advance) pairs it
// has asked the font service for, for one breaker call.
class HyphenWidths {
 public:
  double width(const ShapedGlyph& c);

 private:
  std::vector<std::pair<std::uint32_t, double>> known_;
};

JustificationFlex justification_flex(const BreakSettings& settings, const ShapedGlyph& c);

double left_protrusion(char32_t code_point, double advance);
double right_protrusion(const ShapedGlyph& c, bool optical_margin);

// `points`: one byte per character, 1 = a hyphen may follow it. `emergency`:
// one byte per character marking breaks inside over-long words; may be empty.
// The second form fills `out`, keeping its capacity, so that a breaker can
// reuse one list for paragraph after paragraph.
BreakItems build_break_items(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                             std::span<const std::uint8_t> emergency, const BreakSettings& settings);
void build_break_items(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                       std::span<const std::uint8_t> emergency, const BreakSettings& settings, BreakItems& out);

// Total-fit breaking. Never fails; returns at least one line.
std::vector<LineBreak> break_paragraph(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                       const BreakSettings& settings, const LineMeasure& measure);

// Total-fit breaking at a narrower measure, so that ragged lines come out
// of even length; the line count stays that of the full measure.
std::vector<LineBreak> break_paragraph_balanced(std::span<const ShapedGlyph> chars,
                                                std::span<const std::uint8_t> points, const BreakSettings& settings,
                                                const LineMeasure& measure);

// Paragraphs longer than this go to the first-fit breaker; balancing is
// skipped above kBalanceLimit characters.
inline constexpr std::size_t kTotalFitLimit = 4000;
inline constexpr std::size_t kBalanceLimit = 3000;

}  // namespace qw::compose
