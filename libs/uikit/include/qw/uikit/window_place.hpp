#pragma once
// Where a native window stands on its display: its inside and the window
// manager's frame around it kept within the display's usable area (the
// screen less the desktop's own bars), so that no menu or edge of the
// window lies off the screen.

namespace qw::uikit {

// A rectangle of the display, in its coordinates.
struct ScreenBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenBox&) const = default;
};

// The window manager's frame around a window's inside.
struct FrameEdges {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// What a window manager's frame usually takes before it says so: a title
// bar above and a thin border elsewhere.
inline constexpr FrameEdges kAssumedFrame{32, 4, 4, 4};

// The window's inside `inner` with `frame` around it, made no larger than
// `usable` leaves and moved in where it stands out of it; a window that
// fits where it stands is left as it is.
ScreenBox keep_inside(ScreenBox inner, ScreenBox usable, FrameEdges frame);

// A window of `width` × `height` opened in the middle of `usable`, kept
// inside it.
ScreenBox centred_inside(int width, int height, ScreenBox usable, FrameEdges frame);

}  // namespace qw::uikit
