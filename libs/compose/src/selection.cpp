/*
 * Finds where the caret lands when it steps left or right on screen, and builds the quads that
 * paint a selected range of one line. Both jobs read the line through a LineRead. Stepping answers
 * just for lines with a right-to-left glyph; others give nullopt. The shape builder tests three
 * layouts in order: stacked glyphs get boxes per row, lines with right-to-left glyphs get merged
 * spans, and the rest get one quad between two caret positions.
 */
#include "qw/compose/selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/compose/caret.hpp"

namespace qw::compose {

namespace {

constexpr double kStepSlack = 0.01;
constexpr double kMergeGap = 0.5;
constexpr double kContinueWidth = 3;

Quad quad(double x0, double x1, double top, double bottom) {
  return Quad{Point{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}};
}

}  // namespace

std::optional<std::uint64_t> visual_caret_step(const ComposedStory& story, std::uint64_t offset, bool leftward) {
  std::optional<LinePosition> at = find_caret_line(story, offset);
  if (!at) return std::nullopt;
  const ComposedLine& line = story.frames[at->frame].lines[at->line];
  const LineRead read(line);
  if (std::none_of(read.glyphs.begin(), read.glyphs.end(), [](const PlacedGlyph& g) { return g.rtl; }))
    return std::nullopt;
  const double c = caret_x_in_line(read, offset);
  std::optional<CaretStop> best;
  // With the caret at x 20 and stops at 10, 20 and 30, leftward gives 10 and rightward 30; the
  // slack keeps the stop under the caret from being chosen again. Among stops at the same x,
  // leftward keeps the last listed and rightward the first.
  for (const CaretStop& s : line_caret_stops(line)) {
    if (leftward && s.x < c - kStepSlack && (!best || s.x >= best->x)) best = s;
    if (!leftward && s.x > c + kStepSlack && (!best || s.x < best->x)) best = s;
  }
  if (!best) return std::nullopt;
  return best->offset;
}

std::vector<Quad> selection_shapes_for_line(std::span<const GlyphFace> faces, const ComposedLine& line, std::uint64_t range_start,
                                            std::uint64_t range_end, bool continues) {
  const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
  const LineRead read(line);
  const GlyphRefs selected = glyphs_in_range(read, range_start, range_end);
  std::vector<Quad> out;

  bool stacked = false;
  for (std::size_t i = 0; i < selected.size() && !stacked; ++i)
    for (std::size_t j = i + 1; j < selected.size() && !stacked; ++j)
      stacked = glyphs_stacked(read, *selected[i], *selected[j]);
  if (stacked) {
    struct Box1 {
      double y, x0, x1, top, bottom;
    };
    std::vector<Box1> boxes;
    for (const PlacedGlyph* g : selected) {
      const Span e = glyph_extent(*g);
      const double y = read.y(*g);
      boxes.push_back({y, e.x0, e.x1, line.baseline + y - glyph_ascender(faces, *g),
                       line.baseline + y + glyph_descender(faces, *g)});
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box1& a, const Box1& b) {
      if (a.y != b.y) return a.y < b.y;
      return a.x0 < b.x0;
    });
    // There is a first box here: `stacked` is set by comparing two selected glyphs, so the
    // selection holds at least two.
    Box1 run = boxes.front();
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      const Box1& b = boxes[i];
      // run.y stays that of the run's first box, so small differences cannot add up along a row. A
      // run ending at x 20 takes in a box starting at 20.4 but not one at 20.6.
      if (std::abs(b.y - run.y) <= kRowTolerance && b.x0 <= run.x1 + kMergeGap) {
        run.x1 = std::max(run.x1, b.x1);
        run.top = std::min(run.top, b.top);
        run.bottom = std::max(run.bottom, b.bottom);
        continue;
      }
      out.push_back(quad(run.x0, run.x1, run.top, run.bottom));
      run = b;
    }
    out.push_back(quad(run.x0, run.x1, run.top, run.bottom));
    if (continues) out.push_back(quad(line.end_x, line.end_x + kContinueWidth, top, bottom));
    return out;
  }

  if (std::any_of(read.glyphs.begin(), read.glyphs.end(), [](const PlacedGlyph& g) { return g.rtl; })) {
    std::vector<Span> spans;
    for (const PlacedGlyph* g : selected) spans.push_back({g->x, g->x + g->advance});
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
      // Spans 0 to 10, 10.3 to 18 and 25 to 30 become 0 to 18 and 25 to 30. The max keeps a short
      // span inside a longer one from shrinking it.
      if (!merged.empty() && s.x0 <= merged.back().x1 + kMergeGap)
        merged.back().x1 = std::max(merged.back().x1, s.x1);
      else
        merged.push_back(s);
    }
    return span_polygons(merged, top, bottom);
  }

  const double x0 = caret_x_in_line(read, range_start);
  // A selection that goes on past this line reaches the line's end but stays at least 3 wide: from
  // x 100 with the end at 101 it runs to 103.
  const double x1 = continues ? std::max(line.end_x, x0 + kContinueWidth) : caret_x_in_line(read, range_end);
  out.push_back(quad(x0, x1, top, bottom));
  return out;
}

}  // namespace qw::compose
