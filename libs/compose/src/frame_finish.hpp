#pragma once
// What the composer does to its frames besides placing lines: paragraph
// rules above and below, the anchored objects of a set line, and the
// finishing pass after the last paragraph (text ranges, used height,
// vertical justification, anchored-object positions, column rules).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keeps.hpp"
#include "marker_texts.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::compose {

// The fill of a paragraph's first or last character: the colour of a rule
// whose colour is "Text Color".
struct TextFill {
  std::string color;
  float tint = 1;
  bool operator==(const TextFill&) const = default;
};

inline constexpr std::string_view kTextColor = "Text Color";

// The rule above paragraph `paragraph`, from the paragraph's first line in
// `lines` (one frame's lines); none when the rule is off or the frame does
// not hold that line.
std::optional<ColorRect> rule_above_rect(std::span<const ComposedLine> lines, std::uint64_t paragraph,
                                         const doc::Rule& rule, const TextFill& first_char);
// The rule below, from the paragraph's last line in `lines`.
std::optional<ColorRect> rule_below_rect(std::span<const ComposedLine> lines, std::uint64_t paragraph,
                                         const doc::Rule& rule, const TextFill& last_char);

// Appends both rules of a placed paragraph: the rule above to the frame of
// its first line, the rule below to the current frame (the last frame when
// the position is past the chain).
void add_paragraph_rules(std::vector<ComposedFrame>& frames, std::uint64_t paragraph, std::size_t first_line_frame,
                         std::size_t current_frame, const doc::ParaProps& para, const TextFill& first_char,
                         const TextFill& last_char);

// The line's text ascent for anchored objects: the largest ascent of its
// characters other than anchored-object markers, or 0.75 × the paragraph's
// font size when that is not positive.
double line_text_ascent(std::span<const ShapedGlyph> line_chars, double paragraph_font_size);

// Appends a placement (at 0, 0) for every text-carrying glyph of the frame's
// line `line_index` that stands on an anchored-object marker with a box.
void record_line_anchors(ComposedFrame& frame, std::size_t line_index,
                         const std::map<std::uint64_t, AnchoredBox>& boxes, double text_ascent);

// ---- the finishing pass ----

// Text range of every frame: first line's start to last line's end; a frame
// without lines takes the end of the last earlier frame with lines (0 when
// none), raised to the overset offset when that is larger.
// Frames before `from` keep the ranges they have (handed over without
// their lines).
void set_frame_text_ranges(std::vector<ComposedFrame>& frames, std::optional<std::uint64_t> overset,
                           std::size_t from = 0);

// Bottom of the lowest line in the column of the frame's last line, from
// the top of the content box; 0 without lines.
double frame_used_height(const ComposedFrame& frame, const FrameSlot& slot);

// Moves the frame's lines down by the slot's vertical justification and
// returns each line's shift (empty when nothing moved). `flags` holds the
// per-paragraph span/split flags. Lines never move below the content box
// nor into the notes (and separator rules) already placed in the frame;
// `column_floors` can give, per column, a further lowest y lines may reach.
// With centre and bottom, the paragraph decorations already in the frame's
// rectangles move with the lines of their column.
std::vector<double> vertical_justify(ComposedFrame& frame, const FrameSlot& slot,
                                     std::span<const ParagraphFlags> flags, std::span<const double> column_floors = {});

// Positions the frame's anchored objects from the settings of the story's
// objects.
void place_anchored_objects(ComposedFrame& frame, const FrameSlot& slot, const doc::Story& story);

// Appends the frame's column rules when its options turn them on.
void add_column_rules(ComposedFrame& frame, const FrameSlot& slot);

struct FrameFinishInput {
  std::span<const FrameSlot> slots;           // one per frame
  std::span<const ParagraphFlags> flags;      // per paragraph
  std::optional<std::uint64_t> overset;
  const doc::Story* story = nullptr;          // for anchored objects
  // Per frame, per column: the lowest y lines may reach (top of placed notes).
  std::span<const std::vector<double>> column_floors;
  // Moves the frame's placed tables with the lines vertical justification
  // moved (shift per line of the frame).
  std::function<void(ComposedFrame&, std::span<const double>)> move_tables;
  // Frames outside [first_frame, end_frame) are finished already (taken
  // from an earlier composition); only their text ranges are set again.
  std::size_t first_frame = 0;
  std::size_t end_frame = static_cast<std::size_t>(-1);
  // Frames before it were handed over finished, without their lines: their
  // text ranges stay as they are.
  std::size_t ranges_from = 0;
};

// The finishing pass over every frame, after the notes are placed: text
// ranges, shading put in front, used height, vertical justification,
// anchored objects, column rules.
void finish_frames(std::vector<ComposedFrame>& frames, const FrameFinishInput& input);

}  // namespace qw::compose
