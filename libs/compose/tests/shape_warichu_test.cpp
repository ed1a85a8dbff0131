// Warichu groups of a composed line.
#include <gtest/gtest.h>

#include <cmath>

#include "qw/doc/text_enums.hpp"
#include "warichu.hpp"

namespace qw::compose {
namespace {

GlyphStyle warichu_style(double size_percent, std::uint32_t lines, std::uint32_t before = 1, std::uint32_t after = 1,
                         doc::WarichuAlignment align = doc::WarichuAlignment::kAuto, double spacing = 0) {
  GlyphStyle s;
  s.size = 10;
  s.warichu = true;
  s.warichu_size = size_percent;
  s.warichu_lines = lines;
  s.warichu_chars_before_break = before;
  s.warichu_chars_after_break = after;
  s.warichu_alignment = static_cast<std::uint8_t>(align);
  s.warichu_line_spacing = spacing;
  return s;
}

// n glyphs of 10 pt from x = 0, each with text, all in `style`; then one
// plain glyph after them.
std::vector<SetGlyph> line(std::size_t n, std::uint32_t style, std::uint32_t plain_style) {
  // The loop runs to n inclusive, so the vector holds n + 1 glyphs and the plain one starts at x =
  // 10n. Its position after layout shows how far the rest of the line moved.
  std::vector<SetGlyph> g;
  for (std::size_t i = 0; i <= n; ++i) {
    SetGlyph p;
    p.x = 10.0 * static_cast<double>(i);
    p.advance = 10;
    p.scale_x = p.scale_y = 0.01;
    p.text_start = i;
    p.text_length = 1;
    p.style = i < n ? style : plain_style;
    g.push_back(p);
  }
  return g;
}

// Counts runs of equal y among the first n glyphs, leaving out the plain one: y values -2.5, -2.5,
// 2.5, 2.5 give {2, 2}. Lines set at the same y would be counted as one.
std::vector<std::size_t> line_sizes(const std::vector<SetGlyph>& g, std::size_t n) {
  // Members of one warichu line share their y.
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || g[i].y != g[i - 1].y)
      sizes.push_back(1);
    else
      ++sizes.back();
  }
  return sizes;
}

TEST(Warichu, OneMemberIsShrunkInPlace) {
  // A glyph's style is an index into this vector: 0 is the warichu style and 1 the plain one.
  std::vector<GlyphStyle> styles = {warichu_style(50, 2), GlyphStyle{}};
  auto g = line(1, 0, 1);
  double d = layout_warichu(styles, g);
  // The result is the change in the line's width: one 10 pt member at 50 % takes 5 pt, so 5 - 10 =
  // -5.
  EXPECT_DOUBLE_EQ(d, -5);
  EXPECT_DOUBLE_EQ(g[0].x, 0);
  EXPECT_DOUBLE_EQ(g[0].advance, 5);
  EXPECT_DOUBLE_EQ(g[0].scale_x, 0.005);
  EXPECT_DOUBLE_EQ(g[1].x, 5);  // the rest of the line closes up
}

TEST(Warichu, NumberOfLinesAndTheirSplit) {
  struct Row {
    const char* name;
    std::size_t members;
    std::uint32_t lines, before, after;
    std::vector<std::size_t> expected;
  };
  // The break limits can lower the number of lines. Eight members with three before and after a
  // break still make three lines, the middle one getting the two left over; with four and four
  // only one break is possible, so two lines result although three are asked for.
  const Row rows[] = {
      {"lines 0", 4, 0, 1, 1, {4}},
      {"lines 1", 4, 1, 1, 1, {4}},
      {"two balanced lines", 4, 2, 1, 1, {2, 2}},
      {"odd count: fewer members first", 5, 2, 1, 1, {2, 3}},
      {"eight members, three lines, three before and after", 8, 3, 3, 3, {3, 2, 3}},
      {"eight members, before and after four", 8, 3, 4, 4, {4, 4}},
      {"at most sixteen lines", 40, 20, 1, 1, std::vector<std::size_t>(16, 0)},
  };
  for (const Row& r : rows) {
    std::vector<GlyphStyle> styles = {warichu_style(50, r.lines, r.before, r.after), GlyphStyle{}};
    auto g = line(r.members, 0, 1);
    layout_warichu(styles, g);
    auto sizes = line_sizes(g, r.members);
    // Sixteen zeros mark the row where only the number of lines is checked; a real line has at
    // least one member, so zeros can't be a true split.
    if (r.expected.size() == 16 && r.expected[0] == 0) {
      EXPECT_EQ(sizes.size(), 16u) << r.name;
    } else {
      EXPECT_EQ(sizes, r.expected) << r.name;
    }
  }
}

