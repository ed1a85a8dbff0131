#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qw/compose/caret.hpp"
#include "qw/compose/glyph_filters.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/compose/selection.hpp"

namespace qw::compose {
namespace {

StoryGlyph glyph(double x, double advance, std::uint64_t start, std::uint64_t length, double y = 0,
                 bool rtl = false) {
  PlacedGlyph g;
  g.x = x;
  g.advance = advance;
  g.text_length = length;
  g.rtl = rtl;
  g.face = 0;  // kFullSize in the test face table
  return {g, start, y};
}

// The line's glyphs, given with their story offsets (the line's start set first).
void set_glyphs(ComposedLine& l, const std::vector<StoryGlyph>& glyphs) { l.glyphs = line_glyphs(l.start, glyphs); }

// The line's glyphs changed by `change`.
template <class F>
void change_glyphs(ComposedLine& l, F change) {
  std::vector<StoryGlyph> glyphs = story_glyphs(l);
  change(glyphs);
  set_glyphs(l, glyphs);
}

// The test glyphs' faces: the last-resort face at full and half height.
constexpr std::uint32_t kFullSize = 0, kHalfHeight = 1;
const std::vector<GlyphFace>& test_faces() {
  static const std::vector<GlyphFace> faces{{fonts::last_resort_face(), 0.01, 0.01},
                                            {fonts::last_resort_face(), 0.01, 0.005}};
  return faces;
}

ComposedStory faced_story() {
  ComposedStory s;
  s.faces = test_faces();
  return s;
}

// A line of one-byte characters, 6 points each, from x0.
ComposedLine line_of(std::uint64_t start, std::uint64_t end, double baseline, double x0 = 0, bool last = false) {
  ComposedLine l;
  l.start = start;
  l.end = end;
  l.baseline = baseline;
  l.ascent = 9;
  l.descent = 3;
  l.x0 = x0;
  l.x1 = x0 + 200;
  std::vector<StoryGlyph> glyphs;
  for (std::uint64_t o = start; o < end; ++o) glyphs.push_back(glyph(x0 + 6.0 * (o - start), 6, o, 1));
  set_glyphs(l, glyphs);
  l.end_x = x0 + 6.0 * (end - start);
  l.last_line = last;
  return l;
}

ComposedFrame frame_of(std::vector<ComposedLine> lines, std::uint64_t id = 1) {
  ComposedFrame f;
  f.frame_id = id;
  f.lines = std::move(lines);
  if (!f.lines.empty()) {
    f.text_start = f.lines.front().start;
    f.text_end = f.lines.back().end;
  }
  return f;
}

// A warichu line: "ab" on the main row, then "cdef" as two small rows over
// the same 12 points, then "g" on the main row again.
ComposedLine warichu_line() {
  ComposedLine l;
  l.start = 0;
  l.end = 7;
  l.baseline = 20;
  l.ascent = 9;
  l.descent = 3;
  std::vector<StoryGlyph> glyphs = {glyph(0, 6, 0, 1),      glyph(6, 6, 1, 1),     glyph(12, 6, 2, 1, -4),
                                    glyph(18, 6, 3, 1, -4), glyph(12, 6, 4, 1, 2), glyph(18, 6, 5, 1, 2),
                                    glyph(24, 6, 6, 1)};
  for (std::size_t i = 2; i < 6; ++i) glyphs[i].glyph.face = kHalfHeight;
  set_glyphs(l, glyphs);
  l.end_x = 30;
  l.last_line = true;
  return l;
}

// ---- filters ----

TEST(GlyphFilters, BoundaryOffsetsAndCaretX) {
  ComposedLine gs;
  gs.start = 1;  // the first glyph lies before the line's start: offsets count from it either way
  set_glyphs(gs, {glyph(0, 1, 0, 1), glyph(1, 0, 1, 0), glyph(1, 3, 1, 3)});
  EXPECT_EQ(glyph_boundary_offsets(LineRead(gs)), (std::vector<std::uint64_t>{0, 1, 1, 4}));

  struct Case {
    const char* name;
    bool rtl;
    bool drawn;
    double glyph_x;
    std::uint64_t offset;
    double want;
  } cases[] = {
      {"inside ltr", false, true, 10, 5, 12},
      {"inside rtl", true, true, 10, 5, 14},
      {"before ltr", false, true, 10, 2, 10},
      {"before rtl", true, true, 10, 2, 16},
      {"line end after drawn", false, true, 10, 7, 30},
      {"line end after undrawn past end", false, false, 30, 7, 36},
      {"line end after undrawn before end", false, false, 10, 7, 30},
      {"line end after rtl", true, true, 10, 7, 10},
  };
  for (const Case& c : cases) {
    ComposedLine l;
    l.start = 2;
    l.end = 7;
    l.end_x = 30;
    StoryGlyph g = glyph(c.glyph_x, 6, 4, 3, 0, c.rtl);
    g.glyph.drawn = c.drawn;
    set_glyphs(l, {g});
    EXPECT_DOUBLE_EQ(caret_x_in_line(l, c.offset), c.want) << c.name;
  }
  ComposedLine empty;
  empty.end_x = 17;
  EXPECT_EQ(caret_x_in_line(empty, 0), 17);

  ComposedLine l = line_of(2, 5, 10);
  std::vector<std::uint64_t> offsets = {1, 2, 5, 6};
  EXPECT_EQ(caret_x_positions(offsets, LineRead(l)), (std::vector<CaretStop>{{2, 0}, {5, 18}}));
}

TEST(GlyphFilters, RowsOverlapsAndPoints) {
  ComposedLine row_line;
  set_glyphs(row_line, {glyph(0, 1, 0, 1, 0), glyph(0, 1, 1, 1, 0.3), glyph(0, 1, 2, 1, 0.25)});
  const LineRead rows(row_line);
  EXPECT_TRUE(on_different_rows(rows, rows.glyphs[0], rows.glyphs[1]));
  EXPECT_FALSE(on_different_rows(rows, rows.glyphs[0], rows.glyphs[2]));
  EXPECT_FALSE(extents_overlap({0, 10}, {9.9, 20}));
  EXPECT_TRUE(extents_overlap({0, 10}, {9.7, 20}));

  ComposedLine one = line_of(0, 1, 20);
  change_glyphs(one, [](std::vector<StoryGlyph>& g) { g[0].glyph.x = 10; });
  const LineRead l(one);
  GlyphRefs all = glyphs_with_text(l.glyphs);
  EXPECT_EQ(glyphs_at_point(test_faces(), all, l, {9.991, 18}).size(), 1u);
  EXPECT_TRUE(glyphs_at_point(test_faces(), all, l, {9.989, 18}).empty());
  EXPECT_TRUE(glyphs_at_point(test_faces(), all, l, {12, 5}).empty());  // above the face's ascender

  const ComposedLine warichu = warichu_line();
  const LineRead w(warichu);
  GlyphRefs text = glyphs_with_text(w.glyphs);
  EXPECT_TRUE(line_is_stacked(w));
  EXPECT_FALSE(line_is_stacked(LineRead(line_of(0, 4, 10))));
  EXPECT_EQ(glyphs_on_row(w, text, -4).size(), 2u);
  EXPECT_EQ(glyphs_off_stacked_rows(w, text, text), (GlyphRefs{&w.glyphs[0], &w.glyphs[1], &w.glyphs[6]}));
  EXPECT_EQ(glyphs_in_range(w, 1, 3), (GlyphRefs{&w.glyphs[1], &w.glyphs[2]}));
}

TEST(GlyphFilters, FiniteRectsKeepOrderAndDropNonFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Box> rects = {{0, 0, 1, 1}, {nan, 0, 1, 1}, {5, 5, 6, 6}, {0, 0, 1, -inf}, {-2, -2, 0, 0}};
  EXPECT_EQ(finite_rects(rects), (std::vector<Box>{{0, 0, 1, 1}, {5, 5, 6, 6}, {-2, -2, 0, 0}}));
  EXPECT_TRUE(finite_rects({}).empty());
}

TEST(GlyphFilters, SpanPolygons) {
  std::vector<Span> spans = {{2, 5}};
  EXPECT_EQ(span_polygons(spans, 10, 22), (std::vector<Quad>{{Point{2, 10}, {5, 10}, {5, 22}, {2, 22}}}));
}

// ---- caret location ----

TEST(Caret, LineEndsYieldToTheFollowingLine) {
  ComposedStory s = faced_story();
  s.frames = {frame_of({line_of(0, 5, 10), line_of(5, 9, 24, 0, true)}, 1), frame_of({line_of(10, 14, 10)}, 2)};
  s.frames[1].lines.mut()[0].last_line = true;
  s.frames[0].lines.push_back(line_of(9, 10, 38));  // ends at 10, continued in the next frame

  auto c = locate_caret_in_layout(s, 5);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frame, 0u);
  EXPECT_EQ(c->baseline, 24);
  EXPECT_EQ(c->x, 0);

