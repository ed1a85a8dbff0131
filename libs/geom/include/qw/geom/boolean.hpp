#pragma once
// Boolean path operations (the pathfinder): union, difference and
// intersection of sets of closed outlines, chained over several paths.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/geom/path.hpp"
#include "qw/geom/bezier.hpp"

namespace qw::geom {

enum class PathfinderOp : std::uint8_t { kAdd, kSubtract, kIntersect, kExclude, kMinusBack };
inline constexpr std::array<std::string_view, 5> kPathfinderOpNames = {"add", "subtract", "intersect",
                                                                       "exclude", "minusBack"};
std::optional<PathfinderOp> pathfinder_op_from_name(std::string_view name);

// One closed outline: a start point and cubic curves, the last of which
// ends where the outline closes.
struct BooleanCurve {
  Point c1, c2, end;
  bool operator==(const BooleanCurve&) const = default;
};
struct BooleanOutline {
  Point start;
  std::vector<BooleanCurve> curves;
  bool operator==(const BooleanOutline&) const = default;
};
// A set of closed outlines, filled by the non-zero rule.
struct BooleanOperand {
  std::vector<BooleanOutline> outlines;
  bool empty() const { return outlines.empty(); }
  bool operator==(const BooleanOperand&) const = default;
};

// Every sub-path of two or more anchors as a closed outline (an open one
// closed by the segment its end handles make).
BooleanOperand path_data_to_boolean_operand(const PathData& data);
// Closed sub-paths, or none when no outline has a curve.
std::optional<PathData> boolean_operand_to_path_data(const BooleanOperand& operand);

// The operations on operands, accurate to `accuracy` points. Curves of the
// operands come back as they were where the result follows them.
BooleanOperand boolean_union(const BooleanOperand& a, const BooleanOperand& b, double accuracy);
BooleanOperand boolean_difference(const BooleanOperand& a, const BooleanOperand& b, double accuracy);
BooleanOperand boolean_intersection(const BooleanOperand& a, const BooleanOperand& b, double accuracy);

inline constexpr double kBooleanAccuracy = 0.01;

// The paths combined in the caller's order; none when no area is left.
std::optional<PathData> apply_path_boolean(PathfinderOp op, const std::vector<PathData>& paths);

}  // namespace qw::geom
