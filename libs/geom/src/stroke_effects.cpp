#include "qw/geom/stroke_effects.hpp"

#include <cmath>
#include <numbers>

namespace qw::geom {
namespace {

// A bound on the samples of one path: a path from a damaged file can be
// astronomically long, and its stroke pattern must still finish.
constexpr std::size_t kMaxPathSamples = 1'000'000;

}  // namespace

std::vector<PathSample> sample_path_at_spacing(const CurvePath& path, double spacing) {
  std::vector<PathSample> out;
  // A spacing that is not positive would never advance.
  if (!(spacing > 0) || !std::isfinite(spacing)) return out;
  double d = 0;
  for (const Segment& seg : path_segments(path)) {
    double len = seg.arclen(0.001);
    if (!(len >= 1e-9) || !std::isfinite(len)) continue;
    while (d <= len && out.size() < kMaxPathSamples) {
      double t = seg.inv_arclen(d, 0.001);
      Point deriv = seg.deriv(t);
      double dl = length(deriv);
      if (dl > 1e-12) out.push_back({seg.eval(t), deriv * (1 / dl)});
      d += spacing;
    }
    d -= len;
  }
  return out;
}

CurvePath offset_bez_path(const CurvePath& path, double delta, double accuracy) {
  if (std::abs(delta) < 1e-9) return path;
  CurvePath out;
  for (const Segment& seg : path_segments(path)) {
    CubicBez c = seg.to_cubic();
    if (distance(c.p0, c.p3) < 1e-9 && distance(c.p0, c.p1) < 1e-9) continue;
    CurvePath piece = offset_cubic(c, -delta, accuracy);
    if (!out.empty() && !piece.empty()) piece.commands.front().verb = PathCommand::Verb::kLineTo;
    out.append(piece);
  }
  return out;
}

CurvePath wavy_stroke_outline(const CurvePath& path, double weight, double tolerance) {
  double wavelength = std::fmax(4 * weight, 2);
  auto samples = sample_path_at_spacing(path, wavelength * 0.0625);
  if (samples.empty()) return {};
  CurvePath wave;
  wave.move_to(samples[0].point);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    Point n{-samples[i].tangent.y, samples[i].tangent.x};
    double swing = std::sin(double(i) * 0.0625 * 2 * std::numbers::pi) * weight * 0.33;
    wave.line_to(samples[i].point + n * swing);
  }
  return stroke_bez_path(wave, {weight / 3, LineJoin::kRound, LineCap::kRound, LineCap::kRound, 4}, tolerance);
}

CurvePath hashed_stroke_outline(const CurvePath& path, double weight, double tolerance) {
  auto samples = sample_path_at_spacing(path, std::fmax(0.6 * weight, 1));
  CurvePath ticks;
  for (const PathSample& s : samples) {
    Point n{-s.tangent.y, s.tangent.x};
    ticks.move_to(s.point - n * (0.5 * weight));
    ticks.line_to(s.point + n * (0.5 * weight));
  }
  if (ticks.empty()) return {};
  return stroke_bez_path(ticks, {std::fmax(0.18 * weight, 0.25), LineJoin::kRound, LineCap::kButt, LineCap::kButt, 4},
                         tolerance);
}

CurvePath striped_stroke_outline(const CurvePath& path, const std::vector<StrokeBand>& bands, double weight,
                                 double tolerance) {
  CurvePath out;
  for (const StrokeBand& band : bands) {
    if (!(band.width > 0)) continue;
    CurvePath centre = offset_bez_path(path, (0.5 - band.start - band.width / 2) * weight, tolerance);
    out.append(stroke_bez_path(centre, {band.width * weight, LineJoin::kMiter, LineCap::kButt, LineCap::kButt, 4},
                               tolerance));
  }
  return out;
}

}  // namespace qw::geom
