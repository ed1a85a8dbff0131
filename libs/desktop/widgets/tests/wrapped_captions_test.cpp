// A caption too long for the room its window has left (a translation in a
// narrow flyout) goes on two lines inside the window, where it was cut at
// the window's edge; what fits, and anything in a window that takes the
// size of what it holds (a popup), stays on one line.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <tuple>

#include <imgui.h>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

TEST(WrappedCaptions, ACaptionWiderThanItsWindowGoesOnTwoLinesInsideIt) {
  auto opened = uikit::Window::open_offscreen(500, 300);
  ASSERT_TRUE(opened) << opened.error().message;
  uikit::Window& window = **opened;
  constexpr std::string_view kBox = "Track Changes in All Stories", kButton = "Convert Selection to Multi-State Object";
  struct Case {
    const char* name;
    float width;  // 0: the window takes the size of what it holds
    bool wraps;
  } cases[] = {{"narrow", 150, true}, {"wide", 480, false}, {"sized by its contents", 0, false}};
  for (const Case& c : cases) {
    float inside = 0;
    for (int frame = 0; frame < 3; ++frame)
      window.frame([&](uikit::Window& w) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        if (c.width > 0) ImGui::SetNextWindowSize(ImVec2(c.width, 300));
        ImGui::Begin(c.name, nullptr, c.width > 0 ? 0 : ImGuiWindowFlags_AlwaysAutoResize);
        bool ticked = false;
        (void)check_box(w, "probe_box", ticked, kBox);
        (void)caption_button(w, "probe_button", kButton, {});
        inside = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        ImGui::End();
      });
    for (const auto& [id, one_line, caption] :
         {std::tuple{"probe_box", 21.0f, kBox}, std::tuple{"probe_button", 21.0f, kButton}}) {
      const std::optional<WidgetRect> r = find_widget_rect(window.widget_store(), id);
      ASSERT_TRUE(r) << c.name << ": " << id;
      if (c.wraps) {
        EXPECT_GT(r->max.y - r->min.y, one_line + 8) << c.name << ": " << id << " on two lines";
        EXPECT_LE(r->max.x, inside + 0.5f) << c.name << ": " << id << " inside its window";
      } else {
        EXPECT_EQ(r->max.y - r->min.y, one_line) << c.name << ": " << id << " on one line";
      }
      // Assistive technology is given the whole caption either way.
      EXPECT_EQ(r->label, std::optional<std::string>(caption)) << c.name << ": " << id;
    }
  }
}

}  // namespace
}  // namespace qw::desktop
