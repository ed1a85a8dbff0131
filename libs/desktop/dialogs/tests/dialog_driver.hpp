#pragma once
// Dialogs without a display: the panels' recording interface state with
// the dialog registry installed, and a driver of the dialog window that
// draws frames and aims clicks, keys and typed text at the rectangles the
// widgets recorded.
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {

// The real engine with the dialogs installed, recording; with `pages` a
// document of that many pages is open.
inline AppState dialog_state(std::optional<std::uint64_t> pages = std::nullopt) {
  AppState state = engine_state(pages);
  install_dialogs(state);
  return state;
}

// An engine whose only commands are `rows` (kept alive by the caller),
// with the dialogs installed, recording.
inline AppState dialog_stub_state(const std::vector<engine::CommandDescriptor>& rows) {
  AppState state = stub_state(rows);
  install_dialogs(state);
  return state;
}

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
  ImVec2 centre(std::string_view name) { return widget_centre(window, name); }
  // The ink of a text the named widget drew: of a screenshot, the pixel in
  // its rectangle that stands furthest from the ground just right of it.
  std::array<int, 3> ink(std::string_view name) {
    auto image = window.screenshot(1);
    EXPECT_TRUE(image);
    if (!image) return {};
    const WidgetRect r = rect(name);
    auto at = [&](int x, int y) {
      const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> ground = at(static_cast<int>(r.max.x) + 2, static_cast<int>(r.min.y));
    std::array<int, 3> best = ground;
    int furthest = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) {
        const std::array<int, 3> c = at(x, y);
        const int d = std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]);
        if (d > furthest) furthest = d, best = c;
      }
    return best;
  }
  void click(std::string_view name) {
    inject_click(window, centre(name));
    frames();
  }
  void key(int scancode) {
    inject_key(window, scancode);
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
