/*
 * Combines the filled areas of paths. apply_path_boolean turns each path into an operand, folds
 * the operands together two at a time and converts the outcome back to closed sub-paths. Every
 * such step goes through combine, where one Combiner records which source curve each polygon
 * vertex came from and later reads that record to recover curves from the solution. Both operands
 * must therefore be added to the same Combiner before restore is called.
 */
#include "qw/geom/boolean.hpp"

#include <clipper.hpp>

#include <cmath>
#include <map>
#include <utility>

#include "flatten.hpp"
#include "qw/base/log.hpp"
#include "qw/geom/path_data.hpp"

// The outlines are flattened within the accuracy, combined by Clipper on
// integer coordinates under the non-zero rule, and the result's runs of
// vertices that lie on one source curve are given back that curve's exact
// portion. Clipper never sees a curve, so shared edges, touching corners
// and identical operands are ordinary polygon cases for it.

namespace qw::geom {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// Integer units per point: coordinates are held to 0.01 pt.
constexpr double kScale = 100;

// A straight source needs no exact portion: its runs are restored as plain lines.
struct SourceCurve {
  CubicBez cubic;
  bool straight = false;
};

// One place on one source curve, named by its index in sources_. A vertex can have several: a
// corner is t = 1 of one curve and t = 0 of the next.
struct Candidate {
  std::size_t source;
  double t;
};

using VertexKey = std::pair<cInt, cInt>;

class Combiner {
 public:
  explicit Combiner(double accuracy) : tolerance_(accuracy / 2) {}

  ClipperLib::Paths add(const BooleanOperand& operand) {
    ClipperLib::Paths paths;
    for (const BooleanOutline& outline : operand.outlines) {
      // One point that fails the check leaves the whole outline out of the operation.
      if (!usable(outline)) continue;
      ClipperLib::Path ring;
      Point cur = outline.start;
      for (const BooleanCurve& c : outline.curves) {
        CubicBez cubic{cur, c.c1, c.c2, c.end};
        std::size_t id = sources_.size();
        sources_.push_back({cubic, is_straight_segment(cubic)});
        int steps = detail::flatten_steps(cubic, tolerance_);
        for (int j = 0; j <= steps; ++j) {
          double t = double(j) / steps;
          // The last vertex is p3 itself, from which the next curve starts, so both curves are
          // recorded under the same key.
          IntPoint ip = quantise(j == steps ? cubic.p3 : cubic.eval(t));
          candidates_[{ip.X, ip.Y}].push_back({id, t});
          // The first vertex repeats the end of the previous curve. It is recorded as a candidate
          // but enters the ring only for the outline's first curve.
          if (j > 0 || ring.empty()) ring.push_back(ip);
        }
        cur = c.end;
      }
      if (ring.size() >= 3) paths.push_back(std::move(ring));
    }
    return paths;
  }

  BooleanOperand restore(const ClipperLib::Paths& solution) const {
    BooleanOperand out;
    for (const ClipperLib::Path& ring : solution) {
      if (ring.size() < 3) continue;
      out.outlines.push_back(restore_ring(ring));
    }
    return out;
  }

 private:
  static bool usable(const BooleanOutline& o) {
    auto ok = detail::is_clipper_safe;
    if (o.curves.empty() || !ok(o.start)) return false;
    for (const BooleanCurve& c : o.curves)
      if (!ok(c.c1) || !ok(c.c2) || !ok(c.end)) return false;
    return true;
  }

  // Rounds to the nearest hundredth: 12.346 becomes 1235 and comes back as 12.35. A coordinate
  // moves by up to 0.005, which is why restored curves have their ends adjusted.
  static IntPoint quantise(Point p) { return IntPoint(cInt(std::llround(p.x * kScale)), cInt(std::llround(p.y * kScale))); }
  static Point dequantise(IntPoint p) { return {double(p.X) / kScale, double(p.Y) / kScale}; }

  std::vector<Candidate> lookup(IntPoint p) const {
    auto it = candidates_.find({p.X, p.Y});
    return it == candidates_.end() ? std::vector<Candidate>{} : it->second;
  }

