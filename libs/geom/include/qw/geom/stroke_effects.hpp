#pragma once
// Outlines of the stroke types drawn from geometry: wavy, hashed and banded
// strokes, as paths that, filled under the non-zero rule, show the stroke.
// Also the path offset and the stroker they are built from.
#include <cstdint>
#include <vector>

#include "qw/geom/curve_path.hpp"

namespace qw::geom {

// A point on a path and the unit tangent there; the normal is (−ty, tx).
struct PathSample {
  Point point;
  Point tangent;
  bool operator==(const PathSample&) const = default;
};

// Samples every `spacing` points of arc length from the start, counted
// continuously over all sub-paths; a spacing that is not positive gives none.
std::vector<PathSample> sample_path_at_spacing(const CurvePath& path, double spacing);

// The cubic moved by `d` along its normal (−ty, tx), as a MoveTo and curves
// within `accuracy`.
CurvePath offset_cubic(const CubicBez& c, double d, double accuracy);
enum class LineJoin : std::uint8_t { kMiter, kRound, kBevel };

// Every point moved by −δ·n, sub-path by sub-path: the offset pieces of a
// sub-path joined at its corners, on the outer side as `join` says (a
// miter within `miter_limit`, else a bevel) and cut back to where they
// cross on the inner side; a closed sub-path gives a closed one.
CurvePath offset_bez_path(const CurvePath& path, double delta, double accuracy, LineJoin join = LineJoin::kMiter,
                          double miter_limit = 4);
enum class LineCap : std::uint8_t { kButt, kSquare, kRound };
struct StrokeStyle {
  double width = 1;
  LineJoin join = LineJoin::kMiter;
  LineCap start_cap = LineCap::kButt;
  LineCap end_cap = LineCap::kButt;
  double miter_limit = 4;
  bool operator==(const StrokeStyle&) const = default;
};
// The outline of the path stroked with `style` (no dashes), within `tolerance`.
CurvePath stroke_bez_path(const CurvePath& path, const StrokeStyle& style, double tolerance);

// A stripe across the stroke: start and width as fractions of the weight,
// the start measured from the side opposite the normal.
struct StrokeBand {
  double start = 0;
  double width = 0;
  bool operator==(const StrokeBand&) const = default;
};

CurvePath wavy_stroke_outline(const CurvePath& path, double weight, double tolerance);
CurvePath hashed_stroke_outline(const CurvePath& path, double weight, double tolerance);
// Each band's centre line (the path offset to it, as above) stroked with
// the band's width, butt caps (an open path keeps its ends) and the
// stroke's join.
CurvePath striped_stroke_outline(const CurvePath& path, const std::vector<StrokeBand>& bands, double weight,
                                 double tolerance, LineJoin join = LineJoin::kMiter, double miter_limit = 4);

}  // namespace qw::geom
