#pragma once
// The open dialog drawn in a window without a display, with the dialogs
// and interface actions installed: frames, and real clicks at a recorded
// widget's centre.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

struct DialogWindowFixture {
  AppState state = new_app_state(tools::make_engine(), {});
  std::unique_ptr<uikit::Window> window;
  DialogWindowFixture() {
    install_dialogs(state);
    install_interface_actions(state);
    auto w = uikit::Window::open_offscreen(1200, 800);
    if (w) window = std::move(*w);
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) window->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
  }
  void click(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
  }
  void keys(std::vector<uikit::Event> events) {
    window->inject(std::move(events));
    frames();
  }
};

}  // namespace qw::desktop
