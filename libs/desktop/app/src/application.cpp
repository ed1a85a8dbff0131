#include "qw/desktop/app/application.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/log.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/keyboard_dispatch.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/actions/simulated_input.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/task_bar.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/desktop/app/file_choosers.hpp"
#include "qw/desktop/app/folders.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/background_exports.hpp"
#include "qw/desktop/shell/closing.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/control_input.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/widgets/about_box.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kLog = "quirewright";

// The adapter line names the back end really drawing, which differs from
// the one chosen when that one could not start in this start.
void report_adapter(const uikit::Window& window, std::optional<GpuStartup>& gpu) {
  uikit::GraphicsAdapter a = window.graphics_adapter();
  std::optional<uikit::GraphicsBackend> in_use = uikit::graphics_backend_of(a);
  if (!in_use) return;
  log::info(kLog, "graphics: {} on {} ({}; driver {} {})", a.name, uikit::graphics_backend_name(*in_use),
            a.device_type, a.driver, a.driver_info);
  if (gpu) (void)adopt_adapter_backend(*gpu, gpu_backend_of(*in_use));  // whether it changed; nothing to tell
}

void load_config_files(AppState& state) {
  if (preference_files_disabled()) return;
  std::optional<std::filesystem::path> folder = resolve_config_dir();
  if (!folder) return;
  ConfigLoad<UiState> ui = load_ui_state_file(*folder);
  ConfigLoad<engine::Prefs> prefs = load_prefs_file(*folder);
  state.ui = std::move(ui.value);
  state.engine.prefs = std::move(prefs.value);
  // A file that did not read, or read only in part, is said once where the
  // user looks, in the status text, besides standard error and the log.
  std::vector<std::string> warnings = std::move(ui.warnings);
  warnings.insert(warnings.end(), prefs.warnings.begin(), prefs.warnings.end());
  if (warnings.empty()) return;
  std::string said = warnings.front();
  if (warnings.size() > 1) said += fmt::format(" (and {} more in the log)", warnings.size() - 1);
  state.last_command_error = state.last_command_error.empty() ? said : state.last_command_error + "; " + said;
}

void start_control(DesktopApp& app, uikit::Window& window, const StartupOptions& options) {
  if (!options.control_port) return;
  // Control requests read and write files only inside their roots.
  auto policy = engine::build_file_access_policy(options.read_root, options.write_root);
  if (!policy || !*policy) {
    std::fprintf(stderr, "quirewright: %s; the control channel is off\n",
                 policy ? "no automation roots" : policy.error().c_str());
    return;
  }
  app.state.automation_policy = *policy;
  ControlServerOptions server;
  server.port = *options.control_port;
  server.config_folder = resolve_config_dir();
  // Connection threads may outlive the window: they wake it only while
  // the exit has not let it go.
  server.wake = [target = app.wake_target] {
    std::lock_guard lock(target->mutex);
    if (target->window) target->window->request_repaint();
  };
  app.control_server.emplace(start_control_server(std::move(server)));
  app.state.control_requests = std::move(app.control_server->requests);
  // ui.inspect names the widgets as the accessibility bus does, captions
  // drawn inside them included.
  window.keep_plain_texts(true);
}

void open_command_line_files(AppState& state, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    CommandOutcome opened = run_file_command(state, "file.open", json::Value::object({{"path", file}}));
    if (!opened) std::fprintf(stderr, "quirewright: %s: %s\n", file.c_str(), opened.error().c_str());
  }
}

}  // namespace

