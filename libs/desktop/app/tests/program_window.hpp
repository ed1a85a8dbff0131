#pragma once
// The program as it runs, in a window without a display: the application
// made as at start-up (no configuration folder, so no control port and no
// recovery; no file dialogs; the splash over), each frame built as the
// window's loop builds it, and real input put into the window's event
// list as the platform puts it there: presses, drags, the wheel, keys and
// typed text, at the places the widgets were drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

struct ProgramOptions {
  bool sample = true;
  int width = 1440, height = 900;
  std::string language = "en";
};

class ProgramWindow {
 public:
  explicit ProgramWindow(const ProgramOptions& options = {}) {
    ::setenv("QUIREWRIGHT_CONFIG_DIR", "", 1);
    ::setenv("QUIREWRIGHT_NO_PREFS", "1", 1);
    ::setenv("QUIREWRIGHT_NO_FILE_CHOOSER", "1", 1);
    window = std::move(uikit::Window::open_offscreen(options.width, options.height).value());
    StartupOptions start;
    start.open_sample = options.sample;
    app = create_application(*window, std::move(start));
    app->splash.finished = true;
    app->state.ui.language = options.language;
    frames(4);
  }
  ~ProgramWindow() {
    // What the program does when its window closes, but for the files it
    // writes: there is no configuration folder to write them to.
    app.reset();
  }
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  AppState& state() { return app->state; }

  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([this](uikit::Window& w) {
        app->update(w);
        app->draw(w);
      });
  }
  // Frames until every event put in has been taken, then `after` more.
  void settle(int after = 3) {
    for (int i = 0; i < 200 && window->needs_frame(); ++i) frames(1);
    frames(after);
  }

  std::optional<WidgetRect> rect(std::string_view name) const {
    return find_widget_rect(window->widget_store(), name);
  }
  ImVec2 centre(std::string_view name) const {
    const std::optional<WidgetRect> r = rect(name);
    if (!r) {
      ADD_FAILURE() << "no widget " << name << " drawn";
      return ImVec2(-1, -1);
    }
    return ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
  }

  void move_to(ImVec2 p) {
    window->inject({uikit::mouse_move(p.x, p.y)});
    settle(1);
  }
  void click_at(ImVec2 p, uikit::MouseButton button = uikit::MouseButton::left) {
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y, button),
                    uikit::mouse_release(p.x, p.y, button)});
    settle();
  }
  void click(std::string_view name) { click_at(centre(name)); }
  // A press at `from`, the pointer moved to `to` in `steps` frames, and the
  // release there.
  void drag(ImVec2 from, ImVec2 to, int steps = 4) {
    window->inject({uikit::mouse_move(from.x, from.y), uikit::mouse_press(from.x, from.y)});
    settle(1);
    for (int i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      window->inject({uikit::mouse_move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)});
      settle(1);
    }
    window->inject({uikit::mouse_release(to.x, to.y)});
    settle();
  }
  // Wheel steps at a point: positive `steps` turn it away from the user
  // (up the page).
  void wheel(ImVec2 at, float steps) {
    uikit::Event turn{uikit::EventKind::wheel};
    turn.y = steps;
    window->inject({uikit::mouse_move(at.x, at.y), std::move(turn)});
    settle();
  }
  void key(int scancode, std::uint16_t mods = 0) {
    window->inject({uikit::key_press(scancode, mods), uikit::key_release(scancode, mods)});
    settle();
  }
  // Text typed key by key: each character's press comes with the text it
  // types, as the platform reports a letter key.
  void type(std::string_view text) {
    std::vector<uikit::Event> events;
    for (char c : text) {
      const int scan = scancode_of(c);
      if (scan) events.push_back(uikit::key_press(scan));
      events.push_back(uikit::typed_text(std::string(1, c)));
      if (scan) events.push_back(uikit::key_release(scan));
    }
    window->inject(std::move(events));
    settle();
  }

  // A command as the interface runs it, then the frames that show it; a
  // failure fails the test.
  void run(std::string_view id, std::string_view params = "{}") {
    auto r = run_command_from_gui(state(), id, json::parse(params).value());
    ASSERT_TRUE(r) << id << ": " << r.error();
    frames();
  }

  std::unique_ptr<uikit::Window> window;
  std::unique_ptr<DesktopApp> app;

 private:
  static int scancode_of(char c) {
    if (c >= 'a' && c <= 'z') return uikit::kKeyA + (c - 'a');
    if (c >= '1' && c <= '9') return uikit::kKey1 + (c - '1');
    if (c == '0') return uikit::kKey0;
    if (c == '-') return uikit::kKeyMinus;
    if (c == ' ') return uikit::kKeySpace;
    return 0;
  }
};

}  // namespace qw::desktop
