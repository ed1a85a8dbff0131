#pragma once
// What commands ask of the interface, carried out right after each one (a
// dialog, a view change, a file to choose), and the file actions the menus,
// panels, dialogs and the frame update share: choosing and opening or
// placing a file (with the page choice of a PDF of several pages), files
// dropped on the window, placing with the place cursor, choosing a tool and
// going back to the document an import came from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

// Carries out, in order, the interface requests the last command left in
// the engine, then makes sure the active document has a view.
void after_command_update(AppState& state);

// Asks the user, through the system's file dialog, for a file to open for
// `purpose` ("place", "icc", … or anything else for documents) or for one
// to save under `suggested`; `action` names the file action for the status
// line ("Save As"). The dialog runs beside the interface: `then` runs with
// the chosen path once it is answered (at once when the dialog answers at
// once: its outcome is the answer then, null otherwise), in the document
// that was active when it was asked, and its failure reaches the status
// line; cancelling runs `cancelled` when one is given, else nothing. A run without file dialogs
// (QUIREWRIGHT_NO_FILE_CHOOSER=1), a control request (which must not wait
// for a person) or a second question while one is open runs nothing: the
// reason is the error and the status line.
CommandOutcome choose_file_to_open(AppState& state, std::string_view action, std::string_view purpose, FileChosen then,
                                   FileCancelled cancelled = {});
CommandOutcome choose_file_to_save(AppState& state, std::string_view action, std::string_view suggested,
                                   FileChosen then);

// Runs what follows the file dialog's answer, once it has come (each
// frame).
void drain_file_choices(AppState& state);

// Lets the user choose a file of `kind` ("open" or "place") and opens or
// places it (with the page choice of a PDF of several pages).
CommandOutcome request_file_dialog(AppState& state, std::string_view kind);

// "file.place" with the place cursor loaded ("loadCursor": true, for an
// object of parameters).
CommandOutcome place_file(AppState& state, json::Value params);

// Whether a path names a document: it ends in ".quirewright", ".idml",
// ".indd" or ".indt", in any case.
bool is_document_path(std::string_view path);

// A file dropped on the window at `drop` (screen points): swatches loaded,
// a document opened, anything else placed where it fell.
CommandOutcome open_dropped_path(AppState& state, std::string_view path, std::optional<ScreenPoint> drop);

// "tool.select", then the transient tool hint of the interface settings
// cleared.
CommandOutcome select_tool(AppState& state, std::string_view tool);

// Places the chosen page of the pending PDF (the "pdfImport" dialog's
// confirmation), in the document it came from.
CommandOutcome confirm_pdf_import(AppState& state, std::uint32_t page, std::string crop);

// Makes the document with uid `origin` active; fails, with the status text
// set, when it is no longer open.
CommandOutcome activate_origin_document(AppState& state, std::optional<std::uint64_t> origin);

}  // namespace qw::desktop
