#pragma once
// Ruler guides dragged out of the rulers onto a spread, existing guides
// dragged with a selection tool, and guides dragged off the canvas to
// delete them. The gesture lives across frames in a `GuideDrag`; each
// frame's step says whether the canvas's input pass ends there and which
// command the release runs ("guide.add", "guide.move" or "guide.delete").
#include <cstdint>
#include <optional>
#include <string>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

struct GuideDrag {
  enum Target : std::int64_t { kDocGuide = 0, kParentGuide = 1, kNewGuide = 2 };
  std::int64_t target = kNewGuide;
  std::uint64_t spread = 0;  // existing guides only
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  std::optional<ScreenPoint> position;  // the pointer's last known place
  bool vertical = false;
  bool operator==(const GuideDrag&) const = default;
};

// The frame's input as the guide drag sees it.
struct GuideDragInput {
  bool pressed = false;   // the primary button went down this frame
  bool released = false;  // and up
  bool hovered = false;   // the canvas widget is under the pointer
  std::optional<ScreenPoint> press_origin;
  std::optional<ScreenPoint> pointer;
  ScreenRect widget;  // the canvas widget with its ruler strips
  ScreenRect canvas;  // the drawing area without them
};

enum class GuideCursor : std::uint8_t { kNone, kResizeHorizontal, kResizeVertical };

struct GuideCommand {
  std::string id;
  json::Value params;
  bool operator==(const GuideCommand&) const = default;
};

struct GuideDragStep {
  std::optional<GuideDrag> drag;  // what is kept for the next frame
  bool ends_pass = false;
  GuideCursor cursor = GuideCursor::kNone;
  std::optional<GuideCommand> command;
};

// One frame of the gesture. The caller runs it only when space hand is off
// and the view is not rotated; `t` is the frame's view transform.
GuideDragStep step_guide_drag(const AppState& state, const ViewTransform& t, std::optional<GuideDrag> drag,
                              const GuideDragInput& input);

// The page item under a screen point, with three screen points of
// tolerance; items of the spreads the tab shows.
std::optional<std::uint64_t> item_under_screen_point(const AppState& state, const ViewTransform& t, ScreenPoint p);

}  // namespace qw::desktop
