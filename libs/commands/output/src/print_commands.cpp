/*
 * Answers the commands that list printers, print the active document and make a booklet PDF of it.
 * Printing and the booklet take the same path: the open document goes through
 * `prepare_pdf_export`, which may give back a changed copy, and the PDF writer then reads that
 * copy, or the source when there is none. Both share one composition cache between preparation and
 * export. Printing hands the PDF bytes to the print system, while the booklet is streamed to a
 * path or returned through `deliver_export`. The tables at the end declare the parameters and
 * register the commands.
 */
#include "qw/commands/output/print_commands.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/rasterize.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_lists.hpp"
#include "qw/pdf/sink.hpp"
#include "qw/print/print.hpp"
#include "output_params.hpp"

namespace qw::commands {
namespace {

const std::string_view kFileMenu[] = {"File"};

}  // namespace

engine::CommandResult cmd_file_printers(engine::Engine&, const engine::DeclaredView&) {
  json::Array names;
  json::Value default_name;
  for (const print::PrinterEntry& e : print::list_printers()) {
    names.emplace_back(e.printer_name);
    // The first entry marked as default wins; with none marked, `default` is returned as null.
    if (e.is_default && default_name.is_null()) default_name = json::Value(e.printer_name);
  }
  json::Value out = json::Value::empty_object();
  out.set("printers", json::Value(std::move(names)));
  out.set("default", std::move(default_name));
  return out;
}

engine::CommandResult cmd_file_print(engine::Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& source = *(*slot)->document;
  const std::uint64_t page_count = doc::total_pages(source);
  auto options = parse_pdf_options(view, page_count);
  if (!options) return fail(options.error());

  // Copies: a whole number, brought into 1..999 by the declaration.
  std::uint32_t copies = 1;
  const json::Value* printer = nullptr;
  bool dry_run = false;
  // The declared clamp has already been applied: 5000 arrives as 999 and 0 as 1, so the value
  // needs no range check here.
  if (const std::optional<std::uint32_t> n = view.integer<std::uint32_t>("copies")) copies = *n;
  if (const json::Value* p = engine::typed_member(view, "printer", engine::ParamType::String); p) printer = p;
  dry_run = engine::bool_member(view, "dryRun").value_or(false);

  print::PrintJob job;
  job.job_title = source.title;
  // With no printer named, the job keeps its own initial destination and the result gives
  // `printer` as null.
  if (printer != nullptr) job.destination = *printer->as_string();
  job.copy_count = copies;
  job.collate = true;
  job.fit_to_page = true;
  job.monochrome = false;

  ExportCache export_cache(engine);
  compose::CompositionCache* cache = export_cache.cache;
  // The same preparation as the PDF export: hidden PDF layers stay hidden,
  // soft effects are printed as pictures; the open document is not changed.
  const PreparedExport prepared =
      prepare_pdf_export(source, *cache, std::nullopt, pdf::planned_spread_indices(source, *options));
  // May refer into `prepared`, so `prepared` has to outlive the export.
  const doc::Document& exported = prepared.document ? *prepared.document : source;
  // Pictures of soft effects are kept apart from the document: their assets in the prepared copy
  // have empty data. Without this hand-over the writer would have frames with no picture bytes.
  options->pictures = prepared.pictures;
  auto pdf = pdf::export_pdf_guarded(exported, *cache, *options);
  if (!pdf) return fail(engine::CommandError::message(pdf.error().display()));

  // Built from the same job that `print_pdf` gets, and before the dry run is decided, so a preview
  // reports the arguments of that job.
  json::Array command{json::Value("lp")};
  for (std::string& a : print::lp_arguments(job)) command.emplace_back(std::move(a));

  json::Value out = json::Value::empty_object();
  out.set("bytes", static_cast<std::uint64_t>(pdf->bytes.size()));
  out.set("command", json::Value(std::move(command)));
  out.set("copies", static_cast<std::uint64_t>(copies));
  // Counts the chosen pages once, whatever the copies: 4 entries in `options->pages` with 3 copies
  // still give 4.
  out.set("pages", options->pages ? static_cast<std::uint64_t>(options->pages->size()) : page_count);
  out.set("printer", printer != nullptr ? *printer : json::Value());

  // A dry run skips only the submission. The export above has already run, so its errors are
  // reported in a dry run too.
  if (!dry_run) {
    auto sent = print::print_pdf(job, pdf->bytes);
    if (!sent) return fail(engine::CommandError::invalid_params("file.print", sent.error().message));
  }
  return out;
}

engine::CommandResult cmd_file_print_booklet(engine::Engine& engine, const engine::DeclaredView& view) {
  pdf::BookletOptions options;
  if (const json::Value* type = engine::typed_member(view, "type", engine::ParamType::String); type) {
    const std::string& t = *type->as_string();
    // Both spellings choose the same layout; any other string turns it off, and a missing `type`
    // leaves the option's initial value.
    options.two_up_consecutive = t == "twoUpConsecutive" || t == "twoUp";
  }
  if (const json::Value* space = engine::typed_member(view, "spaceBetween", engine::ParamType::Number); space)
    options.space_between = *space->get_f64();

  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& source = *(*slot)->document;
  ExportCache export_cache(engine);
  compose::CompositionCache* cache = export_cache.cache;
  // No spread list is passed, unlike in printing, so soft effects are prepared for every spread.
  const PreparedExport prepared = prepare_pdf_export(source, *cache, std::nullopt);
  const doc::Document& exported = prepared.document ? *prepared.document : source;
  options.pictures = prepared.pictures;
  // With a path the file is written as its objects are made, never held
  // whole; a failure of the export or of the write leaves the old file.
  std::optional<Result<pdf::BookletResult, pdf::PdfExportError>> booklet;
  // Set only once the export into the stream has succeeded, so it also tells the two ways of
  // answering apart at the end.
  std::optional<std::uint64_t> streamed_size;
  const json::Value* path = engine::typed_member(view, "path", engine::ParamType::String);
  if (path) {
    // Tells a failed export from a failed write, as both come back as an error in `written`.
    bool export_failed = false;
    auto written = engine::write_file_streamed_checked(
        *path->as_string(), [&](engine::FileStream& stream) -> Result<void, std::string> {
          pdf::StreamSink sink(stream);
          options.sink = &sink;
          booklet = pdf::export_booklet_pdf_guarded(exported, *cache, options);
          // The sink lives only as long as this callback, so the pointer is cleared before
          // `options` can outlast it.
          options.sink = nullptr;
          // A failed write is told with the file's name.
          if (!stream.failure().empty()) return fail(stream.failure());
          // Reached only when the stream has no failure. Checking the stream first keeps
          // `export_failed` false for a write error, which is then reported from `written`.
          if (!*booklet) {
            export_failed = true;
            return fail(booklet->error().display());
          }
          streamed_size = stream.size();
          return {};
        });
    // Must come before the test of `written`, which has failed here as well. The flag is set only
    // after `booklet` was filled, so reading its error is valid.
    if (export_failed) return fail(engine::CommandError::message(booklet->error().display()));
    if (!written) return fail(engine::CommandError::message(written.error()));
  } else {
    booklet = pdf::export_booklet_pdf_guarded(exported, *cache, options);
    if (!*booklet) return fail(engine::CommandError::message((*booklet).error().display()));
  }

  json::Array warnings;
  for (const std::string& w : (*booklet)->warnings) warnings.emplace_back(w);
  for (const std::string& w : prepared.warnings) warnings.emplace_back(w);
  for (std::string& w : compose::missing_glyph_warnings(*cache, source)) warnings.emplace_back(std::move(w));
  json::Value out = json::Value::empty_object();
  out.set("sheets", (*booklet)->sheets);
  out.set("warnings", json::Value(std::move(warnings)));
  // Without a streamed file the bytes are still in the result and `deliver_export` completes the
  // answer. Past this line `path` is not null, since only that branch sets the size.
  if (!streamed_size) return deliver_export(view, (*booklet)->bytes, std::move(out));
  out.set("bytes", *streamed_size);
  out.set("path", *path->as_string());
  return out;
}

namespace {

using namespace output_params;
// A copy count past its range is brought into it.
constexpr engine::ParamDecl kPrintOwnParams[] = {
    {.name = "printer", .type = T::kString, .nullable = true},
    {.name = "copies", .type = T::kInteger, .minimum = 1, .maximum = 999, .fallback = "1", .clamp = engine::Clamp::kBoth},
    {.name = "dryRun", .type = T::kBool, .fallback = "false"},
};
// Printing accepts the PDF export options beside its own, which lets `parse_pdf_options` read them
// from the same view.
constexpr auto kPrintMembers = engine::joined<kPdfOptionParams, kPrintOwnParams>();
const engine::ParamList kPrint{kPrintMembers};

}  // namespace

// Listing printers works with no document open, while printing requires one. The descriptors hold
// the address of `kPrint`, so it has to stay at namespace scope.
std::vector<engine::CommandDescriptor> package_print_commands() {
  return {
      {std::nullopt, "file.printers", "Printers", {}, "{} \u2192 {printers: [names], default}", engine::always_available,
       cmd_file_printers, false, false, {}, &engine::kNoParams},
      {"Cmd+P", "file.print", "Print\u2026", kFileMenu,
       "{printer?, copies?: 1, pages?: \"1-3,5\", spreads?, marks?, bleed?, dryRun?: bool (export and preview "
       "submission without printing)} \u2192 {printer, copies, pages, command, bytes}",
       engine::require_document, cmd_file_print, true, false, {}, &kPrint},
  };
}

}  // namespace qw::commands
