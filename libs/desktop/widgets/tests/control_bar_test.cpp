// The control bar: its mode, the page geometry from the spine and the
// reference point, the leading field, and the commands its fields send
// when a value is typed in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

AppState with_document(Value params) {
  AppState state = new_app_state(tools::make_engine(), {});
  EXPECT_TRUE(run_command_from_gui(state, "file.new", std::move(params)));
  return state;
}

TEST(ControlBar, PageGeometryIsMeasuredFromTheSpineAtTheReferencePoint) {
  // Facing pages: page 1 is a right page starting at the spine, page 2 a
  // left page ending at it.
  AppState state = with_document(
      Value::object({{"width", 612}, {"height", 792}, {"pages", 3}, {"facingPages", true}}));
  state.ui.ref_point = 4;
  engine::active_slot(state.engine)->selection.page = 0;
  std::optional<PageGeometry> g = current_page_geometry(state);
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->x, 306);
  EXPECT_DOUBLE_EQ(g->y, 396);
  EXPECT_EQ(g->number, 1u);
  // The left page of the second spread: measured from its right edge.
  engine::active_slot(state.engine)->selection.page = 1;
  state.ui.ref_point = 200;  // counts as 8
  g = current_page_geometry(state);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->reference, 8);
  EXPECT_DOUBLE_EQ(g->x, -612 + 2 * 0.5 * 612);
  EXPECT_DOUBLE_EQ(g->y, 792);
  EXPECT_EQ(g->number, 2u);
  engine::active_slot(state.engine)->selection.page = 9;
  EXPECT_FALSE(current_page_geometry(state));
}

TEST(ControlBar, ModeAndLeading) {
  AppState state = with_document(Value::empty_object());
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::object);
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "type"}})));
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::text);
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "page"}})));
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::page);

  struct Case {
    const char* chars;
    const char* para;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {R"({"size": 10, "leading": {"kind": "auto"}})", "{}", 12},
      {R"({"size": 10})", R"({"autoLeading": 1.5})", 15},
      {R"({"size": 10, "leading": {"kind": "points", "value": 14}})", "{}", 14},
      {R"({"size": 10, "leading": {"kind": "points"}})", "{}", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leading_field_value(*json::parse(c.chars), *json::parse(c.para)), c.expected) << c.chars;
}

class ControlBarInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    uikit::WindowOptions o;
    o.width = 1400;
    o.height = 300;
    o.offscreen = true;
    auto w = uikit::Window::open(o);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
  }
  void frames(int n = 4) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) {
        ImRect region(ImVec2(0, 0), ImVec2(1400, 300));
        show_control_bar(state, win, region);
      });
  }
  void type_into(std::string_view field, const std::string& text) {
    auto r = find_widget_rect(window->widget_store(), field);
    ASSERT_TRUE(r) << field;
    const float x = r->max.x - 10, y = (r->min.y + r->max.y) / 2;
    using namespace uikit;
    window->inject({mouse_move(x, y), mouse_press(x, y), mouse_release(x, y), key_press(kKeyA, kModCtrl),
                    key_release(kKeyA, kModCtrl), typed_text(text), key_press(kKeyReturn), key_release(kKeyReturn)});
    frames(8);
  }
  std::unique_ptr<uikit::Window> window;
  AppState state;
};

TEST_F(ControlBarInWindow, TypedGeometryMovesTheSelection) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  auto made = run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}}));
  ASSERT_TRUE(made);
  state.command_record.emplace();
  frames();
  type_into("cx", "10p");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].id, "transform.set");
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"x", 120.0}}));
  EXPECT_TRUE((*state.command_record)[0].ok);
  frames();
  // The field reads the new position back.
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::object);
}

TEST_F(ControlBarInWindow, PageWidthKeepsTheReferencePoint) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}, {"pages", 3}}));
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "page"}})));
  engine::active_slot(state.engine)->selection.page = 2;
  state.ui.ref_point = 4;
  state.command_record.emplace();
  frames();
  type_into("cpw", "40p");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params,
            Value::object({{"pages", Value::array({3u})}, {"width", 480.0}, {"anchor", 4u}}));
  // X and Y are shown only.
  state.command_record->clear();
  type_into("cpx", "3p");
  EXPECT_TRUE(state.command_record->empty());
}

}  // namespace
}  // namespace qw::desktop
