#include <gtest/gtest.h>

#include <string>

#include "qw/geom/bezier.hpp"
#include "qw/geom/trace.hpp"

namespace qw::geom {
namespace {

// A mask from rows of '#' (set) and '.' (unset).
struct Mask {
  std::vector<unsigned char> bytes;
  int width = 0, height = 0;
};
Mask mask(std::initializer_list<std::string> rows) {
  Mask m;
  m.height = int(rows.size());
  for (const std::string& r : rows) {
    m.width = int(r.size());
    for (char c : r) m.bytes.push_back(c == '#');
  }
  return m;
}

double signed_area(const Polygon& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) s += cross(p[i], p[(i + 1) % p.size()]);
  return s / 2;
}

TEST(TraceMask, SinglePixel) {
  Mask m = mask({"#"});
  auto polys = trace_mask_outlines(m.bytes, 1, 1, 0.5, 1);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], (Polygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_DOUBLE_EQ(signed_area(polys[0]), 1);
  EXPECT_TRUE(trace_mask_outlines(m.bytes, 1, 1, 0.5, 4).empty());
}

TEST(TraceMask, BlockSimplifiesToFourCorners) {
  Mask m = mask({"....", ".###", ".###", "...."});
  auto polys = trace_mask_outlines(m.bytes, m.width, m.height, 0.5, 1);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].size(), 4u);
  EXPECT_DOUBLE_EQ(signed_area(polys[0]), 6);  // clockwise with y down: positive here
}

TEST(TraceMask, RingGivesOuterAndHole) {
  Mask m = mask({"#####", "#...#", "#...#", "#...#", "#####"});
  auto polys = trace_mask_outlines(m.bytes, m.width, m.height, 0.1, 1);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_DOUBLE_EQ(signed_area(polys[0]), 25);
  EXPECT_DOUBLE_EQ(signed_area(polys[1]), -9);
  // The hole is filtered by its own area.
  auto big_only = trace_mask_outlines(m.bytes, m.width, m.height, 0.1, 10);
  ASSERT_EQ(big_only.size(), 1u);
  EXPECT_DOUBLE_EQ(signed_area(big_only[0]), 25);
}

TEST(TraceMask, DiagonalPixelsLeaveByTheLastAddedEdge) {
  Mask m = mask({"#.", ".#"});
  auto polys = trace_mask_outlines(m.bytes, 2, 2, 0, 0);
  // The shared vertex (1, 1) has two outgoing edges; the walk from (0, 0)
  // takes the later one there and so traces both pixels as one loop.
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_DOUBLE_EQ(std::abs(signed_area(polys[0])), 2);
}

TEST(TraceMask, EmptyInputs) {
  Mask m = mask({"...", "..."});
  EXPECT_TRUE(trace_mask_outlines(m.bytes, 3, 2, 0.5, 0).empty());
  EXPECT_TRUE(trace_mask_outlines(m.bytes, 0, 2, 0.5, 0).empty());
  EXPECT_TRUE(trace_mask_outlines(m.bytes, 3, 0, 0.5, 0).empty());
  // A short buffer reads as unset pixels instead of overrunning.
  std::vector<unsigned char> short_mask = {1};
  EXPECT_EQ(trace_mask_outlines(short_mask, 4, 4, 0.5, 0).size(), 1u);
  EXPECT_EQ(trace_mask_outlines(short_mask, 1 << 30, 1 << 30, 0.5, 0).size(), 1u);
}

TEST(SimplifyPolyline, Cases) {
  EXPECT_EQ(simplify_polyline({{0, 0}, {5, 5}}, 1), (std::vector<Point>{{0, 0}, {5, 5}}));
  EXPECT_EQ(simplify_polyline({{0, 0}, {1, 0.4}, {2, 0}}, 0.5), (std::vector<Point>{{0, 0}, {2, 0}}));
  EXPECT_EQ(simplify_polyline({{0, 0}, {1, 2}, {2, 0}}, 0.5), (std::vector<Point>{{0, 0}, {1, 2}, {2, 0}}));
  // Equal maxima: the first one splits.
  EXPECT_EQ(simplify_polyline({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5),
            (std::vector<Point>{{0, 0}, {1, 1}, {3, 0}}));
  // A closed chord measures by the distance to its start.
  EXPECT_EQ(simplify_polyline({{0, 0}, {0.2, 0}, {3, 0}, {0, 0}}, 1), (std::vector<Point>{{0, 0}, {3, 0}, {0, 0}}));
}

}  // namespace
}  // namespace qw::geom

namespace qw::geom {
namespace {

TEST(TraceMask, LargeStaircaseOutline) {
  // A diagonal edge across a large mask: an outline of tens of thousands of
  // points that a tolerance below half a pixel keeps almost whole.
  const int n = 3000;
  std::vector<unsigned char> m(std::size_t(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x <= y; ++x) m[std::size_t(y) * n + x] = 1;
  auto polys = trace_mask_outlines(m, n, n, 0.1, 1);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_GT(polys[0].size(), std::size_t(2 * n));
  auto coarse = trace_mask_outlines(m, n, n, 1, 1);
  ASSERT_EQ(coarse.size(), 1u);
  EXPECT_EQ(coarse[0].size(), 3u);
}

}  // namespace
}  // namespace qw::geom
