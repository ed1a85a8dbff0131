#pragma once
// The one record of the desktop interface: the engine with the open
// documents, the interface settings, and what the interface keeps between
// frames (the open dialog, the status text, the canvas views, the queues
// that link it to other threads, its flags). Every part of the interface is
// handed it by exclusive reference, on the interface thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/background_exports.hpp"
#include "qw/desktop/shell/canvas_view.hpp"
#include "qw/desktop/shell/control_request.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/draw_slots.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/layer_services.hpp"
#include "qw/desktop/shell/render_worker.hpp"
#include "qw/desktop/shell/interface_transients.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/uikit/events.hpp"

namespace qw::render {
class PageRenderer;
}
namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct AppState;

// A file another thread delivered for the interface to open or place.
struct FileRequest {
  std::optional<std::uint64_t> origin;  // the uid of the document it came from
  std::string action;                   // "place", "drop", "open", "swatches" …
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// What the system's file dialog answered: the ticket of the question and
// the chosen path, none when it was cancelled.
struct FileChoiceAnswer {
  std::uint64_t ticket = 0;
  std::optional<std::string> path;
};

struct FileInbox {
  std::mutex mutex;
  std::vector<FileRequest> requests;
  std::vector<FileChoiceAnswer> choices;
};

// What the system's file dialog is asked for: a file to open for a purpose
// ("place", "icc", … or anything else for documents), or one to save under
// a suggested name.
struct FileChooserRequest {
  bool save = false;
  std::string purpose;    // opening
  std::string suggested;  // saving
  bool operator==(const FileChooserRequest&) const = default;
};

// What a file action does with the file the user chose, on the interface
// thread.
using FileChosen = std::function<Result<json::Value, std::string>(AppState& state, const std::string& path)>;
// What a file action does when the user cancels its file dialog.
using FileCancelled = std::function<void(AppState& state)>;

// A question to the file dialog not yet answered: its ticket, the action
// that asked (for the status line), the document active then, what follows
// the choice and what follows a cancel (may be empty).
struct PendingFileChoice {
  std::uint64_t ticket = 0;
  std::string action;
  std::optional<std::uint64_t> origin;
  FileChosen then;
  FileCancelled cancelled;
};

// Quitting with unsaved work: the documents are asked about one at a time.
struct QuitConfirmation {
  enum class Stage : std::uint8_t { choose = 0, waiting = 1 };
  std::optional<std::uint64_t> return_to;  // the document active when the quit began
  Stage stage = Stage::choose;
  std::uint64_t asking = 0;  // the document whose question is open (waiting)
  // The documents answered: uid → the generation they were answered at.
  std::map<std::uint64_t, std::uint64_t> answered;
};

// What the interface asks of the platform. Each may be absent; the step
// that needs it then does without.
struct PlatformHooks {
  // The system's file dialog, shown beside the interface so the window goes
  // on drawing and answering: `answer` is called once, from any thread,
  // with the chosen path (none when cancelled or the dialog could not
  // run). Absent in a run without file dialogs.
  std::function<void(FileChooserRequest, std::function<void(std::optional<std::string>)> answer)> file_chooser;
  // A file's whole bytes, and bytes written in a file's place.
  std::function<Result<std::vector<std::uint8_t>, std::string>(std::string_view path)> read_file_bytes;
  std::function<Result<void, std::string>(std::string_view path, std::span<const std::uint8_t> bytes)> write_file_bytes;
  // The system clipboard's text.
  std::function<std::optional<std::string>()> read_clipboard_text;
  // A host's own keeping of a saved file (a download, say), handed the
  // file's name and bytes. Absent in the desktop program, which writes its
  // files itself.
  std::function<void(const std::string& name, std::span<const std::uint8_t> bytes)> host_save;
  // The file inbox that other threads fill: files to open or place, and the
  // file dialog's answers.
  std::shared_ptr<FileInbox> file_inbox;
};

// A screenshot of the window asked for by a control request, waiting for
// its frames and its due time before the capture is asked for.
struct PendingScreenshot {
  std::uint64_t key = 0;  // the screenshot sequence number
  double due_ms = 0;      // wall-clock milliseconds
  std::uint32_t frames_seen = 0;
};

// A control request's reply channel held until its screenshot arrives.
struct ScreenshotWaiter {
  ReplySender reply;
  std::optional<std::string> path;
  std::uint64_t key = 0;
  double deadline_ms = 0;
  bool inline_png = false;  // the reply carries the picture itself
};

// What the control handling answers: a finished reply, or a screenshot that
// a later frame answers (with the path to write it to, if any, or with the
// picture in the reply).
struct PendingScreenshotOutcome {
  std::optional<std::string> path;
  bool inline_png = false;
};
using ControlOutcome = std::variant<json::Value, PendingScreenshotOutcome>;

// One command the interface ran (kept when recording is on, for tests).
struct CommandCallRecord {
  std::string id;
  json::Value params;  // as the engine got them
  bool ok = false;
  std::string error;
  bool operator==(const CommandCallRecord&) const = default;
};

// The interface's own answer to a command id: not one of its own (none),
// or the result or error of its own command.
using InterfaceCommandAnswer = std::optional<Result<json::Value, std::string>>;

// Where the higher layers of the interface join the shell; filled at
// start-up, each may stay empty.
struct ShellServices {
  // The interface's own commands ("app." actions, dialogs, view settings).
  std::function<InterfaceCommandAnswer(AppState&, std::string_view id, const json::Value& params)>
      try_interface_command;
  // The control request handling.
  std::function<ControlOutcome(AppState&, uikit::Window&, ControlRequest&)> control_request;
  // A view change a command or tool asked for ({"zoomAt": …}, {"powerZoom": …}).
  std::function<void(AppState&, const json::Value&)> apply_view_request;
  // How a new dialog gets its kind's defaults (`new_dialog`).
  DialogBuilder build_dialog = nullptr;
  // The keyboard shortcuts of tools, menus and commands, once a frame.
  std::function<void(AppState&, uikit::Window&)> keyboard_shortcuts;
  // The interface's drawing, part by part.
  DrawSlots draw;
};

struct AppState {
  AppState();
  ~AppState();
  AppState(AppState&&) noexcept;
  AppState& operator=(AppState&&) noexcept;

