// Where a menu opened at the pointer stands: by the toolkit's rule left to
// right, and by that rule mirrored across the pointer right to left, so a
// right-to-left menu anywhere is the left-to-right one at the mirrored
// pointer, reflected.
#include <gtest/gtest.h>

#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

const ImVec2 kAreaMin(3, 3), kAreaMax(597, 397);

TEST(ContextMenus, RightToLeftTheMenuEndsAtThePointer) {
  auto w = Window::open_offscreen(600, 400);
  ASSERT_TRUE(w) << w.error().message;
  struct Case {
    const char* what;
    ImVec2 pointer, size;
    bool rtl;
    ImVec2 expected;  // the top-left corner
  };
  const Case cases[] = {
      {"room on both sides, left to right", {300, 100}, {120, 200}, false, {301, 100}},
      {"room on both sides, right to left", {300, 100}, {120, 200}, true, {179, 100}},
      // Too near the edge it opens towards: below the pointer, pushed in.
      {"near the right edge, left to right", {560, 100}, {120, 200}, false, {477, 101}},
      {"near the left edge, right to left", {40, 100}, {120, 200}, true, {3, 101}},
      // And near the bottom too: above it.
      {"near the bottom right, left to right", {560, 350}, {120, 200}, false, {477, 149}},
      {"near the bottom left, right to left", {40, 350}, {120, 200}, true, {3, 149}},
      // Near the bottom alone the menu keeps its side and moves up.
      {"near the bottom, right to left", {300, 350}, {120, 200}, true, {179, 197}},
  };
  for (const Case& c : cases) {
    const ImVec2 at = context_menu_position(c.pointer, c.size, kAreaMin, kAreaMax, c.rtl);
    EXPECT_EQ(at.x, c.expected.x) << c.what;
    EXPECT_EQ(at.y, c.expected.y) << c.what;
  }
}

TEST(ContextMenus, ARightToLeftMenuIsTheLeftToRightOneMirrored) {
  auto w = Window::open_offscreen(600, 400);
  ASSERT_TRUE(w) << w.error().message;
  // Mirrored across the middle of the area, 600 points wide.
  const float across = kAreaMin.x + kAreaMax.x;
  for (const ImVec2 size : {ImVec2(120, 200), ImVec2(300, 60), ImVec2(590, 390), ImVec2(700, 100)})
    for (float x = 0; x <= 600; x += 25)
      for (float y = 0; y <= 400; y += 50) {
        const ImVec2 ltr = context_menu_position(ImVec2(across - x, y), size, kAreaMin, kAreaMax, false);
        const ImVec2 rtl = context_menu_position(ImVec2(x, y), size, kAreaMin, kAreaMax, true);
        EXPECT_NEAR(rtl.x + size.x, across - ltr.x, 1) << x << ", " << y << " for " << size.x << " × " << size.y;
        EXPECT_EQ(rtl.y, ltr.y) << x << ", " << y << " for " << size.x << " × " << size.y;
      }
}

}  // namespace
}  // namespace qw::uikit
