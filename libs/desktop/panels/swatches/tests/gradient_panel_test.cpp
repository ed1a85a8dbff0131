// The Gradient panel: the stops it sends, the angle it shows, which marker
// a pointer takes, the stop a click adds, and the ramp in a window without
// a display, clicked and dragged.
#include <cmath>

#include <gtest/gtest.h>

#include "qw/desktop/panels/swatches/gradient_panel.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::panels {
namespace {

using color::Color;
using color::GradientStop;
using json::Value;

// A fully opaque stop with its midpoint halfway, for tests where only place and colour matter.
GradientStop stop(float at, Color c) { return GradientStop{at, c, 1, 0.5f}; }

// Stops hold fractions from 0 to 1 while the command takes percent, so 0.25 goes out as 25 and an
// opacity of 0.5 as 50.
TEST(GradientPanel, StopsAreSentInPercentWithDisplayColours) {
  const std::vector<GradientStop> stops = {stop(0, Color::cmyk(0, 0, 0, 1)), {0.25f, Color::rgb(1, 0, 0), 0.5f, 0.3f}};
  const Value v = gradient_stops_to_json(stops);
  ASSERT_EQ(v.size(), 2u);
  // The midpoint is computed from 0.3f because that float, widened to double, gives about
  // 30.0000012 and would not equal a literal 30.
  EXPECT_EQ(v[1], Value::object({{"location", 25.0}, {"color", "#ff0000"}, {"opacity", 50.0},
                                 {"midpoint", static_cast<double>(0.3f) * 100}}));
  EXPECT_TRUE(v[0]["color"].as_string()->starts_with("#"));  // CMYK goes as RGB
  const std::vector<GradientStop> bad = {{std::nanf(""), Color::rgb(0, 0, 0), 1, 0.5f}};
  // A NaN location is sent as an empty value, and the stop itself is kept.
  EXPECT_EQ(gradient_stops_to_json(bad)[0]["location"], Value());
}

TEST(GradientPanel, TheAngleFieldReadsTheVectorFirst) {
  // The vector's 45 degrees win over the stored 10. Page y grows downwards, so an end point at y
  // -1 lies above the start and the angle is positive.
  EXPECT_NEAR(gradient_field_angle(doc::PointPair{{0, 0}, {1, -1}}, 10.0), 45, 1e-9);
  EXPECT_NEAR(gradient_field_angle(std::nullopt, 30.0), 30, 1e-9);
  // With neither a vector nor a stored angle the field still needs a number, and shows 0.
  EXPECT_EQ(gradient_field_angle(std::nullopt, std::nullopt), 0);
}

TEST(GradientPanel, TheNearestMarkerWithinSevenPointsAndTheFirstOnATie) {
  const std::vector<GradientStop> stops = {stop(0.5f, {}), stop(0.52f, {}), stop(0.6f, {})};
  struct Case {
    float x;
    std::optional<std::size_t> expected;
  };
  // Bar from 0, 100 wide: markers at 50, 52 and 60.
  const Case cases[] = {{50.5f, 0}, {51, 0}, {51.6f, 1}, {59, 2}, {70, std::nullopt}, {43.5f, 0}};
  // At 51 the markers at 50 and 52 are both 1 away, so the first wins; at 51.6 the second is
  // nearer, 0.4 against 1.6. 43.5 is 6.5 from the first marker and counts, while 70 is 10 from the
  // last and does not.
  for (const Case& c : cases) EXPECT_EQ(stop_near(stops, c.x, 0, 100), c.expected) << c.x;
}

TEST(GradientPanel, AClickUnderTheMiddleOfBlackToWhiteAddsGrey) {
  const std::vector<GradientStop> stops = {stop(0, Color::rgb(0, 0, 0)), stop(1, Color::rgb(1, 1, 1))};
  // Halfway between black and white each channel is 127.5, which rounds to 128, or 80 in hex.
  const AddedStop added = stops_with_added(stops, 0.5f);
  ASSERT_EQ(added.stops.size(), 3u);
  EXPECT_EQ(added.stops[2], Value::object({{"location", 50.0}, {"color", "#808080"}, {"opacity", 100.0},
                                           {"midpoint", 50.0}}));
  // The new stop is appended to the array at index 2, but the selection names its place by
  // location, which is 1, between the stops at 0 and 100 percent.
  EXPECT_EQ(added.selected, 1u);
  EXPECT_EQ(stops_without(stops, 0).size(), 1u);
}

// The tests share one start, a selected frame in a new document, and differ in the gradient they
// give it. Bar and markers lie within the single rect "grad_ramp", so clicks and drags there are
// aimed by offsets from its corners.
class GradientFrame : public ::testing::Test {
 protected:
  // The panel in a 300x400 window of its own, around the real engine, recording.
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_gradient_panel(s, w); }, 300, 400};
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
  void SetUp() override {
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
    ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
    ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
    // Comes last so that the setup commands are not in the record the tests count.
    state.command_record.emplace();
  }
  void frame() { panel.frame(); }
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  void click_at(ImVec2 p) { panel.driver.click_at(p); }
  // Moves in four equal steps with a frame after each, so the panel follows the drag instead of
  // seeing one jump.
  void drag(ImVec2 from, ImVec2 to) {
    window->inject({uikit::mouse_move(from.x, from.y), uikit::mouse_press(from.x, from.y)});
    frame();
    for (int i = 1; i <= 4; ++i) {
      // The float difference is multiplied before the division, so i / 4 is never a whole-number
      // division: a drag of 40 points stops at 10, 20, 30 and 40.
      window->inject({uikit::mouse_move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4)});
      frame();
    }
    window->inject({uikit::mouse_release(to.x, to.y)});
    for (int i = 0; i < 3; ++i) frame();
  }
  // Gives the selection a gradient fill of `stops` through the command the panel sends.
  void give_gradient(Value stops) {
    // The first command turns the fill into a gradient and the second replaces its stops.
    ASSERT_TRUE(run_command_from_gui(state, "object.gradient", Value::object({{"target", "fill"}})));
    ASSERT_TRUE(run_command_from_gui(state, "object.gradient",
                                     Value::object({{"target", "fill"}, {"stops", std::move(stops)}})));
    // Leaves only what the panel itself sends; the frames after it put the new ramp on screen,
    // where its rect can be read.
    state.command_record->clear();
    frame();
    frame();
  }
  // Tests count on getting only the commands sent since the last call, so a second call right away
  // is empty.
  std::vector<CommandCallRecord> ran() { return panel.sent(); }
};