  engine::Engine engine;
  UiState ui;
  // The status line's text: the error of the last command that failed, or
  // what a panel or the program put there since.
  std::string last_command_error;
  std::optional<DialogState> dialog;
  InterfaceTransients transients;

  // The docked panels' state that is not saved: the panel last shown on
  // request or clicked in the dock, a panel the dock brings into view on the
  // next frame, and the number of the current layout (a drag begun under
  // another number is void).
  std::optional<std::string> focused_panel;
  std::optional<std::string> reveal_panel;
  std::uint64_t dock_generation = 0;

  // Canvas views by document, window and spread kind; the canvas
  // rectangle of the window being drawn (none until it was laid out).
  std::unordered_map<ViewKey, CanvasView, ViewKeyHash> views;
  std::optional<ScreenRect> canvas_rect;
  // The screen bounds of the frame that holds the caret, as the canvas
  // drew it this frame (none without a caret in view): the contextual
  // task bar stands by it while text is edited.
  std::optional<ScreenRect> caret_frame_rect;
  std::uint8_t window_in_use = 0;
  PowerZoom power_zoom;
  // The window whose canvas state the next frame starts with, and whether
  // the second document window is shown.
  std::uint8_t window_to_return = 0;
  bool second_window_shown = false;
  // The canvas state of the window in use, and the other window's, set
  // aside.
  CanvasRenderState canvas_state;
  std::optional<CanvasRenderState> parked_canvas_state;

