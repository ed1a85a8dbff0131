// The contextual task bar: where it goes, what pinning asks and answers,
// and dragging its grip in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/task_bar.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

TEST(TaskBar, Placement) {
  const ImRect canvas(ImVec2(100, 50), ImVec2(1100, 850));
  struct Case {
    const char* name;
    ImRect canvas, selection;
    float width;
    std::optional<std::array<float, 2>> pin;
    ImVec2 expected;
  };
  const Case cases[] = {
      {"below, centred", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300, std::nullopt, ImVec2(350, 314)},
      {"above near the bottom", canvas, ImRect(ImVec2(400, 780), ImVec2(600, 840)), 300, std::nullopt,
       ImVec2(350, 780 - 14 - 36)},
      {"narrow canvas", ImRect(ImVec2(0, 0), ImVec2(200, 600)), ImRect(ImVec2(50, 50), ImVec2(60, 60)), 420,
       std::nullopt, ImVec2(8, 74)},
      {"short canvas", ImRect(ImVec2(0, 0), ImVec2(600, 40)), ImRect(ImVec2(50, 5), ImVec2(60, 30)), 200,
       std::nullopt, ImVec2(8, -4)},
      {"pinned", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300, std::array<float, 2>{20, 30},
       ImVec2(120, 80)},
      {"pinned outside the canvas", canvas, ImRect(ImVec2(400, 200), ImVec2(600, 300)), 300,
       std::array<float, 2>{5000, -50}, ImVec2(1100 - 300 - 8, 58)},
  };
  for (const Case& c : cases) {
    const ImVec2 p = task_bar_position(c.selection, c.canvas, c.width, c.pin);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
  }
  // A drag is kept 8 inside and given from the canvas's corner.
  const std::array<float, 2> pin = task_bar_drag_pin(ImVec2(350, 314), ImVec2(-1000, 5), 300, canvas);
  EXPECT_FLOAT_EQ(pin[0], 8);
  EXPECT_FLOAT_EQ(pin[1], 269);
}

TEST(TaskBar, TheSelectionOnScreen) {
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  EXPECT_FALSE(selection_screen_rect(state));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({100, 100, 200, 150})}})));
  state.canvas_rect = ScreenRect{50, 40, 1050, 840};
  *active_view_mut(state) = CanvasView{{0, 0}, 2.0, 0, true};
  // A new document's first spread is one right page at the spine: its page
  // points are canvas points.
  std::optional<ImRect> r = selection_screen_rect(state);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->Min.x, 50 + 200);
  EXPECT_FLOAT_EQ(r->Min.y, 40 + 200);
  EXPECT_FLOAT_EQ(r->Max.x, 50 + 400);
  EXPECT_FLOAT_EQ(r->Max.y, 40 + 300);
}

TEST(TaskBar, DraggingTheGripPinsTheBar) {
  auto w = uikit::Window::open_offscreen(1000, 800);
  ASSERT_TRUE(w) << w.error().message;
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  const ImRect canvas(ImVec2(0, 0), ImVec2(1000, 800)), selection(ImVec2(300, 300), ImVec2(400, 400));
  auto frame = [&] { (*w)->frame([&](uikit::Window& win) { show_task_bar(state, win, selection, canvas); }); };
  // The bar is placed with last frame's width, so it settles in a few.
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(state.transients.task_bar_shown_at);
  const float followed_y = (*state.transients.task_bar_shown_at)[1];
  state.command_record.emplace();
  auto grip = find_widget_rect((*w)->widget_store(), "tb_grip");
  ASSERT_TRUE(grip);
  const float x = (grip->min.x + grip->max.x) / 2, y = (grip->min.y + grip->max.y) / 2;
  // Each step in a frame of its own, as a hand would move.
  for (auto events : {std::vector{uikit::mouse_move(x, y), uikit::mouse_press(x, y)},
                      std::vector{uikit::mouse_move(x + 30, y + 40)}, std::vector{uikit::mouse_move(x + 60, y + 80)},
                      std::vector{uikit::mouse_release(x + 60, y + 80)}}) {
    (*w)->inject(events);
    frame();
    frame();
  }
  // Every frame of the drag asks for the pin at the bar's place moved by
  // that frame's pointer movement (the pin itself is the action's; here
  // nothing answers it, so the bar stays and each step starts from it).
  ASSERT_FALSE(state.command_record->empty());
  float furthest = 0;
  for (const CommandCallRecord& c : *state.command_record) {
    EXPECT_EQ(c.id, "window.taskBarPin");
    ASSERT_TRUE(c.params["at"].is_array());
    furthest = std::max(furthest, static_cast<float>(*c.params["at"].at_index(1).get_f64()));
  }
  EXPECT_FLOAT_EQ(furthest, followed_y + 40);
}

}  // namespace
}  // namespace qw::desktop