  c = locate_caret_in_layout(s, 9);  // end of a paragraph's last line
  ASSERT_TRUE(c);
  EXPECT_EQ(c->baseline, 24);
  EXPECT_EQ(c->x, 24);

  c = locate_caret_in_layout(s, 10);  // the next line is in the next frame
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frame, 1u);
  EXPECT_EQ(c->x, 0);

  c = locate_caret_in_layout(s, 14);  // end of the story
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frame, 1u);
  EXPECT_EQ(c->x, 24);
  EXPECT_EQ((std::pair{c->ascent, c->descent}), (std::pair{9.0, 3.0}));

  EXPECT_FALSE(locate_caret_in_layout(s, 15));
  EXPECT_FALSE(locate_caret_in_layout(ComposedStory{}, 0));

  // A frame that holds no line, between the two, is passed over.
  s.frames.insert(s.frames.begin() + 1, frame_of({}, 3));
  c = locate_caret_in_layout(s, 10);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frame, 2u);
  EXPECT_EQ(c->x, 0);
  EXPECT_EQ(find_caret_line(s, 9), (LinePosition{0, 1}));
}

TEST(Caret, RightToLeftClusterDropCapAndWarichu) {
  ComposedStory s = faced_story();
  ComposedLine l = line_of(0, 3, 10, 0, true);
  set_glyphs(l, {glyph(4, 9, 0, 3, 0, true)});
  s.frames = {frame_of({l})};
  EXPECT_DOUBLE_EQ(locate_caret_in_layout(s, 1)->x, 4 + 9.0 * 2 / 3);
  EXPECT_TRUE(line_direction_at(s, 1));

  ComposedLine d = line_of(0, 6, 30, 0, true);
  d.drop_cap = DropCapArea{{0, 4, 20, 30}, 2, 30};
  s.frames = {frame_of({d})};
  auto c = locate_caret_in_layout(s, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->baseline, 30);
  EXPECT_EQ(c->ascent, 26);
  EXPECT_EQ(c->descent, 3);
  EXPECT_FALSE(line_direction_at(s, 1));

  s.frames = {frame_of({warichu_line()})};
  c = locate_caret_in_layout(s, 3);
  ASSERT_TRUE(c);
  const auto& face = *fonts::last_resort_face();
  EXPECT_EQ(c->baseline, 16);
  EXPECT_DOUBLE_EQ(c->ascent, face.ascender * 0.005);
  EXPECT_DOUBLE_EQ(c->descent, face.descender * 0.005);
  EXPECT_EQ(locate_caret_in_layout(s, 1)->baseline, 20);
}

