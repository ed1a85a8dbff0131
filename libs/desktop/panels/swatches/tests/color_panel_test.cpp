// The Color panel: its CMYK readings, the spectrum's colours and clicks,
// the parameters it sends, and the panel in a window without a display.
#include <cmath>

#include <gtest/gtest.h>

#include "qw/color/convert.hpp"
#include "qw/desktop/panels/swatches/color_panel.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::panels {
namespace {

using color::Color;
using json::Value;

// The readings keep a colour's own inks where it has them and otherwise follow from RGB. For red,
// k is 1 minus the largest channel, so 0, which leaves c 0, m 1 and y 1.
TEST(ColorPanel, CmykReadings) {
  struct Case {
    const char* name;
    Color colour;
    std::array<float, 4> expected;
  };
  const Case cases[] = {
      {"RGB black", Color::rgb(0, 0, 0), {0, 0, 0, 1}},
      {"RGB white", Color::rgb(1, 1, 1), {0, 0, 0, 0}},
      {"grey ink 0.3", Color::gray(0.3f), {0, 0, 0, 0.3f}},
      {"a CMYK colour's own", Color::cmyk(0.1f, 0.2f, 0.3f, 0.4f), {0.1f, 0.2f, 0.3f, 0.4f}},
      {"RGB red", Color::rgb(1, 0, 0), {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // The stored colour goes in beside its display RGB because RGB alone loses the ink split. By
    // plain arithmetic 0.1, 0.2, 0.3, 0.4 becomes RGB 0.54, 0.48, 0.42, which reads back as k
    // 0.46, outside the 0.01 allowed here.
    const std::array<float, 4> got = cmyk_readings(c.colour, color::convert_color_to_display_rgb(c.colour));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 0.01f) << c.name << " channel " << i;
  }
}

// The first fraction picks the hue round the circle, so 1/3 is 120 degrees, pure green. The second
// runs from white at 0 through the hue at 0.5 to black at 1.
TEST(ColorPanel, TheSpectrumRunsFromWhiteThroughTheHueToBlack) {
  struct Case {
    float fx, fy;
    Rgb8Channels expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {255, 255, 255}},  // top edge: white
      {0.0f, 0.5f, {255, 0, 0}},      // middle: the pure hue
      {0.0f, 1.0f, {0, 0, 0}},        // bottom edge: black
      {1.0f, 0.5f, {255, 0, 0}},      // the right edge wraps to hue 0
      {-3.0f, 2.0f, {0, 0, 0}},       // outside: raised to 0, t held at 2
      {1.0f / 3, 0.5f, {0, 255, 0}},
  };
  // The match is exact, in 8-bit channels, so a click past an edge must give the very colour of
  // that edge.
  for (const Case& c : cases) EXPECT_EQ(ramp_click_color(c.fx, c.fy), c.expected) << c.fx << ", " << c.fy;
  // The outer columns both lie close to red.
  for (int column : {0, 47}) {
    // One column of 48 spans 7.5 degrees of hue, which at full saturation moves a channel by about
    // 32 of 255. The limits below leave room for a cell that is not exactly on hue 0.
    const Rgb8Channels c = ramp_cell_color(column, 3);
    EXPECT_GT(c[0], 240) << column;
    // Just after hue 0 green starts to rise, and just before it some blue is left, so the larger
    // of the two covers both ends.
    EXPECT_LT(std::max(c[1], c[2]), 60) << column;
  }
}

TEST(ColorPanel, ParametersAndTheChipsHex) {
  // Channels are sent as whole numbers from 0 to 255: 0.5 * 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(rgb_color_params({0.5f, 1, 0}, "fill", false),
            Value::object({{"color", Value::array({128, 255, 0})}, {"target", "fill"}, {"text", false}}));
  // Inks are sent in percent and not rounded to whole numbers. 0.125 and 0.5 are exact in binary,
  // so 12.5 and 50.0 can be compared for equality.
  const Value cmyk = cmyk_color_params({0.125f, 0, 1, 0.5f}, "stroke", true);
  EXPECT_EQ(cmyk, Value::object({{"color", Value::object({{"c", 12.5}, {"m", 0.0}, {"y", 100.0}, {"k", 50.0}})},
                                 {"target", "stroke"},
                                 {"text", true}}));
  // JSON has no NaN, so such an ink is sent as an empty value.
  EXPECT_EQ(cmyk_color_params({std::nanf(""), 0, 0, 0}, "fill", false)["color"]["c"], Value());
  EXPECT_EQ(chip_hex(std::nullopt), "#000000");
  EXPECT_EQ(chip_hex(Color::rgb(1, 0.5f, 0)), "#ff8000");
  // Halves round away from zero. The pair rules out both rounding to even, which gives 2, and
  // floor(x + 0.5), which gives -2 for the negative one.
  EXPECT_EQ(nearest(2.5), 3);
  EXPECT_EQ(nearest(-2.5), -3);
  EXPECT_EQ(default_color_mode(doc::Intent::kPrint), ColorPanelMode::cmyk);
  EXPECT_EQ(default_color_mode(doc::Intent::kWeb), ColorPanelMode::rgb);
}

