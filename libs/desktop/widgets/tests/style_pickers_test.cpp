// The font style and paragraph style pickers: what they show and offer, and
// what a pick sends, in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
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

// The box as a person uses it: the face named as its caller asks, showing
// the style (translated when built in, "+" for overrides), its list of the
// styles as shown, and a pick that sends the stored name. In Arabic the
// names are laid out by the interface, each entry drawn with its glyphs
// inside its row (the toolkit's combo showed Arabic as question marks).
TEST(StylePickers, APickSendsTheStoredName) {
  auto w = uikit::Window::open_offscreen(600, 600);
  ASSERT_TRUE(w) << w.error().message;
  std::unique_ptr<uikit::Window> window = std::move(*w);
  struct Case {
    std::string language, current, face;
    bool overrides;
    std::size_t pick;
    std::string sent;
  };
  const std::string arabic = "\u0639\u0646\u0648\u0627\u0646";
  for (const Case& c : {Case{"en", "[Basic Paragraph]", "[Basic Paragraph]+", true, 1, "Body"},
                        Case{"en", "Body", "Body", false, 0, "[Basic Paragraph]"},
                        Case{"ar", arabic, arabic, false, 2, arabic}}) {
    SCOPED_TRACE(c.language + " " + c.current);
    AppState state = new_app_state(tools::make_engine(), {});
    state.ui.language = c.language;
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
    for (const std::string& name : {std::string("Body"), arabic})
      ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create", Value::object({{"name", name}})));
    const std::vector<StyleChoice> choices = paragraph_style_choices(state);
    ASSERT_LT(c.pick, choices.size());
    ASSERT_EQ(choices[c.pick].name, c.sent);
    state.command_record.emplace();
    auto frame = [&] {
      window->frame([&](uikit::Window& win) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 500));
        ImGui::Begin("pickers", nullptr, ImGuiWindowFlags_NoDecoration);
        show_paragraph_style_combo(state, win, c.current, c.overrides, 200, "bar_style");
        ImGui::End();
      });
    };
    auto rect = [&](const std::string& name) {
      const std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
      EXPECT_TRUE(r) << name;
      return r.value_or(WidgetRect{});
    };
    auto click = [&](const std::string& name) {
      const WidgetRect r = rect(name);
      const float x = (r.min.x + r.max.x) / 2, y = (r.min.y + r.max.y) / 2;
      window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
      for (int i = 0; i < 4; ++i) frame();
    };
    frame();
    frame();
    EXPECT_EQ(rect("bar_style").value, c.face);
    EXPECT_FLOAT_EQ(rect("bar_style").max.x - rect("bar_style").min.x, 200);
    click("bar_style");
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const WidgetRect row = rect("bar_style:" + std::to_string(i));
      int glyphs = 0;
      const ImDrawData* data = ImGui::GetDrawData();
      for (int l = 0; data && l < data->CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
          if (cmd.UserCallback || cmd.TextureId != window->atlas_texture()) continue;
          const ImDrawList* list = data->CmdLists[l];
          for (unsigned v = 0; v < cmd.ElemCount; ++v) {
            const ImVec2 p = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + v)] + cmd.VtxOffset].pos;
            if (p.x >= row.min.x && p.x <= row.max.x && p.y >= row.min.y && p.y <= row.max.y) ++glyphs;
          }
        }
      EXPECT_GT(glyphs, 0) << choices[i].shown;
    }
    click("bar_style:" + std::to_string(c.pick));
    ASSERT_EQ(state.command_record->size(), 1u);
    EXPECT_EQ(state.command_record->back().id, "style.paragraph.apply");
    EXPECT_EQ(state.command_record->back().params, Value::object({{"name", c.sent}, {"clearOverrides", false}}));
  }
}

}  // namespace
}  // namespace qw::desktop
