// A floating window dragged by its grip with real pointer events: it
// follows the pointer while the button is held and stays where it is let
// go; Escape or the window losing the focus puts it back where the drag
// began, and a group closed while it is dragged ends the drag without
// coming back.
#include <gtest/gtest.h>

#include <functional>

#include "program_window.hpp"

namespace qw::desktop {
namespace {

// The pointer's moves with the button held: first to the grip's kFirst,
// then on by kThen after what the case does meanwhile.
const ImVec2 kFirst(60, 40), kThen(20, 10);

struct GroupDragCase {
  const char* name;
  std::function<void(ProgramWindow&)> meanwhile;  // none: the drag goes on
  bool released;  // the button let go at the end
  bool shown;     // Swatches still floating at the end
  ImVec2 offset;  // where its window then stands from where it began
};

void press_and_move(ProgramWindow& p, ImVec2 from, ImVec2 by) {
  p.window->inject({uikit::mouse_move(from.x, from.y), uikit::mouse_press(from.x, from.y)});
  p.settle(1);
  for (int i = 1; i <= 4; ++i) {
    const float f = static_cast<float>(i) / 4;
    p.window->inject({uikit::mouse_move(from.x + by.x * f, from.y + by.y * f)});
    p.settle(1);
  }
}

TEST(FloatingGroupDrag, FollowsTheGripAndComesBackWhenCancelled) {
  const ImVec2 both(kFirst.x + kThen.x, kFirst.y + kThen.y), none(0, 0);
  const GroupDragCase cases[] = {
      {"held", nullptr, false, true, both},
      {"released", nullptr, true, true, both},
      // A drag that ended is not taken up again by the pointer's next move
      // with the button still down.
      {"Escape", [](ProgramWindow& p) { p.key(uikit::kKeyEscape); }, true, true, none},
      {"focus lost",
       [](ProgramWindow& p) {
         p.window->inject({uikit::Event{uikit::EventKind::focus_lost}});
         p.settle(1);
         p.window->inject({uikit::Event{uikit::EventKind::focus_gained}});
         p.settle(1);
       },
       true, true, none},
      {"group gone", [](ProgramWindow& p) { p.run("window.panel.close", R"({"panel": "swatches"})"); }, true, false,
       none},
  };
  for (const GroupDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramWindow p;
    p.run("window.panel.float", R"({"panel": "swatches", "x": 400, "y": 200})");
    const std::optional<WidgetRect> start = p.rect("dock.body.swatches");
    ASSERT_TRUE(start && p.rect("dock.grip.swatches"));
    const ImVec2 grip = p.centre("dock.grip.swatches");
    press_and_move(p, grip, kFirst);
    std::optional<WidgetRect> now = p.rect("dock.body.swatches");
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->min.x - start->min.x, kFirst.x, 1.5);
    EXPECT_NEAR(now->min.y - start->min.y, kFirst.y, 1.5);
    if (c.meanwhile) c.meanwhile(p);
    const ImVec2 end(grip.x + kFirst.x + kThen.x, grip.y + kFirst.y + kThen.y);
    p.window->inject({uikit::mouse_move(end.x, end.y)});
    p.settle(1);
    if (c.released) {
      p.window->inject({uikit::mouse_release(end.x, end.y)});
      p.settle();
      // Moved after the release, the pointer drags nothing.
      p.move_to(ImVec2(end.x + 50, end.y + 50));
    }
    now = p.rect("dock.body.swatches");
    ASSERT_EQ(now.has_value(), c.shown);
    if (!now) continue;
    EXPECT_NEAR(now->min.x - start->min.x, c.offset.x, 1.5);
    EXPECT_NEAR(now->min.y - start->min.y, c.offset.y, 1.5);
  }
}

// A panel pulled out of the icon column opens in the layout while it is
// dragged; hiding the panels (or presenting) in the middle of that drag
// puts the layout back as it was, and nothing of the drag is taken up
// again when the panels come back and the button is let go.
TEST(PanelButtonDrag, HidingThePanelsPutsTheLayoutBack) {
  for (const bool presentation : {false, true}) {
    SCOPED_TRACE(presentation ? "presentation" : "hidden panels");
    ProgramWindow p;
    const std::optional<docking::DockLayout> before = p.state().ui.docking;
    const std::optional<std::string> open_before = p.state().ui.open_panel;
    const ImVec2 icon = p.centre("icon_swatches");
    press_and_move(p, icon, ImVec2(-160, 40));
    ASSERT_NE(p.state().ui.docking, before) << "the drag did not begin";
    if (presentation) p.state().ui.screen_mode = ScreenMode::presentation;
    else p.state().ui.hidden_panels = 2;
    p.frames(2);
    EXPECT_EQ(p.state().ui.docking, before);
    EXPECT_EQ(p.state().ui.open_panel, open_before);
    p.state().ui.screen_mode = ScreenMode::normal;
    p.state().ui.hidden_panels = 0;
    p.frames(2);
    const ImVec2 end(icon.x - 200, icon.y + 60);
    p.window->inject({uikit::mouse_move(end.x, end.y), uikit::mouse_release(end.x, end.y)});
    p.settle();
    EXPECT_EQ(p.state().ui.docking, before);
  }
}

}  // namespace
}  // namespace qw::desktop