  // Gives each edge of the ring the source curve it follows, gathers consecutive edges on the same
  // curve into runs, and writes one curve or line per run.
  BooleanOutline restore_ring(const ClipperLib::Path& ring) const {
    std::size_t m = ring.size();
    std::vector<std::vector<Candidate>> cands(m);
    for (std::size_t i = 0; i < m; ++i) cands[i] = lookup(ring[i]);
    // A crossing point made by Clipper lies on the curves of its neighbours;
    // it joins their runs when it is close enough to them.
    std::vector<std::vector<Candidate>> extra(m);
    // The flattening error of up to the full accuracy plus two grid units: an accuracy of 0.1
    // gives 0.12.
    double reach = tolerance_ * 2 + 2 / kScale;
    for (std::size_t i = 0; i < m; ++i) {
      // Finds for new crossings are collected in extra and added after the loop, so a crossing
      // next to another one does not inherit its neighbour's finds and the result does not depend
      // on the order of visiting.
      if (!cands[i].empty()) continue;
      Point q = dequantise(ring[i]);
      for (std::size_t nb : {(i + m - 1) % m, (i + 1) % m})
        for (const Candidate& c : cands[nb]) {
          Nearest n = sources_[c.source].cubic.nearest(q, 1e-6);
          if (std::sqrt(n.distance_sq) <= reach) extra[i].push_back({c.source, n.t});
        }
    }
    for (std::size_t i = 0; i < m; ++i) cands[i].insert(cands[i].end(), extra[i].begin(), extra[i].end());

    // The source curve an edge follows, with its parameters at both ends.
    struct Label {
      bool on_curve = false;
      std::size_t source = 0;
      double t0 = 0, t1 = 0;
    };
    std::vector<Label> labels(m);
    // Edge i runs from vertex i to the next, wrapping at the end. It follows a curve when both
    // vertices lie on it at different parameters; the first match is taken.
    for (std::size_t i = 0; i < m; ++i) {
      const auto& a = cands[i];
      const auto& b = cands[(i + 1) % m];
      for (const Candidate& ca : a) {
        for (const Candidate& cb : b)
          if (ca.source == cb.source && ca.t != cb.t) {
            labels[i] = {true, ca.source, ca.t, cb.t};
            break;
          }
        if (labels[i].on_curve) break;
      }
    }
    // Exact comparison of the parameters works because both are read from the candidates of the
    // shared vertex. The direction must also match, so an edge that doubles back along the curve
    // starts a new run.
    auto continues = [&](std::size_t prev, std::size_t next) {
      const Label& p = labels[prev];
      const Label& n = labels[next];
      return p.on_curve && n.on_curve && p.source == n.source && p.t1 == n.t0 &&
             ((p.t1 > p.t0) == (n.t1 > n.t0));
    };
    // Start at the beginning of a run so that no run wraps around.
    std::size_t first = 0;
    for (std::size_t i = 0; i < m; ++i)
      if (!continues((i + m - 1) % m, i)) {
        first = i;
        break;
      }

    auto position = [&](std::size_t i) { return dequantise(ring[i % m]); };
    BooleanOutline outline;
    outline.start = position(first);
    Point cur = outline.start;
    std::size_t i = first;
    std::size_t done = 0;
    // done counts the edges covered, while i may pass m and is reduced modulo m wherever it is
    // used.
    while (done < m) {
      const Label& l = labels[i % m];
      std::size_t j = i;  // the run covers edges i .. j
      std::size_t len = 1;
      while (len < m - done && continues(j % m, (j + 1) % m)) ++j, ++len;
      // The last run ends on the stored start, which closes the outline exactly.
      Point end = (j + 1) % m == first ? outline.start : position(j + 1);
      const SourceCurve* src = l.on_curve ? &sources_[l.source] : nullptr;
      if (src && !src->straight && len >= 1) {
        // Edges labelled 0.25 to 0.5 and 0.5 to 0.75 become the single portion 0.25 to 0.75. When
        // the ring runs against the source curve, t0 is the larger and the portion comes out
        // reversed.
        CubicBez piece = src->cubic.subsegment(l.t0, labels[j % m].t1);
        // The exact curve, its ends moved onto the ring's vertices.
        Point d0 = cur - piece.p0, d1 = end - piece.p3;
        // Each control point moves with its own end, which keeps the tangent directions there.
        outline.curves.push_back({piece.p1 + d0, piece.p2 + d1, end});
      } else {
        // Control points on the ends mark a straight line. A run along a straight source becomes
        // one line without its intermediate vertices.
        outline.curves.push_back({cur, end, end});
      }
      cur = end;
      done += len;
      i = j + 1;
    }
    return outline;
  }

  double tolerance_;
  std::vector<SourceCurve> sources_;
  std::map<VertexKey, std::vector<Candidate>> candidates_;
};

BooleanOperand combine(const BooleanOperand& a, const BooleanOperand& b, ClipperLib::ClipType type,
                       double accuracy) {
  try {
    Combiner combiner(accuracy);
    ClipperLib::Paths subject = combiner.add(a);
    ClipperLib::Paths clip = combiner.add(b);
    ClipperLib::Clipper clipper;
    // Asks Clipper for polygons that do not touch themselves at a vertex, at the price of extra
    // work.
    clipper.StrictlySimple(true);
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    if (!clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
      // A failure is logged and gives an empty operand, which callers cannot tell from a result
      // without area.
      log::warn("quirewright_geom::boolean", "path operation failed; no area left");
      return {};
    }
    return combiner.restore(solution);
  } catch (const std::exception& e) {
    log::warn("quirewright_geom::boolean", "path operation failed: {}", e.what());
    return {};
  }
}

BooleanOperand running_union(const std::vector<BooleanOperand>& ops, std::size_t from, std::size_t to) {
  BooleanOperand r;
  // While nothing has been gathered the operand is taken over as it is, so a single path keeps its
  // curves untouched by Clipper. An empty range gives an empty operand.
  for (std::size_t k = from; k < to; ++k) r = r.empty() ? ops[k] : boolean_union(r, ops[k], kBooleanAccuracy);
  return r;
}

}  // namespace

