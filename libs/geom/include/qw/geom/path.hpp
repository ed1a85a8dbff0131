#pragma once
// The editable geometry of a page item: sub-paths of anchors, each anchor a
// point with the two control handles of the curves that meet at it, and the
// corner effects drawn in place of the corners of its closed sub-paths.
//
// All points are absolute, in the coordinates of the item's path (points).
// A handle that coincides with its anchor point means that side has no
// curve handle; a segment whose two handles both lie within 1e-9 of their
// anchors is a straight line. The value names of the enumerations and the
// file form of the records belong to the document format.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/shared_vector.hpp"

namespace qw::geom {

// Whether an anchor's two handles are independent (corner) or kept
// collinear on opposite sides (smooth).
enum class AnchorKind : std::uint8_t { kCorner, kSmooth };

// One anchor. In the file a handle equal to `p` is left out, and reading
// puts a missing handle back on `p`.
struct AnchorRepr {
  static constexpr std::string_view kRecordName = "struct AnchorRepr";
  Point p;
  Point in;   // control point of the segment arriving at the anchor
  Point out;  // control point of the segment leaving the anchor
  AnchorKind kind = AnchorKind::kCorner;

  // An anchor without handles.
  static AnchorRepr corner(Point at) { return {at, at, at, AnchorKind::kCorner}; }
  bool operator==(const AnchorRepr&) const = default;
};

// Anchors in drawing order. A closed sub-path has one more segment, from
// the last anchor back to the first.
struct SubPath {
  static constexpr std::string_view kRecordName = "struct SubPath";
  std::vector<AnchorRepr> anchors;
  bool closed = false;
  bool operator==(const SubPath&) const = default;
};

// Copies of an item share its outline until one of them reshapes it.
struct PathData {
  static constexpr std::string_view kRecordName = "struct PathData";
  SharedVector<SubPath> subpaths;
  bool operator==(const PathData&) const = default;
};

// The decorative shape that replaces a sharp corner.
enum class CornerShape : std::uint8_t { kNone, kRounded, kInverseRounded, kInset, kBevel, kFancy };

struct Corner {
  static constexpr std::string_view kRecordName = "struct Corner";
  CornerShape shape = CornerShape::kNone;
  double size = 0;  // radius or depth, points
  bool operator==(const Corner&) const = default;
};

// The corner effects of an item. The anchor at index i of a closed
// sub-path takes entry i mod 4, so a rectangle's four corners follow its
// anchor order.
struct CornerOptions {
  static constexpr std::string_view kRecordName = "struct CornerOptions";
  std::array<Corner, 4> corners{};
  bool operator==(const CornerOptions&) const = default;
};

}  // namespace qw::geom
