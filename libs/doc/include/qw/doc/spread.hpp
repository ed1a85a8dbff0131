#pragma once
// The page structure of a document: spreads holding pages side by side and
// the page items lying on them, parent spreads (which carry ParentInfo), the
// pages' margins, columns and guides, and the numbering sections.
//
// Coordinates: an item's transform and bounds are in the space of its
// spread; a page covers the band from its x to x + width, its top at y 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/base/shared.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

struct Margins {
  static constexpr std::string_view kRecordName = "struct Margins";
  double top = 0;
  double bottom = 0;
  double inside = 0;  // the spine side
  double outside = 0;
  bool operator==(const Margins&) const = default;
};

struct Columns {
  static constexpr std::string_view kRecordName = "struct Columns";
  std::uint32_t count = 1;
  double gutter = 0;
  // Explicit column positions; unset differs from set and empty.
  std::optional<std::vector<double>> positions;
  bool operator==(const Columns&) const = default;
};

enum class Orientation : std::uint8_t { kHorizontal, kVertical };
QW_DOC_ENUM_NAMES(Orientation, "horizontal", "vertical");

struct Guide {
  static constexpr std::string_view kRecordName = "struct Guide";
  Orientation orientation = Orientation::kHorizontal;
  double position = 0;  // a vertical guide's position is an x of the spread
  bool spread = false;  // crosses the whole spread
  bool locked = false;
  std::optional<LayerId> layer;
  bool liquid = false;
  bool operator==(const Guide&) const = default;
};

enum class PageSide : std::uint8_t { kSingle, kLeft, kRight };
QW_DOC_ENUM_NAMES(PageSide, "single", "left", "right");

enum class LiquidRule : std::uint8_t {
  kOff,
  kScale,
  kReCenter,
  kGuideBased,
  kObjectBased,
  kControlledByParent,
};
QW_DOC_ENUM_NAMES(LiquidRule, "off", "scale", "reCenter", "guideBased", "objectBased",
                  "controlledByParent");

struct Page {
  static constexpr std::string_view kRecordName = "struct Page";
  std::uint64_t id = 0;
  double width = 0;
  double height = 0;
  double x = 0;  // left edge in the spread's space
  Margins margins;
  Columns columns;
  std::optional<std::uint64_t> parent;  // id of the parent spread it is based on
  PageSide side = PageSide::kSingle;
  std::vector<ItemId> overridden;  // parent items overridden on this page
  std::vector<Guide> guides;
  bool show_parent_items = true;
  LiquidRule liquid = LiquidRule::kOff;
  bool show_parent_overlay = false;
  std::optional<PageTransition> transition;
  std::uint8_t view_rotation = 0;  // quarter turns clockwise, 0 to 3
  bool operator==(const Page&) const = default;
};

struct ParentInfo {
  static constexpr std::string_view kRecordName = "struct ParentInfo";
  std::string prefix;                    // e.g. "A"
  std::string name;                      // e.g. "Parent"
  std::optional<std::uint64_t> based_on;  // id of another parent spread
  bool operator==(const ParentInfo&) const = default;
};

struct Spread {
  static constexpr std::string_view kRecordName = "struct Spread";
  // A document's spreads are read from its file side by side: each from its
  // own value alone.
  static constexpr bool kReadElementsOnThreads = true;
  std::uint64_t id = 0;
  std::vector<Page> pages;     // reading order; their x places them
  std::vector<ItemRef> items;  // stacking order, the last one on top
  std::optional<ParentInfo> parent;  // set on parent spreads only
  bool allow_shuffle = true;  // off: repagination keeps the pages together
  bool operator==(const Spread&) const = default;
};

using SpreadHandle = Shared<Spread>;

// A numbering section. The document's list need not be sorted; the section
// of a page is the one with the greatest start not above its index.
struct Section {
  static constexpr std::string_view kRecordName = "struct Section";
  std::uint64_t start = 0;  // absolute index of the section's first page
  // Page number of the first page; unset: continue from the page before.
  std::optional<std::uint32_t> start_number;
  NumberStyle style = NumberStyle::kArabic;
  std::string prefix;
  std::string marker;
  bool include_prefix = false;
  bool operator==(const Section&) const = default;
};

// Which spread list and which spread of it.
struct SpreadRef {
  enum class Kind : std::uint8_t { kDoc, kParent };
  Kind kind = Kind::kDoc;
  std::size_t index = 0;

  static SpreadRef doc(std::size_t i) { return {Kind::kDoc, i}; }
  static SpreadRef parent(std::size_t i) { return {Kind::kParent, i}; }
  // "Doc(3)" or "Parent(0)", as messages show it.
  std::string debug() const;
  bool operator==(const SpreadRef&) const = default;
};
QW_DOC_ENUM_NAMES(SpreadRef::Kind, "doc", "parent");

// The place of an item: its spread and the index path through groups (the
// first index into the spread's items, each further one into the child
// list of the group reached so far). Valid only for the document state on
// which it was computed.
struct ItemLocation {
  SpreadRef spread;
  std::vector<std::size_t> path;
  bool operator==(const ItemLocation&) const = default;
};

}  // namespace qw::doc
