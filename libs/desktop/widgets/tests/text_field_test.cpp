// The shared single-line text field with right-to-left text: shown shaped,
// in visual order and against the reading edge while not edited, and
// edited in stored order with the caret in it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

std::unique_ptr<uikit::Window> offscreen() {
  auto w = uikit::Window::open_offscreen(400, 200);
  EXPECT_TRUE(w) << (w ? "" : w.error().message);
  return w ? std::move(*w) : nullptr;
}

// Runs `body` inside a frame of a window of its own.
template <typename Body>
void in_frame(uikit::Window& window, Body body) {
  window.frame([&](uikit::Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 200));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    body(w);
    ImGui::End();
  });
}

// The characters a layout shows from the left, as their places in the text
// (in codepoints).
std::vector<long> visual(const uikit::BidiText& text) { return text.visual_order(); }

TEST(ShapedFieldText, RightToLeftTextIsShapedInVisualOrderAtTheReadingEdge) {
  auto window = offscreen();
  ASSERT_TRUE(window);
  struct Case {
    std::string text;
    bool shaped;
    bool right;                  // against the right edge
    std::vector<long> order;     // from the left, when shaped
  };
  const Case cases[] = {
      {"", false, false, {}},
      {"Swatch 1", false, false, {}},
      {"Café ١٢", false, false, {}},                        // digits alone are not right-to-left script
      {"أحمر", true, true, {3, 2, 1, 0}},                     // Arabic reads from the right
      {"שלום", true, true, {3, 2, 1, 0}},                     // and Hebrew
      {"Red أحمر", true, false, {0, 1, 2, 3, 7, 6, 5, 4}},    // a left-to-right name with an Arabic word
      {"أحمر 2", true, true, {5, 4, 3, 2, 1, 0}},
  };
  const ImVec2 min(10, 10), max(210, 31);
  in_frame(*window, [&](uikit::Window& w) {
    const float pad = ImGui::GetStyle().FramePadding.x;
    for (const Case& c : cases) {
      std::optional<kit::ShapedFieldText> face = kit::shaped_field_text(w, c.text, text_format(13, 0xffffffff), min, max);
      ASSERT_EQ(face.has_value(), c.shaped) << c.text;
      if (!face) continue;
      if (c.right)
        EXPECT_NEAR(face->at.x + face->text->width, max.x - pad, 1) << c.text;
      else
        EXPECT_NEAR(face->at.x, min.x + pad, 1) << c.text;
      EXPECT_EQ(visual(*face->text), c.order) << c.text;
      EXPECT_NEAR(face->at.y + face->text->height / 2, (min.y + max.y) / 2, 1) << c.text;
    }
    // Too long for the field: cut with "…" inside it, still from the right.
    std::string long_name;
    for (int i = 0; i < 40; ++i) long_name += "أحمر ";
    std::optional<kit::ShapedFieldText> face = kit::shaped_field_text(w, long_name, text_format(13, 0xffffffff), min, max);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->text->elided);
    EXPECT_LE(face->text->width, max.x - min.x - 2 * pad + 0.5f);
    EXPECT_NEAR(face->at.x + face->text->width, max.x - pad, 1);
  });
}

// With the caret in it the field edits the stored text: a click there
// starts editing, typed letters go after the stored ones, Enter ends
// editing and the text is stored as typed.
TEST(ShapedFieldText, AnArabicNameIsEditedInStoredOrder) {
  auto window = offscreen();
  ASSERT_TRUE(window);
  std::string name = "أحمر";
  bool editing = false;
  ImVec2 centre;
  auto draw = [&] {
    in_frame(*window, [&](uikit::Window& w) {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      kit::text_field(w, "name", uikit::AccessibleName("Name"), name, 160);
      editing = ImGui::IsItemActive();
      centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                      (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    });
  };
  draw();
  draw();
  EXPECT_FALSE(editing);
  window->inject({uikit::mouse_move(centre.x, centre.y), uikit::mouse_press(centre.x, centre.y)});
  draw();
  EXPECT_TRUE(editing);
  window->inject({uikit::mouse_release(centre.x, centre.y)});
  draw();
  window->inject({uikit::key_press(uikit::kKeyEnd), uikit::key_release(uikit::kKeyEnd)});
  draw();
  window->inject({uikit::typed_text("ي")});
  draw();
  EXPECT_EQ(name, "أحمري");
  window->inject({uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
  draw();
  EXPECT_FALSE(editing);
  EXPECT_EQ(name, "أحمري");
}

}  // namespace
}  // namespace qw::desktop
