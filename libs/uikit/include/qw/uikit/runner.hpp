#pragma once
// The program's window runner: opens the main window, makes the program's
// application object once the window and its OpenGL context exist, then
// drives it frame by frame (its per-frame update, then its drawing) until
// the main window closes and its exit hook has run. The application may
// keep more native windows open beside the main one, each with its own
// OpenGL and toolkit context: the runner frames them after the main window
// and routes every event to the window it names. Between frames it sleeps
// on the platform's queue, so an idle program uses no processor time.
#include <functional>
#include <memory>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

// A window the application keeps open beside the main one, and how to
// build its frames.
struct SideWindow {
  Window* window = nullptr;
  Window::FrameFn build;
};

class RunnerApp {
 public:
  virtual ~RunnerApp() = default;
  // Once a frame, before the drawing; may keep a close request from ending
  // the run (`Window::cancel_close`).
  virtual void update(Window& window) = 0;
  virtual void draw(Window& window) = 0;
  // Once, when the window has closed for good, before the window goes.
  virtual void exit(Window& window) = 0;
  // The windows open beside the main one. Asked between frames only, so
  // the application opens and closes them here (never inside a frame,
  // whose toolkit context they would replace). Each is framed right after
  // every frame of the main window: they show the same state, and input to
  // any window frames them all.
  virtual std::vector<SideWindow> side_windows() { return {}; }
};

// Makes the application for the open window; runs once.
using CreateRunnerApp = std::function<std::unique_ptr<RunnerApp>(Window& window)>;

// Returns when the window closed, or the window's error when it cannot
// open (no display, no OpenGL 3.3).
Status run_window_app(const WindowOptions& options, const CreateRunnerApp& create);

// One turn of the runner: the main window's frame, then each side window's
// (asked for after the main frame, which may have opened or closed one).
void frame_windows(Window& main, RunnerApp& app, const Window::FrameFn& build);

}  // namespace qw::uikit
