// Every dialog kind opened with no fields draws its window frame after
// frame in a window without a display: a body reads missing fields as
// empty, and a kind with no body of its own draws an empty one.
#include "dialog_driver.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {
namespace {

TEST(EveryDialogKind, OpensAndDrawsFromNoFields) {
  AppState state = dialog_state(2);
  auto window = uikit::Window::open_offscreen(1200, 900);
  ASSERT_TRUE(window);
  std::vector<std::string> kinds = dialog_kind_names(state);
  for (std::string& kind : kinds)
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
  kinds.push_back("noSuchKind");
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    open_dialog(state, kind, json::Value::empty_object());
    ASSERT_TRUE(state.dialog);
    for (int i = 0; i < 3; ++i) (*window)->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
    // The shell's own questions (unsaved changes, alerts) are drawn by the
    // shell; every other kind is drawn here with its button row.
    const bool shells = kind == "closeDocument" || kind == "alert";
    if (!shells && state.dialog) {
      EXPECT_TRUE(find_widget_rect((*window)->widget_store(), "dialog_ok")) << "no OK button drawn";
    }
    cancel_dialog(state);
  }
}

}  // namespace
}  // namespace qw::desktop::testing
