#pragma once
// Export PDF, Print and Import Options: the kept export settings and their
// presets, the printers offered, and what each OK runs.
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// The fields a preset sets; "Custom" and unknown names change nothing.
void apply_pdf_preset(json::Value& fields, std::string_view preset);
// The kept settings from the dialog's fields.
PdfExportSettings pdf_settings_from_fields(const json::Value& fields);
// The fields Export PDF opens with: the kept settings, the document's
// title, every page, and the interface's flattener for an empty one.
json::Value pdf_export_fields(const AppState& state);
// "file.exportPdf"'s parameters from the dialog, or the field whose text is
// no value.
Result<json::Value, std::string> build_pdf_export_params(const DialogState& dialog);

// "file.print"'s parameters, or the field whose text is no value.
Result<json::Value, std::string> build_print_params(const DialogState& dialog);

std::vector<DialogKind> output_dialog_kinds();

// Opens Export PDF, filled from the kept settings and the document,
// replacing any open dialog.
void open_pdf_export_dialog(AppState& state);
// Opens Print, filled from the document and the printers, replacing any
// open dialog.
void open_print_dialog(AppState& state);

}  // namespace qw::desktop
