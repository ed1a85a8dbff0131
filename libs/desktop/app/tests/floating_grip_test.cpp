// The resize grip in a floating panel's bottom-right corner, dragged by
// real pointer events, keeps clear of the footer's buttons in English and
// in Arabic, where Swatches' footer begins at the right and the grip stood
// over its delete button.
#include <gtest/gtest.h>

#include "program_window.hpp"

namespace qw::desktop {
namespace {

TEST(FloatingGrip, KeepsClearOfTheFooterAndResizesThePanel) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    ProgramWindow p({.width = 1440, .height = 900, .language = language});
    ASSERT_TRUE(run_command_from_gui(p.state(), "window.panel.float", json::Value::object({{"panel", "swatches"}})));
    p.frames(4);
    const std::optional<WidgetRect> grip = p.rect("dock.resize.swatches"), body = p.rect("dock.body.swatches");
    ASSERT_TRUE(grip && body);
    for (const char* button : {"swatch_delete", "swatch_new", "swatch_new_group", "swatches_menu"}) {
      const std::optional<WidgetRect> b = p.rect(button);
      ASSERT_TRUE(b) << button;
      EXPECT_TRUE(grip->max.x <= b->min.x || grip->min.x >= b->max.x || grip->min.y >= b->max.y ||
                  grip->max.y <= b->min.y)
          << button << " [" << b->min.x << ", " << b->max.x << "] under the grip [" << grip->min.x << ", "
          << grip->max.x << "]";
    }
    const ImVec2 from((grip->min.x + grip->max.x) / 2, (grip->min.y + grip->max.y) / 2);
    p.drag(from, ImVec2(from.x + 40, from.y + 30));
    p.frames(2);
    const std::optional<WidgetRect> after = p.rect("dock.body.swatches");
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->max.x - after->min.x, body->max.x - body->min.x + 40, 1.5);
    EXPECT_NEAR(after->max.y - after->min.y, body->max.y - body->min.y + 30, 1.5);
  }
}

}  // namespace
}  // namespace qw::desktop