TEST(Warichu, LinesAreStackedAroundTheBaselineAndTheLineCloses) {
  std::vector<GlyphStyle> styles = {warichu_style(50, 2), GlyphStyle{}};
  auto g = line(4, 0, 1);
  double d = layout_warichu(styles, g);
  // Two lines of two members, 10 pt wide; pitch 10 × 0.5.
  EXPECT_DOUBLE_EQ(d, 10 - 40);
  // With a pitch of 5 the two lines lie half a pitch to either side of the baseline, at -2.5 and
  // 2.5.
  EXPECT_DOUBLE_EQ(g[0].y, -2.5);
  EXPECT_DOUBLE_EQ(g[2].y, 2.5);
  EXPECT_DOUBLE_EQ(g[0].x, 0);
  EXPECT_DOUBLE_EQ(g[1].x, 5);
  EXPECT_DOUBLE_EQ(g[2].x, 0);
  EXPECT_DOUBLE_EQ(g[4].x, 10);  // was at 40
}

TEST(Warichu, AlignmentOfAShortLine) {
  struct Row {
    doc::WarichuAlignment align;
    double second_line_first_x;
  };
  // Three members: lines of one (5 pt) and two (10 pt) members.
  const Row rows[] = {
      {doc::WarichuAlignment::kLeft, 0},
      {doc::WarichuAlignment::kRight, 0},
      {doc::WarichuAlignment::kCenter, 0},
  };
  for (const Row& r : rows) {
    std::vector<GlyphStyle> styles = {warichu_style(50, 2, 1, 1, r.align), GlyphStyle{}};
    auto g = line(3, 0, 1);
    layout_warichu(styles, g);
    double first = g[0].x;
    // The block is as wide as its longest line, 10 pt, so the 5 pt first line has 5 pt to spare:
    // none goes before it for left, all of it for right and half for centre. The second line fills
    // the block and starts at 0 in each case.
    switch (r.align) {
      case doc::WarichuAlignment::kLeft: EXPECT_DOUBLE_EQ(first, 0); break;
      case doc::WarichuAlignment::kRight: EXPECT_DOUBLE_EQ(first, 5); break;
      default: EXPECT_DOUBLE_EQ(first, 2.5); break;
    }
    EXPECT_DOUBLE_EQ(g[1].x, r.second_line_first_x);
  }
  // Justify spreads a line of two members over the block.
  std::vector<GlyphStyle> styles = {warichu_style(50, 2, 2, 2, doc::WarichuAlignment::kJustify), GlyphStyle{}};
  std::vector<SetGlyph> g = line(4, 0, 1);
  g[0].advance = 20;  // first line wider
  // Moves the glyphs after the widened one along by the same 10 pt, so that positions and advances
  // still agree. The first line then measures (20 + 10) × 0.5 = 15.
  for (std::size_t i = 1; i < g.size(); ++i) g[i].x += 10;
  layout_warichu(styles, g);
  EXPECT_DOUBLE_EQ(g[2].x, 0);
  EXPECT_DOUBLE_EQ(g[3].x, 10);  // block 15, line 10: 5 after the first member
}