// Has the same four fields, in percent, as the stops the panel sends, so it can go straight into
// the command.
Value stop_json(double at, const char* hex) {
  return Value::object({{"location", at}, {"color", hex}, {"opacity", 100.0}, {"midpoint", 50.0}});
}

TEST_F(GradientFrame, APlainFillOffersApplyGradient) {
  frame();
  frame();
  EXPECT_FALSE(rect("grad_ramp"));
  auto apply = rect("grad_apply");
  ASSERT_TRUE(apply);
  click_at(ImVec2((apply->min.x + apply->max.x) / 2, (apply->min.y + apply->max.y) / 2));
  const auto commands = ran();
  ASSERT_EQ(commands.size(), 1u);
  // No stops are sent, only the target; which gradient results is left to the command.
  EXPECT_EQ(commands[0].params, Value::object({{"target", "fill"}}));
}

TEST_F(GradientFrame, AClickUnderTheBarAddsAStop) {
  give_gradient(Value::array({stop_json(0, "#000000"), stop_json(100, "#ffffff")}));
  auto ramp = rect("grad_ramp");
  ASSERT_TRUE(ramp);
  // The bar is inset 6 points at each end of the ramp's rect, so its width is the rect's less 12.
  // In a rect 212 wide the bar is 100 points to the middle, at 106 from the left.
  const float middle = ramp->min.x + 6 + (ramp->max.x - ramp->min.x - 12) / 2;
  // 26 points down is below the bar, in the strip where the markers stand; the later click at 8
  // points is on the bar.
  click_at(ImVec2(middle, ramp->min.y + 26));
  const auto commands = ran();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, "object.gradient");
  ASSERT_EQ(commands[0].params["stops"].size(), 3u);
  // An added stop comes last in the array, whatever its location.
  const Value& added = commands[0].params["stops"][2];
  EXPECT_NEAR(*added["location"].get_f64(), 50, 0.5);
  EXPECT_TRUE(commands[0].ok) << commands[0].error;
  // A click on the bar itself away from markers adds nothing.
  click_at(ImVec2(ramp->min.x + 6 + (ramp->max.x - ramp->min.x - 12) * 0.25f, ramp->min.y + 8));
  EXPECT_TRUE(ran().empty());
}

