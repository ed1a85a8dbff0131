#pragma once
// A page item anchored in a story's text and how it is placed relative to
// its marker.
#include <cstdint>
#include <string_view>
#include <variant>

#include "qw/doc/item.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

enum class AnchorRelative : std::uint8_t { kAnchor, kTextFrame, kColumnEdge, kPageMargin, kPageEdge };
QW_DOC_ENUM_NAMES(AnchorRelative, "anchor", "textFrame", "columnEdge", "pageMargin", "pageEdge");

enum class AnchorAlign : std::uint8_t { kLeft, kCenter, kRight };
QW_DOC_ENUM_NAMES(AnchorAlign, "left", "center", "right");

// In the line of the marker.
struct InlinePosition {
  static constexpr std::string_view kKindName = "inline";
  double y_offset = 0;
  bool operator==(const InlinePosition&) const = default;
};

// Above the line of the marker.
struct AboveLinePosition {
  static constexpr std::string_view kKindName = "aboveLine";
  AnchorAlign align = AnchorAlign::kLeft;
  double space_before = 0;
  double space_after = 0;
  bool operator==(const AboveLinePosition&) const = default;
};

// At offsets from a reference.
struct CustomPosition {
  static constexpr std::string_view kKindName = "custom";
  AnchorRelative x_relative = AnchorRelative::kAnchor;
  AnchorRelative y_relative = AnchorRelative::kAnchor;
  double x_offset = 0;
  double y_offset = 0;
  std::uint8_t object_point = 0;  // 0 to 8, a point of the 3 by 3 grid over the item
  std::uint8_t ref_point = 0;     // 0 to 8
  bool keep_within_column = false;
  // The settings are those of a right-hand page and are mirrored on a
  // left-hand one (left and right reference points swapped, the horizontal
  // offset reversed), so that an object in the outside margin stays there
  // whichever page its anchor lands on.
  bool spine_relative = false;
  bool operator==(const CustomPosition&) const = default;
};

// Tagged by "kind": inline, aboveLine, custom (in this order).
using AnchorPosition = std::variant<InlinePosition, AboveLinePosition, CustomPosition>;
inline constexpr std::string_view kAnchorPositionRecordName = "internally tagged enum AnchorPosition";

struct AnchoredObject {
  static constexpr std::string_view kRecordName = "struct AnchoredObject";
  Item item;                // the anchored page item, with its own transform and path
  AnchorPosition position;  // inline, y offset 0
  bool operator==(const AnchoredObject&) const = default;
};

}  // namespace qw::doc