PlatformHooks desktop_platform_hooks(std::shared_ptr<WakeTarget> wake) {
  PlatformHooks hooks;
  // zenity runs on a thread of its own, so the window goes on drawing and
  // answering its control port while the dialog is open; a dialog left open
  // at the exit ends with the process.
  if (!file_choosers_disabled())
    hooks.file_chooser = [wake](FileChooserRequest request, std::function<void(std::optional<std::string>)> answer) {
      std::thread([wake, request = std::move(request), answer = std::move(answer)] {
        answer(request.save ? pick_file_to_save(request.suggested) : pick_file_to_open(request.purpose));
        std::lock_guard lock(wake->mutex);
        if (wake->window) wake->window->request_repaint();
      }).detach();
    };
  hooks.read_file_bytes = [](std::string_view path) { return engine::read_file_checked(path); };
  hooks.write_file_bytes = [](std::string_view path, std::span<const std::uint8_t> bytes) {
    return engine::write_file_checked(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  hooks.read_clipboard_text = [] { return uikit::read_clipboard_text(); };
  return hooks;
}

std::optional<std::string> recovery_notice(const json::Value& reopened) {
  const json::Value* opened = reopened.is_object() ? reopened.find("opened") : nullptr;
  if (!opened || !opened->is_array() || opened->size() == 0) return std::nullopt;
  std::size_t n = opened->size();
  return "Recovered " + std::to_string(n) + " unsaved document" + (n == 1 ? "" : "s") + " from the last session.";
}

std::unique_ptr<DesktopApp> create_application(uikit::Window& window, StartupOptions options) {
  auto app = std::make_unique<DesktopApp>();
  app->gpu = std::move(options.gpu);
  report_adapter(window, app->gpu);

  engine::Engine engine = tools::make_engine();
  engine.recovery_dir = choose_recovery_dir();
  engine::CommandResult reopened = engine::execute_command(engine, "file.recovery.open", json::Value::empty_object());
  engine.interface_requests.clear();

  app->wake_target = std::make_shared<WakeTarget>();
  app->wake_target->window = &window;
  app->state = new_app_state(std::move(engine), desktop_platform_hooks(app->wake_target));
  AppState& state = app->state;
  install_dialogs(state);
  install_control_handling(state);
  install_interface_actions(state);
  install_front_matter(state, window);
  bar_services(state).menu_bar = show_menu_bar;
  bar_services(state).view_options_menu = show_view_options_menu;
  state.services.apply_view_request = apply_view_request;
  install_interface_slots(state);
  // Control input reaches the toolkit at the start of each frame, as if the
  // window system had sent it.
  window.hooks().add_hook([&state](std::vector<uikit::Event>& events) {
    feed_control_input(state.control_input, *state.control_clipboard, events);
  });
  docking::install_panel_requests(state);
  install_panel_families(state);
  // Screen readers find the window on the desktop's accessibility bus,
  // where there is one, and hear the toolkit's own words in the
  // interface's language.
  install_access_text_lookup();
  install_new_name_lookup();
  if (window.publish_accessibility(std::string(kProductName)))
    log::info("quirewright::access", "publishing the interface on the accessibility bus");
  // Exports run on workers over the document's snapshot: the window keeps
  // drawing and answering while a long document is written.
  state.exports_in_background = true;

  if (app->gpu)
    if (std::optional<std::string> notice = gpu_fallback_notice(*app->gpu)) state.last_command_error = *notice;
  if (reopened)
    if (std::optional<std::string> notice = recovery_notice(*reopened)) state.last_command_error = *notice;
  // What the reader brought back in a reopened document is told as an
  // opened file's warnings are, after the notice.
  if (reopened) {
    const std::vector<std::string> warnings = answer_warnings(*reopened);
    for (const std::string& w : warnings) log::warn("quirewright::recovery", "{}", w);
    const std::string notice = state.last_command_error;
    show_import_warnings(state, "", warnings);
    if (!notice.empty()) state.last_command_error = notice;
  }

  load_config_files(state);
  app->splash = program_splash(reduce_motion(state.ui, std::getenv("OM_REDUCE_MOTION")));
  start_control(*app, window, options);
  if (options.open_sample) (void)run_command_from_gui(state, "file.newSample", json::Value::empty_object());
  open_command_line_files(state, options.files);
  return app;
}

namespace {

// A bar of the window's frame in its slot: it takes its strip off the
// region left.
RegionSlot bar_slot(void (*show)(AppState&, uikit::Window&, ImRect&)) {
  return [show](AppState& s, uikit::Window& w, UiRegion& region) {
    ImRect rect(region.min, region.max);
    show(s, w, rect);
    region = UiRegion{rect.Min, rect.Max};
  };
}

}  // namespace

void install_interface_slots(AppState& state) {
  DrawSlots& slots = state.services.draw;
  slots.app_bar = bar_slot(show_app_bar);
  slots.control_bar = bar_slot(show_control_bar);
  slots.status_bar = bar_slot(show_status_bar);
  slots.tools_panel = bar_slot(show_tools_panel);
  slots.document_tabs = bar_slot(show_document_tabs);
  slots.canvas = [](AppState& s, uikit::Window& w, UiRegion& region) {
    show_canvas(s, w, ScreenRect{region.min.x, region.min.y, region.max.x, region.max.y});
    show_task_bar_over_canvas(s, w);
  };
  // The dock takes the right of what the bars leave; its floating groups
  // come after the canvas, above it.
  slots.docked_panels = [](AppState& s, uikit::Window& w, UiRegion& region) {
    DockRect r{region.min.x, region.min.y, region.max.x, region.max.y};
    docking::show_docked_panels(s, w, r);
    region.max.x = r.max_x;
  };
  slots.floating_panels = [](AppState& s, uikit::Window& w) { docking::show_dock_floating_windows(s, w); };
  slots.end_panel_drag = docking::end_hidden_panel_drag;
  slots.dialog = show_dialog_window;
  slots.about = [](AppState& s, uikit::Window& w) {
    // Both are modal windows of the toolkit's first level, where opening
    // one closes the other: the open dialog stands alone until it closes,
    // and the About box comes back then. Else each closed the other every
    // frame and neither was ever shown.
    if (s.dialog) return;
    AboutWindowState& about = w.widget_store().get<AboutWindowState>(ImHashStr(kAboutWindowStateId));
    show_about_window(w, s.ui, about, ImGui::GetTime());
  };
  slots.command_palette = show_quick_apply_palette;
}

void update_application_frame(DesktopApp& app, uikit::Window& window) {
  if (app.frames_shown >= 2 && app.gpu) {
    confirm_gpu_start(*app.gpu);
    app.gpu.reset();
  }
  if (app.frames_shown < UINT32_MAX) ++app.frames_shown;
  // Frames come only when something asks for them, so a start that has
  // shown its first frames asks for the one that confirms it: else the mark
  // stays until the first input, and a crash in between would count the
  // back end that drew them as one that never did.
  if (app.gpu) window.request_repaint();
  frame_update(app.state, window);
  if (app.state.first_frame_done) dispatch_keyboard_shortcuts(app.state, window);
  answer_input_requests(app.state, window);
}

void save_state_on_exit(DesktopApp& app) {
  // An exit before two frames were shown still counts as a start that
  // worked.
  if (app.gpu) {
    confirm_gpu_start(*app.gpu);
    app.gpu.reset();
  }
  AppState& state = app.state;
  // An export under way is written before the program goes.
  wait_for_background_exports(state);
  std::optional<std::string> message = close_documents_at_exit(state);
  if (!message && !state.engine.slots.empty()) {
    if (state.engine.recovery_dir) {
      CommandOutcome saved = run_command_from_gui(state, "file.recovery.save", json::Value::empty_object());
      if (!saved) message = saved.error();
    } else if (any_unsaved_document(state.engine)) {
      message = "Recovery is unavailable; unsaved documents could not be preserved on exit";
    }
  }
  if (message) {
    log::error(kLog, "Couldn't preserve documents on exit: {}", *message);
    std::fprintf(stderr, "quirewright: couldn't preserve documents on exit: %s\n", message->c_str());
  }
  if (preference_files_disabled()) return;
  std::optional<std::filesystem::path> folder = resolve_config_dir();
  if (!folder) return;
  // The window has gone: what could not be written is said in the log and
  // on standard error, as for the documents.
  for (const Status& written : {save_ui_state_file(*folder, state.ui), save_prefs_file(*folder, state.engine.prefs)})
    if (!written) {
      log::error(kLog, "Couldn't save the settings on exit: {}", written.error().message);
      std::fprintf(stderr, "quirewright: couldn't save the settings on exit: %s\n", written.error().message.c_str());
    }
}

bool reduce_motion(const UiState& ui, const char* variable) {
  return ui.omvex_reduce_motion || (variable && std::string_view(variable) == "1");
}

Splash program_splash(bool still) {
  SplashSettings settings;
  settings.product_name = std::string(kProductName);
  settings.version = std::string(kDisplayVersion);
  settings.release_stage = std::string(kReleaseStage);
  settings.tagline = "Page layout for print and screen";
  Splash splash = new_splash(std::move(settings));
  attach_splash_artwork(splash, still);
  return splash;
}

void install_front_matter(AppState& state, uikit::Window& window) {
  AboutTexts& about = window.widget_store().get<AboutWindowState>(ImHashStr(kAboutWindowStateId)).texts;
  about.version = std::string(kDisplayVersion);
  about.channel = std::string(kReleaseStage);
  about.web_address = std::string(kProductPage);
  // The interface's own commands this program answers; any others go on
  // to what was installed before.
  auto before = std::move(state.services.try_interface_command);
  state.services.try_interface_command = [before](AppState& s, std::string_view id,
                                              const json::Value& params) -> InterfaceCommandAnswer {
    if (id == "help.about" && s.window) {
      AboutWindowState& about_state =
          s.window->widget_store().get<AboutWindowState>(ImHashStr(kAboutWindowStateId));
      auto r = help_about_action(s.ui, about_state, params);
      if (!r) return Result<json::Value, std::string>(std::unexpected(r.error()));
      return Result<json::Value, std::string>(*r);
    }
    if (before) return before(s, id, params);
    return std::nullopt;
  };
}

void DesktopApp::update(uikit::Window& window) {
  frame_started_ = std::chrono::steady_clock::now();
  update_application_frame(*this, window);
}

void DesktopApp::draw(uikit::Window& window) {
  draw_interface(state, window);
  if (!active_document_slot(state)) let_go_of_canvas_images(window);
  if (!splash.finished) {
    const SplashInstant now = std::chrono::steady_clock::now();
    // An alert shown under the splash (a file of the command line that
    // cannot be opened) ends its first phase, as a click would: the
    // failure is read as soon as it is told, not 1.75 s later.
    if (state.dialog && state.dialog->id == "alert") cut_splash_hold(splash, now);
    const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
    show_splash(splash, now, !palette || palette->dark_base,
                [&window] { window.request_repaint(); });
  }
  state.frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame_started_).count();
}

uikit::Window* sync_second_window(DesktopApp& app, const uikit::WindowOptions& options) {
  AppState& state = app.state;
  // The flag asks for the window; it stands only over a document and never
  // over a presentation, and comes back with them while the flag holds.
  if (!state.second_window_shown || presentation_mode(state) || !active_document_slot(state)) {
    if (app.second_window) {
      state.second_window = nullptr;
      state.second_canvas_rect.reset();
      app.second_window.reset();
      app.second_look = {};
      // The main window's view takes the keys and the canvas again.
      state.transients.secondary_view_active = false;
      state.window_to_return = 0;
      switch_canvas_window(state, 0);
      // The main window frames once more, now alone.
      if (state.window) state.window->request_repaint();
    }
    return nullptr;
  }
  if (!app.second_window) {
    auto opened = uikit::Window::open(options);
    if (!opened) {
      state.second_window_shown = false;
      state.transients.secondary_view_active = false;
      state.last_command_error = "New Window: " + opened.error().message;
      return nullptr;
    }
    app.second_window = std::move(*opened);
    state.second_window = app.second_window.get();
    // Beside the first on the accessibility bus, where that one is.
    // False only where the first window has no bridge either.
    (void)app.second_window->publish_accessibility(std::string(kProductName));
  }
  return app.second_window.get();
}

void frame_second_window(DesktopApp& app, uikit::Window& second) {
  AppState& state = app.state;
  if (!state.first_frame_done) {
    second.request_repaint();
    return;
  }
  switch_canvas_window(state, 1);
  dispatch_keyboard_shortcuts(state, second);
  draw_second_window_interface(state, second, app.second_look);
  if (!active_document_slot(state)) let_go_of_canvas_images(second);
}

uikit::WindowOptions second_window_options(const AppState& state) {
  uikit::WindowOptions options;
  options.title = second_window_title(state);
  options.width = 960;
  options.height = 720;
  options.min_width = 320;
  options.min_height = 240;
  options.app_id = std::string(kApplicationId);
  return options;
}

std::vector<uikit::SideWindow> DesktopApp::side_windows() {
  uikit::Window* second = sync_second_window(*this, second_window_options(state));
  if (!second) return {};
  return {uikit::SideWindow{second, [this](uikit::Window& w) { frame_second_window(*this, w); }}};
}

void DesktopApp::exit(uikit::Window&) {
  state.second_window_shown = false;
  // Closes the second window; there is none to give back.
  (void)sync_second_window(*this, {});
  save_state_on_exit(*this);
  // Its threads would otherwise wake a window that is gone; a reply given
  // in the last frame (app.quit's) is written before the connections close.
  if (control_server) control_server->stop();
  if (wake_target) {
    std::lock_guard lock(wake_target->mutex);
    wake_target->window = nullptr;
  }
}

}  // namespace qw::desktop
