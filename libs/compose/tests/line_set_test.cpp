// Setting single lines (alignment, justification, tabs, hanging
// punctuation, word-spacing rating) and the vertical placement helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "break_classes.hpp"
#include "line_set.hpp"
#include "paragraph_prep.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_defaults.hpp"
#include "shape_run.hpp"

namespace qw::compose {
namespace {

fonts::FontResolver resolver() { return fonts::get_font_resolver(fonts::font_database(), 0); }

struct Shaped {
  doc::Story story;
  std::vector<ShapedGlyph> chars;
  GlyphStyleTable table;
};

Shaped shape(std::string_view text, double size = 10) {
  Shaped s;
  s.story = doc::new_story_with_text(0, text, {});
  doc::CharProps p;
  p.font_family = "Source Serif 4";
  p.font_style = "Regular";
  p.size = size;
  // Built on the first call and shared by later ones, since the default styles do not vary between
  // tests.
  static const doc::Styles styles = doc::default_styles();
  s.chars = shape_text_run(resolver(), styles, s.story, 0, s.story.text.size(), p, {}, {}, s.table).glyphs;
  return s;
}

// The natural width, before justification or tabs change an advance. Tests take it as the expected
// extent of an unstretched line.
double width_of(std::span<const ShapedGlyph> chars) {
  double w = 0;
  for (const ShapedGlyph& c : chars) w += c.advance;
  return w;
}

// Sets all of a Shaped text as one line. A test fills para and fields such as left_page or
// drop_cap first; the call then overwrites the line, its edges and the first and last flags. The
// input points at this object's own para and settings, so the Setter must outlive its use.
struct Setter {
  doc::ParaProps para;
  BreakSettings settings;
  LineSetInput in;

