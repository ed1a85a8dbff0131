#pragma once
// The Bézier path value that drawing, hit testing, export and the geometric
// effects work on: a list of move, line, quadratic, cubic and close
// commands.
#include <cstdint>
#include <optional>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/geom/bezier.hpp"

namespace qw::geom {

struct PathCommand {
  enum class Verb : std::uint8_t { kMoveTo, kLineTo, kQuadTo, kCurveTo, kClosePath };
  Verb verb = Verb::kMoveTo;
  Point c1;  // the control point of a quadratic, the first of a cubic
  Point c2;  // the second control point of a cubic
  Point p;   // the end point (unused by ClosePath)
  bool operator==(const PathCommand&) const = default;

  static PathCommand move_to(Point p) { return {Verb::kMoveTo, {}, {}, p}; }
  static PathCommand line_to(Point p) { return {Verb::kLineTo, {}, {}, p}; }
  static PathCommand quad_to(Point c, Point p) { return {Verb::kQuadTo, c, {}, p}; }
  static PathCommand curve_to(Point c1, Point c2, Point p) { return {Verb::kCurveTo, c1, c2, p}; }
  static PathCommand close_path() { return {Verb::kClosePath, {}, {}, {}}; }
};

struct CurvePath {
  std::vector<PathCommand> commands;
  bool operator==(const CurvePath&) const = default;

  bool empty() const { return commands.empty(); }
  void move_to(Point p) { commands.push_back(PathCommand::move_to(p)); }
  void line_to(Point p) { commands.push_back(PathCommand::line_to(p)); }
  void quad_to(Point c, Point p) { commands.push_back(PathCommand::quad_to(c, p)); }
  void curve_to(Point c1, Point c2, Point p) { commands.push_back(PathCommand::curve_to(c1, c2, p)); }
  void close_path() { commands.push_back(PathCommand::close_path()); }
  void append(const CurvePath& o) { commands.insert(commands.end(), o.commands.begin(), o.commands.end()); }
};

// The drawn segments of a path in order. A ClosePath gives the closing line
// back to the sub-path's start only when the current point differs from it
// (always when `keep_zero_close`).
// A drawing command without a preceding MoveTo starts at the current point,
// which begins at (0, 0).
std::vector<Segment> path_segments(const CurvePath& path, bool keep_zero_close = false);

// The exact bounds of the path's segments (curve extrema included); a path
// of move commands only gives the box of its points, an empty path none.
std::optional<Box> path_bounds(const CurvePath& path);
// The box of `path_bounds`, equal to it up to the sign of a zero, found by
// solving for extrema only the curves that reach the extremes of the
// segments' end points: a curve whose points all lie well inside them
// cannot reach past them. Glyph outlines, whose extremes are on their
// points, mostly need no solving at all.
std::optional<Box> fast_path_bounds(const CurvePath& path);

// The winding number of the path around `q`, every sub-path taken as
// closed (as it is filled); a point on the outline may count either way.
int path_winding_number(const CurvePath& path, Point q);

// The path with every point mapped through `t`.
CurvePath transform_path(const CurvePath& path, const Transform& t);

}  // namespace qw::geom
