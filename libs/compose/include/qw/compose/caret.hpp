#pragma once
// Caret location and hit testing on a composed story: where the caret of a
// text offset stands, and which offset or character lies under a point of
// a frame. Positions are in the coordinates of the frame the answer names.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "qw/compose/glyph_filters.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

struct CaretLocation {
  std::size_t frame = 0;  // index into the story's frames
  double x = 0;
  double baseline = 0;
  double ascent = 0;   // the caret runs from baseline - ascent
  double descent = 0;  // to baseline + descent
  bool operator==(const CaretLocation&) const = default;
};

struct LinePosition {
  std::size_t frame = 0;
  std::size_t line = 0;
  bool operator==(const LinePosition&) const = default;
};

// The line that holds an offset. A line that ends at the offset yields to
// a following line starting there (also in a later frame), unless it ends
// its paragraph.
std::optional<LinePosition> find_caret_line(const ComposedStory& story, std::uint64_t offset);

std::optional<CaretLocation> locate_caret_in_layout(const ComposedStory& story, std::uint64_t offset);

// The caret offset nearest to a point of a frame; the frame's text start
// for a frame without lines.
std::optional<std::uint64_t> text_offset_at_point(const ComposedStory& story, std::size_t frame, double x, double y);

// The start of the character whose glyph is nearest the point horizontally.
struct CharacterHit {
  bool found = false;
  std::uint64_t offset = 0;
  bool operator==(const CharacterHit&) const = default;
};
CharacterHit character_at_point(const ComposedStory& story, std::size_t frame, double x, double y);

// The index of the frame's line nearest to a point; in a frame of several
// columns only lines whose measure holds x compete, else those whose measure
// lies within 20 points of x, else the first line answers.
std::optional<std::size_t> nearest_line_at_point(const ComposedFrame& frame, double x, double y);

// The baseline of the row of stacked glyphs (the two rows of a warichu, for
// one) nearest above or below `baseline` among the line's rows that reach
// x; none when the line holds no such row.
std::optional<double> stacked_line_step(const ComposedLine& line, double x, double baseline, bool below);

// The first text glyph of the offset's line is right-to-left.
bool line_direction_at(const ComposedStory& story, std::uint64_t offset);

// The line's glyph boundaries and its ends, ascending, with their caret x.
std::vector<CaretStop> line_caret_stops(const ComposedLine& line);

// The caret offset for x among some glyphs of the line.
std::uint64_t hit_test_line_boxes(const LineRead& line, const GlyphRefs& glyphs, double x);

}  // namespace qw::compose