  // A PDF of several pages from the file inbox, waiting for its page choice.
  std::optional<FileRequest> pending_pdf_import;
  // The file dialog's open question, and the last ticket given.
  std::optional<PendingFileChoice> file_choice;
  std::uint64_t file_choice_tickets = 0;
  std::optional<QuitConfirmation> quit_confirmation;
  // The interface fonts last set up (the language they were made for).
  InterfaceFontsState fonts;

  // Control requests: the queue's receiving end (when the control server
  // runs), the confinement they run under, the screenshots they wait for.
  std::optional<ControlReceiver> control_requests;
  engine::AutomationPolicyRef automation_policy;
  std::uint64_t screenshot_sequence = 0;
  std::vector<PendingScreenshot> pending_screenshots;
  std::vector<ScreenshotWaiter> screenshot_waiters;
  std::vector<uikit::Event> control_input;

  // Exports under way off the interface thread (when exports run in the
  // background: the program's choice; tests and scripts run them in the
  // call), the last export's number, and the export the control request
  // being handled started, which answers that request when it ends.
  bool exports_in_background = false;
  std::vector<BackgroundExport> background_exports;
  std::uint64_t export_sequence = 0;
  std::optional<std::uint64_t> export_taking_reply;
  // Whether control input waits (set each frame by `feed_control_input`):
  // copies are then kept off the system clipboard.
  std::shared_ptr<std::atomic<bool>> control_clipboard = std::make_shared<std::atomic<bool>>(false);
  // Clipboard text a control client handed the interface ("ui.clipboard"):
  // while held, the pastes take it, and the system clipboard's text reaches
  // neither the canvas nor a text field. The user's own copy lets it go.
  // Shared with the window's clipboard hooks.
  std::shared_ptr<std::optional<std::string>> control_paste_text = std::make_shared<std::optional<std::string>>();

  // The plain text the interface last put on the system clipboard for a
  // copy of objects.
  std::optional<std::string> clipboard_marker;
  PlatformHooks hooks;
  ShellServices services;
  // The registries and services of the layers above (the bars' menus, the
  // selection queries, the control bar's groups).
  LayerServices layer_services;
  // The window, kept by the first frame update.
  uikit::Window* window = nullptr;
  // The second document window's native window while it is open, and the
  // canvas rectangle its last frame drew (in its own points).
  uikit::Window* second_window = nullptr;
  std::optional<ScreenRect> second_canvas_rect;
  // The page renderer of page renders and the canvas.
  std::unique_ptr<render::PageRenderer> renderer;

  // Every command run through the interface's command path, when set.
  std::optional<std::vector<CommandCallRecord>> command_record;

  // Frame timing: the smoothed frame rate, the input time of the last
  // frame (seconds), the time the last frame's update and drawing took and
  // the last canvas page render (milliseconds).
  double fps = 0;
  double last_frame_time = 0;
  double last_recovery_check = 0;
  double frame_ms = 0;
  double render_ms = 0;
  // Partial redraws of the canvas's page image.
  std::uint64_t canvas_patches = 0;
  // The canvas shows a stretched picture while the render worker draws the
  // new one; screenshots wait for it.
  bool canvas_render_pending = false;

  bool colour_settings_installed = false;
  bool theme_dirty = false;
  bool control_clipboard_hook_installed = false;
  bool first_frame_done = false;
  bool in_control_request = false;
  bool close_window_requested = false;
  // A close then proceeds without asking (set by app.quit).
  bool allow_close = false;
  bool documents_closed_at_exit = false;
};

// The state around an engine, with the platform's hooks and the interface's
// defaults for everything else.
AppState new_app_state(engine::Engine engine, PlatformHooks hooks);

// Whether any open document has unsaved changes.
bool any_unsaved_document(const engine::Engine& engine);

// The active document's slot and the active document; none without an
// active document.
const engine::DocumentSlot* active_document_slot(const AppState& state);
const doc::Document* active_document(const AppState& state);

}  // namespace qw::desktop