TEST_F(GradientFrame, DraggingAStopAwayRemovesItOnlyFromThreeStops) {
  give_gradient(Value::array({stop_json(0, "#000000"), stop_json(50, "#ff0000"), stop_json(100, "#ffffff")}));
  auto ramp = rect("grad_ramp");
  ASSERT_TRUE(ramp);
  const float bar_left = ramp->min.x + 6, bar_width = ramp->max.x - ramp->min.x - 12;
  const ImVec2 marker(bar_left + bar_width / 2, ramp->min.y + 26);
  // Ends 20 points below the ramp, far enough to count as pulling the stop off. The sideways 10
  // points must not turn it into a move.
  drag(marker, ImVec2(marker.x + 10, ramp->max.y + 20));
  auto commands = ran();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].params["stops"].size(), 2u);

  give_gradient(Value::array({stop_json(0, "#000000"), stop_json(100, "#ffffff")}));
  // With two stops the same pull may not remove one, since a gradient needs both ends. The last
  // stop only moves, from 100 to the middle, and both are sent.
  drag(ImVec2(bar_left + bar_width, marker.y), ImVec2(bar_left + bar_width / 2, ramp->max.y + 20));
  commands = ran();
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_EQ(commands[0].params["stops"].size(), 2u);
  EXPECT_NEAR(*commands[0].params["stops"][1]["location"].get_f64(), 50, 1);
}

// The bar is outlined in the widget outline colour of the scheme in use
// (the dark scheme's is the grey 90, 90, 90), not in that grey always.
TEST(GradientPanelInWindow, TheRampIsOutlinedInTheSchemesWidgetOutline) {
  const UiPalette light = build_ui_palette(Brightness::MediumLight);
  // If the two schemes shared this colour, the check at the end would pass even with a fixed grey.
  ASSERT_NE(light[kPaletteWidgetOutline], IM_COL32(90, 90, 90, 255));
  // Declared before the panel, whose body refers to it on every frame, so it outlives the panel.
  std::vector<ImU32> colours;  // of what the panel painted along the bar's top edge
  testing::PanelWindow panel{[&](AppState& s, uikit::Window& w) {
                               apply_ui_theme(w, light);
                               ImDrawList* dl = ImGui::GetWindowDrawList();
                               // Vertices before this count were there before the panel drew. A
                               // count stays valid when the buffer grows and moves, where a
                               // pointer would not.
                               const int before = dl->VtxBuffer.Size;
                               show_gradient_panel(s, w);
                               // Emptied every frame, so what remains after the loop of frames is
                               // from the last one, once the layout has settled.
                               colours.clear();
                               const std::optional<WidgetRect> ramp = find_widget_rect(w.widget_store(), "grad_ramp");
                               if (!ramp) return;
                               for (int i = before; i < dl->VtxBuffer.Size; ++i) {
                                 const ImDrawVert& v = dl->VtxBuffer[i];
                                 // A band of 2.5 points either side of the top edge catches the
                                 // outline's vertices even when the line is drawn half a pixel
                                 // off.
                                 if (std::abs(v.pos.y - ramp->min.y) < 2.5f && v.pos.x > ramp->min.x &&
                                     v.pos.x < ramp->max.x)
                                   colours.push_back(v.col);
                               }
                             },
                             300, 400};
  ASSERT_TRUE(run_command_from_gui(panel.state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(panel.state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  ASSERT_TRUE(run_command_from_gui(panel.state, "edit.selectAll", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(panel.state, "object.gradient", Value::object({{"target", "fill"}})));
  for (int i = 0; i < 3; ++i) panel.frame();
  // Without this, a ramp that was not drawn would look like a wrong colour.
  ASSERT_FALSE(colours.empty());
  // One vertex in the outline colour is enough, since the fill and the smoothed edges put other
  // colours in the same band.
  EXPECT_NE(std::find(colours.begin(), colours.end(), light[kPaletteWidgetOutline]), colours.end());
}

TEST_F(GradientFrame, ARadialGradientShowsNoAngleAndTheStrokeSaysItIsPlain) {
  give_gradient(Value::array({stop_json(0, "#000000"), stop_json(100, "#ffffff")}));
  EXPECT_TRUE(rect("grad_angle"));
  // Only the kind changes; the stops stay, so the angle field's absence is due to the radial kind
  // alone.
  ASSERT_TRUE(run_command_from_gui(state, "object.gradient", Value::object({{"target", "fill"}, {"kind", "radial"}})));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(rect("grad_angle"));
  // Puts the stroke in front. It was given no gradient, so the panel offers to apply one instead
  // of showing the fill's ramp.
  state.transients.stroke_front = true;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(rect("grad_ramp"));
  EXPECT_TRUE(rect("grad_apply"));
}

}  // namespace
}  // namespace qw::desktop::panels
