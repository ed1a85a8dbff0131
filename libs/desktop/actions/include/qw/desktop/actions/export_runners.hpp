#pragma once
// The exports of the interface. The engine's export command runs without a
// path, so that it gives the file's content back; the runner chooses the
// target (the "path" parameter, else the save dialog with a name made from
// the document's title, whose answer the export follows once it comes;
// without file dialogs, the document's own folder), decodes the content and
// hands it to the platform's file writer, which replaces the target whole
// or leaves it. A cancelled save dialog writes nothing; a run without file
// dialogs and a document without a file of its own is refused with the
// reason; an export that gives no content is a failure, so an existing
// file is never replaced by an empty one.
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

using ExportOutcome = Result<json::Value, std::string>;

// "file.exportPdf" with "bleed" and "tagged" on and the chosen
// transparency flattener, unless the parameters say otherwise:
// {"bytes", "pages", "path", "warnings"}.
ExportOutcome run_pdf_export(AppState& state, const json::Value& params);
// A page ("page", by default the one at the view centre) rendered at
// "scale" (2 by default) as PNG: {"height", "path", "width"}.
ExportOutcome run_page_png_export(AppState& state, const json::Value& params);
// "file.exportIdml": {"bytes", "path"}.
ExportOutcome run_idml_export(AppState& state, const json::Value& params);
// Any other export command, its default file name ending in `extension`;
// the text export is told "txt" or "rtf" by the target's extension:
// {"bytes", "path"}.
ExportOutcome run_file_export(AppState& state, const json::Value& params, std::string_view extension,
                              std::string_view command);

}  // namespace qw::desktop