std::optional<PathfinderOp> pathfinder_op_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kPathfinderOpNames.size(); ++i)
    if (kPathfinderOpNames[i] == name) return static_cast<PathfinderOp>(i);
  return std::nullopt;
}

BooleanOperand path_data_to_boolean_operand(const PathData& data) {
  BooleanOperand op;
  for (const SubPath& sub : data.subpaths) {
    std::size_t n = sub.anchors.size();
    if (n < 2) continue;
    BooleanOutline o;
    o.start = sub.anchors[0].p;
    // Runs over all n anchors whether or not the sub-path is closed, so an open one is closed from
    // its last anchor to its first. Fewer than two anchors enclose nothing and are skipped.
    for (std::size_t k = 0; k < n; ++k) {
      const AnchorRepr& a = sub.anchors[k];
      const AnchorRepr& b = sub.anchors[(k + 1) % n];
      o.curves.push_back({a.out, b.in, b.p});
    }
    op.outlines.push_back(std::move(o));
  }
  return op;
}

std::optional<PathData> boolean_operand_to_path_data(const BooleanOperand& operand) {
  PathData data;
  for (const BooleanOutline& o : operand.outlines) {
    if (o.curves.empty()) continue;
    SubPath sub;
    sub.closed = true;
    sub.anchors.push_back(AnchorRepr::corner(o.start));
    for (const BooleanCurve& c : o.curves) {
      // A curve's first control point belongs to the anchor before it and the second to the anchor
      // it reaches, whose leaving handle stays retracted until the next curve sets it.
      sub.anchors.back().out = c.c1;
      sub.anchors.push_back({c.end, c.c2, c.end, AnchorKind::kCorner});
    }
    auto& a = sub.anchors;
    // The outline returns to its start, so the last anchor repeats the first; its arriving handle
    // moves there and the copy goes.
    if (a.size() > 2 && distance(a.back().p, a.front().p) < 1e-6) {
      a.front().in = a.back().in;
      a.pop_back();
    }
    derive_anchor_kinds(a);
    data.subpaths.push_back(std::move(sub));
  }
  // No area left is reported as no path at all.
  if (data.subpaths.empty()) return std::nullopt;
  return data;
}

BooleanOperand boolean_union(const BooleanOperand& a, const BooleanOperand& b, double accuracy) {
  return combine(a, b, ClipperLib::ctUnion, accuracy);
}
BooleanOperand boolean_difference(const BooleanOperand& a, const BooleanOperand& b, double accuracy) {
  return combine(a, b, ClipperLib::ctDifference, accuracy);
}
BooleanOperand boolean_intersection(const BooleanOperand& a, const BooleanOperand& b, double accuracy) {
  return combine(a, b, ClipperLib::ctIntersection, accuracy);
}

std::optional<PathData> apply_path_boolean(PathfinderOp op, const std::vector<PathData>& paths) {
  if (paths.empty()) return std::nullopt;
  std::vector<BooleanOperand> ops;
  for (const PathData& p : paths) ops.push_back(path_data_to_boolean_operand(p));
  std::size_t m = ops.size();
  BooleanOperand result;
  switch (op) {
    case PathfinderOp::kAdd:
      result = running_union(ops, 0, m);
      break;
    // The first path minus the union of the others; with nothing to take away it passes through
    // unchanged.
    case PathfinderOp::kSubtract: {
      BooleanOperand r = running_union(ops, 1, m);
      result = r.empty() ? ops[0] : boolean_difference(ops[0], r, kBooleanAccuracy);
      break;
    }
    case PathfinderOp::kIntersect:
      result = ops[0];
      for (std::size_t k = 1; k < m && !result.empty(); ++k)
        result = boolean_intersection(result, ops[k], kBooleanAccuracy);
      break;
    case PathfinderOp::kExclude:
      result = ops[0];
      for (std::size_t k = 1; k < m; ++k) {
        BooleanOperand first = boolean_difference(result, ops[k], kBooleanAccuracy);
        BooleanOperand second = boolean_difference(ops[k], result, kBooleanAccuracy);
        // The two differences do not overlap, so their outlines are simply put together. Repeated
        // over the paths, this keeps what an odd number of them cover: an area shared by all of
        // three stays, one shared by just two goes.
        first.outlines.insert(first.outlines.end(), second.outlines.begin(), second.outlines.end());
        result = std::move(first);
      }
      break;
    // The reverse of subtracting: the last path is kept, minus the union of those before it.
    case PathfinderOp::kMinusBack: {
      BooleanOperand r = running_union(ops, 0, m - 1);
      result = r.empty() ? ops[m - 1] : boolean_difference(ops[m - 1], r, kBooleanAccuracy);
      break;
    }
  }
  return boolean_operand_to_path_data(result);
}

}  // namespace qw::geom
