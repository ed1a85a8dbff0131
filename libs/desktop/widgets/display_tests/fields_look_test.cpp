// Numeric fields in a real window (run under xvfb-run): the value typed into
// a field is drawn in the size of the label beside it. With
// QW_DISPLAY_SHOT_DIR set, the screenshot is written there as a PNG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
        (void)spin_field(win, spec, uikit::AccessibleName("Value"));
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

// The toolkit's own widgets, each showing "8088" beside the same digits as a
// label: a text field, a combo box's face, a check box, a button, a tree
// header and a list entry all read at the labels' size; fields, combo faces,
// check boxes and buttons are 21 high.
TEST(FieldsLook, TheToolkitsWidgetsReadAtTheLabelsSize) {
  struct Kind {
    const char* name;
    std::function<void()> draw;
    // Where the text lies in the widget's box, left and right, in points:
    // past a box, an arrow or a frame's edge.
    float skip_left, skip_right;
    float height;  // 0: not given
  };
  static char text[16] = "8088";
  const Kind kinds[] = {
      {"text field", [] { ImGui::SetNextItemWidth(90); ImGui::InputText("##field", text, sizeof text); }, 3, 3, 21},
      {"combo face",
       [] {
         ImGui::SetNextItemWidth(110);
         if (ImGui::BeginCombo("##combo", "8088")) ImGui::EndCombo();
       },
       3, 24, 21},
      {"check box", [] { bool off = false; ImGui::Checkbox("8088", &off); }, 24, 0, 21},
      {"button", [] { ImGui::Button("8088"); }, 3, 3, 21},
      {"tree header", [] { ImGui::SetNextItemWidth(110); ImGui::CollapsingHeader("8088"); }, 22, 0, 0},
      {"list entry", [] { ImGui::Selectable("8088", false, 0, ImVec2(90, 0)); }, 0, 0, 0},
  };
  constexpr int kRows = sizeof kinds / sizeof kinds[0];
  constexpr int kPitch = 30;
  auto w = uikit::Window::open(uikit::WindowOptions{"widgets", 400, 40 + kRows * kPitch, false});
  ASSERT_TRUE(w.has_value()) << (w ? "" : w.error().message);
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*db);
  setup_interface_fonts(**w, "", *db);
  const UiPalette palette = build_ui_palette(Brightness::Light);
  ImVec2 boxes[kRows][2];
  for (int i = 0; i < 4; ++i)
    (*w)->frame([&](uikit::Window& win) {
      apply_ui_theme(win, palette);
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 40 + kRows * kPitch));
      ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
      for (int row = 0; row < kRows; ++row) {
        ImGui::SetCursorScreenPos(ImVec2(20, 20 + row * kPitch));
        right_aligned_label(win, "8088", 60);
        ImGui::SetCursorScreenPos(ImVec2(100, 20 + row * kPitch));
        ImGui::PushItemWidth(110);
        kinds[row].draw();
        ImGui::PopItemWidth();
        boxes[row][0] = ImGui::GetItemRectMin();
        boxes[row][1] = ImGui::GetItemRectMax();
      }
      ImGui::End();
    });
  auto shot = (*w)->screenshot(1);
  ASSERT_TRUE(shot) << shot.error().message;
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    ASSERT_TRUE(uikit::write_png(*shot, std::string(dir) + "/widgets.png"));
  }
  const float scale = static_cast<float>(shot->width) / 400;
  auto px = [&](float points) { return static_cast<int>(points * scale); };
  for (int row = 0; row < kRows; ++row) {
    const Kind& kind = kinds[row];
    const ImVec2 min = boxes[row][0], max = boxes[row][1];
    const Ink label = ink_in(*shot, px(20), px(min.y) + 2, px(80), px(max.y) - 2);
    const Ink value = ink_in(*shot, px(min.x + kind.skip_left), px(min.y) + 2, px(max.x - kind.skip_right), px(max.y) - 2);
    ASSERT_GT(label.height(), 0) << kind.name;
    ASSERT_GT(value.height(), 0) << kind.name;
    EXPECT_NEAR(value.height(), label.height(), 1) << kind.name;
    EXPECT_NEAR(value.right - value.left, label.right - label.left, 2 * scale) << kind.name;
    if (kind.height > 0) {
      EXPECT_FLOAT_EQ(max.y - min.y, kind.height) << kind.name;
    }
  }
}

}  // namespace
}  // namespace qw::desktop
