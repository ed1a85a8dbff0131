#pragma once
// The canvas tool interface: the records that cross between the engine and
// the active tool. A tool turns pointer and key input into actions; the
// engine carries them out (commands, live interactions, a tool switch,
// requests to the interface). Tools never change the document themselves.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

struct Mods {
  bool shift = false;
  bool alt = false;
  bool cmd = false;
  bool ctrl = false;
  bool space = false;
  bool operator==(const Mods&) const = default;
};

enum class PointerPhase : std::uint8_t { Down = 0, Drag = 1, Up = 2, Move = 3, DoubleClick = 4 };

// A modifier record from JSON: an object of optional booleans ("shift",
// "alt", "cmd", "ctrl", "space"), or an array of up to five booleans in that
// order. Refused, with the reason, when a member is not a boolean, a key
// names no modifier ({"hyper": true}: a key the caller meant but no one
// reads) or the value is neither form.
Result<Mods, std::string> read_mods(const json::Value& value);

// "down", "drag", "up", "move", "dblclick"/"doubleclick".
std::optional<PointerPhase> pointer_phase_from_name(std::string_view name);

struct PointerEvent {
  double x = 0.0;
  double y = 0.0;
  std::uint8_t clicks = 1;
  PointerPhase phase = PointerPhase::Down;
  Mods mods;
};

// The keys a tool is given; no other key reaches a tool.
enum class ToolKey : std::uint8_t {
  Enter = 0,
  Escape,
  Backspace,
  Delete,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Home,
  End,
  Tab,
};

using doc::SpreadRef;

// One spread on the canvas.
struct SpreadPlacement {
  SpreadRef spread;
  Transform transform;  // spread coordinates to canvas coordinates
  Box bounds;           // the canvas rectangle the spread's pages cover
  std::uint8_t rotation = 0;  // quarter turns
};

// The eight switches of snapping.
struct SnapSwitches {
  bool snap_to_guides = true;
  bool snap_to_document_grid = false;
  bool show_guides = true;
  bool smart_guides = true;
  bool align_edges = true;
  bool align_centers = true;
  bool smart_dimensions = true;
  bool smart_spacing = true;
};

// What the canvas (or the headless engine) hands in about its view.
struct ViewSettings {
  double zoom = 1.0;
  double snap_distance = 4.0;  // screen pixels
  SnapSwitches snap;
  std::uint8_t unit = 0;
  bool stroke_front = false;
  bool parents = false;  // parent spreads are being edited
};

// Built afresh for every tool call; nothing in it outlives the call.
struct ToolContext {
  double zoom = 1.0;
  std::uint64_t active_layer = 0;
  DocumentRef document;
  SelectionState edit_state;
  const Prefs* prefs = nullptr;
  std::vector<SpreadPlacement> layout;
  double snap_distance = 4.0;
  SnapSwitches snap;
  std::uint8_t unit = 0;
  bool stroke_front = false;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PathSegment {
  enum class Kind : std::uint8_t { MoveTo, LineTo, CurveTo };
  Kind kind = Kind::MoveTo;
  Point c1, c2, to;
};

struct OverlayShape {
  struct Marquee {
    Point min, max;
  };
  struct Path {
    std::optional<Rgb> color;
    std::vector<PathSegment> segments;
  };
  struct Line {
    Rgb color;
    bool dashed = false;
    Point from, to;
  };
  struct Label {
    Point at;
    std::string text;
  };
  struct GuideLine {
    Point from, to;
  };
  struct MeasureLine {
    Point from, to;
    std::string text;
  };
  struct HandleBox {
    Point min, max;
  };
  struct Caption {
    Point at;
    std::string text;
  };
  struct Tooltip {
    Point at;
    std::string text;
  };
  struct LiquidMarks {
    std::array<bool, 6> switches{};  // resize w, resize h, pin top, right, bottom, left
    Box object, page;
  };
  std::variant<Marquee, Path, Line, Label, GuideLine, MeasureLine, HandleBox, Caption, Tooltip, LiquidMarks> shape;
};

enum class CursorKind : std::uint8_t {
  Arrow = 0,
  DirectArrow,
  Move,
  Crosshair,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNwSe,
  ResizeNeSw,
  Rotate,
  Draw,
  PenAdd,
  PenDelete,
  PenClose,
  PenContinue,
  ConvertPoint,
  ResizeColumn,
  Text,
  Grab,
  Grabbing,
  ZoomIn,
  ZoomOut,
  Eyedropper,
  ThreadLoaded,
  ThreadLink,
  ThreadUnlink,
  PlaceLoaded,
  NotAllowed,
};

// The cursor kind's name as scripts see it ("Arrow", "Crosshair" …).
std::string_view cursor_kind_name(CursorKind kind);

struct ToolAction {
  struct BeginInteraction {
    std::string label;
  };
  struct UpdateInteraction {
    std::string command;
    json::Value params;
  };
  struct FinishInteraction {};
  struct CancelInteraction {};
  struct RunCommand {
    std::string command;
    json::Value params;
  };
  struct OpenDialog {
    std::string dialog;
    json::Value params;
  };
  struct ActivateTool {
    std::string tool;
  };
  struct ViewRequest {
    json::Value params;
  };
  std::variant<BeginInteraction, UpdateInteraction, FinishInteraction, CancelInteraction, RunCommand, OpenDialog,
               ActivateTool, ViewRequest>
      action;
};

using ToolOutcome = std::vector<ToolAction>;

// A canvas tool. It keeps its gesture state itself between calls; the
// engine replaces it only when another tool id is activated.
class Tool {
 public:
  virtual ~Tool() = default;
  virtual std::string_view id() const = 0;
  virtual ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) = 0;
  virtual ToolOutcome on_key(const ToolContext&, ToolKey, const Mods&) { return {}; }
  virtual std::vector<OverlayShape> overlay(const ToolContext&) const { return {}; }
  virtual CursorKind cursor_at(const ToolContext&, Point, const Mods&) const { return CursorKind::Arrow; }
  virtual bool is_busy() const { return false; }
  virtual bool takes_keyboard(const ToolContext&) const { return false; }
  // Why a press at the canvas point would make nothing (a new item on a
  // locked or hidden active layer): such a press never reaches the tool,
  // and the reason is its answer.
  virtual std::optional<std::string> refusal_at(const ToolContext&, Point) const { return std::nullopt; }
};

// One row of the tool registry.
struct ToolInfo {
  std::string_view id;
  std::string_view name;
  std::string_view icon;
  std::optional<std::string_view> shortcut;
};

// The toolbox's 22 groups in order (three are empty: gaps between sections).
const std::vector<std::vector<ToolInfo>>& tool_groups();
// The 37 rows in registry order.
const std::vector<ToolInfo>& tool_registry();
// The row whose id equals `id` exactly.
std::optional<ToolInfo> tool_info(std::string_view id);
// The first row, in registry order, whose shortcut equals `key` exactly.
std::optional<std::string_view> tool_for_shortcut(std::string_view key);
// The groups as scripts read them: arrays of {id, label, shortcut, icon}.
json::Value tool_groups_json();
// A registry id or "placeGun": what "tool.select" accepts.
bool is_selectable_tool(std::string_view id);

}  // namespace qw::engine
