#pragma once
// The running application: made once the window is open, driven every
// frame, and closed down once when the window has closed. Creation builds
// the engine with this run's recovery folder, reopens what a crash left,
// loads ui.json and prefs.json, starts the control server and opens the
// sample and the files of the command line; the exit keeps unsaved work in
// the recovery folder and writes ui.json and then prefs.json.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "qw/desktop/app/control_server.hpp"
#include "qw/desktop/app/gpu.hpp"
#include "qw/desktop/app/splash.hpp"
#include "qw/desktop/app/startup.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/uikit/runner.hpp"

namespace qw::desktop {

// The window the control server's and the file dialog's threads wake,
// until the exit.
struct WakeTarget {
  std::mutex mutex;
  uikit::Window* window = nullptr;
};

class DesktopApp final : public uikit::RunnerApp {
 public:
  AppState state;
  std::optional<GpuStartup> gpu;  // dropped once the back end is confirmed
  std::uint32_t frames_shown = 0;
  std::optional<ControlServer> control_server;
  std::shared_ptr<WakeTarget> wake_target;
  Splash splash = new_splash({}, "1");  // replaced at creation

  // The second document window while its flag is set: opened and closed
  // between frames, drawn after each frame of the main window.
  std::unique_ptr<uikit::Window> second_window;
  SecondWindowLook second_look;

  void update(uikit::Window& window) override;
  void draw(uikit::Window& window) override;
  void exit(uikit::Window& window) override;
  std::vector<uikit::SideWindow> side_windows() override;

 private:
  std::chrono::steady_clock::time_point frame_started_;
};

// The hooks the interface asks of the platform: zenity's file dialog, each
// on a thread of its own that wakes `wake`'s window with the answer (none
// under QUIREWRIGHT_NO_FILE_CHOOSER=1), file reads and atomic writes under
// the confinement in force on the thread, the system clipboard.
PlatformHooks desktop_platform_hooks(std::shared_ptr<WakeTarget> wake);

std::unique_ptr<DesktopApp> create_application(uikit::Window& window, StartupOptions options);
// The desktop program's parts of the interface's drawing order (the
// canvas, the shell's own questions as the dialog, the About box).
void install_interface_slots(AppState& state);
void update_application_frame(DesktopApp& app, uikit::Window& window);
// Opens the second document window when its flag is set and closes it when
// the flag went (between frames); gives the window open after, if any. A
// window that cannot open clears the flag and says why on the status line.
uikit::Window* sync_second_window(DesktopApp& app, const uikit::WindowOptions& options);
// What the second window opens as: the active document's title with " — 2",
// 960 × 720 points.
uikit::WindowOptions second_window_options(const AppState& state);
// One frame's building of the second window: the keys pressed in it work
// on its view, then its interface is drawn.
void frame_second_window(DesktopApp& app, uikit::Window& second);
void save_state_on_exit(DesktopApp& app);

// The About box's state in the window's widget store.
inline constexpr const char* kAboutWindowStateId = "about-window-state";
// The About box's texts from the build, kept in the window's About state,
// and "help.about" among the interface's own commands.
void install_front_matter(AppState& state, uikit::Window& window);
// Every panel family's bodies registered with the dock and its menus, one
// call per family (src/panel_families.cpp).
void install_panel_families(AppState& state);

// Whether the splash and the About box's mark hold still: the interface's
// setting, or OM_REDUCE_MOTION set to exactly "1".
bool reduce_motion(const UiState& ui, const char* variable);
// The splash of this program, switched off by OM_NO_SPLASH.
Splash program_splash(bool still);

// "Recovered 2 unsaved documents from the last session." when the result
// of reopening them names any, else none.
std::optional<std::string> recovery_notice(const json::Value& reopened);

}  // namespace qw::desktop
