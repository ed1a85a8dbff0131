#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame_finish.hpp"
#include "paragraph_decor.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::compose {
namespace {

ComposedLine make_line(std::uint64_t paragraph, double baseline, double ascent = 8, double descent = 2,
                       std::uint32_t column = 0, double x0 = 0, double x1 = 100) {
  ComposedLine l;
  l.paragraph = paragraph;
  l.baseline = baseline;
  l.ascent = ascent;
  l.descent = descent;
  l.column = column;
  l.x0 = x0;
  l.x1 = x1;
  l.end_x = x0 + 40;
  return l;
}

FrameSlot slot_of(double x0, double y0, double x1, double y1) {
  FrameSlot s;
  s.content_min = {x0, y0};
  s.content_max = {x1, y1};
  return s;
}

TEST(ParagraphRules, AboveAndBelow) {
  std::vector<ComposedLine> lines = {make_line(3, 20), make_line(3, 32), make_line(4, 44)};
  lines[0].first_line = true;
  lines[1].last_line = true;
  doc::Rule above;
  above.on = true;
  above.weight = 1;
  above.offset = 2;
  above.color = "Red";
  above.tint = 0.5f;
  above.column_width = false;
  // Bottom 2 pt above the first line's top (baseline 20 − ascent 8).
  EXPECT_EQ(rule_above_rect(lines, 3, above, {"Ink", 1}), (ColorRect{"Red", {0, 9, 40, 10}, 0.5f}));
  above.column_width = true;
  above.left_indent = 5;
  above.right_indent = 7;
  EXPECT_EQ(rule_above_rect(lines, 3, above, {"Ink", 1}), (ColorRect{"Red", {5, 9, 93, 10}, 0.5f}));
  // Only the paragraph's first line carries the rule above.
  EXPECT_FALSE(rule_above_rect(lines, 4, above, {}));
  above.on = false;
  EXPECT_FALSE(rule_above_rect(lines, 3, above, {}));

  doc::Rule below;
  below.on = true;
  below.weight = 2;
  below.offset = 3;
  // "Text Color" takes the last character's fill, not the first's.
  std::vector<ComposedFrame> frames(2);
  frames[0].lines = lines;
  doc::ParaProps para;
  para.rule_below = below;
  add_paragraph_rules(frames, 3, 0, 5, para, {"First", 0.2f}, {"Last", 0.7f});
  EXPECT_TRUE(frames[0].rects.empty());
  ASSERT_EQ(frames[1].rects.size(), 0u);  // the position past the chain draws in the last frame, which lacks it
  add_paragraph_rules(frames, 3, 0, 0, para, {"First", 0.2f}, {"Last", 0.7f});
  ASSERT_EQ(frames[0].rects.size(), 1u);
  EXPECT_EQ(frames[0].rects[0], (ColorRect{"Last", {0, 35, 100, 37}, 0.7f}));

  // Finishing a frame without paragraph shading keeps its rules whole.
  FrameFinishInput finish;
  const std::vector<FrameSlot> slots = {slot_of(0, 0, 100, 100), slot_of(0, 0, 100, 100)};
  finish.slots = slots;
  finish.end_frame = frames.size();
  finish_frames(frames, finish);
  ASSERT_EQ(frames[0].rects.size(), 1u);
  EXPECT_EQ(frames[0].rects[0], (ColorRect{"Last", {0, 35, 100, 37}, 0.7f}));
}

TEST(FrameFinish, TextRanges) {
  std::vector<ComposedFrame> frames(4);
  frames[0].lines = {make_line(0, 10), make_line(0, 20)};
  frames[0].lines.mut()[0].start = 0;
  frames[0].lines.mut()[1].end = 40;
  // frame 1 empty (a frame break pushed the text on), frame 2 holds text.
  frames[2].lines = {make_line(1, 10)};
  frames[2].lines.mut()[0].start = 41;
  frames[2].lines.mut()[0].end = 60;
  set_frame_text_ranges(frames, 75);
  EXPECT_EQ(frames[0].text_start, 0u);
  EXPECT_EQ(frames[0].text_end, 40u);
  EXPECT_EQ(frames[1].text_start, 75u);  // raised to the overset offset
  EXPECT_EQ(frames[2].text_end, 60u);
  EXPECT_EQ(frames[3].text_start, 75u);
  EXPECT_EQ(frames[3].text_end, 75u);
  set_frame_text_ranges(frames, std::nullopt);
  EXPECT_EQ(frames[1].text_start, 40u);
  EXPECT_EQ(frames[3].text_end, 60u);
  std::vector<ComposedFrame> empty(2);
  set_frame_text_ranges(empty, std::nullopt);
  EXPECT_EQ(empty[1].text_end, 0u);
}

TEST(FrameFinish, UsedHeightCountsTheLastLinesColumn) {
  ComposedFrame f;
  f.lines = {make_line(0, 90, 8, 2, 0), make_line(0, 30, 8, 3, 1), make_line(0, 50, 8, 4, 1)};
  EXPECT_DOUBLE_EQ(frame_used_height(f, slot_of(0, 10, 100, 200)), 44);
  EXPECT_EQ(frame_used_height(ComposedFrame{}, slot_of(0, 10, 100, 200)), 0);
}

std::vector<Box> rects_of(const ComposedFrame& f) {
  std::vector<Box> out;
  for (const ColorRect& r : f.rects) out.push_back(r.rect);
  return out;
}

std::vector<double> baselines(const ComposedFrame& f) {
  std::vector<double> out;
  for (const ComposedLine& l : f.lines) out.push_back(l.baseline);
  return out;
}

TEST(VerticalJustification, Modes) {
  using VJ = doc::VerticalJustification;
  struct Case {
    std::string name;
    VJ mode;
    std::vector<ComposedLine> lines;
    std::vector<double> expected;
  };
  // Lines 40 pt high in a 100 pt box: the lowest bottom is 40.
  const std::vector<ComposedLine> two = {make_line(0, 18, 8, 2), make_line(0, 38, 8, 2)};
  const std::vector<ComposedLine> three = {make_line(0, 10, 8, 2), make_line(0, 20, 8, 2), make_line(0, 30, 8, 10)};
  const std::vector<Case> cases = {
      {"top", VJ::kTop, two, {18, 38}},
      {"center", VJ::kCenter, two, {48, 68}},
      {"bottom", VJ::kBottom, two, {78, 98}},
      {"justify", VJ::kJustify, three, {10, 50, 90}},
      {"justify single line stays", VJ::kJustify, {make_line(0, 10)}, {10}},
      {"full column", VJ::kCenter, {make_line(0, 98)}, {98}},
  };
  for (const Case& c : cases) {
    ComposedFrame f;
    f.columns = {{0, 0, 100, 100}};
    f.lines = c.lines;
    FrameSlot slot = slot_of(0, 0, 100, 100);
    slot.options.vertical_justification = c.mode;
    vertical_justify(f, slot, {});
    EXPECT_EQ(baselines(f), c.expected) << c.name;
  }
}

TEST(VerticalJustification, ColumnsAndSpanningParagraphs) {
  FrameSlot slot = slot_of(0, 0, 200, 100);
  slot.options.vertical_justification = doc::VerticalJustification::kBottom;
  ComposedFrame f;
  f.columns = {{0, 0, 95, 100}, {105, 0, 200, 100}};
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(0, 48, 8, 2, 1)};
  const std::vector<double> shifts = vertical_justify(f, slot, {});
  EXPECT_EQ(baselines(f), (std::vector<double>{98, 98}));
  EXPECT_EQ(shifts, (std::vector<double>{80, 50}));

