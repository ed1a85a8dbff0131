#pragma once
// The questions the shell itself asks, drawn while no dialog library fills
// the dialog slot: unsaved changes of a document being closed ("Save",
// "Don't Save", "Cancel"; Enter, Ctrl+D and Escape) and the file alerts.
// Every other dialog (the page of a PDF to place among them, whose body the
// dialog library draws) shows its name and can be cancelled.
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

void show_basic_dialog(AppState& state, uikit::Window& window);

// The "pdfImport" dialog's confirmation: the pending file of an
// asynchronous choice, else the chosen path placed in its target document.
CommandOutcome commit_pdf_import(AppState& state, std::uint32_t page, std::string crop);

}  // namespace qw::desktop
