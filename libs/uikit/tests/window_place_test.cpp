// A window kept within the display's usable area with its frame.
#include "qw/uikit/window_place.hpp"

#include <gtest/gtest.h>

namespace qw::uikit {
namespace {

// Boxes are the window without its frame, which adds 24 above, 3 below and 2 at each side. A
// window too large shrinks to 1280-2-2=1276 by 800-24-3=773; one past the right and bottom moves
// back to 1280-2-800=478, 800-3-600=197. Where the frame alone is taller than the display, the
// height stays at 1.
TEST(WindowPlace, AWindowIsKeptInsideTheUsableArea) {
  const FrameEdges frame{24, 2, 3, 2};
  struct Case {
    const char* name;
    ScreenBox inner, usable, want;
  } cases[] = {
      // Larger than a small screen, and placed partly off it.
      {"1440x900 at -78,-6 on 1280x800", {-78, -6, 1440, 900}, {0, 0, 1280, 800}, {2, 24, 1276, 773}},
      {"a bar at the top of the screen", {100, 10, 800, 600}, {0, 30, 1280, 770}, {100, 54, 800, 600}},
      {"off the right and bottom", {900, 500, 800, 600}, {0, 0, 1280, 800}, {478, 197, 800, 600}},
      {"fits where it stands", {200, 100, 800, 600}, {0, 0, 1280, 800}, {200, 100, 800, 600}},
      {"a second display to the right", {1200, 40, 800, 600}, {1280, 0, 1920, 1080}, {1282, 40, 800, 600}},
      {"a display smaller than the frame", {0, 0, 400, 300}, {0, 0, 20, 20}, {2, 24, 16, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(keep_inside(c.inner, c.usable, frame), c.want) << c.name;
}

TEST(WindowPlace, AWindowOpensInTheMiddleOfTheUsableAreaAtTheSizeItLeaves) {
  const FrameEdges frame{24, 2, 3, 2};
  EXPECT_EQ(centred_inside(1440, 900, {0, 0, 1280, 800}, frame), (ScreenBox{2, 24, 1276, 773}));
  // The framed window is centred, not the inner box: 1080-927=153 leaves 76 above, and the 24 of
  // the frame puts the inner top at 100.
  EXPECT_EQ(centred_inside(1440, 900, {0, 0, 1920, 1080}, frame), (ScreenBox{240, 100, 1440, 900}));
  EXPECT_EQ(centred_inside(1440, 900, {0, 0, 1366, 768}, frame), (ScreenBox{2, 24, 1362, 741}));
}

}  // namespace
}  // namespace qw::uikit
