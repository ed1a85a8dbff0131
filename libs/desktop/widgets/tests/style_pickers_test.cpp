// The font style and paragraph style pickers: what they show and offer, and
// what a pick sends, in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

TEST(StylePickers, FacesAndTheParagraphStylesOffered) {
  EXPECT_EQ(font_style_face(""), "\u2014");
  EXPECT_EQ(font_style_face("Bold"), "Bold");
  AppState state = new_app_state(tools::make_engine(), {});
  EXPECT_TRUE(paragraph_style_choices(state).empty());
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create", Value::object({{"name", "Body"}})));
  const std::vector<StyleChoice> choices = paragraph_style_choices(state);
  for (const StyleChoice& c : choices) EXPECT_NE(c.name, "[No Paragraph Style]");
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.back().name, "Body");
  // "[No Paragraph Style]" is never offered but is shown when current.
  EXPECT_EQ(paragraph_style_face("en", "[No Paragraph Style]", false), "[No Paragraph Style]");
  EXPECT_EQ(paragraph_style_face("en", "Body", true), "Body+");
}

TEST(StylePickers, APickSendsItsCommand) {
  auto w = uikit::Window::open_offscreen(600, 600);
  ASSERT_TRUE(w) << w.error().message;
  std::unique_ptr<uikit::Window> window = std::move(*w);
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create", Value::object({{"name", "Body"}})));
  state.command_record.emplace();
  auto frame = [&] {
    window->frame([&](uikit::Window& win) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 500));
      ImGui::Begin("pickers", nullptr, ImGuiWindowFlags_NoDecoration);
      show_paragraph_style_combo(state, win, "[Basic Paragraph]", true, 200);
      ImGui::End();
    });
  };
  auto click = [&](float x, float y) {
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    for (int i = 0; i < 4; ++i) frame();
  };
  frame();
  frame();
  // The box opens downwards; the last row is Body.
  click(100, 12);
  const float rows = static_cast<float>(paragraph_style_choices(state).size());
  click(100, 12 + ImGui::GetFrameHeight() + (rows - 0.5f) * ImGui::GetTextLineHeightWithSpacing());
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().id, "style.paragraph.apply");
  EXPECT_EQ(state.command_record->back().params, Value::object({{"name", "Body"}, {"clearOverrides", false}}));
}

}  // namespace
}  // namespace qw::desktop
