/*
 * Checks how composed text is set along a curve, which line of the text rides on that curve, and
 * how glyphs turn in vertical setting. The path tests put hand-placed glyphs into a one-line
 * frame, run place_glyphs_on_path and compare points of the returned outlines with positions
 * worked out from the font's own outlines or from an unskewed run. Glyphs, story and expected
 * values share one face and one scale of 0.012, so a change to the scale must be made in all of
 * them. The later tests call the reference line, path geometry and vertical transform functions
 * directly, without a story.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "qw/compose/path_text.hpp"
#include "qw/doc/item.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::compose {
namespace {

const fonts::FontFaceRef& face() {
  // Resolved on the first call and then kept, so the returned reference stays valid through every
  // test.
  static fonts::FontFaceRef f = fonts::last_resort_face();
  return f;
}

// The test glyphs' only face entry: the last-resort face at 0.012 pt per unit.
const GlyphFace& glyph_face_entry() {
  static const GlyphFace entry{face(), 0.012, 0.012};
  return entry;
}

// Face 0 is the single entry that PathCase puts into its story. The advance must use the same
// scale as that entry, because the clamped case below takes half an advance off the end of the
// path.
PlacedGlyph letter(char32_t c, double x, std::uint32_t style = 0) {
  PlacedGlyph g;
  g.face = 0;
  g.glyph_id = fonts::lookup_glyph_for_char(*face(), c);
  g.x = x;
  g.advance = fonts::get_glyph_advance(*face(), g.glyph_id) * 0.012;
  g.text_length = 1;
  g.style = style;
  return g;
}

// The path is level and 200 long, so a distance along it equals x and the expected origins can be
// written by hand. Two styles are present because the letters name style 0 or 1.
struct PathCase {
  ComposedStory story;
  ComposedFrame frame;
  geom::CurvePath path;  // (0, 100) to (200, 100)
  PathCase() {
    story.styles = {GlyphStyle{}, GlyphStyle{}};
    story.faces = {glyph_face_entry()};
    ComposedLine line;
    line.baseline = 12;
    line.ascent = 9;
    line.descent = 3;
    frame.lines = {line};
    path.move_to({0, 100});
    path.line_to({200, 100});
  }
  ComposedLine& line() { return frame.lines.mut().front(); }
};

// The first point of a glyph's outline where the placement should put it.
Point first_point(const PlacedGlyph& g, Point origin, double angle, double skew_degrees = 0) {
  // Outline y grows downward like page y: at angle 0, n is (0, 1) and y is added as it is. A skew
  // moves a point along t by -tan(skew) × y, so a point 10 pt above the baseline (y = -10) goes
  // about 2.1 pt forward at 12 degrees.
  fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(fonts::font_database(), *face(), g.glyph_id);
  const Point p = outline->front().points[0];
  const Point t{std::cos(angle), std::sin(angle)}, n{-std::sin(angle), std::cos(angle)};
  const double w = -std::tan(skew_degrees * std::numbers::pi / 180);
  return origin + t * (0.012 * p.x) + (t * w + n) * (0.012 * p.y);
}

void expect_near(Point a, Point b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

TEST(PathText, GlyphsFollowThePathWithAlignmentFlipAndClamp) {
  struct Case {
    const char* name;
    double glyph_x;
    doc::PathAlign align;
    bool flip;
    double start;
    double skew;
    // the origin of the glyph (its left end on the baseline) and the angle
    Point origin;
    double angle;
  };
  const double adv = letter('H', 0).advance;
  // With the ascender on the path, the baseline hangs the line's ascent lower, at 100 + 9 = 109. A
  // flipped start counts from the far end, 200 - 20 = 180, and the glyph runs backwards. An x of
  // 500 is past the end, so the glyph's middle is held at 200 and its origin lies half an advance
  // before that.
  const Case cases[] = {
      {"baseline", 10, doc::PathAlign::kBaseline, false, 0, 0, {10, 100}, 0},
      {"ascender hangs below", 10, doc::PathAlign::kAscender, false, 0, 0, {10, 109}, 0},
      {"start offset", 10, doc::PathAlign::kBaseline, false, 30, 0, {40, 100}, 0},
      {"clamped at the end", 500, doc::PathAlign::kBaseline, false, 0, 0, {200 - adv / 2, 100}, 0},
      {"flipped from the end", 0, doc::PathAlign::kBaseline, true, 20, 0, {180, 100}, std::numbers::pi},
      {"skewed", 10, doc::PathAlign::kBaseline, false, 0, 12, {10, 100}, 0},
  };
  for (const Case& c : cases) {
    // A fresh case for each row keeps one row's skew out of the next.
    PathCase pc;
    pc.story.styles[0].skew = c.skew;
    PlacedGlyph g = letter('H', c.glyph_x);
    pc.line().glyphs = LineGlyphs({g});
    doc::PathType options;
    options.align = c.align;
    options.flip = c.flip;
    options.start = c.start;
    GlyphPathSet set = place_glyphs_on_path(pc.story, pc.frame, pc.path, options);
    // The two asserts guard the index and the front() that follow.
    ASSERT_EQ(set.size(), 1u) << c.name;
    ASSERT_FALSE(set[0].path.empty()) << c.name;
    expect_near(set[0].path.commands.front().p, first_point(g, c.origin, c.angle, c.skew), c.name);
  }
}

// A positive skew slants path text forward, as in a frame: the top of an H
// on a level path lies h × tan 20° further along than its foot.
TEST(PathText, PositiveSkewLeansTheLettersForward) {
  // Gives the highest and the lowest point, where top means the smallest y. Equal heights are
  // settled by the smaller x, so both runs pick the same left-hand corners and the difference
  // between them is the skew alone.
  auto top_and_foot = [](double skew) {
    PathCase pc;
    pc.story.styles[0].skew = skew;
    pc.line().glyphs = LineGlyphs({letter('H', 10)});
    const GlyphPathSet set = place_glyphs_on_path(pc.story, pc.frame, pc.path, doc::PathType{});
    Point top{0, 1e9}, foot{0, -1e9};
    for (const geom::PathCommand& c : set.at(0).path.commands) {
      // A close brings no point of its own, so its p must not be taken for a corner.
      if (c.verb == geom::PathCommand::Verb::kClosePath) continue;
      if (c.p.y < top.y || (c.p.y == top.y && c.p.x < top.x)) top = c.p;
      if (c.p.y > foot.y || (c.p.y == foot.y && c.p.x < foot.x)) foot = c.p;
    }
    return std::pair{top, foot};
  };
  const auto [top0, foot0] = top_and_foot(0);
  const auto [top, foot] = top_and_foot(20);
  const double height = foot0.y - top0.y;
  // With at least 5 pt of height the expected shift is over 1.8 pt, far above the tolerance.
  ASSERT_GT(height, 5);
  EXPECT_NEAR(foot.x, foot0.x, 1e-9) << "the baseline stays";
  EXPECT_NEAR(top.x - top0.x, height * std::tan(20 * std::numbers::pi / 180), 1e-6);
}

TEST(PathText, StylesInOrderOfFirstUseAndUndrawnGlyphsLeftOut) {
  PathCase pc;
  // Styles 0, 1, 0 must give two entries, not three: the second H joins the entry of the first.
  PlacedGlyph a = letter('H', 0, 0), b = letter('I', 10, 1), a2 = letter('H', 20, 0);
  PlacedGlyph space = letter(' ', 30, 1);
  space.drawn = false;
  PlacedGlyph blank = letter(' ', 40, 1);  // drawn, but without an outline
  pc.line().glyphs = LineGlyphs({a, b, a2, space, blank});
  GlyphPathSet set = place_glyphs_on_path(pc.story, pc.frame, pc.path, doc::PathType{});
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].style, 0u);
  EXPECT_EQ(set[1].style, 1u);
  const auto moves = [](const geom::CurvePath& p) {
    return std::count_if(p.commands.begin(), p.commands.end(),
                         [](const geom::PathCommand& c) { return c.verb == geom::PathCommand::Verb::kMoveTo; });
  };
  EXPECT_EQ(moves(set[0].path), 2 * moves(set[1].path));
}

TEST(PathText, ReferenceLinesAndGeometry) {
  ComposedLine l;
  l.baseline = 20;
  l.ascent = 9;
  l.descent = 3;
  // The four lines are 20, 20 - 9 = 11, 20 + 3 = 23 and the middle of the last two, (11 + 23) / 2
  // = 17.
  EXPECT_EQ(path_reference_line(l, doc::PathAlign::kBaseline), 20);
  EXPECT_EQ(path_reference_line(l, doc::PathAlign::kAscender), 11);
  EXPECT_EQ(path_reference_line(l, doc::PathAlign::kDescender), 23);
  EXPECT_EQ(path_reference_line(l, doc::PathAlign::kCenter), 17);

  doc::Item item = doc::new_item(ItemId(1), LayerId(1), doc::Shape::kRectangle, geom::make_rect_path({0, 0}, {100, 50}));
  // A shape without text gives nothing, and so does the text frame below until its options name a
  // path.
  EXPECT_FALSE(build_type_on_path_segments(item, {}));
  doc::TextFrame tf;
  tf.options = doc::default_text_frame_options();
  item.content.value = tf;
  EXPECT_FALSE(build_type_on_path_segments(item, {}));
  doc::PathType along;
  along.start = 5;
  along.flip = true;
  along.align = doc::PathAlign::kAscender;
  // The item holds its own copy of tf, so the path has to be set through the item.
  std::get<doc::TextFrame>(item.content.value).options->path = along;
  std::vector<ComposedLine> lines = {l};
  auto geometry = build_type_on_path_segments(item, lines);
  ASSERT_TRUE(geometry);
  // The rectangle's outline is 2 × (100 + 50) long.
  EXPECT_NEAR(geometry->total_length, 300, 1e-6);
  EXPECT_TRUE(geometry->flip);
  EXPECT_EQ(geometry->start, 5);
  EXPECT_EQ(geometry->path_offset, 11);
  EXPECT_EQ(geometry->first_baseline, 20);
  // Without lines there is no ascender to measure from, and the offset falls to 0.
  EXPECT_EQ(build_type_on_path_segments(item, {})->path_offset, 0);
}

TEST(PathText, VerticalGlyphTransforms) {
  // The line is set down its column by a quarter turn, which lays a
  // sideways letter on its side; an upright glyph turns back.
  PlacedGlyph sideways = letter(U'H', 0);
  sideways.sideways = true;
  EXPECT_FALSE(compute_vertical_glyph_transform(glyph_face_entry(), sideways, 0, nullptr, 10));

  PlacedGlyph upright = letter(U'H', 4);
  auto t = compute_vertical_glyph_transform(glyph_face_entry(), upright, 0, nullptr, 10);
  ASSERT_TRUE(t);
  // EXPECT_EQ allows no tolerance, so the cosine is compared with the shared constant and not with
  // a plain 0.
  EXPECT_EQ(t->a, kQuarterTurnCos);
  EXPECT_EQ(t->d, kQuarterTurnCos);
  EXPECT_EQ(t->b, -1);
  EXPECT_EQ(t->c, 1);

  PlacedGlyph tcy = letter(U'1', 2);
  const TateChuYoko group{3, 12, 12};
  // The glyph's own baseline offset moves it as the line's baseline does.
  EXPECT_EQ(compute_vertical_glyph_transform(glyph_face_entry(), tcy, 2, &group, 8),
            compute_vertical_glyph_transform(glyph_face_entry(), tcy, 0, &group, 10));
  t = compute_vertical_glyph_transform(glyph_face_entry(), tcy, 0, &group, 10);
  ASSERT_TRUE(t);
  const auto& box = fonts::ideographic_em_box(*face());
  // r is the middle of the em box in ems. Taking the cosine as 0, the values below come down to e
  // = 5 - b and f = b - 10, where 5 is the group's 3 plus the glyph's x of 2.
  const double r = (box.top + box.bottom) / 2 / face()->units_per_em;
  const double b = 10 - r * 12;
  EXPECT_DOUBLE_EQ(t->e, (3 + 2) * (1 - kQuarterTurnCos) + kQuarterTurnCos * 15 - b);
  EXPECT_DOUBLE_EQ(t->f, 2 - 12 + b * (1 - kQuarterTurnCos));
}

}  // namespace
}  // namespace qw::compose