  // Decorations drawn beside the lines move with their column.
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(0, 48, 8, 2, 1)};
  f.rects = {{"Shade", {-2, 8, 97, 22}, 1}, {"Rule", {105, 51, 200, 52}, 1}};
  vertical_justify(f, slot, {});
  EXPECT_EQ(rects_of(f), (std::vector<Box>{{-2, 88, 97, 102}, {105, 101, 200, 102}}));
  f.rects.clear();

  // A spanning paragraph makes the frame one column; justify leaves it.
  std::vector<ParagraphFlags> flags(2);
  flags[0].spans = true;
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(1, 48, 8, 2, 0), make_line(1, 38, 8, 2, 1)};
  vertical_justify(f, slot, flags);
  EXPECT_EQ(baselines(f), (std::vector<double>{68, 98, 88}));
  slot.options.vertical_justification = doc::VerticalJustification::kJustify;
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(1, 48, 8, 2, 0)};
  EXPECT_TRUE(vertical_justify(f, slot, flags).empty());
  EXPECT_EQ(baselines(f), (std::vector<double>{18, 48}));
}

TEST(VerticalJustification, LinesStayAboveNotesAlreadyPlaced) {
  FrameSlot slot = slot_of(0, 0, 200, 100);
  slot.options.vertical_justification = doc::VerticalJustification::kBottom;
  ComposedFrame f;
  f.columns = {{0, 0, 95, 100}, {105, 0, 200, 100}};
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(0, 28, 8, 2, 1)};
  PlacedNote note;
  note.box = {0, 80, 95, 100};
  note.column = 0;
  f.notes.push_back(std::make_shared<const PlacedNote>(note));
  f.note_rules.push_back({"Black", {0, 76, 30, 77}, 1});
  vertical_justify(f, slot, {});
  // Column 0 ends at the separator rule's top; column 1 has no notes.
  EXPECT_EQ(baselines(f), (std::vector<double>{74, 98}));

  // A floor given by the caller holds too.
  f.lines = {make_line(0, 18, 8, 2, 0), make_line(0, 28, 8, 2, 1)};
  const std::vector<double> floors = {100, 60};
  vertical_justify(f, slot, {}, floors);
  EXPECT_EQ(baselines(f), (std::vector<double>{74, 58}));
}

