/*
 * Holds the quick bounds of a curve path against the exact ones, which serve as the reference, so
 * no expected box is written down. A table of awkward paths comes first, then 2000 random ones
 * from a fixed seed. Both parts compare through the same helper, which accepts two missing boxes
 * as equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "qw/geom/curve_path.hpp"

namespace qw::geom {
namespace {

// NaN differs from itself under ==, so two NaN sides need their own test. Zeros of opposite sign
// count as equal here.
bool same_number(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same_box(const std::optional<Box>& a, const std::optional<Box>& b) {
  // Settles the missing boxes first, so the dereferences below have a value on both sides. One box
  // present and one missing is a mismatch.
  if (!a || !b) return !a && !b;
  return same_number(a->x0, b->x0) && same_number(a->y0, b->y0) && same_number(a->x1, b->x1) &&
         same_number(a->y1, b->y1);
}

// The quick bounds are the exact ones on paths where few curves need
// solving (glyph-like), where many do (random control points), and on the
// awkward ones below.
TEST(FastPathBounds, EqualTheExactBounds) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    CurvePath path;
  };
  auto path_of = [](std::initializer_list<PathCommand> commands) {
    CurvePath p;
    p.commands = commands;
    return p;
  };
  // In the arch the control points at y = -10 pull the curve to -7.5, three quarters of the way,
  // so neither the end points nor the control points give its box. Near 1e12 neighbouring doubles
  // are about 0.0001 apart, which makes rounding differences between the two methods show.
  const Case cases[] = {
      {"empty", {}},
      {"moves only", path_of({PathCommand::move_to({3, 4}), PathCommand::move_to({-1, 9})})},
      {"an arch over its end points",
       path_of({PathCommand::move_to({0, 0}), PathCommand::curve_to({0, -10}, {10, -10}, {10, 0})})},
      {"control point on the extreme of the end points",
       path_of({PathCommand::move_to({0, 0}), PathCommand::curve_to({5, 0}, {5, 5}, {10, 5}),
                PathCommand::line_to({10, 10}), PathCommand::close_path()})},
      {"an extremum just after the start",
       path_of({PathCommand::move_to({100, 0}), PathCommand::curve_to({100 - 1e-12, 1}, {300, 2}, {0, 3})})},
      {"a quadratic bulge", path_of({PathCommand::move_to({0, 0}), PathCommand::quad_to({5, 20}, {10, 0})})},
      {"far from the origin",
       path_of({PathCommand::move_to({1e12, 1e12}), PathCommand::curve_to({1e12 + 1, 1e12 + 3}, {1e12 + 2, 1e12 - 1},
                                                                          {1e12 + 3, 1e12})})},
      {"a number that is not one",
       path_of({PathCommand::move_to({0, 0}), PathCommand::curve_to({kNan, 1}, {2, 2}, {3, 0})})},
      {"an end that is not a number", path_of({PathCommand::move_to({0, 0}), PathCommand::line_to({kNan, 1})})},
  };
  for (const Case& c : cases) EXPECT_TRUE(same_box(fast_path_bounds(c.path), path_bounds(c.path))) << c.name;

  // Fixed so that a failing round can be run again; the failure message prints it with the round
  // number.
  const unsigned seed = 20261218;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(-500, 500), nudge(-2, 2);
  std::uniform_int_distribution<int> verb(0, 3);
  for (int round = 0; round < 2000; ++round) {
    // Half the paths keep their control points near their end points, as
    // glyph outlines do; the others scatter them.
    const bool glyph_like = round % 2 == 0;
    CurvePath p;
    Point at{coordinate(random), coordinate(random)};
    p.move_to(at);
    for (int k = 0; k < 12; ++k) {
      const Point to{coordinate(random), coordinate(random)};
      // Near means within 2 units on each axis, against coordinates up to 500, so most of a
      // glyph-like curve's reach comes from its end points.
      auto control = [&](Point near) {
        return glyph_like ? Point{near.x + nudge(random), near.y + nudge(random)}
                          : Point{coordinate(random), coordinate(random)};
      };
      switch (verb(random)) {
        case 0:
          p.line_to(to);
          break;
        case 1:
          p.quad_to(control(at), to);
          break;
        case 2:
          p.curve_to(control(at), control(to), to);
          break;
        default:
          p.close_path();
          break;
      }
      at = to;
    }
    // Stops at the first differing path, as the later rounds would mostly repeat the same failure.
    ASSERT_TRUE(same_box(fast_path_bounds(p), path_bounds(p))) << "seed " << seed << ", round " << round;
  }
}

}  // namespace
}  // namespace qw::geom
