#pragma once
// What the shell does when the dialog placing a PDF page is confirmed.
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

// The "pdfImport" dialog's confirmation: the pending file of an
// asynchronous choice, else the chosen path placed in its target document.
CommandOutcome commit_pdf_import(AppState& state, std::uint32_t page, std::string crop);

}  // namespace qw::desktop
