#pragma once
// The panel arrangement of a window as plain data: a tree of splits whose
// leaves are tab groups or accordion stacks, plus floating groups. Panels
// are known only by their id text; which ids exist is the host's business.
//
//   DockLayout layout;                       // nothing docked, nothing floating
//   layout.root = Node::tabs({"properties", "pages"});
//   if (auto e = validate_layout(layout)) report(error_message(*e));
//
// A layout is changed only through the actions (actions.hpp), each applied
// to a copy that must pass validate_layout before it replaces the original.
// The queries below that recurse are meant for layouts that passed it (depth
// at most 64); validation and collection walk with explicit stacks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/desktop/shell/dock_geometry.hpp"

namespace qw::desktop::docking {

using PanelId = std::string;
using desktop::SplitKind;
using desktop::Zone;

// The limits every stored or changed layout meets.
inline constexpr std::size_t kMaxFloatingGroups = 4096;
inline constexpr std::size_t kMaxDepth = 64;
inline constexpr std::size_t kMaxNodes = 8192;
inline constexpr std::size_t kMaxGroupPanels = 4096;
inline constexpr std::size_t kMaxPanels = 4096;
inline constexpr float kMaxExtent = 1'000'000.0f;

enum class SplitAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// How a split places its divider (see SplitKind); every new split starts at
// a ratio of 0.5.
struct SplitSize {
  SplitKind kind = SplitKind::Ratio;
  float value = 0.5f;
  static SplitSize ratio(float v) { return {SplitKind::Ratio, v}; }
  static SplitSize fixed_first(float v) { return {SplitKind::FixedFirst, v}; }
  static SplitSize fixed_second(float v) { return {SplitKind::FixedSecond, v}; }
  bool operator==(const SplitSize&) const = default;
};

// A floating window's place: top-left corner and size, in screen points.
struct FloatRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FloatRect&) const = default;
};

struct StackEntry {
  PanelId panel;
  bool open = true;
  std::optional<float> height;  // none: automatic
  bool operator==(const StackEntry&) const = default;
};

// A heap box with value semantics: copying copies the boxed value.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit on purpose
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

struct Node;

// The first child is the left one of a horizontal split, the upper one of
// a vertical split.
struct SplitNode {
  SplitAxis axis = SplitAxis::Horizontal;
  SplitSize size;
  Box<Node> first;
  Box<Node> second;
  bool operator==(const SplitNode&) const;
};

struct TabsNode {
  std::vector<PanelId> panels;
  std::size_t active = 0;
  bool operator==(const TabsNode&) const = default;
};

struct StackNode {
  std::vector<StackEntry> entries;  // top to bottom
  bool operator==(const StackNode&) const = default;
};

struct Node {
  std::variant<TabsNode, SplitNode, StackNode> value;

  static Node tabs(std::vector<PanelId> panels, std::size_t active = 0) {
    return Node{TabsNode{std::move(panels), active}};
  }
  static Node stack(std::vector<StackEntry> entries) { return Node{StackNode{std::move(entries)}}; }
  static Node split(SplitAxis axis, SplitSize size, Node first, Node second) {
    return Node{SplitNode{axis, size, Box<Node>(std::move(first)), Box<Node>(std::move(second))}};
  }
  const SplitNode* as_split() const { return std::get_if<SplitNode>(&value); }
  SplitNode* as_split() { return std::get_if<SplitNode>(&value); }
  const TabsNode* as_tabs() const { return std::get_if<TabsNode>(&value); }
  TabsNode* as_tabs() { return std::get_if<TabsNode>(&value); }
  const StackNode* as_stack() const { return std::get_if<StackNode>(&value); }
  StackNode* as_stack() { return std::get_if<StackNode>(&value); }
  bool operator==(const Node&) const = default;
};

inline bool SplitNode::operator==(const SplitNode& o) const {
  return axis == o.axis && size == o.size && first == o.first && second == o.second;
}

struct Floating {
  std::vector<PanelId> panels;  // tab order
  std::size_t active = 0;
  FloatRect rect;
  bool operator==(const Floating&) const = default;
};

struct DockLayout {
  std::optional<Node> root;        // none: nothing docked
  std::vector<Floating> floating;  // creation order; new groups go last
  bool operator==(const DockLayout&) const = default;
};

// Where a panel goes relative to a destination panel: a tab of its group
// (before a named tab, or last), or beside the destination's whole group
// (an edge zone), or as a tab right after it (Center).
struct Placement {
  enum class Kind : std::uint8_t { Tab = 0, Split = 1 };
  Kind kind = Kind::Tab;
  std::optional<PanelId> before;  // Tab only
  Zone zone = Zone::Center;       // Split only

  static Placement tab(std::optional<PanelId> before = std::nullopt) {
    return {Kind::Tab, std::move(before), Zone::Center};
  }
  static Placement split(Zone zone) { return {Kind::Split, std::nullopt, zone}; }
  bool is_edge_split() const { return kind == Kind::Split && zone != Zone::Center; }
  bool operator==(const Placement&) const = default;
};

// The result of every failed docking operation.
enum class DockingError : std::uint8_t {
  LimitExceeded = 0,
  DuplicatePanel = 1,
  PanelNotFound = 2,
  DestinationMissing = 3,
  ActiveOutOfBounds = 4,
  InvalidGeometry = 5,
  PlacementUnsupported = 6,
  NotPermitted = 7,
};

// What the user or an automation client is told.
std::string_view error_message(DockingError e);

// ---- checks and queries ----

// Nothing, or the first broken invariant.
std::optional<DockingError> validate_layout(const DockLayout& layout);

// The panel ids in layout order: the docked tree depth first (a split's
// first child before its second), then the floating groups; at most 4096.
std::vector<std::string_view> collect_layout_entries(const DockLayout& layout);
bool layout_contains_panel(const DockLayout& layout, std::string_view panel);

const PanelId* first_panel_in_tree(const Node& node);
void panel_ids_in_subtree(const Node& node, std::vector<std::string_view>& out);
StackEntry* find_stack_entry(Node& node, std::string_view panel);
bool panels_share_group_in_tree(const Node& node, std::string_view a, std::string_view b);
bool panels_share_group(const DockLayout& layout, std::string_view a, std::string_view b);

// A floating rectangle that a Float or MoveFloating may carry.
bool floating_rect_is_valid(const FloatRect& r);
// A split size within its kind's range.
bool split_size_is_valid(const SplitSize& s);

// ---- geometry ----

struct SplitRects {
  DockRect first, divider, second;
  float first_extent = 0;
  float available = 0;  // the span less the gap
};

// Divides a rectangle between the two children of a split; none for input
// that cannot be divided (not finite, inverted, a negative gap or minimum).
std::optional<SplitRects> split_rect(DockRect rect, SplitAxis axis, SplitKind kind, float value, float gap,
                                     float minimum);

// The least move (and, for one larger than the bounds, the shrink) that
// brings `rect` inside `bounds`; unchanged for unusable bounds.
DockRect constrain_floating_rect(DockRect rect, DockRect bounds);

}  // namespace qw::desktop::docking