// Right-to-left clusters are set in visual order: the glyph of the last
// character comes first on the line. The caret of an offset inside the run
// sits at the glyph that holds it, not at an earlier glyph that starts later.
TEST(Caret, RightToLeftRunInVisualOrder) {
  ComposedStory s = faced_story();
  ComposedLine r = line_of(0, 9, 10, 0, true);
  set_glyphs(r, {glyph(0, 6, 6, 3, 0, true), glyph(6, 6, 3, 3, 0, true), glyph(12, 6, 0, 3, 0, true)});
  r.end_x = 18;
  s.frames = {frame_of({r})};
  struct Case {
    std::uint64_t offset;
    double want;
  } cases[] = {{0, 18}, {1, 16}, {3, 12}, {4, 10}, {6, 6}, {8, 2}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(caret_x_in_line(r, c.offset), c.want) << c.offset;
  EXPECT_DOUBLE_EQ(locate_caret_in_layout(s, 4)->x, 10);
  EXPECT_EQ(visual_caret_step(s, 3, false), 0u);
  EXPECT_EQ(visual_caret_step(s, 3, true), 6u);
  EXPECT_EQ(text_offset_at_point(s, 0, 13, 10), 3u);
  EXPECT_EQ(text_offset_at_point(s, 0, 7, 10), 6u);
}

// ---- hit testing ----

TEST(HitTest, PlainLines) {
  ComposedStory s = faced_story();
  ComposedLine first = line_of(0, 4, 10);
  ComposedLine last = line_of(4, 8, 24, 0, true);  // "…\n": the line feed at 8 is not in the line
  s.frames = {frame_of({first, last})};
  struct Case {
    const char* name;
    double x, y;
    std::uint64_t want;
  } cases[] = {
      {"midpoint goes after", 3, 10, 1},
      {"just before midpoint", 2.99, 10, 0},
      {"left of everything", -50, 10, 0},
      {"right of a middle line", 300, 10, 4},
      {"right of the last line", 300, 24, 8},
      {"below everything", 7, 400, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(text_offset_at_point(s, 0, c.x, c.y), c.want) << c.name;
  EXPECT_FALSE(text_offset_at_point(s, 1, 0, 0));

  ComposedStory empty = faced_story();
  ComposedFrame f;
  f.text_start = 42;
  empty.frames = {f};
  EXPECT_EQ(text_offset_at_point(empty, 0, 5, 5), 42u);
  EXPECT_EQ(character_at_point(empty, 0, 5, 5), (CharacterHit{true, 42}));
  EXPECT_EQ(character_at_point(empty, 3, 5, 5), CharacterHit{});
}

TEST(HitTest, TwoColumnsPickTheLineOfTheColumn) {
  ComposedStory s = faced_story();
  ComposedFrame f = frame_of({line_of(0, 4, 10, 0), line_of(4, 8, 40, 0), line_of(8, 12, 12, 300),
                              line_of(12, 16, 40, 300, true)});
  f.columns = {{0, 0, 200, 400}, {300, 0, 500, 400}};
  s.frames = {f};
  EXPECT_EQ(nearest_line_at_point(f, 305, 11), 2u);
  EXPECT_EQ(text_offset_at_point(s, 0, 307, 11), 9u);
  EXPECT_EQ(nearest_line_at_point(f, 260, 11), 0u);  // between the bands: the first line
  EXPECT_EQ(character_at_point(s, 0, 319, 41), (CharacterHit{true, 15}));

  // A narrow gutter: the left column's band reaches into the right column.
  ComposedFrame narrow = frame_of({line_of(0, 4, 10, 0), line_of(4, 8, 10, 210, true)});
  narrow.columns = {{0, 0, 200, 400}, {210, 0, 410, 400}};
  EXPECT_EQ(nearest_line_at_point(narrow, 212, 10), 1u);
  EXPECT_EQ(nearest_line_at_point(narrow, 205, 10), 0u);  // in the gutter: the first of equals
}

TEST(HitTest, DropCapAndRightToLeft) {
  ComposedStory s = faced_story();
  ComposedLine d = line_of(0, 6, 30, 0, true);
  change_glyphs(d, [](std::vector<StoryGlyph>& g) {
    g[0].glyph.advance = 20;  // the drop cap's big letter
    for (std::size_t i = 1; i < g.size(); ++i) g[i].glyph.x += 14;
  });
  d.drop_cap = DropCapArea{{0, 4, 20, 30}, 1, 30};
  s.frames = {frame_of({d})};
  EXPECT_EQ(text_offset_at_point(s, 0, 4, 10), 0u);
  EXPECT_EQ(text_offset_at_point(s, 0, 15, 10), 1u);
  EXPECT_EQ(character_at_point(s, 0, 15, 10), (CharacterHit{true, 0}));

  ComposedLine r = line_of(0, 3, 10, 0, true);
  set_glyphs(r, {glyph(12, 6, 0, 1, 0, true), glyph(6, 6, 1, 1, 0, true), glyph(0, 6, 2, 1, 0, true)});
  r.end_x = 18;
  s.frames = {frame_of({r})};
  EXPECT_EQ(text_offset_at_point(s, 0, 17, 10), 0u);
  EXPECT_EQ(text_offset_at_point(s, 0, 1, 10), 3u);
  EXPECT_EQ(text_offset_at_point(s, 0, 7, 10), 2u);
}

TEST(HitTest, WarichuRows) {
  ComposedStory s = faced_story();
  s.frames = {frame_of({warichu_line()})};
  EXPECT_EQ(text_offset_at_point(s, 0, 19.5, 15), 3u);  // upper row, before its midpoint
  EXPECT_EQ(text_offset_at_point(s, 0, 19.5, 21), 5u);  // lower row
  EXPECT_EQ(text_offset_at_point(s, 0, 23, 21), 6u);    // after the lower row's last glyph
  EXPECT_EQ(text_offset_at_point(s, 0, 1, 19), 0u);     // main row
  EXPECT_EQ(text_offset_at_point(s, 0, 14, 40), 4u);    // below: the nearest row spanning x
}

// ---- caret movement and selections ----

TEST(Selection, VisualStepsInRightToLeftLines) {
  ComposedStory s = faced_story();
  ComposedLine r = line_of(0, 3, 10, 0, true);
  set_glyphs(r, {glyph(12, 6, 0, 1, 0, true), glyph(6, 6, 1, 1, 0, true), glyph(0, 6, 2, 1, 0, true)});
  r.end_x = 18;
  s.frames = {frame_of({r})};
  EXPECT_EQ(visual_caret_step(s, 2, false), 1u);  // rightward goes to a smaller offset
  EXPECT_EQ(visual_caret_step(s, 1, true), 2u);
  EXPECT_FALSE(visual_caret_step(s, 3, true));  // leftmost stop
  EXPECT_FALSE(visual_caret_step(s, 0, false));

  ComposedStory ltr;
  ltr.frames = {frame_of({line_of(0, 3, 10, 0, true)})};
  EXPECT_FALSE(visual_caret_step(ltr, 1, true));

  // A right-to-left glyph between left-to-right ones: stops 1 and 2 share x 12.
  ComposedLine mixed = line_of(0, 3, 10, 0, true);
  set_glyphs(mixed, {glyph(0, 6, 0, 1), glyph(6, 6, 1, 1, 0, true), glyph(12, 6, 2, 1)});
  mixed.end_x = 18;
  s.frames = {frame_of({mixed})};
  EXPECT_EQ(visual_caret_step(s, 0, false), 1u);  // the earlier of the two at x 12
  EXPECT_EQ(visual_caret_step(s, 3, true), 2u);   // the later of the two
}

TEST(Selection, StackedRowSteps) {
  ComposedLine w = warichu_line();
  EXPECT_EQ(stacked_line_step(w, 14, 16, true), 22.0);
  EXPECT_FALSE(stacked_line_step(w, 14, 22, true));
  EXPECT_EQ(stacked_line_step(w, 14, 22, false), 16.0);
  EXPECT_FALSE(stacked_line_step(w, 2, 16, true));  // x outside the rows
  // The rows run from x 12 to 24: a row spans x from 0.01 left of its start
  // to 0.01 left of its end, and a row within 0.25 of the caret's own
  // baseline is its own.
  EXPECT_EQ(stacked_line_step(w, 11.995, 16, true), 22.0);
  EXPECT_FALSE(stacked_line_step(w, 11.98, 16, true));
  EXPECT_EQ(stacked_line_step(w, 23.98, 16, true), 22.0);
  EXPECT_FALSE(stacked_line_step(w, 24, 16, true));
  EXPECT_FALSE(stacked_line_step(w, 24.5, 20, false));  // after the rows, on the line's baseline
  EXPECT_FALSE(stacked_line_step(w, 14, 21.8, true));   // 0.2 above the lower row: that row itself
  EXPECT_FALSE(stacked_line_step(line_of(0, 3, 10), 2, 10, true));
}

TEST(Selection, ShapesForOneLine) {
  ComposedLine l = line_of(0, 4, 20);
  EXPECT_EQ(selection_shapes_for_line(test_faces(), l, 1, 3, false), (std::vector<Quad>{{Point{6, 11}, {18, 11}, {18, 23}, {6, 23}}}));
  EXPECT_EQ(selection_shapes_for_line(test_faces(), l, 2, 2, false), (std::vector<Quad>{{Point{12, 11}, {12, 11}, {12, 23}, {12, 23}}}));
  // Past the last glyph and on to the next line: at least 3 wide, reaching endX.
  auto q = selection_shapes_for_line(test_faces(), l, 4, 4, true);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0][0].x, 24);
  EXPECT_EQ(q[0][1].x, 27);
  q = selection_shapes_for_line(test_faces(), l, 1, 4, true);
  EXPECT_EQ(q[0][1].x, 24);

  for (auto [gap, quads] : {std::pair{0.4, 1u}, std::pair{0.6, 2u}}) {
    ComposedLine r = line_of(0, 2, 20);
    set_glyphs(r, {glyph(6 + gap, 6, 0, 1, 0, true), glyph(0, 6, 1, 1, 0, true)});
    EXPECT_EQ(selection_shapes_for_line(test_faces(), r, 0, 2, false).size(), quads) << gap;
  }

  ComposedLine w = warichu_line();
  q = selection_shapes_for_line(test_faces(), w, 2, 6, true);
  ASSERT_EQ(q.size(), 3u);  // the two rows, then the continuation
  EXPECT_EQ(q[0][0].x, 12);
  EXPECT_EQ(q[0][1].x, 24);
  EXPECT_EQ(q[2][0].x, 30);
}

}  // namespace
}  // namespace qw::compose
