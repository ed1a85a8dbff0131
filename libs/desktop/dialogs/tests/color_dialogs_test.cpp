// Color Settings and the Color Picker without a window: the colour texts
// and readouts, what OK sends, and loading a profile.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/color_dialogs.hpp"
#include "qw/base/testing/tests_folder.hpp"
#include "qw/color/engine.hpp"
#include "qw/engine/execute.hpp"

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

// The readout is of the colour as the screen shows it: in a working RGB
// space wider than sRGB the same bytes read as other inks.
TEST(ColorPicker, TheCmykReadoutIsOfTheDisplayedColour) {
  const color::ColorSettings before = color::get_color_settings();
  color::ColorSettings wide = before;
  wide.rgb = "Adobe RGB (1998) compatible";
  ASSERT_TRUE(color::install_color_settings(wide));
  const std::array<int, 4> seen = cmyk_readout(PickerRgb{0x33, 0x66, 0xcc});
  ASSERT_TRUE(color::install_color_settings(before));
  // In sRGB the same bytes read C 75 M 50 Y 0 K 20; shown on an sRGB
  // screen, Adobe RGB's 33 66 CC has no red left.
  EXPECT_EQ(seen, (std::array<int, 4>{100, 51, 0, 18}));
  EXPECT_EQ(cmyk_readout(PickerRgb{0x33, 0x66, 0xcc}), (std::array<int, 4>{75, 50, 0, 20}));
}

// The picker's R, G and B fields stand 6 points after their labels' column
// and 4 points apart; the hexadecimal field lines up with them.
TEST(ColorPicker, TheChannelFieldsStandInTheirGrid) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "colorPicker", parse(R"({"hex": "#3366cc", "target": "fill"})"));
  d.frames();
  float labels = 0;
  for (const char* label : {"dialog_cp_R_label", "dialog_cp_G_label", "dialog_cp_B_label", "dialog_cp_hex_label"})
    labels = std::max(labels, d.rect(label).max.x);
  const WidgetRect r = d.rect("dialog_cp_R"), g = d.rect("dialog_cp_G"), b = d.rect("dialog_cp_B");
  EXPECT_FLOAT_EQ(r.min.x - labels, 6);
  EXPECT_FLOAT_EQ(g.min.x, r.min.x);
  EXPECT_FLOAT_EQ(g.min.y - r.max.y, 4);
  EXPECT_FLOAT_EQ(b.min.y - g.max.y, 4);
  EXPECT_FLOAT_EQ(d.rect("dialog_hexDigits").min.x, r.min.x);
}

TEST(ColorDialogs, OkSendsTheFields) {
  AppState state = dialog_state(1);
  open_dialog(state, "colorPicker", parse(R"({"hex": "#ff0000", "target": "stroke", "text": "yes"})"));
  (void)commit_dialog(state);
  open_dialog(state, "colorSettings", parse(R"({"rgb": "sRGB IEC61966-2.1", "intent": "relative", "bpc": true})"));
  (void)commit_dialog(state);
  ASSERT_EQ(state.command_record->size(), 2u);
  EXPECT_EQ(command_calls(state)[0], (std::pair<std::string, json::Value>{
                                 "object.color", parse(R"({"color": "#ff0000", "target": "stroke", "text": false})")}));
  EXPECT_EQ(command_calls(state)[1].first, "color.settings");
  EXPECT_EQ(command_calls(state)[1].second, parse(R"({"rgb": "sRGB IEC61966-2.1", "cmyk": "", "intent": "relative", "bpc": true})"));
}

// The Intent list shows the intent the stored text names in any spelling
// the engine reads, and nothing for a text that names none: it showed
// "absoluteColorimetric" and "foo" as they were stored. A pick stores the
// list's own value.
TEST(ColorDialogs, TheIntentShowsItsLabel) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"absoluteColorimetric", "Absolute Colorimetric"},
      {"Relative Colorimetric", "Relative Colorimetric"},
      {"saturation", "Saturation"},
      {"foo", ""},
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) {
    open_dialog(state, "colorSettings", json::Value::object({{"intent", std::string(stored)}}));
    d.frames();
    EXPECT_EQ(d.rect("dialog_intent").value, shown) << stored;
  }
  d.click("dialog_intent");
  d.click("dialog_intent_absolute");
  EXPECT_EQ(state.dialog->fields["intent"], json::Value("absolute"));
  // The working spaces' lists are 260 wide; the intent's takes the
  // toolkit's width, which holds its longest label.
  const WidgetRect rgb = d.rect("dialog_rgb"), intent = d.rect("dialog_intent");
  EXPECT_FLOAT_EQ(rgb.max.x - rgb.min.x, 260);
  EXPECT_LT(intent.max.x - intent.min.x, 260);
  EXPECT_GT(intent.max.x - intent.min.x, ImGui::CalcTextSize("Absolute Colorimetric").x);
}

// A working-space list holds the profiles of its own kind, spelt exactly,
// in order; a profile whose name is no text is an empty entry, not left out.
TEST(ColorDialogs, TheWorkingSpaceListsHoldTheirKind) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "colorSettings", parse(R"({"rgb": "Mine", "cmyk": "Press", "profiles": [
      {"kind": "rgb", "name": "Mine"}, {"kind": "cmyk", "name": "Press"}, {"kind": "rgb", "name": 5},
      {"kind": "RGB", "name": "Shouting"}, {"name": "Kindless"}, "not a profile", {"kind": "rgb", "name": "Last"}]})"));
  d.frames();
  d.click("dialog_rgb");
  d.frames();
  EXPECT_EQ(d.rect("dialog_rgb_0").label, "Mine");
  EXPECT_EQ(d.rect("dialog_rgb_1").label.value_or(""), "");
  EXPECT_EQ(d.rect("dialog_rgb_2").label, "Last");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_rgb_3"));
  d.click("dialog_rgb_1");
  EXPECT_EQ(state.dialog->fields["rgb"], json::Value(""));
  d.frames();
  d.click("dialog_cmyk");
  d.frames();
  EXPECT_EQ(d.rect("dialog_cmyk_0").label, "Press");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_cmyk_1"));
}

