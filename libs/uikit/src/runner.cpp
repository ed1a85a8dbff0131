#include "qw/uikit/runner.hpp"

#include <chrono>

namespace qw::uikit {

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
  window.frame(build);
  while (!window.close_requested()) (void)window.wait_and_frame(build, std::chrono::hours(1));
  app->exit(window);
  app.reset();
  return {};
}

}  // namespace qw::uikit
