/*
 * Turns a curve path into polylines, raising quadratics to cubics and sampling each curve at equal
 * parameter steps.
 */
#include "qw/geom/flatten.hpp"

#include "flatten.hpp"

namespace qw::geom {

std::vector<Polyline> flatten_path(const CurvePath& path, double tolerance) {
  std::vector<Polyline> out;
  Point cur{}, start{};
  bool drawing = false;
  auto ensure = [&]() -> Polyline& {
    // A close clears `drawing`, so drawing on without a MoveTo begins a new polyline at the closed
    // one's start.
    if (!drawing) {
      out.push_back({{cur}, false});
      drawing = true;
    }
    return out.back();
  };
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        out.push_back({{c.p}, false});
        drawing = true;
        cur = start = c.p;
        break;
      case PathCommand::Verb::kLineTo:
        ensure().points.push_back(c.p);
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo:
      case PathCommand::Verb::kCurveTo: {
        CubicBez cubic = c.verb == PathCommand::Verb::kQuadTo ? QuadBez{cur, c.c1, c.p}.raise()
                                                              : CubicBez{cur, c.c1, c.c2, c.p};
        Polyline& pl = ensure();
        int steps = detail::flatten_steps(cubic, tolerance);
        // The last point is copied from p3, not evaluated, so rounding cannot shift the joint.
        for (int j = 1; j <= steps; ++j) pl.points.push_back(j == steps ? cubic.p3 : cubic.eval(double(j) / steps));
        cur = c.p;
        break;
      }
      case PathCommand::Verb::kClosePath:
        // Closure is only flagged; the start point is not appended again.
        if (drawing) out.back().closed = true;
        drawing = false;
        cur = start;
        break;
    }
  }
  // A MoveTo with nothing drawn after it leaves one point and is dropped here.
  std::erase_if(out, [](const Polyline& pl) { return pl.points.size() < 2; });
  return out;
}

}  // namespace qw::geom