TEST(FrameFinish, TablesMoveWithTheirLine) {
  std::vector<ComposedFrame> frames(1);
  frames[0].columns = {{0, 0, 100, 100}};
  frames[0].lines = {make_line(0, 10, 8, 2), make_line(1, 40, 30, 10)};
  PlacedTable t;
  t.line = 1;
  t.top = 10;
  t.bottom = 50;
  PlacedCell cell;
  cell.box = {0, 10, 50, 50};
  cell.text_origin = {2, 12};
  t.cells.push_back(cell);
  StrokeSegment s;
  s.from = {0, 10};
  s.to = {100, 10};
  t.strokes.push_back(s);
  auto original = std::make_shared<const PlacedTable>(t);
  frames[0].tables.push_back(original);
  std::vector<FrameSlot> slots = {slot_of(0, 0, 100, 100)};
  slots[0].options.vertical_justification = doc::VerticalJustification::kBottom;
  FrameFinishInput in;
  in.slots = slots;
  finish_frames(frames, in);
  const PlacedTable& moved = *frames[0].tables[0];
  EXPECT_EQ(moved.top, 60);
  EXPECT_EQ(moved.bottom, 100);
  EXPECT_EQ(moved.cells[0].box.y0, 60);
  EXPECT_EQ(moved.cells[0].text_origin.y, 62);
  EXPECT_EQ(moved.strokes[0].to.y, 60);
  EXPECT_EQ(original->top, 10);  // the shared record is copied, not changed
  EXPECT_EQ(frames[0].used_height, 50);  // measured before the lines moved
}

