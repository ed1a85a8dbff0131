// The maker's mark: its shapes, the reveal's timing, outlines and rings,
// ear clipping, and what is drawn at the start, midway and at the end of
// the reveal, still, and in rectangles that show nothing.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <limits>

#include <gtest/gtest.h>

#include "qw/desktop/shell/brand_mark.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::desktop {
namespace {

// Positions and sizes are fractions of a 256-unit design square, so 56 / 256 is a corner radius of
// about 0.22 of the mark's side.
TEST(BrandMark, SixteenFilledShapesOnTheOrangeTileInsideTheUnitSquare) {
  const auto shapes = build_brand_mark_shapes();
  ASSERT_EQ(shapes.size(), 16u);
  EXPECT_EQ(shapes[0].kind, MarkShape::Kind::RoundedRect);
  EXPECT_FLOAT_EQ(shapes[0].radius, 56.0f / 256);
  EXPECT_EQ(shapes[0].rgba[0], 249);
  EXPECT_FLOAT_EQ(shapes[2].min.x - shapes[1].min.x, 24.0f / 256) << "the second bar is the first moved right";
  EXPECT_EQ(shapes[6].kind, MarkShape::Kind::Polygon);
  EXPECT_FLOAT_EQ(shapes[6].points[1].x, 111.5f / 256);
  EXPECT_FLOAT_EQ(shapes[9].max.x, 213.0f / 256) << "the third line beside the picture is shorter";
  for (const auto& s : shapes) {
    EXPECT_TRUE(s.filled);
    EXPECT_FLOAT_EQ(s.outline_width, 1.0f / 128);
    EXPECT_FLOAT_EQ(s.opacity, 1);
    // Outline points are checked rather than just min and max, so arcs and polygon corners must
    // stay inside too; the 1e-6 slack absorbs float rounding.
    for (ImVec2 p : shape_outline_points(s)) {
      EXPECT_GE(p.x, -1e-6f);
      EXPECT_LE(p.x, 1 + 1e-6f);
      EXPECT_GE(p.y, -1e-6f);
      EXPECT_LE(p.y, 1 + 1e-6f);
    }
    if (s.kind == MarkShape::Kind::RoundedRect) {
      EXPECT_LE(s.min.x, s.max.x);
      EXPECT_LE(s.min.y, s.max.y);
    }
  }
}

TEST(BrandMark, TheRevealTracesThenFillsEachShapeInTurnAndIsDoneAt175) {
  struct Case {
    double time;
    float first_outline, last_outline, last_fill, fade;
  };
  // Negative and non-finite times count as the start; infinity too gives an empty mark, not a
  // finished one. At 0.6 s the last outline has run for 0.3 of its 0.9 s, hence 1/3.
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {-2, 0, 0, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0},
      {std::numeric_limits<double>::infinity(), 0, 0, 0, 0},
      {0.3, 1.0f / 3, 0, 0, 0.5f},
      {0.6, 2.0f / 3, 1.0f / 3, 0, 1},
      {1.2, 1, 1, 0, 1},
      {1.75, 1, 1, 1, 1},
      {10, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const MarkReveal r = reveal_progress(16, false, c.time);
    ASSERT_EQ(r.outline_progress.size(), 16u);
    EXPECT_NEAR(r.outline_progress.front(), c.first_outline, 1e-5) << c.time;
    EXPECT_NEAR(r.outline_progress.back(), c.last_outline, 1e-5) << c.time;
    EXPECT_NEAR(r.fade, c.fade, 1e-5) << c.time;
    EXPECT_NEAR(r.fill_alpha.back(), c.last_fill, 1e-5) << c.time;
    // The finite check is needed because infinity passes >= 1.75 although its row expects no
    // progress.
    if (std::isfinite(c.time) && c.time >= 1.75) {
      EXPECT_FLOAT_EQ(r.fill_alpha.front(), 1) << c.time;
    }
  }
  // At 1.2 s the first shape's fill is a smoothstep of 0.3 / 0.55.
  const float u = 0.3f / 0.55f;
  // The first fill starts at 0.9 s, so 0.3 s of it have passed: u is about 0.545 and the alpha
  // about 0.568.
  EXPECT_NEAR(reveal_progress(16, false, 1.2).fill_alpha[0], (3 - 2 * u) * u * u, 1e-5);
  // Here u is 0.54 / 0.55 and the smoothstep about 0.99902: within 1e-3 of full but still below
  // it, which pins the end at 1.75 s from both sides.
  EXPECT_NEAR(reveal_progress(16, false, 1.74).fill_alpha.back(), 1, 1e-3);
  EXPECT_LT(reveal_progress(16, false, 1.74).fill_alpha.back(), 1);

  // With one shape there is no stagger: 0.45 / 0.9 is half the outline.
  const MarkReveal one = reveal_progress(1, false, 0.45);
  EXPECT_FLOAT_EQ(one.outline_progress[0], 0.5f) << "a single shape starts at once";

  // The still form ignores the time, even NaN, so its values can be compared exactly.
  for (double t : {0.0, 5.0, std::numeric_limits<double>::quiet_NaN()}) {
    const MarkReveal still = reveal_progress(16, true, t);
    EXPECT_EQ(still.fill_alpha, std::vector<float>(16, 1.0f));
    EXPECT_EQ(still.outline_progress, std::vector<float>(16, 1.0f));
    EXPECT_EQ(still.fade, 1);
    EXPECT_EQ(still.star_angle, 0);
    EXPECT_EQ(still.sweep_phase, 0.5f);
  }
  EXPECT_NEAR(reveal_progress(16, false, 16).star_angle, std::numbers::pi_v<float> / 2, 1e-5);
  EXPECT_NEAR(reveal_progress(16, false, 5).sweep_phase, 0.25f, 1e-6);
}

TEST(BrandMark, OutlinesAndRings) {
  MarkShape big;
  big.min = ImVec2(0, 0);
  big.max = ImVec2(1, 0.5f);
  // The box is 1 by 0.5, so the usable radius is 0.25.
  big.radius = 5;  // more than half the shorter side
  auto pts = shape_outline_points(big);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front().x, pts.back().x);
  for (ImVec2 p : pts) EXPECT_LE(p.y, 0.5f + 1e-6f) << "the radius is cut to half the height";

