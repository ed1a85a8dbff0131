/*
 * Fits a window's inner box, together with its frame, into the usable area of a screen, either
 * near where it was or centred.
 */
#include "qw/uikit/window_place.hpp"

#include <algorithm>

namespace qw::uikit {

ScreenBox keep_inside(ScreenBox inner, ScreenBox usable, FrameEdges frame) {
  const int room_w = std::max(usable.width - frame.left - frame.right, 1);
  const int room_h = std::max(usable.height - frame.top - frame.bottom, 1);
  inner.width = std::clamp(inner.width, 1, room_w);
  inner.height = std::clamp(inner.height, 1, room_h);
  const int min_x = usable.x + frame.left, max_x = usable.x + usable.width - frame.right - inner.width;
  const int min_y = usable.y + frame.top, max_y = usable.y + usable.height - frame.bottom - inner.height;
  // Where the frame leaves no room, max_x falls below min_x, which std::clamp does not allow; the
  // left and top edges then win.
  inner.x = std::clamp(inner.x, min_x, std::max(max_x, min_x));
  inner.y = std::clamp(inner.y, min_y, std::max(max_y, min_y));
  return inner;
}

ScreenBox centred_inside(int width, int height, ScreenBox usable, FrameEdges frame) {
  ScreenBox fitted = keep_inside({usable.x, usable.y, width, height}, usable, frame);
  const int outer_w = fitted.width + frame.left + frame.right, outer_h = fitted.height + frame.top + frame.bottom;
  // The whole frame is centred, not the inner box: 400 wide with edges of 10 in 1000 gives 290 +
  // 10 = 300.
  fitted.x = usable.x + std::max((usable.width - outer_w) / 2, 0) + frame.left;
  fitted.y = usable.y + std::max((usable.height - outer_h) / 2, 0) + frame.top;
  return fitted;
}

}  // namespace qw::uikit
