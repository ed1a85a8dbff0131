// Tooltips in a window without a display: an Arabic hover text is laid out
// by the interface's shaping (drawn from its glyph atlas), an English one
// by the toolkit, and an icon button's tooltip takes the same way.
#include "qw/desktop/shell/tooltips.hpp"

#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/uikit/window.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

// Vertices of the last frame drawn from the interface's glyph atlas inside
// tooltip windows.
int shaped_tooltip_vertices(const uikit::Window& window) {
  int n = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return 0;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (std::string_view(list->_OwnerName ? list->_OwnerName : "").find("##Tooltip") == std::string_view::npos) continue;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      if (!cmd.UserCallback && cmd.TextureId == window.atlas_texture()) n += static_cast<int>(cmd.ElemCount);
  }
  return n;
}

TEST(Tooltips, ArabicIsShapedByTheInterfaceAndEnglishByTheToolkit) {
  auto opened = uikit::Window::open_offscreen(600, 400);
  ASSERT_TRUE(opened) << opened.error().message;
  uikit::Window& window = **opened;
  AppState state = state_with(document(1));
  struct Case {
    std::string_view text;
    bool icon;
    bool shaped;
  } cases[] = {{"\u062d\u0630\u0641", false, true}, {"Delete", false, false}, {"\u062d\u0630\u0641", true, true},
               {"Delete", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.icon ? " (icon button)" : ""));
    for (int i = 0; i < 3; ++i) {
      window.inject({uikit::mouse_move(30 + static_cast<float>(i), 50)});
      window.frame([&](uikit::Window& w) {
        frame_update(state, w);
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("tooltip-host");
        if (c.icon) {
          (void)icon_button(w, "trash", false, c.text, 40);
        } else {
          ImGui::Button("x", ImVec2(40, 40));
          if (ImGui::IsItemHovered()) show_tooltip(w, c.text);
        }
        ImGui::End();
      });
    }
    EXPECT_EQ(shaped_tooltip_vertices(window) > 0, c.shaped);
  }
}

}  // namespace
}  // namespace qw::desktop::testing
