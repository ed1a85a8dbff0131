// Where a menu opened at the pointer stands: by the toolkit's rule left to
// right, and by that rule mirrored across the pointer right to left, so a
// right-to-left menu anywhere is the left-to-right one at the mirrored
// pointer, reflected.
#include <gtest/gtest.h>

#include <optional>

#include <imgui_internal.h>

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

// A child menu stands beside its menu and covers none of it: opened to the
// left of a menu against the window's right edge (Apply Parent to Pages in
// the docked Pages panel), the toolkit's overlap put the child's first
// entry over the menu's margin beside the entry that opened it, where a
// click meant for that entry chose it. To the right it abuts too.
TEST(ContextMenus, AChildMenuCoversNoneOfItsMenu) {
  auto w = Window::open_offscreen(600, 400);
  ASSERT_TRUE(w) << w.error().message;
  for (const float menu_x : {400.0f, 40.0f}) {
    ImRect menu, child;
    bool child_open = false;
    for (int frame = 0; frame < 5; ++frame)
      (*w)->frame([&](Window&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        if (frame == 0) ImGui::OpenPopup("menu");
        ImGui::SetNextWindowPos(ImVec2(menu_x, 100));
        if (begin_menu_popup("menu")) {
          ImGui::MenuItem("Insert Pages...");
          // Opened as a hover would, once; nothing hovers here to shut it.
          if (frame == 1) ImGui::OpenPopup("Apply Parent to Pages");
          if (begin_menu("Apply Parent to Pages")) {
            child_open = true;
            ImGui::MenuItem("[None]");
            ImGui::MenuItem("A-Parent");
            child = ImGui::GetCurrentWindow()->Rect();
            ImGui::EndMenu();
          }
          ImGui::MenuItem("Override All Parent Page Items");
          menu = ImGui::GetCurrentWindow()->Rect();
          ImGui::EndPopup();
        }
        ImGui::End();
      });
    ASSERT_TRUE(child_open) << menu_x;
    EXPECT_FALSE(child.Overlaps(menu)) << menu_x << ": the child menu " << child.Min.x << "–" << child.Max.x
                                       << " over its menu " << menu.Min.x << "–" << menu.Max.x;
    // Left of its menu by the window's right edge, right of it elsewhere.
    if (menu_x > 300) {
      EXPECT_EQ(child.Max.x, menu.Min.x) << menu_x;
    } else {
      EXPECT_EQ(child.Min.x, menu.Max.x) << menu_x;
    }
  }
}

// A menu opened from a row of menu titles, whose items touch, lays its
// entries out as any menu does: one line of text and the interface's item
// spacing apart, where under the row's style they touched.
TEST(ContextMenus, AMenuOfARowOfTitlesIsSpacedAsEveryMenu) {
  auto w = Window::open_offscreen(600, 400);
  ASSERT_TRUE(w) << w.error().message;
  const float own_spacing = ImGui::GetStyle().ItemSpacing.y;
  ASSERT_GT(own_spacing, 0);
  for (const bool body_style : {false, true}) {
    float first = 0, second = 0, line = 0;
    for (int frame = 0; frame < 3; ++frame)
      (*w)->frame([&](Window&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        {
          const MenuRowStyle row(ImVec2(7, 3));
          ImGui::Button("File");
          if (frame == 0) ImGui::OpenPopup("menu");
          if (begin_menu_popup("menu")) {
            std::optional<MenuBodyStyle> body;
            if (body_style) body.emplace();
            line = ImGui::GetTextLineHeight();
            first = ImGui::GetCursorScreenPos().y;
            ImGui::MenuItem("New");
            second = ImGui::GetCursorScreenPos().y;
            ImGui::MenuItem("Open");
            body.reset();
            ImGui::EndPopup();
          }
        }
        ImGui::End();
      });
    EXPECT_EQ(second - first, line + (body_style ? own_spacing : 0)) << (body_style ? "with" : "without")
                                                                     << " the body's style";
  }
}

// A menu hung from a button stands below it, or on it where the room below
// is too short: placed by the caller and then kept inside the screen, a
// menu from a button at the foot of the window slid up over the button.
TEST(ContextMenus, AMenuHungFromAButtonStandsBelowOrAboveIt) {
  auto w = Window::open_offscreen(600, 400);
  ASSERT_TRUE(w) << w.error().message;
  struct Case {
    const char* what;
    ImRect button;
    bool rtl;
    bool above;
  };
  const Case cases[] = {
      {"at the top, left to right", {{200, 8}, {260, 28}}, false, false},
      {"at the top, right to left", {{300, 8}, {360, 28}}, true, false},
      {"at the top by the right edge", {{560, 8}, {592, 28}}, false, false},
      {"at the foot", {{8, 375}, {40, 392}}, false, true},
      {"at the foot, right to left", {{560, 375}, {592, 392}}, true, true},
  };
  for (const Case& c : cases) {
    ImRect menu;
    for (int frame = 0; frame < 4; ++frame)
      (*w)->frame([&](Window&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        if (frame == 0) ImGui::OpenPopup("menu");
        hang_next_popup_from(c.button.Min, c.button.Max, c.rtl);
        if (begin_menu_popup("menu")) {
          for (const char* entry : {"Essentials", "Advanced", "Book", "Typography", "Reset Essentials"})
            ImGui::MenuItem(entry);
          menu = ImGui::GetCurrentWindow()->Rect();
          ImGui::EndPopup();
        }
        ImGui::End();
      });
    ASSERT_GT(menu.GetHeight(), 40) << c.what;
    EXPECT_FALSE(menu.Overlaps(c.button)) << c.what << ": the menu " << menu.Min.y << "–" << menu.Max.y
                                          << " covers its button " << c.button.Min.y << "–" << c.button.Max.y;
    EXPECT_EQ(c.above ? menu.Max.y : menu.Min.y, c.above ? c.button.Min.y : c.button.Max.y) << c.what;
    // Hung from the button's reading start, moved in by the screen's edge.
    EXPECT_GE(menu.Min.x, 0) << c.what;
    EXPECT_LE(menu.Max.x, 600) << c.what;
    const bool by_an_edge = c.button.Min.x < 50 || c.button.Max.x > 550;
    if (!by_an_edge) {
      EXPECT_EQ(c.rtl ? menu.Max.x : menu.Min.x, c.rtl ? c.button.Max.x : c.button.Min.x) << c.what;
    }
  }
}

}  // namespace
}  // namespace qw::uikit
