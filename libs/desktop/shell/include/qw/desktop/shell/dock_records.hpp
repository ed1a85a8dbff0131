#pragma once
// The records of the panel dock as plain data: the layout of a window (a
// tree of splits whose leaves are tab groups or accordion stacks, plus
// floating groups), the place a closed panel is put back at, and the
// actions that change a layout. They are stored in the interface state
// file, whose reading checks them (dock_records_json.hpp); what is done
// with them lives in the docking library (model.hpp, locations.hpp,
// actions.hpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qw/desktop/shell/dock_geometry.hpp"

namespace qw::desktop::docking {

using PanelId = std::string;
using desktop::SplitKind;
using desktop::Zone;

enum class SplitAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// How a split places its divider (see SplitKind); every new split starts at
// a ratio of 0.5.
struct SplitSize {
  SplitKind kind = SplitKind::Ratio;
  float value = 0.5f;
  static SplitSize ratio(float v) { return {SplitKind::Ratio, v}; }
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

// Where a closed panel stood, so that opening it again puts it back: in the
// same group at the same position, in the same stack with its open flag
// and height, beside the same neighbours with the same split size, or in a
// floating window at the same rectangle.
struct Location {
  std::optional<FloatRect> floating;  // the floating group's rectangle
  std::optional<PanelId> anchor;      // a panel next to it
  Placement placement;
  std::optional<SplitSize> size;  // the split beside which it sat alone
  // Its stack entry's open flag and height.
  std::optional<std::pair<bool, std::optional<float>>> stack;
  std::vector<PanelId> sibling;  // every panel on the other side of that split
  bool operator==(const Location&) const = default;
};

// Every change of a layout, applied all or nothing (actions.hpp).
namespace action {
struct Move {
  PanelId panel, anchor;
  Placement placement;
  bool operator==(const Move&) const = default;
};
struct Float {
  PanelId panel;
  FloatRect rect;
  bool operator==(const Float&) const = default;
};
struct Close {
  PanelId panel;
  bool operator==(const Close&) const = default;
};
struct Activate {
  PanelId panel;
  bool operator==(const Activate&) const = default;
};
struct Open {
  PanelId panel;
  std::optional<PanelId> anchor;
  bool operator==(const Open&) const = default;
};
struct OpenAt {
  PanelId panel, anchor;
  Placement placement;
  bool operator==(const OpenAt&) const = default;
};
struct MoveFloating {
  PanelId panel;
  FloatRect rect;
  bool operator==(const MoveFloating&) const = default;
};
// The split reached from the root by the path (false: first child, true:
// second); an empty path is the root.
struct ResizeSplit {
  std::vector<bool> path;
  SplitSize size;
  bool operator==(const ResizeSplit&) const = default;
};
struct SetStackOpen {
  PanelId panel;
  bool open = true;
  bool operator==(const SetStackOpen&) const = default;
};
struct ResizeStack {
  PanelId panel;
  std::optional<float> height;  // none: automatic again
  bool operator==(const ResizeStack&) const = default;
};
}  // namespace action

using DockingAction = std::variant<action::Move, action::Float, action::Close, action::Activate, action::Open,
                                action::OpenAt, action::MoveFloating, action::ResizeSplit, action::SetStackOpen,
                                action::ResizeStack>;

// The longest split path an action may carry.

}  // namespace qw::desktop::docking
