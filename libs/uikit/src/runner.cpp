/*
 * Runs an application's main loop: it opens the main window, creates the app, draws a first frame
 * and then waits on all windows together. A wake-up that asks for a frame redraws them all, any
 * other only lets them blink.
 */
#include "qw/uikit/runner.hpp"

#include <chrono>

namespace qw::uikit {

void frame_windows(Window& main, RunnerApp& app, const Window::FrameFn& build) {
  main.frame(build);
  for (const SideWindow& side : app.side_windows())
    if (side.window && side.build) side.window->frame(side.build);
}

Status run_window_app(const WindowOptions& options, const CreateRunnerApp& create) {
  auto opened = Window::open(options);
  if (!opened) return std::unexpected(opened.error());
  Window& window = **opened;
  std::unique_ptr<RunnerApp> app = create(window);
  if (!app) return error("The application could not be created.");
  auto build = [&](Window& w) {
    app->update(w);
    app->draw(w);
  };
  // The first frame comes at once; later ones when something asks.
  frame_windows(window, *app, build);
  std::vector<Window*> windows;
  while (!window.close_requested()) {
    // Rebuilt on every pass, since the app's side windows may change between frames.
    windows.assign(1, &window);
    for (const SideWindow& side : app->side_windows())
      if (side.window) windows.push_back(side.window);
    if (wait_for_windows(windows, std::chrono::hours(1))) frame_windows(window, *app, build);
    else
      for (Window* w : windows) w->blink();
  }
  // The app exits and is destroyed while its window still exists.
  app->exit(window);
  app.reset();
  return {};
}

}  // namespace qw::uikit
