/*
 * Cuts and reshapes a sub-path at places given as a segment and a parameter t. take_subpath_head
 * and take_subpath_tail divide the cubic at the cut, and erase_path_stretch and
 * smooth_path_stretch assemble their results from those two pieces, smoothing with a freehand fit
 * in between. Both put their places in order first, then derive the anchor kinds and merge the
 * doubled anchors. They leave the given sub-path unaltered, while splitting, reversing and merging
 * work in place.
 */
#include "qw/geom/anchor_edit.hpp"

#include <algorithm>
#include <cmath>

#include "qw/base/fault.hpp"
#include "qw/geom/freehand.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::geom {
namespace {


void check_position(const SubPath& sub, std::size_t segment) {
  if (sub.anchors.empty()) internal_fault("path edit on a sub-path without anchors");
  // The lower bound of 1 lets segment 0 through even when the count is 0.
  if (segment >= std::max<std::size_t>(subpath_segment_count(sub), 1))
    internal_fault("path position on segment " + std::to_string(segment) + " beyond the sub-path");
}

// The anchors with a copy of anchor 0 at the end when closed, so that the
// closing segment is an ordinary one.
std::vector<AnchorRepr> extended(const SubPath& sub) {
  std::vector<AnchorRepr> e = sub.anchors;
  if (sub.closed && !e.empty()) e.push_back(e.front());
  return e;
}

struct Halves {
  CubicBez head, tail;
};
Halves split(const SubPath& sub, PathPosition pos) {
  auto [q, r] = subpath_segment(sub, pos.segment).subdivide(pos.t);
  return {q, r};
}

std::pair<PathPosition, PathPosition> ordered(PathPosition a, PathPosition b) {
  if (b.value() < a.value()) return {b, a};
  return {a, b};
}

double polyline_length(const std::vector<AnchorRepr>& anchors) {
  double l = 0;
  for (std::size_t i = 1; i < anchors.size(); ++i) l += distance(anchors[i - 1].p, anchors[i].p);
  return l;
}

}  // namespace

std::size_t split_segment_at(SubPath& sub, std::size_t i, double t) {
  check_position(sub, i);
  std::size_t n = sub.anchors.size();
  if (i + 1 > n) internal_fault("split index beyond the sub-path");
  CubicBez c = subpath_segment(sub, i);
  AnchorRepr fresh;
  if (is_straight_segment(c)) {
    fresh = AnchorRepr::corner(c.eval(t));
  } else {
    // Dividing the cubic shortens the two facing handles, so the outline keeps its shape. The new
    // point lies on the line from q.p2 to r.p1, which makes it smooth. The neighbours are changed
    // before the insertion shifts the indices after i.
    auto [q, r] = c.subdivide(t);
    sub.anchors[i % n].out = q.p1;
    sub.anchors[(i + 1) % n].in = r.p2;
    fresh = {q.p3, q.p2, r.p1, AnchorKind::kSmooth};
  }
  // Splitting the closing segment 3 of a closed four-anchor path appends the new anchor, at index
  // 4.
  sub.anchors.insert(sub.anchors.begin() + std::ptrdiff_t(i + 1), fresh);
  return i + 1;
}

void reverse_subpath_anchors(SubPath& sub) {
  std::reverse(sub.anchors.begin(), sub.anchors.end());
  // Travel now runs the other way, so the arriving handle becomes the leaving one.
  for (AnchorRepr& a : sub.anchors) std::swap(a.in, a.out);
}

std::vector<AnchorRepr> take_subpath_head(const SubPath& sub, PathPosition pos) {
  check_position(sub, pos.segment);
  std::vector<AnchorRepr> e = extended(sub);
  Halves h = split(sub, pos);
  // A cut in segment 1 keeps anchors 0 and 1, and the cut point becomes the third anchor with its
  // leaving handle retracted.
  std::vector<AnchorRepr> out(e.begin(), e.begin() + std::ptrdiff_t(std::min(pos.segment + 1, e.size())));
  out.back().out = h.head.p1;
  out.push_back(build_anchor_from_handles(h.head.p3, h.head.p2, h.head.p3));
  return out;
}

std::vector<AnchorRepr> take_subpath_tail(const SubPath& sub, PathPosition pos) {
  check_position(sub, pos.segment);
  std::vector<AnchorRepr> e = extended(sub);
  Halves h = split(sub, pos);
  // The mirror of the head: the cut point comes first with its arriving handle retracted. On a
  // closed sub-path the piece ends with the copy of anchor 0.
  std::vector<AnchorRepr> out{build_anchor_from_handles(h.tail.p0, h.tail.p0, h.tail.p1)};
  std::size_t from = std::min(pos.segment + 1, e.size());
  out.insert(out.end(), e.begin() + std::ptrdiff_t(from), e.end());
  if (out.size() > 1) out[1].in = h.tail.p2;
  return out;
}

