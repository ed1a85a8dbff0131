#pragma once
// The export group of the command table and the option readers its
// commands share: the page selection, the PDF options, the first page's
// object number of a written PDF.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/pdf/export.hpp"

namespace qw::commands {

using engine::ExportCache;

// Sets "bytes" and sends the bytes to the "path" file, else into the reply
// as "base64" (or "text" for a page of text).
engine::CommandResult deliver_export(const engine::DeclaredView& params, const std::vector<std::uint8_t>& bytes, json::Value out,
                                     bool as_text = false);

// The rows of the export commands whose handlers exist, in table order.
std::vector<engine::CommandDescriptor> export_commands();

// "pages" of the parameters as 0-based positions; absent: every page. Bad
// values are an invalid-parameters error of `command`.
Result<std::optional<std::vector<std::uint64_t>>, engine::CommandError> parse_pages_param(
    std::string_view command, const engine::DeclaredView& params, std::uint64_t page_count);

// "none", "x4", "a2b" and their spellings; nothing for an unknown text.
std::optional<pdf::PdfStandard> parse_pdf_standard(std::string_view text);

// The PDF options of "file.exportPdf" (and "file.print"); errors name
// "file.exportPdf".
Result<pdf::PdfOptions, engine::CommandError> parse_pdf_options(const engine::DeclaredView& params,
                                                                        std::uint64_t page_count);

// The options of "file.exportPdf", each read once from its parameters:
// the PDF writer's, and those of the steps around it (the flattening of
// transparency before, the catalog's view entries and the page timings
// after). Errors name "file.exportPdf".
struct PdfExportOptions {
  pdf::PdfOptions pdf;
  std::optional<double> flatten_ppi;  // "flatten": the resolution to flatten at
  std::string page_mode;              // "fullScreen", "bookmarksPanel": "/PageMode/..."
  std::string page_layout;            // "pageLayout": "/PageLayout/..."
  std::string open_view;              // "view": the first page's destination ("/Fit")
  std::optional<double> advance_seconds;  // "advanceSeconds" above 0
};
Result<PdfExportOptions, engine::CommandError> parse_pdf_export_options(const engine::DeclaredView& params,
                                                                        std::uint64_t page_count);

// The object number of the first page of a PDF this system wrote: the
// page tree's first kid, or where the file can't be read that way, the
// number after the first "/Kids[".
std::optional<std::uint64_t> first_page_object_number(const std::vector<std::uint8_t>& bytes);

// A whole document as PDF bytes under the PDF export's default settings,
// prepared as "file.exportPdf" prepares it (soft effects and hidden PDF
// layers drawn first, no flattening); the error is the export's plain text.
Result<std::vector<std::uint8_t>, std::string> export_pdf_bytes(const doc::Document& document,
                                                                   compose::CompositionCache& cache);

// "file.exportPdf".
engine::CommandResult cmd_file_export_pdf(engine::Engine& engine, const engine::DeclaredView& params);

// The CSS generic family ("serif", "sans-serif", "cursive", "monospace",
// "fantasy") of each paragraph-style family the font database knows and
// can classify, by family name.
std::map<std::string, std::string> css_generic_families(const doc::Document& doc);

// "file.exportEpub" (reflowable, or fixed layout with "fixedLayout"),
// "file.exportFixedEpub", "file.exportHtml" and "file.exportPptx".
engine::CommandResult cmd_file_export_epub(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_file_export_fixed_epub(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_file_export_html(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_file_export_pptx(engine::Engine& engine, const engine::DeclaredView& params);

// The story "file.exportText" writes: "story", else the text frame "frame",
// else the first selected item when it is a text frame, else the story
// being edited; nothing without an active document.
std::optional<StoryId> resolve_text_target_story(const engine::Engine& engine, const engine::DeclaredView& params);
// Available while a text frame is selected or text is being edited.
std::optional<std::string> check_text_export(const engine::Engine& engine);
// "file.exportText".
engine::CommandResult cmd_file_export_text(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