// The canvas drew its page image with the old working spaces: a change
// draws it again, a refused one leaves it be.
TEST(ColorDialogs, SettingsChangedMarkTheCanvasStale) {
  AppState state = dialog_state(1);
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

// Load Profile… asks the file hook for an ICC profile: a good one is loaded
// and offered at once, a bad one is named on the status line, and without
// the hook (or with nothing picked) nothing runs.
TEST(ColorDialogs, LoadProfileAddsAProfileOrNamesTheError) {
  AppState state = dialog_state();
  std::unique_ptr<uikit::Window> window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  const std::string data = (qw::testing::tests_folder() / "../../../commands/style/tests/data/").string();
  open_dialog(state, "colorSettings", json::Value::empty_object());
  const std::size_t before =
      (*engine::execute_command(state.engine, "color.settings", json::Value::empty_object()))["profiles"].size();
  d.frames();
  d.click("dialog_loadProfile");
  EXPECT_TRUE(state.command_record->empty()) << "no file dialog";
  EXPECT_TRUE(state.last_command_error.starts_with("Color Settings: this run has no file dialogs")) << state.last_command_error;
  state.last_command_error.clear();

  std::optional<std::string> picked;
  std::vector<std::string> purposes;
  state.hooks.file_chooser = [&](FileChooserRequest r, std::function<void(std::optional<std::string>)> answer) {
    purposes.push_back(r.purpose);
    answer(picked);
  };
  d.click("dialog_loadProfile");
  EXPECT_FALSE(state.dialog->fields.find("profiles")) << "nothing picked";

  picked = data + "compatibleWithAdobeRGB1998.icc";
  d.click("dialog_loadProfile");
  ASSERT_TRUE(state.dialog);
  const json::Value& profiles = state.dialog->fields["profiles"];
  ASSERT_EQ(profiles.size(), before + 1);
  EXPECT_EQ(profiles.at_index(before)["kind"], json::Value("rgb"));
  EXPECT_EQ(state.last_command_error, "");

  picked = data + "not_a_profile.icc";
  d.click("dialog_loadProfile");
  EXPECT_TRUE(state.last_command_error.starts_with("Color Settings: ")) << state.last_command_error;
  EXPECT_GT(state.last_command_error.size(), std::string_view("Color Settings: ").size());
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["profiles"].size(), before + 1);
  EXPECT_EQ(purposes, (std::vector<std::string>{"icc", "icc", "icc"}));
  // The loads run on the engine directly: the interface's command path saw
  // none of them.
  EXPECT_TRUE(state.command_record->empty());
}

}  // namespace
}  // namespace qw::desktop::testing