// Each test gets a fresh fixture, and so its own window, engine and command record. Widgets are
// looked up by name in what the drawn frames recorded, so a test has to run frames before it asks
// for a rect.
class ColorPanelFrame : public ::testing::Test {
 protected:
  // The panel in a 300x600 window of its own, around the real engine, recording.
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_color_panel(s, w); }, 300, 600};
  // These references point into `panel`, which has to stay declared above them so that it is built
  // first.
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
  void frame() { panel.frame(); }
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  // Every pointer event gets a frame of its own, so the panel sees a press, two moves and a
  // release as separate steps, as in a real drag.
  void press_drag_release(ImVec2 from, ImVec2 to) {
    window->inject({uikit::mouse_move(from.x, from.y), uikit::mouse_press(from.x, from.y)});
    frame();
    window->inject({uikit::mouse_move((from.x + to.x) / 2, to.y)});
    frame();
    window->inject({uikit::mouse_move(to.x, to.y)});
    frame();
    // Counted while the button is still down, which lets a test tell commands sent during the drag
    // from those sent on release. The record must hold a value here; select_a_frame provides one.
    ran_before_release = state.command_record->size();
    window->inject({uikit::mouse_release(to.x, to.y)});
    for (int i = 0; i < 3; ++i) frame();
  }
  void click(std::string_view name) { ASSERT_TRUE(panel.click(name)) << name; }
  // The order matters: the frame needs a document, and selecting needs the frame.
  void select_a_frame() {
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
    ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
    ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
    // A new, empty record drops the three setup commands, so tests can count from zero.
    state.command_record.emplace();
  }
  std::size_t ran_before_release = 0;
};

// The colour models' names read the same in every language: the mode
// drop-down's face and its list in French.
TEST_F(ColorPanelFrame, TheModelNamesAreNotTranslated) {
  select_a_frame();
  // A process swatch gives the fill CMYK values, so the drop-down's face has a model name to show.
  ASSERT_TRUE(run_command_from_gui(state, "object.fill", Value::object({{"swatch", "C=100 M=0 Y=0 K=0"}})));
  state.ui.language = "fr";
  for (int i = 0; i < 3; ++i) frame();
  std::optional<WidgetRect> face = rect("color_mode");
  ASSERT_TRUE(face && face->value);
  EXPECT_EQ(*face->value, "CMYK");
  click("color_mode");
  frame();
  const char* listed[] = {"Lab", "CMYK", "RGB"};
  for (int i = 0; i < 3; ++i) {
    // The number after the colon is the entry's place in the list, so this checks the order as
    // well as the names.
    std::optional<WidgetRect> entry = rect("color_mode:" + std::to_string(i));
    ASSERT_TRUE(entry && entry->label) << i;
    EXPECT_EQ(*entry->label, listed[i]);
  }
}

