#pragma once
// The total-fit breaker with what it found out about each chosen line, for
// the balanced breaker and for tests.
#include <optional>
#include <vector>

#include "line_breaker.hpp"

namespace qw::compose {

// One feasible breakpoint. Nodes live in one growing list and point back by
// index.
struct BreakNode {
  std::optional<std::size_t> previous;
  std::size_t position = 0;  // item position of the break
  std::size_t line = 0;      // lines before the break
  double width = 0;          // totals after the break
  std::array<double, 3> stretch{};
  std::array<double, 3> shrink{};
  double total = 0;  // total demerits
  std::uint32_t hyphens = 0;  // consecutive hyphenated lines ending here
  bool flagged = false;
  FitnessClass fitness = FitnessClass::kNormal;
  double ratio = 0;  // adjustment ratio of the line that ends here
  std::size_t next_box = 0;  // item position of the first box after the break
};

struct ChosenLine {
  LineBreak line;
  double ratio = 0;
  FitnessClass fitness = FitnessClass::kNormal;
  double tolerance = 0;  // of the pass that found the breaks
  double demerits = 0;   // total demerits of the paragraph up to this line
};

std::vector<ChosenLine> total_fit_lines(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                        const BreakSettings& settings, const LineMeasure& measure);

}  // namespace qw::compose
