#pragma once
// Editing one sub-path: splitting a segment without changing the drawn
// shape, reversing, cutting head and tail at a place, erasing a stretch and
// smoothing a stretch. Positions come from the nearest-point search; a
// position off the sub-path is a caller error (an internal fault).
#include <cstddef>
#include <vector>

#include "qw/geom/path.hpp"

namespace qw::geom {

// A place on a sub-path: segment index and curve parameter, ordered by
// segment + t.
struct PathPosition {
  std::size_t segment = 0;
  double t = 0;
  double value() const { return double(segment) + t; }
  bool operator==(const PathPosition&) const = default;
};

// Inserts the anchor at `t` of segment `i` at index i + 1 and returns i + 1.
std::size_t split_segment_at(SubPath& sub, std::size_t i, double t);
void reverse_subpath_anchors(SubPath& sub);
// The anchors from the start to the position, ending in a new anchor there.
std::vector<AnchorRepr> take_subpath_head(const SubPath& sub, PathPosition pos);
// The anchors from a new anchor at the position to the end (for a closed
// sub-path, back to anchor 0).
std::vector<AnchorRepr> take_subpath_tail(const SubPath& sub, PathPosition pos);
// Removes consecutive anchors closer than 1e-6; the survivor takes the
// removed anchor's outgoing handle.
void merge_coincident_anchors(std::vector<AnchorRepr>& anchors);
// The open pieces left when the stretch between the two places is removed.
std::vector<SubPath> erase_path_stretch(const SubPath& sub, PathPosition a, PathPosition b);
// The stretch between the two places replaced by a freshly fitted smooth curve.
SubPath smooth_path_stretch(const SubPath& sub, PathPosition a, PathPosition b, double tolerance);

}  // namespace qw::geom
