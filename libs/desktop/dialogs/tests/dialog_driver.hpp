#pragma once
// Driving the dialog window in a window without a display: frames, clicks
// at the rectangles the widgets recorded, keys and typed text.
#include <functional>
#include <memory>

#include "dialogs_test_support.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {

inline std::unique_ptr<uikit::Window> offscreen() {
  auto w = uikit::Window::open_offscreen(1200, 800);
  EXPECT_TRUE(w) << (w ? "" : w.error().message);
  return w ? std::move(*w) : nullptr;
}

struct Driver {
  AppState& state;
  uikit::Window& window;
  // What a frame draws: the dialog window unless given.
  std::function<void(uikit::Window&)> draw = {};
  // `n` frames, then more while the window asks for them, as the
  // program's loop draws (bounded, so a window that never settles fails
  // its test instead of hanging it).
  void frames(int n = 3) {
    auto one = [&] {
      window.frame([&](uikit::Window& w) {
        if (draw) draw(w);
        else show_dialog_window(state, w);
      });
    };
    for (int i = 0; i < n; ++i) one();
    for (int extra = 0; extra < 16 && window.needs_frame(); ++extra) one();
  }
  // The named widget's rectangle, an empty one (and a failure) when none.
  WidgetRect rect(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window.widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  }
  ImVec2 centre(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window.widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  void click(std::string_view name) {
    const ImVec2 at = centre(name);
    window.inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
    frames();
  }
  void key(int scancode) {
    window.inject({uikit::key_press(scancode), uikit::key_release(scancode)});
    frames(2);
  }
  void retype(std::string_view name, std::string_view text, int erase = 12) {
    click(name);
    key(uikit::kKeyEnd);
    for (int i = 0; i < erase; ++i) key(uikit::kKeyBackspace);
    window.inject({uikit::typed_text(std::string(text))});
    frames();
  }
};

}  // namespace qw::desktop::testing