  ComposedLine operator()(const Shaped& s, double x0, double x1, bool last = true, std::size_t end = SIZE_MAX) {
    // Worked out afresh on each call, so changes made to para since the last call take effect.
    settings = break_settings_for(para, 10);
    in.chars = s.chars;
    const std::size_t n = s.chars.size();
    // The line always consumes the whole text, but its content may stop at end. With end 3 of 6
    // characters, the last three are trailing ones. The default SIZE_MAX is cut down to n.
    in.line = LineBreak{0, std::min(end, n), n, false, true};
    in.para = &para;
    in.settings = &settings;
    in.first_line = true;
    in.last_line = last;
    in.x0 = x0;
    in.x1 = x1;
    in.column_left = x0;
    in.baseline = 20;
    in.paragraph_end = s.story.text.size();
    return set_line(in);
  }
};

// The line must hold at least one glyph, because front() is read unchecked.
double first_x(const ComposedLine& l) { return l.glyphs.unpack().front().x - 0; }

TEST(LineSet, Alignment) {
  const Shaped s = shape("Hello world");
  const double w = width_of(s.chars);
  struct Case {
    doc::Align align;
    bool left_page;
    // How far the text starts from x0. The measure is 200 wide, from 100 to 300, so 200 - w is the
    // free space.
    double offset;
  };
  const Case cases[] = {
      {doc::Align::kLeft, false, 0},
      {doc::Align::kCenter, false, (200 - w) / 2},
      {doc::Align::kRight, false, 200 - w},
      {doc::Align::kLeftJustified, false, 0},  // a last line is set flush left
      {doc::Align::kRightJustified, false, 200 - w},
      {doc::Align::kTowardsSpine, true, 200 - w},
      {doc::Align::kTowardsSpine, false, 0},
      {doc::Align::kAwayFromSpine, true, 0},
      {doc::Align::kAwayFromSpine, false, 200 - w},
  };
  for (const Case& c : cases) {
    Setter set;
    set.para.align = c.align;
    set.in.left_page = c.left_page;
    const ComposedLine line = set(s, 100, 300);
    // A placed x includes the glyph's own x_offset. Taking that off leaves the pen position, which
    // is what alignment sets.
    EXPECT_NEAR(first_x(line) - s.chars.front().x_offset, 100 + c.offset, 1e-6) << static_cast<int>(c.align);
    EXPECT_NEAR(line.end_x, 100 + c.offset + w, 1e-6);
  }
}

TEST(LineSet, CentredLineWiderThanItsMeasureStartsAtTheLeftEdge) {
  const Shaped s = shape("A rather long line of text");
  Setter set;
  set.para.align = doc::Align::kCenter;
  // Halving the free space would give a negative start here, as the text is wider than 20. The
  // expected 0 shows that the start is held at the left edge.
  const ComposedLine line = set(s, 0, 20);
  EXPECT_NEAR(first_x(line) - s.chars.front().x_offset, 0, 1e-9);
}

TEST(LineSet, JustificationOfLastAndBrokenLines) {
  const Shaped s = shape("one two three");
  {
    Setter set;  // a fully justified last line is justified
    set.para.align = doc::Align::kFullyJustified;
    const ComposedLine line = set(s, 0, 200);
    EXPECT_NEAR(line.end_x, 200, 1e-6);
    EXPECT_GT(line.word_spacing, 1.0);
  }
  {
    Setter set;  // a justified line that is not the last fills the measure
    set.para.align = doc::Align::kLeftJustified;
    const ComposedLine line = set(s, 0, 200, false);
    EXPECT_NEAR(line.end_x, 200, 1e-6);
    // A short text stretched over 200 needs word gaps past the desired width, so the line must be
    // rated above 0.
    EXPECT_GT(line.hj_level, 0);
  }
  {
    // A line that ends with a column break is final: not justified.
    const Shaped b = shape("one two three\xEE\x80\x82");
    Setter set;
    set.para.align = doc::Align::kLeftJustified;
    const ComposedLine line = set(b, 0, 200, false);
    // The bound is loose on purpose: the natural width lies well under 150, while a justified line
    // would reach 200. This case and the next both pass last as false, so the character that ends
    // the text makes the difference.
    EXPECT_LT(line.end_x, 150);
    EXPECT_DOUBLE_EQ(line.word_spacing, 1.0);
  }
  {
    // One that ends with a forced line break is justified.
    const Shaped b = shape("one two three\xE2\x80\xA8");
    Setter set;
    set.para.align = doc::Align::kLeftJustified;
    const ComposedLine line = set(b, 0, 200, false);
    EXPECT_NEAR(line.end_x, 200, 1e-6);
  }
}

TEST(LineSet, SingleWordJustifySpreadsOverTheLetters) {
  const Shaped s = shape("word");
  Setter set;
  set.para.align = doc::Align::kLeftJustified;
  // With no space in the line there is no word gap to stretch, so this setting decides how a lone
  // word is set.
  set.para.single_word_justify = doc::Align::kFullyJustified;
  const ComposedLine line = set(s, 0, 100, false);
  EXPECT_NEAR(line.end_x, 100, 1e-6);
  // The gaps between letters grew alike, the last letter did not.
  const double extra0 = line.glyphs.unpack()[0].advance - s.chars[0].advance;
  // Only the gaps between letters take up the slack. Four letters have three gaps, so the last
  // advance stays as shaped and the line ends exactly on the measure.
  const double extra1 = line.glyphs.unpack()[1].advance - s.chars[1].advance;
  EXPECT_NEAR(extra0, extra1, 1e-9);
  EXPECT_NEAR(line.glyphs.unpack()[3].advance, s.chars[3].advance, 1e-9);
}

TEST(LineSet, RightIndentTabPushesTheRestRight) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and "12"
  // would become part of it.
  const Shaped s = shape("Name\xEE\x80\x86" "12");
  Setter set;
  set.para.right_indent = 10;
  const ComposedLine line = set(s, 0, 200);
  // The tab takes the slack up to the right indent: 200 - 10 = 190.
  EXPECT_NEAR(line.end_x, 190, 1e-6);
  // With too little room the tab takes no space.
  const ComposedLine tight = set(s, 0, 5);
  // Glyph 4 is the tab, after the four letters of "Name". The room left is negative here, and the
  // advance stops at 0 rather than pulling the digits back.
  EXPECT_NEAR(tight.glyphs.unpack()[4].advance, 0, 1e-9);
}

TEST(LineSet, OpticalMarginsHangPunctuation) {
  const Shaped s = shape("\"Quoted words.");
  Setter set;
  set.para.optical_margin = true;
  // The line is set as a last line, so full justification is needed to bring the text out to both
  // edges and let each hang be measured.
  set.para.align = doc::Align::kFullyJustified;
  const ComposedLine line = set(s, 50, 250);
  // The quote starts a full quote width left of the indent; the period
  // ends past the right edge by its own width.
  EXPECT_NEAR(first_x(line) - s.chars.front().x_offset, 50 - s.chars.front().advance, 1e-6);
  std::size_t period = s.chars.size() - 1;
  EXPECT_NEAR(line.end_x, 250 + s.chars[period].advance, 1e-6);
}

TEST(LineSet, MarkersTakeNoInk) {
  // The split literal keeps "c", itself a hex digit, out of the escape before it.
  const Shaped s = shape("a\tb\xC2\xAD" "c");
  Setter set;
  const ComposedLine line = set(s, 0, 300);
  // Markers keep their place in the list, so the tab is glyph 1 and the soft hyphen glyph 3.
  ASSERT_EQ(line.glyphs.size(), 5u);
  EXPECT_TRUE(line.glyphs.unpack()[0].drawn);
  EXPECT_FALSE(line.glyphs.unpack()[1].drawn);
  EXPECT_GT(line.glyphs.unpack()[1].advance, 0);  // the tab keeps its advance
  EXPECT_FALSE(line.glyphs.unpack()[3].drawn);
}

TEST(LineSet, TabsOnDropCapLinesAgreeWithTheBreaker) {
  // A tab on a line beside the drop cap goes as far as the breaker measured
  // it, so the line it breaks fits where it is set.
  const Shaped s = shape("ab\tc\td");
  DropCapSetup dc;
  dc.width = 30;
  dc.lines = 2;
  struct Case {
    const char* name;
    doc::TextDirection direction;
    bool first_line;
    bool active;
  };
  const Case cases[] = {
      {"first drop-cap line", doc::TextDirection::kLeftToRight, true, true},
      {"second drop-cap line", doc::TextDirection::kLeftToRight, false, true},
      {"right-to-left drop-cap line", doc::TextDirection::kRightToLeft, true, true},
      {"first line after a forced break", doc::TextDirection::kLeftToRight, true, false},
  };
  for (const Case& c : cases) {
    Setter set;
    set.para.left_indent = 7;
    set.para.first_line_indent = 5;
    set.para.direction = c.direction;
    set.in.drop_cap = &dc;
    set.in.drop_cap_active = c.active;
    const std::size_t line_number = c.first_line ? 0 : 1;
    const TabAdvance breaker =
        tab_advance_in_slots({}, 0, 7, 5, dc, c.direction == doc::TextDirection::kRightToLeft, line_number, !c.active,
                             {}, s.chars);
    ComposedLine line = set(s, 0, 400);
    if (!c.first_line) {
      // The call operator sets first_line to true each time, so a second line is set again
      // straight from the input, which the call has already filled.
      set.in.first_line = false;
      line = set_line(set.in);
    }
    // The pen follows the breaker's own advances, not those of the set line, so an error at the
    // first tab does not hide one at the second.
    double pen = 0;
    for (std::size_t i = 0; i < s.chars.size(); ++i) {
      if (s.chars[i].source_char == U'\t') {
        ASSERT_LT(i, line.glyphs.size()) << c.name;
        EXPECT_NEAR(line.glyphs.unpack()[i].advance, breaker(0, i, pen), 1e-9) << c.name << ", tab " << i;
        pen += breaker(0, i, pen);
      } else {
        pen += s.chars[i].advance;
      }
    }
  }
}

TEST(LineSet, TrailingSpacesAreSetAfterTheText) {
  const Shaped s = shape("end   ");
  Setter set;
  // The text ends at 3 but the line consumes all 6 characters. The spaces stay as undrawn glyphs
  // placed from end_x on, and end_x itself does not count them.
  const ComposedLine line = set(s, 0, 300, true, 3);
  ASSERT_EQ(line.glyphs.size(), 6u);
  EXPECT_NEAR(line.end_x, width_of(std::span(s.chars).first(3)), 1e-9);
  EXPECT_FALSE(line.glyphs.unpack()[4].drawn);
  EXPECT_NEAR(line.glyphs.unpack()[3].x, line.end_x, 1e-9);
}

TEST(LineSet, HjLevels) {
  struct Case {
    double ratio;
    std::uint8_t level;
  };
  // Ratios from 0.8 to 1.0 are in range and rate 0. Above it the level climbs with the stretch, 1
  // at 1.05 and 3 at 1.3, and a ratio just under the minimum rates 1.
  for (const Case& c : {Case{1.0, 0}, Case{1.05, 1}, Case{1.2, 2}, Case{1.3, 3}, Case{0.8, 0}, Case{0.75, 1}})
    EXPECT_EQ(hj_level(c.ratio, 0.8, 1.0), c.level) << c.ratio;
}

TEST(LinePlace, GridSnapping) {
  // A position a hair past a grid line counts as on it, so rounding noise does not cost a whole
  // step. From 24.1 on to the next line is 36.
  EXPECT_DOUBLE_EQ(snap_to_grid(24.0000001, 0, 12), 24);
  EXPECT_DOUBLE_EQ(snap_to_grid(24.1, 0, 12), 36);
  // Grid lines count from the origin, here 3, 15, 27, so 5 goes to 15.
  EXPECT_DOUBLE_EQ(snap_to_grid(5, 3, 12), 15);
}

TEST(LinePlace, FirstBaselineAndFitTest) {
  LineMetrics m;
  m.ascent = 9;
  m.first_baseline_ascent = 8.5;
  m.leading = 14;
  m.cap_height = 7;
  doc::TextFrameOptions o;
  o.first_baseline = doc::FirstBaseline::kFixed;
  o.first_baseline_min = 12;
  EXPECT_DOUBLE_EQ(first_baseline_offset(o, m, false), 12);
  o.first_baseline = doc::FirstBaseline::kLeading;
  o.first_baseline_min = 0;
  EXPECT_DOUBLE_EQ(first_baseline_offset(o, m, false), 14);
  o.first_baseline = doc::FirstBaseline::kAscent;
  // The expected 8.5 is first_baseline_ascent, not the ascent of 9; the two differ so that a
  // mix-up shows.
  EXPECT_DOUBLE_EQ(first_baseline_offset(o, m, false), 8.5);
  // A minimum that is no number must not spread into the result.
  o.first_baseline_min = std::nan("");
  EXPECT_DOUBLE_EQ(first_baseline_offset(o, m, false), 8.5);
  // The bottom edge has a tolerance: 0.01 past it fits and 0.02 does not. The third argument is
  // taken off the room, so 90.01 with 10 is the same case as 100.01 with 0.
  EXPECT_TRUE(line_fits(100.01, 100, 0));
  EXPECT_FALSE(line_fits(100.02, 100, 0));
  EXPECT_TRUE(line_fits(90.01, 100, 10));
}

TEST(LinePlace, SplitAndSpanGeometry) {
  // The count is held between 2 and 64, and a gap that is negative or no number becomes 0.
  EXPECT_EQ(split_params(1, 6, 0).count, 2u);
  EXPECT_EQ(split_params(100, 6, 0).count, 64u);
  EXPECT_EQ(split_params(3, -4, std::nan("")), (SplitParams{3, 0, 0}));
  // Two columns share 212 less the gap of 12, so each is 100 wide, and the second starts at 100 +
  // 12 = 112.
  auto [a0, a1] = sub_column_extent(0, 212, 2, 1, 12, 0);
  EXPECT_DOUBLE_EQ(a0, 112);
  EXPECT_DOUBLE_EQ(a1, 212);
  const std::vector<Box> cols = {{0, 0, 100, 10}, {110, 0, 210, 10}, {220, 0, 320, 10}};
  EXPECT_EQ(span_extent(cols, 2), (std::pair<double, double>{0, 210}));
  // Zero means all columns, and a span of 7 is cut to the three there are.
  EXPECT_EQ(span_extent(cols, 0), (std::pair<double, double>{0, 320}));
  EXPECT_EQ(span_extent(cols, 7), (std::pair<double, double>{0, 320}));
}

TEST(LinePlace, LineMetricsFollowBaselineShift) {
  Shaped s = shape("ab");
  const LineMetrics plain = line_metrics(s.chars, {});
  s.chars[1].baseline_shift = 3;
  EXPECT_NEAR(line_metrics(s.chars, {}).ascent, plain.ascent + 3, 1e-9);
  // This replaces the shift of 3 rather than adding to it. Raised glyphs add to the ascent,
  // lowered ones to the descent.
  s.chars[1].baseline_shift = -2;
  EXPECT_NEAR(line_metrics(s.chars, {}).descent, plain.descent + 2, 1e-9);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(LinePlace, NoRoomAmongObstaclesFailsTheFitTest) {
  const std::vector<WrapObstacle> jump = {{0, 0, 500, 500, doc::WrapMode::kJumpToNextColumn}};
  const Box column{0, 0, 200, 400};
  LineMetrics m;
  m.ascent = 8;
  m.descent = 2;
  m.leading = 12;
  const WrapFit fit = place_among_obstacles(jump, column, 20, m, std::nullopt, 10);
  EXPECT_FALSE(fit.fits);
  // One past the column's bottom at 400, so line_fits turns the position down even when a caller
  // does not look at fits.
  EXPECT_DOUBLE_EQ(fit.baseline, 401);
  EXPECT_FALSE(line_fits(fit.baseline, column.y1, 0));
  // A baseline that is no number never fits.
  EXPECT_FALSE(line_fits(place_among_obstacles(jump, column, std::nan(""), m, std::nullopt, 10).baseline, column.y1, 0));
  // Beside a box in the middle third the line takes the wider side.
  const std::vector<WrapObstacle> box = {{60, 0, 120, 100, doc::WrapMode::kBoundingBox}};
  // The box leaves 60 on its left and 80 on its right, so the line runs from 120 to 200.
  const WrapFit side = place_among_obstacles(box, column, 20, m, std::nullopt, 10);
  EXPECT_TRUE(side.fits);
  EXPECT_DOUBLE_EQ(side.x0, 120);
  EXPECT_DOUBLE_EQ(side.x1, 200);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

TEST(ParagraphBidi, LevelsOfMixedText) {
  // "abc " then three Hebrew letters.
  Shaped s = shape("abc \xD7\xA9\xD7\x9C\xD7\x95");
  paragraph_bidi_levels(s.chars, s.story.text, doc::TextDirection::kLeftToRight);
  // Cluster starts count bytes: "abc " fills 0 to 3 and the Hebrew letters start at 4, 6 and 8.
  for (const ShapedGlyph& c : s.chars) EXPECT_EQ(c.bidi_level, c.cluster_start >= 4 ? 1 : 0) << c.cluster_start;
  paragraph_bidi_levels(s.chars, s.story.text, doc::TextDirection::kRightToLeft);
  for (const ShapedGlyph& c : s.chars)
    if (c.cluster_start < 3) {
      // In a right-to-left paragraph the base level is 1, so Latin letters go up to the next even
      // level. The space at 3 is left out because it takes the paragraph's level.
      EXPECT_EQ(c.bidi_level, 2) << c.cluster_start;
    }
  // Plain left-to-right text keeps level 0 without running the algorithm.
  Shaped plain = shape("plain");
  paragraph_bidi_levels(plain.chars, plain.story.text, doc::TextDirection::kLeftToRight);
  for (const ShapedGlyph& c : plain.chars) EXPECT_EQ(c.bidi_level, 0);
}

}  // namespace
}  // namespace qw::compose