  MarkShape square;
  square.min = ImVec2(0, 0);
  square.max = ImVec2(1, 1);
  square.radius = 0;
  pts = shape_outline_points(square);
  EXPECT_EQ(pts.size(), 5u) << "radius 0 merges each corner's arc into one point, then closes";

  MarkShape rounded = square;
  rounded.radius = 0.25f;
  // Each of the four corners gives 11 points, and the repeated first point makes 45.
  EXPECT_EQ(shape_outline_points(rounded).size(), 45u) << "44 arc points, closed";
  rounded.radius = 0.5f;
  // At radius 0.5 the straight sides vanish and neighbouring arcs touch at four places: 44 - 4 + 1
  // = 41.
  EXPECT_EQ(shape_outline_points(rounded).size(), 41u) << "arcs that meet share their ends";

  MarkShape circle;
  circle.kind = MarkShape::Kind::Circle;
  // For a circle, min holds the centre. With y growing downwards, the first point (0.5, 0) is the
  // centre moved up by the radius; 64 steps and the closing point make 65.
  circle.min = ImVec2(0.5f, 0.5f);
  circle.radius = 0.5f;
  pts = shape_outline_points(circle);
  ASSERT_EQ(pts.size(), 65u);
  EXPECT_NEAR(pts[0].x, 0.5f, 1e-6);
  EXPECT_NEAR(pts[0].y, 0.0f, 1e-6) << "the first point is at the top";

  MarkShape line;
  line.kind = MarkShape::Kind::Polyline;
  line.points = {ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1)};
  EXPECT_EQ(shape_outline_points(line).size(), 3u) << "a polyline stays open";

  EXPECT_TRUE(close_point_ring({}).empty());
  // The doubled start collapses and the closing point already there is not added again, leaving
  // three distinct points plus the close.
  const auto ring = close_point_ring({ImVec2(0, 0), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 0)});
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring[0].x, ring[3].x);
  EXPECT_EQ(close_point_ring({ImVec2(2, 2), ImVec2(2, 2)}).size(), 2u) << "one point, closed on itself";
}

