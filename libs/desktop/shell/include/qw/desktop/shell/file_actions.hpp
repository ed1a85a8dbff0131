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

// The asynchronous chooser's order: the kind of file, and the document that
// was active when it was asked for.
FileChooserRequest make_file_chooser_request(const AppState& state, std::string_view kind);

// Lets the user choose a file of `kind` ("open" or "place") and opens or
// places it; null when nothing was chosen, the choice goes to the
// asynchronous chooser, or the PDF page dialog opened.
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
