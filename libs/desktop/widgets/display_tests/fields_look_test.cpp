// Numeric fields in a real window (run under xvfb-run): the value typed into
// a field is drawn in the size of the label beside it. With
// QW_DISPLAY_SHOT_DIR set, the screenshot is written there as a PNG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

// The rows and columns, inside the box, of the pixels darker than the
// light grey around them: the letters' ink.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

Ink ink_in(const uikit::Image& shot, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
      if (p[0] + p[1] + p[2] > 3 * 120) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
  return ink;
}

TEST(FieldsLook, AFieldsValueIsAsTallAsItsLabel) {
  auto w = uikit::Window::open(uikit::WindowOptions{"fields", 400, 120, false});
  ASSERT_TRUE(w.has_value()) << (w ? "" : w.error().message);
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*db);
  setup_interface_fonts(**w, "", *db);
  const UiPalette palette = build_ui_palette(Brightness::Light);
  // The same digits as a label and as a field's value, at two places each
  // in the point (whole and half), where the rounding of the text differs.
  const float tops[2] = {20, 60.5f};
  for (int i = 0; i < 4; ++i)
    (*w)->frame([&](uikit::Window& win) {
      apply_ui_theme(win, palette);
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 120));
      ImGui::Begin("fields", nullptr, ImGuiWindowFlags_NoDecoration);
      for (int line = 0; line < 2; ++line) {
        ImGui::SetCursorScreenPos(ImVec2(20, tops[line]));
        right_aligned_label(win, "8088", 60);
        ImGui::SetCursorScreenPos(ImVec2(100, tops[line]));
        SpinFieldSpec spec;
        spec.id_source = "value" + std::to_string(line);
        spec.value = 8088;
        spec.format = NumberFormat{"", 0};
        spec.width = 90;
        (void)spin_field(win, spec);
      }
      ImGui::End();
    });
  auto shot = (*w)->screenshot(1);
  ASSERT_TRUE(shot) << shot.error().message;
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    ASSERT_TRUE(uikit::write_png(*shot, std::string(dir) + "/fields.png"));
  }
  const float scale = static_cast<float>(shot->width) / 400;
  auto px = [&](float points) { return static_cast<int>(points * scale); };
  for (int line = 0; line < 2; ++line) {
    const int y0 = px(tops[line]) + 2, y1 = px(tops[line] + 21) - 2;
    const Ink label = ink_in(*shot, px(20), y0, px(80), y1);
    // The text area, between the arrows and the field's right edge.
    const SpinFieldParts parts = spin_field_parts(SpinFieldSpec{.width = 90}, 100);
    const Ink value = ink_in(*shot, px(parts.text_x0) + 2, y0, px(parts.text_x1) - 2, y1);
    ASSERT_GT(label.height(), 0) << line;
    ASSERT_GT(value.height(), 0) << line;
    EXPECT_NEAR(value.height(), label.height(), 1) << "line " << line;
    EXPECT_NEAR(value.right - value.left, label.right - label.left, 2 * scale) << "line " << line;
    // Both stand on the same middle of the row, give or take a pixel.
    EXPECT_NEAR(value.top + value.bottom, label.top + label.bottom, 2) << "line " << line;
  }
}

}  // namespace
}  // namespace qw::desktop
