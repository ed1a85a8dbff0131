/*
 * Carries out a confirmed PDF import: it takes the fields of the pending dialog, closes the
 * dialog, and passes page and crop on to the step that places the file.
 */
#include "qw/desktop/shell/basic_dialogs.hpp"

#include <string>

#include "qw/desktop/shell/file_actions.hpp"

namespace qw::desktop {

CommandOutcome commit_pdf_import(AppState& state, std::uint32_t page, std::string crop) {
  if (!state.dialog || state.dialog->id != "pdfImport") return fail(std::string("PDF import cancelled: no pending file"));
  // Copied first, since the reset destroys the dialog holding them.
  const json::Value fields = state.dialog->fields;
  state.dialog.reset();
  if (fields["async"] == json::Value(true)) return confirm_pdf_import(state, page, std::move(crop));
  if (CommandOutcome back = activate_origin_document(state, fields["target"].get_u64()); !back) return back;
  return place_file(state, json::Value::object({{"path", fields["path"]}, {"pdfPage", page}, {"pdfCrop", std::move(crop)}}));
}

}  // namespace qw::desktop