// No command runs first, so there is no selection for the panel to show.
TEST_F(ColorPanelFrame, NothingSelectedShowsOnlyTheMessage) {
  frame();
  frame();
  EXPECT_FALSE(rect("color_chip_fill"));
  EXPECT_FALSE(rect("color_ramp"));
}

TEST_F(ColorPanelFrame, ANoneFillShowsTheRampWhoseClickAppliesAnUnnamedRgbColour) {
  select_a_frame();
  frame();
  frame();
  EXPECT_TRUE(rect("color_chip_fill"));
  // A strip would mean the panel is showing inks, but a fill of none has no inks to edit.
  EXPECT_FALSE(rect("color_strip_C"));
  click("color_ramp");
  ASSERT_EQ(state.command_record->size(), 1u);
  const CommandCallRecord& c = (*state.command_record)[0];
  EXPECT_EQ(c.id, "object.color");
  EXPECT_EQ(c.params["target"], Value("fill"));
  // An array is the RGB form of the parameter; a CMYK colour would be an object with c, m, y and
  // k.
  EXPECT_TRUE(c.params["color"].is_array());
  EXPECT_TRUE(c.ok) << c.error;
}

TEST_F(ColorPanelFrame, ADragOnAStripSendsOneCommandOnReleaseAndItIsOneUndoStep) {
  select_a_frame();
  ASSERT_TRUE(run_command_from_gui(state, "object.fill", Value::object({{"swatch", "C=100 M=0 Y=0 K=0"}})));
  state.command_record->clear();
  // Taken after the fill command, so that only the drag can account for the difference at the end.
  const std::size_t undo_before = engine::active_slot(state.engine)->undo_list.size();
  frame();
  frame();
  auto strip = rect("color_strip_M");
  ASSERT_TRUE(strip);
  // The 44-point tint field is typed, without arrows: "100%" shows whole.
  ASSERT_TRUE(rect("color_tint"));
  EXPECT_FALSE(rect("color_tint.up"));
  const float y = (strip->min.y + strip->max.y) / 2;
  // Ends at half the strip's width, hence about 50 percent magenta below.
  press_drag_release(ImVec2(strip->min.x + 5, y), ImVec2(strip->min.x + (strip->max.x - strip->min.x) / 2, y));
  EXPECT_EQ(ran_before_release, 0u);
  ASSERT_EQ(state.command_record->size(), 1u);
  const CommandCallRecord& c = (*state.command_record)[0];
  EXPECT_EQ(c.id, "object.color");
  // The command carries the whole colour, so the cyan that was not dragged must still be 100.
  EXPECT_NEAR(*c.params["color"]["c"].get_f64(), 100, 0.01);
  EXPECT_NEAR(*c.params["color"]["m"].get_f64(), 50, 2);
  EXPECT_EQ(engine::active_slot(state.engine)->undo_list.size(), undo_before + 1);
}

TEST_F(ColorPanelFrame, TheStrokeChipSwitchesTheTargetAndADoubleClickOpensThePicker) {
  select_a_frame();
  frame();
  frame();
  click("color_chip_stroke");
  EXPECT_TRUE(state.transients.stroke_front);
  auto chip = rect("color_chip_fill");
  ASSERT_TRUE(chip);
  const ImVec2 p(chip->min.x + 5, chip->min.y + 5);
  // Both clicks are queued at once on the same point, so they are close enough in time and place
  // to count as a double click.
  window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y),
                  uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
  // Dear ImGui can spread queued button changes over several frames, so one frame may not be
  // enough for two clicks.
  for (int i = 0; i < 6; ++i) frame();
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "colorPicker");
  // The first of the two clicks also counts as a plain click on the chip and brings the fill back
  // to the front.
  EXPECT_FALSE(state.transients.stroke_front);
  EXPECT_EQ(state.dialog->fields["target"], Value("fill"));
  EXPECT_EQ(state.dialog->fields["hex"], Value("#000000"));  // the fill is [None]
}

}  // namespace
}  // namespace qw::desktop::panels
