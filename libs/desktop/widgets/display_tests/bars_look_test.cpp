// The bars round the canvas in a real window (run under xvfb-run), in the
// five palettes and in Arabic: each bar's strip is painted in its palette
// colour. With QW_DISPLAY_SHOT_DIR set, the screenshots are written there
// as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

// Without QW_DISPLAY_SHOT_DIR nothing is written and the test goes on as usual. A failed write is
// recorded as a failure, but ASSERT_TRUE returns from this helper alone, so the caller still makes
// its colour checks.
void keep(const uikit::Image& shot, const std::string& name) {
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    ASSERT_TRUE(uikit::write_png(shot, std::string(dir) + "/" + name + ".png"));
  }
}

// Pixels lie row by row, four bytes each: in a shot 1400 wide, (700, 2) starts at byte (2 * 1400 +
// 700) * 4 = 14000. Alpha is set to 255 whatever the shot holds, so a palette colour must be
// opaque to compare equal. The caller keeps x and y inside the shot; there is no range check.
ImU32 pixel(const uikit::Image& shot, int x, int y) {
  const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
  return IM_COL32(p[0], p[1], p[2], 255);
}

TEST(BarsLook, EveryPaletteAndArabic) {
  auto w = uikit::Window::open(uikit::WindowOptions{"bars", 1400, 900, false});
  ASSERT_TRUE(w.has_value()) << (w ? "" : w.error().message);
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*db);
  AppState state = new_app_state(tools::make_engine(), {});
  state.ui.control_bar = true;
  // The order matters: the frame needs a document to go into, and selecting all needs the frame.
  ASSERT_TRUE(run_command_from_gui(state, "file.new", json::Value::object({{"title", "Brochure"}})));
  ASSERT_TRUE(run_command_from_gui(state, "file.new", json::Value::object({{"title", "\u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9"}})));
  ASSERT_TRUE(run_command_from_gui(
      state, "frame.create", json::Value::object({{"rect", json::Value::array({72, 72, 300, 200})}})));
  ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", json::Value::empty_object()));
  struct Look {
    Brightness brightness;
    const char* language;
    const char* name;
  };
  const Look looks[] = {{Brightness::Dark, "", "bars-dark"},
                        {Brightness::MediumDark, "", "bars-medium-dark"},
                        {Brightness::MediumLight, "", "bars-medium-light"},
                        {Brightness::Light, "", "bars-light"},
                        {Brightness::HighContrast, "", "bars-high-contrast"},
                        {Brightness::MediumDark, "ar", "bars-arabic"}};
  // The window, the state and the font database serve all six looks, so each pass sets language,
  // fonts and theme anew, or the last look's would carry over.
  for (const Look& look : looks) {
    state.ui.language = look.language;
    setup_interface_fonts(**w, look.language, *db);
    const UiPalette palette = build_ui_palette(look.brightness);
    // Declared outside the frame callback so that what the last frame left of the region can be
    // checked after it.
    ImRect left;
    for (int i = 0; i < 4; ++i)
      (*w)->frame([&](uikit::Window& win) {
        apply_ui_theme(win, palette);
        // Each frame starts again from the whole window; the bars then share this one rectangle,
        // and their order settles which strip each gets.
        ImRect region(ImVec2(0, 0), ImVec2(static_cast<float>(win.width_points()), static_cast<float>(win.height_points())));
        show_app_bar(state, win, region);
        show_control_bar(state, win, region);
        show_status_bar(state, win, region);
        show_tools_panel(state, win, region);
        show_document_tabs(state, win, region);
        left = region;
      });
    auto shot = (*w)->screenshot(1);
    ASSERT_TRUE(shot) << shot.error().message;
    keep(*shot, look.name);
    EXPECT_EQ(pixel(*shot, 700, 2), palette[0]) << look.name << ": the application bar";
    // Rows are counted up from the bottom: in a shot 900 high the bar covers rows 883 to 899, and
    // this samples row 897.
    EXPECT_EQ(pixel(*shot, 700, shot->height - 3), palette[1]) << look.name << ": the status bar";
    // The status bar is 17 high, its top edge one crisp row of colour 22
    // with the bar's own fill right under it.
    EXPECT_EQ(pixel(*shot, 700, shot->height - 17), palette[21]) << look.name << ": the status bar's top line";
    EXPECT_EQ(pixel(*shot, 700, shot->height - 16), palette[1]) << look.name << ": under the status bar's top line";
    // Together with the check below the line, this shows the edge is exactly one row: 882 and 884
    // must both differ from a line smeared over its neighbours.
    EXPECT_NE(pixel(*shot, 700, shot->height - 18), palette[21]) << look.name << ": above the status bar";
    // The region began at 0, so the bars along the top took 130 in all.
    EXPECT_EQ(left.Min.y, 43 + 59 + 28) << look.name;
    // A tool's icon stands out from the tools panel (high contrast drew
    // white icons on a white panel).
    const auto tool = find_widget_rect((*w)->widget_store(), "tool_type");
    ASSERT_TRUE(tool) << look.name;
    // Widget rectangles are scaled from the window's points to the shot's pixels before sampling.
    const float scale = static_cast<float>(shot->width) / static_cast<float>((*w)->width_points());
    const int x0 = static_cast<int>(tool->min.x * scale), y0 = static_cast<int>(tool->min.y * scale);
    const int x1 = static_cast<int>(tool->max.x * scale), y1 = static_cast<int>(tool->max.y * scale);
    const ImU32 fill = pixel(*shot, x0 + 1, y0 + 1);
    int icon_pixels = 0;
    // Exact matches alone count, so blended edge pixels add nothing.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) icon_pixels += pixel(*shot, x, y) == palette[kPaletteIcon] ? 1 : 0;
    // Without this check, a panel filled with the icon colour would pass the count below by its
    // background.
    EXPECT_NE(fill, palette[kPaletteIcon]) << look.name;
    EXPECT_GT(icon_pixels, 10) << look.name;
  }
}

}  // namespace
}  // namespace qw::desktop
