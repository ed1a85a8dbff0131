#pragma once
// The interface's housekeeping of one frame, run on the interface thread
// before anything is drawn: it brings the window in line with the interface
// settings (scale, fonts, theme), runs the recovery timer, answers the
// control requests queued since the last frame, takes in the files other
// threads delivered or the user dropped, answers and schedules window
// screenshots, and carries out closing the window with the question about
// unsaved work. It draws nothing.
#include <optional>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void frame_update(AppState& state, uikit::Window& window);

// The stages, in the order `frame_update` runs them.
void keep_window(AppState& state, uikit::Window& window);
// The colour settings of ui.json, given to the colour engine once.
void install_colour_settings_once(AppState& state);
// "uiScale" within 0.5 to 3 becomes the window's zoom factor (a change of
// a thousandth or less is none).
float interface_scale(float ui_scale);
void apply_interface_scale(AppState& state, uikit::Window& window);
// The interface fonts: set up on the first frame (which draws nothing),
// again for a new language or once the font scan has ended after an
// incomplete set-up. Every later frame is marked as one after the first.
void update_interface_fonts(AppState& state, uikit::Window& window);
// The window reads from the right while the interface language does.
void apply_reading_direction(const AppState& state, uikit::Window& window);
void apply_theme(AppState& state, uikit::Window& window);
// Every max(recoveryMinutes × 60, 5) seconds of the toolkit's clock, the
// unsaved documents are written to the recovery folder. Gives the seconds
// until the next check while there is unsaved work to keep (none without
// a recovery folder or unsaved work).
std::optional<double> run_recovery_timer(AppState& state, double now_seconds);
// The window frames again once that time is up, input or not: an idle
// program still writes its recovery data, and one with nothing unsaved is
// not woken at all.
void wake_for_recovery(uikit::Window& window, std::optional<double> seconds_left);
// fps ← fps × 0.9 + min(1 / Δt, 240) × 0.1, Δt the seconds since the last frame.
void update_frame_rate(AppState& state, double now_seconds);
// Every queued request, in arrival order, each under the automation
// confinement with the control-request flag set.
void drain_control_requests(AppState& state, uikit::Window& window);
// (finish_background_exports, background_exports.hpp, runs next.)
// A PDF waiting for its page choice lives only while its dialog is open
// and the document it came from is.
void check_pending_pdf_import(AppState& state);
// The files other threads delivered: opened, placed or loaded as swatches
// by their action word and name.
void drain_file_inbox(AppState& state);
void repaint_for_control_input(AppState& state, uikit::Window& window);
void answer_screenshots(AppState& state, uikit::Window& window);
void advance_screenshot_schedule(AppState& state, uikit::Window& window);
// A plain Escape closes the open drop-down or menu on top (not a modal
// window, which answers its own) and is taken out of the frame.
void close_popup_on_escape(uikit::Window& window);
void handle_keyboard_shortcuts(AppState& state, uikit::Window& window);
void open_dropped_files(AppState& state, uikit::Window& window);
void send_close_command(AppState& state, uikit::Window& window);
// A close request proceeds when allowed (app.quit) or when no document has
// unsaved changes; otherwise the window stays open and comes to the front
// while the unsaved documents are asked about in turn.
void handle_close_request(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
