// Color Settings and the Color Picker without a window: the colour texts
// and readouts, and what OK sends.
#include "dialogs_test_support.hpp"
#include "qw/desktop/dialogs/color_dialogs.hpp"

namespace qw::desktop::testing {
namespace {

TEST(ColorPicker, ColourTextsAndTheCmykReadout) {
  struct Case {
    std::string_view text;
    std::optional<PickerRgb> rgb;
    std::array<int, 4> cmyk;
  };
  const Case cases[] = {
      {"#ff0000", PickerRgb{255, 0, 0}, {0, 100, 100, 0}},
      {"red", PickerRgb{255, 0, 0}, {0, 100, 100, 0}},
      {"000000", PickerRgb{0, 0, 0}, {0, 0, 0, 100}},
      {"#808080", PickerRgb{128, 128, 128}, {0, 0, 0, 50}},
      {"#3366cc", PickerRgb{0x33, 0x66, 0xcc}, {75, 50, 0, 20}},
      {"not a colour", std::nullopt, {0, 0, 0, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picker_color(c.text), c.rgb) << c.text;
    EXPECT_EQ(cmyk_readout(picker_color(c.text).value_or(PickerRgb{0, 0, 0})), c.cmyk) << c.text;
  }
  EXPECT_EQ(picker_hex({0x0a, 0xff, 0x00}), "#0aff00");
}

TEST(ColorDialogs, OkSendsTheFields) {
  AppState state = engine_state(1);
  open_dialog(state, "colorPicker", parse(R"({"hex": "#ff0000", "target": "stroke", "text": "yes"})"));
  (void)commit_dialog(state);
  open_dialog(state, "colorSettings", parse(R"({"rgb": "sRGB IEC61966-2.1", "intent": "relative", "bpc": true})"));
  (void)commit_dialog(state);
  ASSERT_EQ(state.command_record->size(), 2u);
  EXPECT_EQ(calls(state)[0], (std::pair<std::string, json::Value>{
                                 "object.color", parse(R"({"color": "#ff0000", "target": "stroke", "text": false})")}));
  EXPECT_EQ(calls(state)[1].first, "color.settings");
  EXPECT_EQ(calls(state)[1].second, parse(R"({"rgb": "sRGB IEC61966-2.1", "cmyk": "", "intent": "relative", "bpc": true})"));
}

// The canvas drew its page image with the old working spaces: a change
// draws it again, a refused one leaves it be.
TEST(ColorDialogs, SettingsChangedMarkTheCanvasStale) {
  AppState state = engine_state(1);
  const color::ColorSettings before = color::get_color_settings();
  const std::uint64_t redraws = state.transients.canvas_redraw;
  open_dialog(state, "colorSettings", parse(R"({"rgb": "no such profile", "intent": "perceptual"})"));
  EXPECT_FALSE(commit_dialog(state));
  EXPECT_EQ(state.transients.canvas_redraw, redraws);
  open_dialog(state, "colorSettings",
              json::Value::object({{"rgb", before.rgb}, {"cmyk", before.cmyk}, {"intent", "saturation"}}));
  CommandOutcome ok = commit_dialog(state);
  EXPECT_TRUE(ok) << (ok ? "" : ok.error());
  EXPECT_EQ(state.transients.canvas_redraw, redraws + 1);
  EXPECT_EQ(state.ui.color_settings, std::optional(color::get_color_settings()));
  ASSERT_TRUE(color::install_color_settings(before));
}

}  // namespace
}  // namespace qw::desktop::testing