TEST(BrandMark, EarClipping) {
  // The result holds vertex indices, three per triangle; a simple polygon of n corners needs n - 2
  // triangles, so the four-cornered arrow below gives 6.
  EXPECT_EQ(ear_clip({ImVec2(0, 0), ImVec2(1, 0), ImVec2(0, 1)}).size(), 3u);
  EXPECT_TRUE(ear_clip({ImVec2(0, 0), ImVec2(1, 0)}).empty());
  // A concave arrow, both windings: every triangle lies inside it.
  std::vector<ImVec2> arrow = {ImVec2(0, 0), ImVec2(4, 2), ImVec2(0, 4), ImVec2(1, 2)};
  for (int pass = 0; pass < 2; ++pass) {
    const auto tris = ear_clip(arrow);
    ASSERT_EQ(tris.size(), 6u) << pass;
    float area = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      const ImVec2 a = arrow[tris[t]], b = arrow[tris[t + 1]], c = arrow[tris[t + 2]];
      // Half the absolute cross product, so winding does not matter. The outer triangle's 8 less
      // the notch's 2 is 6; cutting across the notch instead would sum to 8 + 2 = 10.
      area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    EXPECT_FLOAT_EQ(area, 6) << "the triangles cover the arrow and nothing of its notch";
    // Gives the second pass the opposite winding.
    std::reverse(arrow.begin(), arrow.end());
  }
  // All points on a line: no ear, so no fill.
  EXPECT_TRUE(ear_clip({ImVec2(0, 0), ImVec2(1, 0), ImVec2(2, 0), ImVec2(3, 0)}).empty());
  // A closing duplicate is not a vertex of its own.
  EXPECT_EQ(ear_clip({ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), ImVec2(0, 0)}).size(), 6u);
}

TEST(BrandMark, FadingLiesInAlpha) {
  // The colour channels stay as they are and alpha is scaled: 255 × 0.5 = 127.5 rounds to 128,
  // while 200 × 2 is capped at 255 below.
  EXPECT_EQ(fade_color(IM_COL32(10, 20, 30, 255), 0.5f), IM_COL32(10, 20, 30, 128));
  EXPECT_EQ(fade_color(IM_COL32(10, 20, 30, 255), 0), IM_COL32(10, 20, 30, 0));
  EXPECT_EQ(fade_color(IM_COL32(10, 20, 30, 200), 2), IM_COL32(10, 20, 30, 255));
}

// Paints through the foreground draw list into an offscreen image over opaque black, so a test can
// read pixels back and tell untouched ones by their darkness.
struct MarkFrame : ::testing::Test {
  uikit::HeadlessContext ui{400, 300};
  std::vector<MarkShape> shapes = build_brand_mark_shapes();
  MarkStyle style;

  // The painter must run between begin_frame and end_frame, when the draw list is open; rendering
  // follows once the frame has ended.
  template <class F>
  uikit::Image draw(F&& paint) {
    ui.begin_frame();
    paint(ImGui::GetForegroundDrawList());
    ui.end_frame();
    return ui.render(1, IM_COL32(0, 0, 0, 255));
  }
  static const std::uint8_t* at(const uikit::Image& img, int x, int y) {
    // Four bytes per pixel, row by row. The pointer reaches into the image, so the image must
    // outlive it; callers that keep the pointer hold the image in a variable first.
    return &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  }
  static int lit(const uikit::Image& img) {
    int n = 0;
    // A pixel counts when its three channels sum to more than 30, so a count of 0 allows traces
    // too faint to see.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) n += img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2] > 30;
    return n;
  }
};

TEST_F(MarkFrame, NothingAtTimeZeroTheWholeMarkAtTheEndAndStillAlike) {
  const ImVec2 lo(0, 0), hi(400, 150);
  EXPECT_EQ(lit(draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, false, 0, style); })), 0)
      << "no backdrop and no shape at T = 0";
  EXPECT_EQ(lit(draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, false, -1, style); })), 0);
  const auto done = draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, true, 0, style); });
  // The mark's square is 132 high, centred at (200, 75): the tile's orange
  // near a corner, the page's white at the middle.
  const auto* tile = at(done, 145, 30);
  EXPECT_NEAR(tile[0], 249 * 0.96, 2) << "orange over black at 0.96 in the dark style";
  EXPECT_NEAR(tile[2], 22 * 0.96, 2);
  const auto* page = at(done, 196, 85);
  EXPECT_GT(page[0], 230);
  EXPECT_GT(page[1], 230);
  // One tile pixel is compared rather than the whole image, because the moving backdrop differs
  // between this time and the still form.
  const auto late = draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, false, 1.75, style); });
  EXPECT_NEAR(at(late, 145, 30)[0], tile[0], 2) << "at 1.75 s the fill is whole (the backdrop has turned)";
  const auto still_later = draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, true, 99, style); });
  EXPECT_EQ(still_later.rgba, done.rgba) << "still: the same in every frame";

  const auto mid = draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, false, 0.6, style); });
  // Fills begin at 0.9 s, so at 0.6 s any light comes from outlines and backdrop.
  EXPECT_GT(lit(mid), 0) << "outlines traced, no fill yet";
  EXPECT_LT(at(mid, 196, 85)[0], 100) << "the page is not filled at 0.6 s";
}

