/*
 * Runs the application's share of one window frame: frame_update calls the steps in a fixed order
 * and hands them one AppState, through which they communicate. Settings, fonts and theme come
 * first, then the recovery timer, control requests and chosen files, and at the end screenshots,
 * input and closing. Work arrives in queues and flags of the state, which the steps empty or clear
 * as they take it. Failures go to last_command_error, where a later message replaces an earlier
 * one. Quitting with unsaved documents spans several frames, its progress held in
 * quit_confirmation.
 */
#include "qw/desktop/shell/frame_update.hpp"

#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/termination.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "qw/base/ascii.hpp"
#include "qw/base/log.hpp"
#include "qw/color/engine.hpp"
#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/control_input.hpp"
#include "qw/desktop/shell/control_replies.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/screenshots.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/images/pdf.hpp"

namespace qw::desktop {

using namespace std::chrono_literals;

void keep_window(AppState& state, uikit::Window& window) {
  if (!state.window) state.window = &window;
}

void update_frame_rate(AppState& state, double now_seconds) {
  double dt = now_seconds - state.last_frame_time;
  // A clock that stood still or went back would give a division by zero or a negative rate, so the
  // average is then left alone.
  if (dt > 0) state.fps = state.fps * 0.9 + std::min(1 / dt, 240.0) * 0.1;
  state.last_frame_time = now_seconds;
}

namespace {

// Takes the mark left by the request just handled, clearing it whether or not an export with that
// id is listed. The pointer leads into background_exports and must not outlive a change to it.
BackgroundExport* export_taking(AppState& state) {
  if (!state.export_taking_reply) return nullptr;
  const std::uint64_t id = *std::exchange(state.export_taking_reply, std::nullopt);
  for (BackgroundExport& e : state.background_exports)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace

void drain_control_requests(AppState& state, uikit::Window& window) {
  if (!state.control_requests) return;
  // The receiver leaves the state while requests are handled, so a handler that gets back here
  // returns at once. The reset is needed because a moved-from optional still holds a value.
  std::optional<ControlReceiver> receiver = std::move(state.control_requests);
  state.control_requests.reset();
  for (ControlRequest& request : receiver->take_all()) {
    install_control_clipboard_hook(window, state.control_clipboard, state.control_paste_text,
                                   state.control_clipboard_hook_installed);
    bool was_in_request = state.in_control_request;
    state.in_control_request = true;
    // A mark left from before must not tie this request's reply to another export.
    state.export_taking_reply.reset();
    ControlOutcome outcome = json::Value();
    {
      engine::ScopedAutomationPolicy confinement(state.automation_policy);
      outcome = state.services.control_request
                    ? state.services.control_request(state, window, request)
                    : ControlOutcome(control_error_reply("control requests are not handled here"));
    }
    state.in_control_request = was_in_request;
    // export_taking is evaluated first and so uses up the mark even when ok is not true. When both
    // hold, the immediate answer is dropped and the reply channel moves to the export.
    if (auto* reply = std::get_if<json::Value>(&outcome)) {
      // A request that started an export is answered by the export's end.
      if (BackgroundExport* started = export_taking(state); started && (*reply)["ok"] == json::Value(true))
        started->reply = std::move(request.reply);
      else
        (void)request.reply.send(std::move(*reply));  // false: the client stopped waiting
    } else {
      auto& deferred = std::get<PendingScreenshotOutcome>(outcome);
      schedule_screenshot(state, std::move(request.reply), std::move(deferred.path), now_ms(), deferred.inline_png);
    }
  }
  state.control_requests = std::move(receiver);
}

void answer_screenshots(AppState& state, uikit::Window& window) {
  if (state.screenshot_waiters.empty()) return;
  {
    // A screenshot written to a path is a control client's write.
    engine::ScopedAutomationPolicy confinement(state.automation_policy);
    answer_screenshot_waiters(state, window.tagged_screenshots());
  }
  // Expiry follows the answers, so an image that came with this frame is matched before its
  // waiter's time is checked.
  expire_screenshot_waiters(state.screenshot_waiters, now_ms());
}

void advance_screenshot_schedule(AppState& state, uikit::Window& window) {
  request_due_screenshots(
      state.pending_screenshots, now_ms(), [&](std::uint64_t key) { window.request_screenshot(screenshot_tag(key)); },
      state.canvas_render_pending);
  // An idle window may not draw again by itself, and then neither due times nor expiry would be
  // looked at.
  if (!state.pending_screenshots.empty() || !state.screenshot_waiters.empty()) window.request_repaint_after(16ms);
}

void install_colour_settings_once(AppState& state) {
  if (state.colour_settings_installed) return;
  // Set before the attempt, so a failing profile is tried and logged once, not in each frame.
  // Absent settings use up the attempt as well.
  state.colour_settings_installed = true;
  // A profile that cannot be built keeps the colour engine there was, and
  // says so.
  if (!state.ui.color_settings) return;
  if (auto installed = color::install_color_settings(*state.ui.color_settings); !installed) {
    state.last_command_error = "Color Settings: " + color::format_color_error(installed.error()) + "; the default settings are used";
    log::warn("quirewright::shell", "{}", state.last_command_error);
  }
}

// std::clamp would let NaN through, hence the test for a finite value. Finite values are limited:
// 0.2 becomes 0.5 and 5 becomes 3.
float interface_scale(float ui_scale) { return std::isfinite(ui_scale) ? std::clamp(ui_scale, 0.5f, 3.0f) : 1.0f; }

void apply_interface_scale(AppState& state, uikit::Window& window) {
  const float scale = interface_scale(state.ui.ui_scale);
  if (std::abs(window.zoom_factor() - scale) > 0.001f) window.set_zoom_factor(scale);
}

void update_interface_fonts(AppState& state, uikit::Window& window) {
  const bool first = !state.fonts.fonts_initialised();
  // The toolkit has no keyboard zoom of its own to switch off: the
  // interface scale is the settings' alone. (The result says whether the
  // fonts changed; a font that cannot be loaded is logged there.)
  (void)refresh_interface_fonts(window, state.fonts, state.ui.language, fonts::font_database());
  // The theme is marked for apply_theme, which runs later in the same frame. first_frame_done
  // stays false until a call that finds the fonts already initialised, and until then frame_update
  // holds back files and shortcuts.
  if (first) {
    state.theme_dirty = true;
    return;
  }
  state.first_frame_done = true;
}

void apply_reading_direction(const AppState& state, uikit::Window& window) {
  window.set_right_to_left(right_to_left_language(state.ui.language));
  set_window_language(window, state.ui.language);
}

void apply_theme(AppState& state, uikit::Window& window) {
  if (!state.theme_dirty) return;
  apply_ui_theme(window, build_ui_palette(state.ui.brightness));
  state.theme_dirty = false;
}

// Saves recovery data when due and returns the seconds to the next check, or nothing when there is
// no recovery folder or no unsaved document. With an interval of 300 s, the last check at 100 and
// now at 250, the result is 150.
std::optional<double> run_recovery_timer(AppState& state, double now) {
  if (!state.engine.recovery_dir) return std::nullopt;
  const double interval = std::max(state.engine.prefs.recovery_minutes * 60.0, 5.0);
  if (now - state.last_recovery_check > interval) {
    // The time moves on even if nothing is unsaved or the save fails, so a failed save is tried
    // again after a whole interval, not in the next frame.
    state.last_recovery_check = now;
    if (any_unsaved_document(state.engine)) {
      engine::CommandResult saved =
          engine::execute_command(state.engine, "file.recovery.save", json::Value::empty_object());
      if (!saved) state.last_command_error = "Couldn't write recovery data: " + engine::format_command_error(saved.error());
    }
  }
  if (!any_unsaved_document(state.engine)) return std::nullopt;
  return std::max(state.last_recovery_check + interval - now, 0.0);
}

void wake_for_recovery(uikit::Window& window, std::optional<double> seconds_left) {
  if (!seconds_left) return;
  // A little past the moment, as the check wants more than a whole interval.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(*seconds_left));
  window.request_repaint_after(left + 20ms);
}

namespace {

bool document_open(const AppState& state, std::optional<std::uint64_t> uid) {
  return uid && std::any_of(state.engine.slots.begin(), state.engine.slots.end(),
                            [&](const engine::DocumentSlot& s) { return s.uid == *uid; });
}

bool async_pdf_import_open(const AppState& state) {
  return state.dialog && state.dialog->id == "pdfImport" && state.dialog->fields["async"] == json::Value(true);
}

void report(AppState& state, const std::string& name, const CommandOutcome& outcome) {
  if (!outcome) state.last_command_error = name + ": " + outcome.error();
}

enum class InboxHandling { place, swatches, open };

// Expects a lower-case name. "place" and "swatches" decide by themselves, while "drop" and "open"
// go by the name, with .ase tested before documents. Another action opens whatever is not .ase.
InboxHandling inbox_handling(std::string_view action, const std::string& lower_name) {
  const bool ase = lower_name.ends_with(".ase");
  if (action == "place") return InboxHandling::place;
  if (action == "swatches") return InboxHandling::swatches;
  if (action == "drop" || action == "open") {
    if (ase) return InboxHandling::swatches;
    return is_document_path(lower_name) ? InboxHandling::open : InboxHandling::place;
  }
  return ase ? InboxHandling::swatches : InboxHandling::open;
}

// False means the origin document could not be activated and the error is already reported. The
// caller must then stop, or the file would go to whichever document is active.
bool activate_for(AppState& state, const FileRequest& file) {
  CommandOutcome activated = activate_origin_document(state, file.origin);
  report(state, file.name, activated);
  return activated.has_value();
}

void place_inbox_file(AppState& state, FileRequest file, const std::string& lower_name) {
  if (!activate_for(state, file)) return;
  if (lower_name.ends_with(".pdf")) {
    // A PDF whose pages cannot be counted is taken as one page and placed without the dialog.
    const std::uint32_t pages =
        images::count_pdf_pages(images::Bytes(file.bytes.data(), file.bytes.size())).value_or(1);
    if (pages >= 2) {
      // The dialog and the parked file are set together, as check_pending_pdf_import drops the
      // file once this dialog is gone. The dialog takes the name before the file is moved away.
      state.dialog = new_dialog(state, "pdfImport", json::Value::object({{"async", true},
                                                                  {"name", file.name},
                                                                  {"page", "1"},
                                                                  {"pages", pages}}));
      state.pending_pdf_import = std::move(file);
      return;
    }
  }
  const std::string base64 = engine::encode_base64(file.bytes);
  CommandOutcome done = json::Value();
  // An .ase file gets here only with the action "place"; inbox_handling sends dropped and opened
  // ones to the swatches. The last branch serves "drop" and "open".
  if (lower_name.ends_with(".ase"))
    done = run_command_from_gui(state, "swatch.load", json::Value::object({{"base64", base64}}));
  else if (file.action == "place")
    done = place_file(state, json::Value::object({{"name", file.name}, {"base64", base64}}));
  else
    done = run_file_command(state, "file.place", json::Value::object({{"name", file.name}, {"base64", base64}}));
  report(state, file.name, done);
}

void handle_inbox_file(AppState& state, FileRequest file) {
  // This also meets files of the same batch: when the first is a three-page PDF, it opens its
  // dialog and the files behind it are refused here.
  if (state.dialog) {
    state.last_command_error = file.name + ": import cancelled while a dialog is open; choose the file again";
    return;
  }
  const std::string lower_name = lower_ascii(file.name);
  switch (inbox_handling(file.action, lower_name)) {
    case InboxHandling::place: return place_inbox_file(state, std::move(file), lower_name);
    case InboxHandling::swatches: {
      if (!activate_for(state, file)) return;
      report(state, file.name, run_command_from_gui(state, "swatch.load",
                                                    json::Value::object({{"base64", engine::encode_base64(file.bytes)}})));
      return;
    }
    case InboxHandling::open: {
      // The name ends at the first dot: "plan.v2.txt" gives "plan". Without a dot, find returns
      // npos and the whole name is kept.
      const std::string stem = file.name.substr(0, file.name.find('.'));
      report(state, file.name,
             run_file_command(state, "file.openBytes",
                              json::Value::object({{"name", stem}, {"base64", engine::encode_base64(file.bytes)}})));
      return;
    }
  }
}

}  // namespace

// Keeps the parked PDF while both its document and its dialog are there. If the dialog alone is
// gone, the file is dropped silently; if the document is gone, the file and the dialog go with a
// message.
void check_pending_pdf_import(AppState& state) {
  if (!state.pending_pdf_import) return;
  const bool dialog_open = async_pdf_import_open(state);
  if (document_open(state, state.pending_pdf_import->origin)) {
    if (!dialog_open) state.pending_pdf_import.reset();
    return;
  }
  state.pending_pdf_import.reset();
  if (dialog_open) state.dialog.reset();
  state.last_command_error = "PDF import cancelled: the originating document has closed";
}

void drain_file_inbox(AppState& state) {
  if (!state.hooks.file_inbox) return;
  std::vector<FileRequest> files;
  {
    FileInbox& inbox = *state.hooks.file_inbox;
    // The lock covers the swap alone, so a thread that posts files is not held up by an import.
    // Requests added meanwhile wait for the next call.
    std::lock_guard lock(inbox.mutex);
    files.swap(inbox.requests);
  }
  for (FileRequest& file : files) {
    // The file was read by the chooser's thread; the checked read's cap
    // holds here too.
    if (file.bytes.size() > engine::kMaxCheckedReadBytes) {
      state.last_command_error = file.name + ": the file is larger than " + std::to_string(engine::kMaxCheckedReadBytes) + " bytes";
      continue;
    }
    handle_inbox_file(state, std::move(file));
  }
}

void repaint_for_control_input(AppState& state, uikit::Window& window) {
  if (!state.control_input.empty()) window.request_repaint();
}

void close_popup_on_escape(uikit::Window& window) {
  // Escape closes the open drop-down or menu on top, whichever path the
  // key came by (the keyboard, ui.key), and does nothing else: the canvas
  // and the shortcuts never see it. A modal window (the dialog, Quick
  // Apply) answers its own Escape.
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->OpenPopupStack.Size == 0) return;
  const ImGuiWindow* top = g->OpenPopupStack.back().Window;
  // A popup that was opened but has not begun yet can have no window; it counts as not modal.
  if (top && (top->Flags & ImGuiWindowFlags_Modal)) return;
  if (!memory_area_query(window.frame_events(), ImGui::GetIO())) return;
  uikit::close_top_popup_by_key(window.widget_store());
}

void handle_keyboard_shortcuts(AppState& state, uikit::Window& window) {
  if (state.first_frame_done && state.services.keyboard_shortcuts) state.services.keyboard_shortcuts(state, window);
}

void open_dropped_files(AppState& state, uikit::Window& window) {
  const DroppedFiles dropped = dropped_files(window.frame_events(), ImGui::GetIO());
  std::optional<ScreenPoint> at;
  if (dropped.pointer) at = ScreenPoint{dropped.pointer->x, dropped.pointer->y};
  // A dropped file that cannot be opened or placed says why on the status line.
  for (const std::string& path : dropped.paths)
    if (!path.empty()) (void)open_dropped_path(state, path, at);
}

void send_close_command(AppState& state, uikit::Window& window) {
  if (!state.close_window_requested) return;
  // Cleared first, so a close that is held back is not requested again in the next frame.
  state.close_window_requested = false;
  window.request_close();
}

namespace {

void hold_window(uikit::Window& window) {
  window.cancel_close();
  window.show();
  window.restore();
  window.focus();
}

// One step of asking about the unsaved documents in turn.
void confirmation_step(AppState& state, uikit::Window& window) {
  // The caller must have checked that quit_confirmation is set. The commands below may end the
  // confirmation, so after them the state is read again instead of this reference.
  QuitConfirmation& q = *state.quit_confirmation;
  if (q.stage == QuitConfirmation::Stage::waiting) {
    const bool asking = state.dialog && state.dialog->id == "closeDocument" &&
                        state.dialog->fields["quitting"] == json::Value(true) &&
                        state.dialog->fields["uid"].get_u64() == std::optional<std::uint64_t>(q.asking);
    // Answered or replaced: an answer has put the stage back to choosing,
    // so only a question that went away unanswered gets here.
    if (!asking) end_quit_confirmation(state);
    return;
  }
  if (state.dialog) return end_quit_confirmation(state);
  std::optional<std::pair<std::size_t, std::uint64_t>> next = next_unconfirmed_dirty_document(state);
  if (!next) {
    // Nothing is left to ask. The renewed request brings handle_close_request to its branch that
    // closes the documents.
    window.request_close();
    return;
  }
  if (!run_command_from_gui(state, "file.activate", json::Value::object({{"index", next->first}}))) {
    end_quit_confirmation(state);
    return;
  }
  // Its command's refusal reaches the status line.
  (void)request_close_document(state, next->first);
  // The waiting stage looks for this mark; without it the next frame would take the question for a
  // foreign dialog and end the quit. If the command opened no dialog, that same check ends it.
  if (state.dialog) state.dialog->fields.set("quitting", true);
  if (state.quit_confirmation) {
    state.quit_confirmation->stage = QuitConfirmation::Stage::waiting;
    // The uid is kept, not the index, since indices can shift when a document closes.
    state.quit_confirmation->asking = next->second;
  }
}

}  // namespace

// Returning without cancel_close lets a requested close proceed. With unsaved documents A and B,
// the close is cancelled and A is asked about, then B after an answer; a renewed request then
// finds none unconfirmed and closes the documents.
void handle_close_request(AppState& state, uikit::Window& window) {
  // A termination signal ends the program without a question: the exit
  // keeps unsaved work for the next start, as app.quit does.
  if (uikit::termination_signal()) {
    state.allow_close = true;
    if (!window.close_requested()) window.request_close();
  }
  if (window.close_requested()) {
    if (state.allow_close) {
      state.quit_confirmation.reset();
      return;
    }
    if (!state.quit_confirmation) {
      if (!any_unsaved_document(state.engine)) return;
    } else if (state.quit_confirmation->stage == QuitConfirmation::Stage::choose && !state.dialog &&
               !next_unconfirmed_dirty_document(state)) {
      // Every document is answered: close them all, then the window.
      if (std::optional<std::string> failed = close_documents_for_quit(state)) {
        state.last_command_error = *failed;
        end_quit_confirmation(state);
        window.cancel_close();
      }
      return;
    }
    // Reached again when the user presses close during a question: the window comes forward and
    // the running round goes on, without a second one starting.
    hold_window(window);
    if (!state.quit_confirmation) {
      const engine::DocumentSlot* active = engine::active_slot(state.engine);
      state.quit_confirmation = QuitConfirmation{active ? std::optional(active->uid) : std::nullopt};
    }
  }
  // Runs without a close request too, because answers come in later frames, after the close was
  // cancelled.
  if (state.quit_confirmation) confirmation_step(state, window);
}

// The order matters. Fonts come before the theme they mark as dirty. Control requests come before
// finish_background_exports, so an export they start has its reply attached by then. Escape for a
// popup comes before the shortcuts, and send_close_command before handle_close_request, which
// judges its request.
void frame_update(AppState& state, uikit::Window& window) {
  keep_window(state, window);
  install_colour_settings_once(state);
  apply_interface_scale(state, window);
  update_interface_fonts(state, window);
  apply_reading_direction(state, window);
  apply_theme(state, window);
  const double now = ImGui::GetTime();
  wake_for_recovery(window, run_recovery_timer(state, now));
  update_frame_rate(state, now);
  drain_control_requests(state, window);
  show_waiting_alert(state);
  finish_background_exports(state);
  if (state.first_frame_done) {
    check_pending_pdf_import(state);
    drain_file_inbox(state);
    drain_file_choices(state);
  }
  repaint_for_control_input(state, window);
  answer_screenshots(state, window);
  advance_screenshot_schedule(state, window);
  close_popup_on_escape(window);
  handle_keyboard_shortcuts(state, window);
  open_dropped_files(state, window);
  send_close_command(state, window);
  handle_close_request(state, window);
}

}  // namespace qw::desktop
