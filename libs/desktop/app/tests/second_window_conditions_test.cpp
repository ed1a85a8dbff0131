// When the second document window stands: its flag set, a document active
// and no presentation; it closes when one of them goes and comes back
// while the flag holds. It opens titled after the document, 960 × 720.
#include <gtest/gtest.h>

#include "qw/desktop/app/application.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

std::unique_ptr<DesktopApp> app_with_document(bool document) {
  auto app = std::make_unique<DesktopApp>();
  app->state = new_app_state(tools::make_engine(), {});
  if (document) {
    EXPECT_TRUE(run_command_from_gui(app->state, "file.new", json::Value::empty_object()));
  }
  return app;
}

// The window as the program opens it, without a display.
uikit::Window* sync(DesktopApp& app) {
  uikit::WindowOptions options = second_window_options(app.state);
  options.offscreen = true;
  return sync_second_window(app, options);
}

TEST(SecondWindowConditions, TheFlagADocumentAndNoPresentation) {
  struct Case {
    const char* name;
    bool flag, document;
    ScreenMode mode;
    bool shown;
  };
  const Case cases[] = {
      {"flag, document", true, true, ScreenMode::preview, true},
      {"flag, document, normal mode", true, true, ScreenMode::normal, true},
      {"no flag", false, true, ScreenMode::preview, false},
      {"no document", true, false, ScreenMode::preview, false},
      {"presentation", true, true, ScreenMode::presentation, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<DesktopApp> app = app_with_document(c.document);
    app->state.second_window_shown = c.flag;
    app->state.ui.screen_mode = c.mode;
    uikit::Window* second = sync(*app);
    EXPECT_EQ(second != nullptr, c.shown) << c.name;
    EXPECT_EQ(app->state.second_window, second) << c.name;
    // A window not shown for want of a document or in a presentation
    // keeps its flag, to come back with them.
    EXPECT_EQ(app->state.second_window_shown, c.flag) << c.name;
  }
}

TEST(SecondWindowConditions, APresentationClosesItAndItComesBackAfter) {
  std::unique_ptr<DesktopApp> app = app_with_document(true);
  AppState& state = app->state;
  state.second_window_shown = true;
  const uikit::WindowOptions options = second_window_options(state);
  EXPECT_EQ(options.title, engine::get_document_display_name(*engine::active_slot(state.engine)) + " — 2");
  EXPECT_EQ(options.width, 960);
  EXPECT_EQ(options.height, 720);
  ASSERT_TRUE(sync(*app));
  state.transients.secondary_view_active = true;
  state.window_to_return = 1;
  switch_canvas_window(state, 1);

  state.ui.screen_mode = ScreenMode::presentation;
  EXPECT_FALSE(sync(*app));
  EXPECT_FALSE(state.second_window);
  EXPECT_FALSE(state.transients.secondary_view_active);
  EXPECT_EQ(state.window_to_return, 0);
  EXPECT_EQ(state.window_in_use, 0) << "the main window's canvas state is in use again";

  state.ui.screen_mode = ScreenMode::preview;
  EXPECT_TRUE(sync(*app)) << "the flag still holds";
  state.second_window_shown = false;
  EXPECT_FALSE(sync(*app));
  EXPECT_FALSE(app->second_window);
}

}  // namespace
}  // namespace qw::desktop
