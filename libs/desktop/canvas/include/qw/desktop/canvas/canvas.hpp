#pragma once
// The document canvas of the main window: the active document's spreads
// at the active view's scroll, zoom and rotation, from a page image with
// the pasteboard, page decorations, frame and selection overlays, the
// tool's feedback, rulers and scroll bars around and over it; its input
// pass turns the frame's pointer, wheel and keys into view changes, guide
// commands and events of the active tool.
#include <optional>
#include <string>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

inline constexpr float kScrollBarThickness = 10;

// The canvas's rectangles for a region: the widget (with its ruler
// strips), the drawing area, and the view-frame rectangle (the drawing
// area with width and height exchanged about its centre for an odd
// rotation).
struct CanvasLayout {
  ScreenRect widget;
  ScreenRect canvas;
  ScreenRect view_frame;
  bool rulers = false;
  bool scroll_bars = false;
};
CanvasLayout layout_canvas(const ScreenRect& region, bool document, std::uint8_t rotation, bool rulers_on,
                           bool presentation);

// One scroll bar's thumb along its track: track length t, view length v,
// the scrollable range's start and length, and the canvas's start.
struct ScrollThumb {
  float offset = 0;  // from the track's start
  float length = 0;
  double drag_ratio = 0;  // range points per track point
  bool operator==(const ScrollThumb&) const = default;
};
ScrollThumb scroll_thumb(float track, float view, double range_start, double range_length, double canvas_start);

// Lays the canvas out over the window (or `region` when given), keeps the
// view-frame rectangle in the state, handles the frame's input and draws.
void show_canvas(AppState& state, uikit::Window& window, std::optional<ScreenRect> region = std::nullopt);
// With no document open (the canvas is not shown then), the window's
// canvas images let go of what they held (see let_go_of_canvas_image);
// once a frame, at no cost once they have.
void let_go_of_canvas_images(uikit::Window& window);
// What the canvas tells assistive technology of the selection ("Nothing
// selected", "2 objects selected", "Text insertion point").
std::string canvas_selection_description(std::string_view language, const engine::DocumentSlot* slot);

}  // namespace qw::desktop