doc::Story story_with(std::vector<doc::AnchorPosition> positions) {
  doc::Story s;
  for (auto& p : positions) {
    doc::AnchoredObject o;
    o.position = p;
    s.extras.mut().objects.mut().push_back(qw::Shared<doc::AnchoredObject>(o));
  }
  return s;
}

TEST(AnchoredObjects, RecordedFromTheLineAndPlaced) {
  ComposedFrame f;
  f.columns = {{10, 10, 110, 210}};
  ComposedLine line = make_line(0, 50, 8, 2, 0, 10, 110);
  PlacedGlyph g;
  g.x = 30;
  g.text_length = 3;
  PlacedGlyph other;
  other.x = 40;
  other.text_length = 1;
  line.glyphs = line_glyphs(line.start, std::vector<StoryGlyph>{{g, 7}, {other, 10}});
  f.lines = {line};

  std::vector<ShapedGlyph> chars(2);
  chars[0].ascent = 9;
  chars[1].source_char = 0xE00E;
  chars[1].ascent = 40;
  EXPECT_EQ(line_text_ascent(chars, 12), 9);
  EXPECT_EQ(line_text_ascent(std::span<const ShapedGlyph>(chars).subspan(1), 12), 9);

  std::map<std::uint64_t, AnchoredBox> boxes;
  boxes[7] = AnchoredBox{true, 0, 0, 20, 300};
  record_line_anchors(f, 0, boxes, 9);
  ASSERT_EQ(f.anchors.size(), 1u);
  EXPECT_EQ(f.anchors[0], (AnchorPlacement{0, 0, 20, 300, 0, 0, 30, 9}));

  FrameSlot slot = slot_of(10, 10, 110, 210);
  slot.page_rects = PageRects{{-50, -40, 562, 752}, {-14, -4, 526, 716}};
  doc::CustomPosition page_edge;
  page_edge.x_relative = page_edge.y_relative = doc::AnchorRelative::kPageEdge;
  page_edge.x_offset = 10;
  page_edge.y_offset = 20;
  doc::CustomPosition in_column;
  in_column.x_relative = doc::AnchorRelative::kColumnEdge;
  in_column.y_relative = doc::AnchorRelative::kAnchor;
  in_column.ref_point = 8;     // bottom right of the column
  in_column.object_point = 4;  // centre of the object
  in_column.keep_within_column = true;
  doc::AboveLinePosition above;
  above.align = doc::AnchorAlign::kCenter;
  above.space_after = 3;
  doc::InlinePosition inl;
  inl.y_offset = 4;
  const doc::Story story = story_with({page_edge, in_column, above, inl});

  struct Case {
    std::string name;
    std::size_t object;
    double height;
    double x, y;
  };
  const std::vector<Case> cases = {
      {"custom, page edge", 0, 300, -40, -20},
      {"custom, kept within a too short column: at its top", 1, 300, 100, 10},
      {"above line, centred", 2, 30, 50, 50 - 9 - 3 - 30},
      {"inline", 3, 30, 30, 50 - 4 - 30},
  };
  for (const Case& c : cases) {
    ComposedFrame frame = f;
    frame.anchors = {{0, 0, 20, c.height, c.object, 0, 30, 9}};
    place_anchored_objects(frame, slot, story);
    EXPECT_DOUBLE_EQ(frame.anchors[0].x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(frame.anchors[0].y, c.y) << c.name;
  }
  // Out-of-range indexes are left alone.
  ComposedFrame frame = f;
  frame.anchors = {{1, 2, 20, 30, 9, 0, 30, 9}, {1, 2, 20, 30, 0, 5, 30, 9}};
  place_anchored_objects(frame, slot, story);
  EXPECT_EQ(frame.anchors[0].x, 1);
  EXPECT_EQ(frame.anchors[1].y, 2);
}

// A custom position against each reference, with reference points on both
// sides: the object's point lands on the reference's point plus the
// offsets. The line's baseline is a line, so the vertical alignment of the
// reference point does not move an object placed against it.
TEST(AnchoredObjects, CustomPositionsAgainstEachReference) {
  ComposedFrame f;
  f.columns = {{10, 10, 110, 210}, {130, 10, 230, 210}};
  ComposedLine line = make_line(0, 80, 8, 2, 1, 130, 230);
  f.lines = {line};
  FrameSlot slot = slot_of(10, 10, 230, 210);
  slot.page_rects = PageRects{{-50, -40, 562, 752}, {-14, -4, 526, 716}};
  using R = doc::AnchorRelative;
  struct Case {
    std::string name;
    R x_relative, y_relative;
    std::uint8_t ref_point, object_point;
    double x_offset, y_offset;
    double x, y;  // the object's top-left corner; the object is 40 × 20
  };
  const std::vector<Case> cases = {
      {"anchor and baseline, top left, above the baseline", R::kAnchor, R::kAnchor, 6, 0, 0, -12, 150, 68},
      {"anchor and baseline: the alignment does not move it", R::kAnchor, R::kAnchor, 8, 0, 0, -12, 150, 68},
      {"baseline, object's bottom on it", R::kAnchor, R::kAnchor, 0, 6, 5, 0, 155, 60},
      {"text frame, centre on centre", R::kTextFrame, R::kTextFrame, 4, 4, 0, 0, 100, 100},
      {"column edge, right of the object on the column's right", R::kColumnEdge, R::kColumnEdge, 2, 2, 0, 0, 190, 10},
      {"page margins, bottom left", R::kPageMargin, R::kPageMargin, 6, 6, 3, -3, -11, 693},
      {"page edge, top right with offsets", R::kPageEdge, R::kPageEdge, 2, 2, -10, 20, 512, -20},
      {"frame across, baseline down", R::kTextFrame, R::kAnchor, 0, 0, 0, 0, 10, 80},
  };
  for (const Case& c : cases) {
    doc::CustomPosition p;
    p.x_relative = c.x_relative;
    p.y_relative = c.y_relative;
    p.ref_point = c.ref_point;
    p.object_point = c.object_point;
    p.x_offset = c.x_offset;
    p.y_offset = c.y_offset;
    const doc::Story story = story_with({p});
    ComposedFrame frame = f;
    frame.anchors = {{0, 0, 40, 20, 0, 0, 150, 9}};
    place_anchored_objects(frame, slot, story);
    EXPECT_DOUBLE_EQ(frame.anchors[0].x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(frame.anchors[0].y, c.y) << c.name;
  }
}

// Settings relative to the spine are those of a right-hand page: on a
// left-hand page they are mirrored, so a note 12 pt out from the frame's
// outside edge stands left of the frame there; other settings, and any on
// a right-hand page, are taken as given.
TEST(AnchoredObjects, SpineRelativeSettingsMirroredOnALeftHandPage) {
  ComposedFrame f;
  f.columns = {{10, 10, 110, 210}};
  f.lines = {make_line(0, 80, 8, 2, 0, 10, 110)};
  struct Case {
    std::string name;
    bool spine_relative, left_page;
    double x;  // the note's left edge; it is 40 wide, the frame 10..110
  };
  const std::vector<Case> cases = {
      {"right-hand page", true, false, 122},
      {"left-hand page", true, true, -42},
      {"left-hand page, not relative to the spine", false, true, 122},
  };
  for (const Case& c : cases) {
    doc::CustomPosition p;
    p.x_relative = doc::AnchorRelative::kTextFrame;
    p.ref_point = 2;     // the frame's top right
    p.object_point = 0;  // the note's top left
    p.x_offset = 12;
    p.spine_relative = c.spine_relative;
    FrameSlot slot = slot_of(10, 10, 110, 210);
    slot.left_page = c.left_page;
    const doc::Story story = story_with({p});
    ComposedFrame frame = f;
    frame.anchors = {{0, 0, 40, 20, 0, 0, 50, 9}};
    place_anchored_objects(frame, slot, story);
    EXPECT_DOUBLE_EQ(frame.anchors[0].x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(frame.anchors[0].y, 80) << c.name;  // the note's top on the baseline
  }
}

// In a frame across the spine, an anchored object goes by the page its
// anchor lands on: mirrored beside a line on the left-hand page, placed
// against that page's edge, where the page under the frame's centre is
// the right-hand one.
TEST(AnchoredObjects, PlacedByThePageTheAnchorLandsOn) {
  ComposedFrame f;
  f.columns = {{10, 10, 90, 210}, {110, 10, 190, 210}};
  f.lines = {make_line(0, 80, 8, 2, 0, 10, 90), make_line(0, 80, 8, 2, 1, 110, 190)};
  FrameSlot slot = slot_of(10, 10, 190, 210);
  const PageRects left{{0, 0, 100, 300}, {5, 5, 95, 295}, true}, right{{100, 0, 200, 300}, {105, 5, 195, 295}, false};
  slot.page_rects = right;
  slot.spread_pages = {left, right};
  doc::CustomPosition beside;  // 12 out from the column's outside edge
  beside.x_relative = doc::AnchorRelative::kColumnEdge;
  beside.ref_point = 2;
  beside.x_offset = 12;
  beside.spine_relative = true;
  doc::CustomPosition edge;  // on the page's right edge, not mirrored
  edge.x_relative = doc::AnchorRelative::kPageEdge;
  edge.ref_point = 2;
  edge.object_point = 2;
  const doc::Story story = story_with({beside, edge});
  struct Case {
    std::string name;
    std::size_t line, object;
    double anchor_x, x;  // the object is 20 wide
  };
  const std::vector<Case> cases = {
      {"beside a line on the left-hand page", 0, 0, 40, 10 - 12 - 20},
      {"beside a line on the right-hand page", 1, 0, 140, 190 + 12},
      {"the left-hand page's edge", 0, 1, 40, 100 - 20},
      {"the right-hand page's edge", 1, 1, 140, 200 - 20},
  };
  for (const Case& c : cases) {
    ComposedFrame frame = f;
    frame.anchors = {{0, 0, 20, 10, c.object, c.line, c.anchor_x, 9}};
    place_anchored_objects(frame, slot, story);
    EXPECT_DOUBLE_EQ(frame.anchors[0].x, c.x) << c.name;
  }
}

TEST(ParagraphDecor, ShadingAndBordersPerPiece) {
  // Paragraph 1 runs over both columns of frame 0 and into frame 1.
  std::vector<ComposedFrame> frames(2);
  frames[0].lines = {make_line(0, 10, 8, 2, 0, 0, 50), make_line(1, 30, 8, 2, 0, 0, 50),
                     make_line(1, 40, 8, 2, 0, 0, 50), make_line(1, 10, 8, 2, 1, 60, 110)};
  frames[0].rects.push_back({"Rule", {0, 0, 1, 1}, 1});
  frames[1].lines = {make_line(1, 10, 8, 2, 0, 0, 50)};
  doc::ParaProps para;
  para.shading_on = true;
  para.shading_color = "Sky";
  para.shading_offsets = {1, 2, 3, 4};
  para.border_on = true;
  para.border_color = "Ink";
  para.border_weights = {1, 1, 2, -1};
  para.border_offsets = {0, 0, 0, 0};
  add_paragraph_shading_and_borders(frames, 1, para);
  // While composing everything is appended, so that cutting the list back
  // to an earlier count undoes exactly this paragraph.
  ASSERT_EQ(frames[0].rects.size(), 6u);
  EXPECT_EQ(frames[0].rects[0].color, "Rule");
  EXPECT_TRUE(frames[0].rects[1].behind);
  EXPECT_FALSE(frames[0].rects[2].behind);
  for (ComposedFrame& f : frames) move_shading_to_front(f);

  ASSERT_GE(frames[0].rects.size(), 2u);
  EXPECT_EQ(frames[0].rects[0].color, "Sky");
  EXPECT_EQ(frames[0].rects[0].rect, (Box{58, 1, 114, 15}));  // second column piece, inserted last
  EXPECT_EQ(frames[0].rects[1].rect, (Box{-2, 21, 54, 45}));
  EXPECT_EQ(frames[0].rects[2].color, "Rule");
  // Top border on the first piece only, left borders on every piece, no
  // right border (negative weight), bottom border on the last piece only.
  const std::vector<Box> f0 = rects_of(frames[0]);
  EXPECT_EQ(std::vector<Box>(f0.begin() + 3, f0.end()),
            (std::vector<Box>{{-1, 21, 50, 22}, {-1, 22, 0, 42}, {59, 2, 60, 12}}));
  const std::vector<Box> f1 = rects_of(frames[1]);
  EXPECT_EQ(f1, (std::vector<Box>{{-2, 1, 54, 15}, {-1, 12, 50, 14}, {-1, 2, 0, 12}}));

  // Nothing when neither is on; a paragraph without lines adds nothing.
  std::vector<ComposedFrame> copy = frames;
  add_paragraph_shading_and_borders(copy, 1, doc::ParaProps{});
  add_paragraph_shading_and_borders(copy, 9, para);
  EXPECT_EQ(copy, frames);
}

TEST(ColumnRules, Segments) {
  const std::vector<Box> three = {{0, 0, 92, 200}, {104, 0, 196, 200}, {208, 0, 300, 200}};
  doc::TextFrameOptions o;
  o.column_rule = true;
  o.column_rule_weight = 0.5;
  EXPECT_EQ(column_rule_segments(three, {}, o), (std::vector<Box>{{97.75, 0, 98.25, 200}, {201.75, 0, 202.25, 200}}));
  o.column_rule_weight = 5000;
  o.column_rule_offset = 1;
  o.column_rule_top_inset = 5;
  o.column_rule_bottom_inset = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(column_rule_segments(std::span(three).first(2), {}, o), (std::vector<Box>{{-401, 5, 599, 200}}));

  // A heading spanning both columns interrupts the rule.
  o.column_rule_weight = 1;
  o.column_rule_offset = 0;
  o.column_rule_top_inset = 0;
  o.column_rule_bottom_inset = 0;
  const std::vector<ComposedLine> lines = {make_line(0, 20, 8, 2, 0, 0, 92), make_line(1, 60, 10, 4, 0, 0, 196),
                                           make_line(1, 80, 10, 4, 0, 0, 196), make_line(2, 100, 8, 2, 1, 104, 196)};
  EXPECT_EQ(column_rule_segments(std::span(three).first(2), lines, o),
            (std::vector<Box>{{97.5, 0, 98.5, 50}, {97.5, 84, 98.5, 200}}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double w : {0.0, -1.0, nan}) {
    o.column_rule_weight = w;
    EXPECT_TRUE(column_rule_segments(three, {}, o).empty()) << w;
  }
  o.column_rule_weight = 1;
  EXPECT_TRUE(column_rule_segments(std::span(three).first(1), {}, o).empty());

  // add_column_rules clamps the tint and takes the rule colour.
  ComposedFrame f;
  f.columns = {three[0], three[1]};
  FrameSlot slot;
  slot.options = o;
  slot.options.column_rule_color = "Ink";
  slot.options.column_rule_tint = nan;
  add_column_rules(f, slot);
  ASSERT_EQ(f.rects.size(), 1u);
  EXPECT_EQ(f.rects[0].color, "Ink");
  EXPECT_EQ(f.rects[0].tint, 1.0f);
  slot.options.column_rule = false;
  add_column_rules(f, slot);
  EXPECT_EQ(f.rects.size(), 1u);
}

}  // namespace
}  // namespace qw::compose