void merge_coincident_anchors(std::vector<AnchorRepr>& anchors) {
  std::vector<AnchorRepr> out;
  for (const AnchorRepr& a : anchors) {
    // The earlier anchor stays with its arriving handle and kind and takes over the later one's
    // leaving handle. Comparing with the last anchor kept folds a whole run into one.
    if (!out.empty() && distance(a.p, out.back().p) < 1e-6) out.back().out = a.out;
    else out.push_back(a);
  }
  anchors = std::move(out);
}

std::vector<SubPath> erase_path_stretch(const SubPath& sub, PathPosition a, PathPosition b) {
  auto [early, late] = ordered(a, b);
  std::vector<AnchorRepr> head = take_subpath_head(sub, early);
  std::vector<AnchorRepr> tail = take_subpath_tail(sub, late);
  auto tidy = [](std::vector<AnchorRepr>& anchors) {
    derive_anchor_kinds(anchors);
    merge_coincident_anchors(anchors);
  };
  std::vector<SubPath> out;
  if (!sub.closed) {
    for (auto* piece : {&head, &tail}) {
      tidy(*piece);
      // Erasing from the very start or up to the very end leaves a piece of almost no length,
      // which is dropped here.
      if (piece->size() >= 2 && polyline_length(*piece) > 0.001) out.push_back(SubPath{std::move(*piece), false});
    }
    return out;
  }
  // The piece runs from the later place past anchor 0 to the earlier one.
  std::vector<AnchorRepr> piece = tail;
  // The tail's last anchor and the head's first are both anchor 0. One is kept, arriving as in the
  // tail and leaving as in the head, whose handle is already shortened if the earlier cut lies in
  // segment 0.
  piece.back().out = head.front().out;
  piece.insert(piece.end(), head.begin() + 1, head.end());
  tidy(piece);
  if (piece.size() > 1) out.push_back(SubPath{std::move(piece), false});
  return out;
}

SubPath smooth_path_stretch(const SubPath& sub, PathPosition a, PathPosition b, double tolerance) {
  auto [early, late] = ordered(a, b);
  check_position(sub, early.segment);
  check_position(sub, late.segment);
  double s0 = early.value(), s1 = late.value();
  std::size_t segments = subpath_segment_count(sub);
  std::size_t last = sub.anchors.size() < 2 || segments == 0 ? 0 : segments - 1;
  std::vector<Point> samples;
  for (int k = 0; k <= 64; ++k) {
    double s = s0 + k * (s1 - s0) * 0.015625;
    double fl = std::floor(s);
    // The whole part of s is the segment and the rest is t: 1.5 is the middle of segment 1. With
    // three segments, s = 3 falls back to segment 2 at t = 1.
    std::size_t idx = fl <= 0 ? 0 : std::min(std::size_t(fl), last);
    double t = std::clamp(s - double(idx), 0.0, 1.0);
    samples.push_back(subpath_segment(sub, idx).eval(t));
  }
  std::vector<AnchorRepr> fit = fit_freehand_points(samples, false, std::max(tolerance, 0.5) * 2);
  if (fit.size() <= 1) return sub;

  std::vector<AnchorRepr> head = take_subpath_head(sub, early);
  std::vector<AnchorRepr> tail = take_subpath_tail(sub, late);
  std::vector<AnchorRepr> anchors = head;
  // At each join the anchor in place keeps its arriving handle and takes the leaving handle of the
  // piece that follows, whose first anchor is then skipped.
  anchors.back().out = fit.front().out;
  anchors.insert(anchors.end(), fit.begin() + 1, fit.end());
  anchors.back().out = tail.front().out;
  anchors.insert(anchors.end(), tail.begin() + 1, tail.end());

  derive_anchor_kinds(anchors);
  merge_coincident_anchors(anchors);
  // The tail of a closed sub-path ends on anchor 0 again, so that copy hands its arriving handle
  // to the first anchor and goes.
  if (sub.closed && anchors.size() > 2 && distance(anchors.back().p, anchors.front().p) < 1e-6) {
    anchors.front().in = anchors.back().in;
    anchors.pop_back();
  }
  // Merging can pair handles of two anchors without touching the kind, so anchors with both
  // handles out are tested once more.
  for (AnchorRepr& x : anchors)
    if (x.kind != AnchorKind::kSmooth && distance(x.in, x.p) > 1e-9 && distance(x.out, x.p) > 1e-9)
      x.kind = smooth_rule_kind(x.p, x.in, x.out);
  return SubPath{std::move(anchors), sub.closed};
}

}  // namespace qw::geom
