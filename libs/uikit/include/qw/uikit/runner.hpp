#pragma once
// The program's window runner: opens the main window, makes the program's
// application object once the window and its OpenGL context exist, then
// drives it frame by frame (its per-frame update, then its drawing) until
// the window closes and its exit hook has run. Between frames it sleeps on
// the platform's queue, so an idle program uses no processor time.
#include <functional>
#include <memory>

#include "qw/base/result.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

class RunnerApp {
 public:
  virtual ~RunnerApp() = default;
  // Once a frame, before the drawing; may keep a close request from ending
  // the run (`Window::cancel_close`).
  virtual void update(Window& window) = 0;
  virtual void draw(Window& window) = 0;
  // Once, when the window has closed for good, before the window goes.
  virtual void exit(Window& window) = 0;
};

// Makes the application for the open window; runs once.
using CreateRunnerApp = std::function<std::unique_ptr<RunnerApp>(Window& window)>;

// Returns when the window closed, or the window's error when it cannot
// open (no display, no OpenGL 3.3).
Status run_window_app(const WindowOptions& options, const CreateRunnerApp& create);

}  // namespace qw::uikit
