#include "qw/geom/curve_path.hpp"

#include <algorithm>

namespace qw::geom {

std::vector<Segment> path_segments(const CurvePath& path, bool keep_zero_close) {
  std::vector<Segment> out;
  Point cur{}, start{};
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        cur = start = c.p;
        break;
      case PathCommand::Verb::kLineTo:
        out.push_back(Segment::line(cur, c.p));
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo:
        out.push_back(Segment::quad(cur, c.c1, c.p));
        cur = c.p;
        break;
      case PathCommand::Verb::kCurveTo:
        out.push_back(Segment::cubic({cur, c.c1, c.c2, c.p}));
        cur = c.p;
        break;
      case PathCommand::Verb::kClosePath:
        if (cur != start || keep_zero_close) out.push_back(Segment::line(cur, start));
        cur = start;
        break;
    }
  }
  return out;
}

std::optional<Box> path_bounds(const CurvePath& path) {
  std::optional<Box> box;
  auto add = [&](const Box& b) {
    if (!box) box = b;
    else box = Box{std::min(box->x0, b.x0), std::min(box->y0, b.y0), std::max(box->x1, b.x1),
                   std::max(box->y1, b.y1)};
  };
  auto segs = path_segments(path);
  for (const Segment& s : segs) add(s.bounds());
  if (segs.empty()) {
    for (const PathCommand& c : path.commands)
      if (c.verb == PathCommand::Verb::kMoveTo) add(Box::from_points(c.p, c.p));
  }
  return box;
}

CurvePath transform_path(const CurvePath& path, const Transform& t) {
  CurvePath out = path;
  for (PathCommand& c : out.commands) {
    c.c1 = t.apply(c.c1);
    c.c2 = t.apply(c.c2);
    c.p = t.apply(c.p);
  }
  return out;
}

}  // namespace qw::geom
