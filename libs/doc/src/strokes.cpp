/*
 * Turns stroke settings into geometry: striped, wavy and hashed outlines, and arrowheads together
 * with a path shortened to meet them. Each head is drawn in a local frame measured in stroke
 * weights, with its tip at the origin, and a transform carries it to the end of the line. Apart
 * from that, the code tells whether an item or its nested group members use transparency, maps
 * file extensions to media types and makes a blank anchored object. The functions share no mutable
 * state.
 */
#include "qw/doc/strokes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qw/base/ascii.hpp"
#include "qw/geom/bezier.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/geom/stroke_effects.hpp"

namespace qw::doc {
namespace {

constexpr double kArcAccuracy = 0.001;

std::vector<StrokeBand> bands(std::initializer_list<StrokeBand> list) { return list; }

// ---- arrowheads ----

struct HeadSpec {
  bool filled;
  double setback;  // in units of K
};

// The setback must fit the shape drawn in head_path. The barbed head's notch lies at x = -3.4 and
// its setback is 3.4, while the triangles end at -4.5 and are cut at 4, so the line reaches half a
// unit into them. A setback of 0 leaves the line running up to the tip.
HeadSpec head_spec(Arrowhead head) {
  switch (head) {
    case Arrowhead::kSimpleWide: return {false, 0.5};
    case Arrowhead::kSimple: return {false, 0.5};
    case Arrowhead::kTriangle: return {true, 4};
    case Arrowhead::kTriangleWide: return {true, 4};
    case Arrowhead::kBarbed: return {true, 3.4};
    case Arrowhead::kCurved: return {true, 3.6};
    case Arrowhead::kCircle: return {false, 2.2};
    case Arrowhead::kCircleSolid: return {true, 0};
    case Arrowhead::kSquare: return {false, 2};
    case Arrowhead::kSquareSolid: return {true, 0};
    case Arrowhead::kBar: return {true, 0};
    case Arrowhead::kNone: break;
  }
  return {false, 0};
}

// A circle around the origin of cubic arcs within 0.01 of the true circle:
// a quarter arc strays about 2.7e-4 of the radius, and the error falls with
// the sixth power of the arc's angle.
void add_circle(geom::CurvePath& out, double r, const Transform& m) {
  // With r = 10 the error is 0.0027 and four arcs do. With r = 100 it is 0.027, so n doubles to 8
  // and the error drops by 64 to about 0.0004. The cap on n keeps a huge radius from looping on.
  int n = 4;
  while (2.7e-4 * std::pow(4.0 / n, 6) * r > 0.01 && n < 4096) n *= 2;
  double step = 2 * std::numbers::pi / n;
  // The handle length as a fraction of the radius; for a quarter arc it is about 0.5523.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double a) { return Point{r * std::cos(a), r * std::sin(a)}; };
  out.move_to(m.apply(at(0)));
  for (int i = 0; i < n; ++i) {
    double a0 = i * step, a1 = (i + 1) * step;
    Point p0 = at(a0), p1 = at(a1);
    // The handles follow the tangents: the radius vector turned by 90 degrees and scaled by k,
    // forward from the start of the arc and backward from its end.
    Point c1{p0.x - k * p0.y, p0.y + k * p0.x};
    Point c2{p1.x + k * p1.y, p1.y - k * p1.x};
    out.curve_to(m.apply(c1), m.apply(c2), m.apply(p1));
  }
  out.close_path();
}

// The head's shape in the local frame (units of K), mapped by `m`.
geom::CurvePath head_path(Arrowhead head, double k, const Transform& m) {
  geom::CurvePath out;
  // Scales to the stroke first and then applies m, so m needs only to turn and move the shape.
  auto pt = [&](double x, double y) { return m.apply({x * k, y * k}); };
  auto poly = [&](std::initializer_list<Point> pts, bool closed) {
    bool first = true;
    for (Point p : pts) {
      if (first) out.move_to(pt(p.x, p.y));
      else out.line_to(pt(p.x, p.y));
      first = false;
    }
    if (closed) out.close_path();
  };
  // The line comes in from negative x and the tip points to positive x. Circles and squares are
  // centred on the end point instead, so they reach past it by 2.2 or 2 units.
  switch (head) {
    case Arrowhead::kSimpleWide: poly({{-3, 3.6}, {-0.5, 0}, {-3, -3.6}}, false); break;
    case Arrowhead::kSimple: poly({{-4, 2.5}, {-0.5, 0}, {-4, -2.5}}, false); break;
    case Arrowhead::kTriangle: poly({{0, 0}, {-4.5, 2}, {-4.5, -2}}, true); break;
    case Arrowhead::kTriangleWide: poly({{0, 0}, {-4.5, 3.2}, {-4.5, -3.2}}, true); break;
    case Arrowhead::kBarbed: poly({{0, 0}, {-5, 2.6}, {-3.4, 0}, {-5, -2.6}}, true); break;
    case Arrowhead::kCurved:
      out.move_to(pt(0, 0));
      out.quad_to(pt(-2.2, 0.6), pt(-5, 2.8));
      out.quad_to(pt(-3.8, 1), pt(-3.6, 0));
      out.quad_to(pt(-3.8, -1), pt(-5, -2.8));
      out.quad_to(pt(-2.2, -0.6), pt(0, 0));
      out.close_path();
      break;
    // Open and solid variants share one outline; the filled flag from head_spec sets them apart.
    case Arrowhead::kCircle:
    case Arrowhead::kCircleSolid: add_circle(out, 2.2 * k, m); break;
    case Arrowhead::kSquare:
    case Arrowhead::kSquareSolid: poly({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, true); break;
    case Arrowhead::kBar: poly({{-0.5, -3}, {0.5, -3}, {0.5, 3}, {-0.5, 3}}, true); break;
    case Arrowhead::kNone: break;
  }
  return out;
}

Point end_point(const geom::Segment& s) { return s.end(); }

// The derivative at the start (at_start) or at the end of the segment.
Point end_direction(const geom::Segment& s, bool at_start) {
  const auto& p = s.pts;
  Point d;
  switch (s.kind) {
    case geom::Segment::Kind::kLine: d = p[1] - p[0]; break;
    case geom::Segment::Kind::kQuad: d = (at_start ? p[1] - p[0] : p[2] - p[1]) * 2; break;
    case geom::Segment::Kind::kCubic: d = (at_start ? p[1] - p[0] : p[3] - p[2]) * 3; break;
  }
  // A control point lying on its end point makes the derivative zero, so the chord from start to
  // end stands in. It can be zero as well when all the points coincide, which arrowhead_outline
  // handles.
  if (geom::length(d) < 1e-9) d = end_point(s) - s.start();
  return d;
}

// The part of the segment between parameters t0 and t1, of the same kind.
geom::Segment sub_segment(const geom::Segment& s, double t0, double t1) {
  const auto& p = s.pts;
  switch (s.kind) {
    case geom::Segment::Kind::kLine:
      return geom::Segment::line(geom::lerp(p[0], p[1], t0), geom::lerp(p[0], p[1], t1));
    case geom::Segment::Kind::kQuad: {
      // The control point of the piece: where the tangents at its ends meet,
      // found by blossoming the quadratic at (t0, t1).
      auto blossom = [&](double a, double b) {
        Point q0 = geom::lerp(p[0], p[1], a), q1 = geom::lerp(p[1], p[2], a);
        return geom::lerp(q0, q1, b);
      };
      return geom::Segment::quad(s.eval(t0), blossom(t0, t1), s.eval(t1));
    }
    case geom::Segment::Kind::kCubic:
      return geom::Segment::cubic(s.to_cubic().subsegment(t0, t1));
  }
  return s;
}

}  // namespace

// Each pair is an offset and a width as fractions of the full weight, and the gaps are what is
// left over. Thick-thin covers 0 to 0.5 and 0.75 to 1, leaving a quarter empty. Kinds that aren't
// made of bands give nullopt.
std::optional<std::vector<StrokeBand>> stroke_bands(const StrokeType& type) {
  switch (type.kind()) {
    case StrokeKind::kThickThin: return bands({{0, 0.5}, {0.75, 0.25}});
    case StrokeKind::kThinThick: return bands({{0, 0.25}, {0.5, 0.5}});
    case StrokeKind::kThinThin: return bands({{0, 1.0 / 3}, {2.0 / 3, 1.0 / 3}});
    case StrokeKind::kThickThick: return bands({{0, 0.4}, {0.6, 0.4}});
    case StrokeKind::kThinThickThin: return bands({{0, 0.2}, {0.35, 0.3}, {0.8, 0.2}});
    case StrokeKind::kThickThinThick: return bands({{0, 0.35}, {0.45, 0.1}, {0.65, 0.35}});
    case StrokeKind::kStripes: return std::get<StrokeType::Stripes>(type.value).bands;
    default: return std::nullopt;
  }
}

std::optional<geom::CurvePath> stroke_path_by_type(const StrokeType& type,
                                                   const geom::CurvePath& path, double weight,
                                                   double tolerance, Join join, double miter_limit) {
  // Wavy and hashed strokes have no bands, so they must be taken out before stroke_bands answers
  // nullopt for them. They use neither the join nor the miter limit.
  if (type.kind() == StrokeKind::kWavy) return geom::wavy_stroke_outline(path, weight, tolerance);
  if (type.kind() == StrokeKind::kHashed)
    return geom::hashed_stroke_outline(path, weight, tolerance);
  auto b = stroke_bands(type);
  if (!b) return std::nullopt;
  std::vector<geom::StrokeBand> geo;
  geo.reserve(b->size());
  for (const StrokeBand& band : *b) geo.push_back({band.offset, band.width});
  const geom::LineJoin line_join = join == Join::kRound   ? geom::LineJoin::kRound
                                   : join == Join::kBevel ? geom::LineJoin::kBevel
                                                          : geom::LineJoin::kMiter;
  return geom::striped_stroke_outline(path, geo, weight, tolerance, line_join, miter_limit);
}

std::optional<ArrowheadOutline> arrowhead_outline(const geom::CurvePath& path,
                                                  const Stroke& stroke, bool all_closed) {
  if (all_closed || (stroke.start == Arrowhead::kNone && stroke.end == Arrowhead::kNone))
    return std::nullopt;
  std::vector<geom::Segment> segs = geom::path_segments(path);
  if (segs.empty()) return std::nullopt;
  // Heads stop shrinking below a weight of 0.5, so a line of weight 0.1 gets the head of a 0.5
  // line.
  const double k = std::max(stroke.weight, 0.5);
  ArrowheadOutline out;

  for (bool at_start : {true, false}) {
    Arrowhead head = at_start ? stroke.start : stroke.end;
    if (head == Arrowhead::kNone) continue;
    // A reference into segs, so the cut below shows up when the path is rebuilt. In a path of one
    // segment both passes work on the same one: a line of length 10 and weight 1 with triangles at
    // both ends is cut to 6, then to 2. Each tip is read before its own end is cut.
    geom::Segment& seg = at_start ? segs.front() : segs.back();
    Point tip = at_start ? seg.start() : end_point(seg);
    Point dir = end_direction(seg, at_start);
    // The derivative at the start points into the path, but the head must point out of it.
    if (at_start) dir = dir * -1;
    double len = geom::length(dir);
    // A segment shrunk to a point has no direction; the x axis is used rather than dividing by
    // zero.
    dir = len < 1e-12 ? Point{1, 0} : dir * (1 / len);
    // Turns the local x axis onto dir and puts the local origin on the tip.
    Transform m{dir.x, dir.y, -dir.y, dir.x, tip.x, tip.y};
    HeadSpec spec = head_spec(head);
    out.heads.push_back({spec.filled, 0.9 * k, head_path(head, k, m)});

    double setback = spec.setback * k;
    double arc = seg.arclen(kArcAccuracy);
    if (setback > 0 && arc >= 1e-9) {
      // At least a tenth of the segment survives, so it never vanishes or turns around: with an
      // arc length of 3 and a setback of 4, only 2.7 is cut. Neighbouring segments are not
      // shortened to make up the rest.
      double cut = std::min(setback, 0.9 * arc);
      if (at_start) seg = sub_segment(seg, seg.inv_arclen(cut, kArcAccuracy), 1);
      else seg = sub_segment(seg, 0, seg.inv_arclen(arc - cut, kArcAccuracy));
    }
  }

  Point last{};
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const geom::Segment& s = segs[i];
    // A gap between one segment's end and the next one's start marks a new subpath. Cuts touch
    // only the very first start and the very last end, so they open no gaps in between.
    if (i == 0 || geom::distance(s.start(), last) > 1e-6) out.path.move_to(s.start());
    switch (s.kind) {
      case geom::Segment::Kind::kLine: out.path.line_to(s.pts[1]); break;
      case geom::Segment::Kind::kQuad: out.path.quad_to(s.pts[1], s.pts[2]); break;
      case geom::Segment::Kind::kCubic: out.path.curve_to(s.pts[1], s.pts[2], s.pts[3]); break;
    }
    last = end_point(s);
  }
  return out;
}

namespace {

bool uses_transparency_at(const Item& item, int depth) {
  // Any single hit is enough, and the item's own settings are tested before its children. Feather
  // has an amount instead of a switch, so it counts when above zero.
  if (item.opacity < 1.0f) return true;
  if (item.blend != BlendMode::kNormal) return true;
  const Effects& e = item.extras->effects;
  if (e.drop_shadow.on || e.inner_shadow.on || e.outer_glow.on || e.gradient_feather.on ||
      e.inner_glow.on || e.bevel.on || e.satin.on || e.directional_feather.on || e.feather > 0)
    return true;
  if (item.knockout) return true;
  // The depth limit bounds the recursion through nested groups.
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items)
      if (uses_transparency_at(*child, depth + 1)) return true;
  return false;
}

}  // namespace

bool item_uses_transparency(const Item& item) { return uses_transparency_at(item, 0); }

std::optional<std::string_view> media_type_for_file_name(std::string_view file_name) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"mp4", "video/mp4"},  {"m4v", "video/mp4"},  {"mov", "video/quicktime"},
      {"ogv", "video/ogg"},  {"webm", "video/webm"}, {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},  {"wav", "audio/wav"},  {"ogg", "audio/ogg"},
      {"oga", "audio/ogg"},  {"aac", "audio/aac"},
  };
  // Only the part after the last dot counts, in any letter case: "a.b.MP4" gives "video/mp4". A
  // name without a dot, or ending in one, gives nullopt.
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string ext = lower_ascii(file_name.substr(dot + 1));
  // The returned view points into the static table, so it stays valid after the call.
  for (auto [e, type] : kTypes)
    if (e == ext) return type;
  return std::nullopt;
}

AnchoredObject default_anchored_object() {
  AnchoredObject object;
  // The item pointer is filled with an empty rectangle at the origin, with zero for both ids.
  object.item = new_item(ItemId{0}, LayerId{0}, Shape::kRectangle, geom::make_rect_path({0, 0}, {0, 0}));
  return object;
}

}  // namespace qw::doc