TEST_F(MarkFrame, EmptyRectanglesAndNoOpacityDrawNothing) {
  // The reveal is complete, so a blank image can only come from the rectangle or the opacity.
  const MarkReveal full = reveal_progress(16, true, 0);
  for (auto [w, h, o] : {std::tuple{0.f, 100.f, 1.f}, {100.f, 0.f, 1.f}, {-5.f, 100.f, 1.f}, {100.f, 100.f, 0.f}})
    EXPECT_EQ(lit(draw([&](ImDrawList* dl) {
                paint_mark_shapes(dl, shapes, ImVec2(10, 10), ImVec2(10 + w, 10 + h), full, o, style);
              })),
              0)
        << w << "×" << h << " at " << o;
}

TEST_F(MarkFrame, TheTitleFadesInOverTheLastPartAndSitsUnderTheMark) {
  MarkTitleParams p;
  p.title = "Omvex Rodove";
  p.min = ImVec2(0, 0);
  p.max = ImVec2(400, 300);
  MarkRect r;
  // The title's rectangle is returned even while nothing is visible yet, so its place can be
  // checked at the start.
  const auto start = draw([&](ImDrawList* dl) { r = paint_mark_with_title(dl, shapes, p, style); });
  EXPECT_EQ(lit(start), 0) << "nothing at the start of the reveal";
  // The mark's square: side min(108, 160) centred at (200, 86); the title
  // centred 30 below its bottom edge.
  EXPECT_NEAR((r.min.y + r.max.y) / 2, 86 + 54 + 30, 0.01);
  EXPECT_NEAR((r.min.x + r.max.x) / 2, 200, 0.01);
  EXPECT_GT(r.max.x - r.min.x, 0);
  p.elapsed = 1.4;
  const auto end = draw([&](ImDrawList* dl) { paint_mark_with_title(dl, shapes, p, style); });
  EXPECT_GT(lit(end), 5000);
  // Elapsed stays at 1.4, so the byte-for-byte match with the finished image shows that even 3.0
  // does not slow the reveal.
  for (double d : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 3.0}) {
    p.duration = d;
    EXPECT_EQ(draw([&](ImDrawList* dl) { paint_mark_with_title(dl, shapes, p, style); }).rgba, end.rgba)
        << "a duration of " << d << " counts as 1.4";
  }
  // Zero opacity hides mark and title although the reveal is complete.
  p.opacity = 0;
  EXPECT_EQ(lit(draw([&](ImDrawList* dl) { paint_mark_with_title(dl, shapes, p, style); })), 0);
}

TEST_F(MarkFrame, TheLogoIsTheStillMarkOverItsBackdrop) {
  // The welcome screen's 44-point logo: the backdrop's faint tile and
  // star grid, the mark in the square left under the 18-point band.
  style.faint_background = IM_COL32(60, 60, 60, 255);
  style.weak_text = IM_COL32(200, 200, 200, 255);
  const ImVec2 lo(20, 20), hi(64, 64);
  const auto logo = draw([&](ImDrawList* dl) { paint_brand_mark_in_rect(dl, lo, hi, style); });
  // The time of 2.0 has no effect here, since the mark is still.
  EXPECT_EQ(logo.rgba, draw([&](ImDrawList* dl) { paint_brand_mark(dl, shapes, lo, hi, true, 2.0, style); }).rgba);
  // The mark is 44 - 18 = 26 wide around x = 42, so it spans 29 to 55 and x = 23 shows the
  // backdrop alone.
  EXPECT_EQ(at(logo, 23, 30)[0], 60) << "the faint tile beside the 26-point mark";
}

TEST_F(MarkFrame, AVeryLargeAreaDrawsAtMost65By65Stars) {
  ui.begin_frame();
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  // The size before painting is subtracted, so the count covers just what this call adds. The list
  // is measured, not rendered.
  const int before = dl->VtxBuffer.Size;
  paint_brand_mark(dl, shapes, ImVec2(0, 0), ImVec2(100000, 100000), true, 0, style);
  const int vertices = dl->VtxBuffer.Size - before;
  ui.end_frame();
  // Each anti-aliased closed star of 16 points takes 48 vertices.
  EXPECT_LE(vertices, 65 * 65 * 48 + 20000);
  // The lower bound, 4225 × 16 = 67600, makes sure the grid is still drawn; the upper one leaves
  // 20000 vertices for the mark and the rest.
  EXPECT_GE(vertices, 65 * 65 * 16);
}

}  // namespace
}  // namespace qw::desktop