TEST(Warichu, AdjacentStretchesWithDifferentSizesAreTwoGroups) {
  std::vector<GlyphStyle> styles = {warichu_style(50, 2), warichu_style(40, 2), GlyphStyle{}};
  auto g = line(4, 0, 2);
  g[2].style = g[3].style = 1;
  double d = layout_warichu(styles, g);
  // Each group sets its two members as two lines of one, so its width is a single shrunken member:
  // 5 pt at 50 %, 4 pt at 40 %.
  EXPECT_DOUBLE_EQ(d, (5 - 20) + (4 - 20));
  EXPECT_DOUBLE_EQ(g[2].x, 5);
  // The changes add up along the line: the second group moves from 20 to 5 by the first change of
  // -15, and the plain glyph from 40 to 9 by both, -31.
  EXPECT_DOUBLE_EQ(g[4].x, 9);
}

TEST(Warichu, PlaceholderFollowsTheMemberBeforeIt) {
  std::vector<GlyphStyle> styles = {warichu_style(50, 1), GlyphStyle{}};
  auto g = line(2, 0, 1);
  SetGlyph hole;
  hole.x = 4;
  hole.advance = 0;
  // No text and no advance make this glyph a placeholder, not a member to be placed by itself.
  hole.text_length = 0;
  hole.style = 0;
  g.insert(g.begin() + 1, hole);
  layout_warichu(styles, g);
  EXPECT_DOUBLE_EQ(g[1].x, 2);  // 4 pt after its member, times 0.5
  EXPECT_DOUBLE_EQ(g[1].advance, 0);
}

TEST(Warichu, SizeAndSpacingAreClamped) {
  std::vector<GlyphStyle> styles = {warichu_style(1000, 1), GlyphStyle{}};
  auto g = line(1, 0, 1);
  layout_warichu(styles, g);
  // 1000 % is held to 400 %, making 10 pt into 40; below, 1 % is raised to 5 %, making it 0.5.
  EXPECT_DOUBLE_EQ(g[0].advance, 40);
  styles[0] = warichu_style(1, 1);
  // Layout changes the glyphs in place, so each case starts from a fresh line.
  g = line(1, 0, 1);
  layout_warichu(styles, g);
  EXPECT_DOUBLE_EQ(g[0].advance, 0.5);

  styles[0] = warichu_style(50, 2, 1, 1, doc::WarichuAlignment::kAuto, 1000);
  g = line(2, 0, 1);
  layout_warichu(styles, g);
  // The pitch is the 5 pt shrunken size plus the line spacing, which stops at 160 here although
  // 1000 was asked for.
  EXPECT_DOUBLE_EQ(g[1].y - g[0].y, 5 + 160);
  styles[0] = warichu_style(50, 2, 1, 1, doc::WarichuAlignment::kAuto, -1000);
  g = line(2, 0, 1);
  layout_warichu(styles, g);
  // A large negative spacing brings the pitch down to 0 and no further, so both lines lie on the
  // baseline instead of changing order.
  EXPECT_DOUBLE_EQ(g[0].y, 0);
  EXPECT_DOUBLE_EQ(g[1].y, 0);
}

TEST(Warichu, FlaggedOrTateChuYokoMembersLeaveTheGroupUnset) {
  std::vector<GlyphStyle> styles = {warichu_style(50, 2), GlyphStyle{}};
  auto g = line(2, 0, 1);
  g[1].rtl = true;
  // Copied after the flag is set, so the comparison shows that layout altered nothing in either
  // member or in the plain glyph.
  auto before = g;
  EXPECT_EQ(layout_warichu(styles, g), 0);
  EXPECT_EQ(g, before);
  // Cleared so that the tate-chu-yoko group alone has to stop the layout in the second half.
  g[1].rtl = false;
  g[1].group = TateChuYoko{};
  before = g;
  EXPECT_EQ(layout_warichu(styles, g), 0);
  EXPECT_EQ(g, before);
}

}  // namespace
}  // namespace qw::compose
