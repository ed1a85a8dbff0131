/*
 * Gives the PDF export, print, PDF placing and import options dialogs their starting values, and
 * turns their fields into commands once they are confirmed. A JSON field map carries the data: a
 * prefill function supplies starting values, the dialog's body edits them, and a commit function
 * reads them into command parameters. A number that cannot be read sends the dialog back to the
 * user with a message, before any command runs. PDF export settings outlast their dialog in
 * state.ui.pdf_export, from which the next one is filled. output_dialog_kinds joins these pieces
 * under the kind names that the open functions use.
 */
#include "qw/desktop/dialogs/output_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dialog_bodies.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/document_dialogs.hpp"
#include "qw/desktop/shell/basic_dialogs.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

// One row of export settings that a preset name stands for. The fields are filled by position in
// the table below, so a new member or a changed order means changing each row too.
struct PdfPreset {
  std::string_view name, standard;
  bool compress, crop, bleed_marks;
  std::string_view flatten;  // empty: unchanged
};

// The names must equal the texts in the preset box's list, because a pick arrives here as that
// text. "Custom" is in that list but has no row, so picking it changes no other setting.
constexpr PdfPreset kPdfPresets[] = {
    {"Desktop Printing", "none", false, false, false, ""},
    {"Commercial Printing", "none", true, true, true, ""},
    {"Screen and Email", "none", true, false, false, "low"},
    {"PDF/X-4", "x4", false, true, true, ""},
    {"PDF/A-2b", "a2b", false, false, false, ""},
};

}  // namespace

// Overwrites only the fields a preset governs; spreads, bleed, tagged, the page range and the
// marks' weight and offset stay as the user left them. A name without a row changes nothing.
// Because an empty flatten is skipped, choosing "Screen and Email" and then "PDF/X-4" leaves
// flatten at "low" while the standard becomes "x4".
void apply_pdf_preset(json::Value& fields, std::string_view preset) {
  for (const PdfPreset& p : kPdfPresets) {
    if (p.name != preset) continue;
    fields.set("standard", std::string(p.standard));
    fields.set("compressImages", p.compress);
    fields.set("marksCrop", p.crop);
    fields.set("marksBleed", p.bleed_marks);
    // No column holds this one: each preset turns page information off.
    fields.set("marksPageInfo", false);
    if (!p.flatten.empty()) fields.set("flatten", std::string(p.flatten));
  }
}

// The reverse of pdf_export_fields, for keeping settings between exports. The page range and title
// are left out on purpose of the structure, so a new dialog begins again with all pages and the
// active document's title. Weight and offset are kept as typed text, not as points.
PdfExportSettings pdf_settings_from_fields(const json::Value& f) {
  PdfExportSettings s;
  s.preset = json_field_text(f, "preset");
  s.standard = json_field_text(f, "standard");
  s.compress_images = get_json_field_as_bool(f, "compressImages");
  s.flatten = json_field_text(f, "flatten");
  s.spreads = get_json_field_as_bool(f, "spreads");
  s.bleed = get_json_field_as_bool(f, "bleed");
  s.marks_crop = get_json_field_as_bool(f, "marksCrop");
  s.marks_bleed = get_json_field_as_bool(f, "marksBleed");
  s.marks_page_info = get_json_field_as_bool(f, "marksPageInfo");
  s.marks_weight = json_field_text(f, "marksWeight");
  s.marks_offset = json_field_text(f, "marksOffset");
  s.tagged = get_json_field_as_bool(f, "tagged");
  return s;
}

// A setting added here also needs its line in pdf_settings_from_fields, or it is lost when the
// dialog is confirmed. Without a kept flatten value the interface's own flattener setting is used,
// and without an open document the title is empty.
json::Value pdf_export_fields(const AppState& state) {
  const PdfExportSettings& k = state.ui.pdf_export;
  json::Value fields = json::Value::object({
      {"preset", k.preset},
      {"standard", k.standard},
      {"compressImages", k.compress_images},
      {"flatten", k.flatten.empty() ? state.ui.flattener : k.flatten},
      {"spreads", k.spreads},
      {"bleed", k.bleed},
      {"marksCrop", k.marks_crop},
      {"marksBleed", k.marks_bleed},
      {"marksPageInfo", k.marks_page_info},
      {"marksWeight", k.marks_weight},
      {"marksOffset", k.marks_offset},
      {"tagged", k.tagged},
      {"pages", "all"},
  });
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // The title a new document is given reads in the interface's language.
  fields.set("title", slot && slot->document ? shown_document_title(state.ui.language, slot->document->title)
                                             : std::string());
  return fields;
}

Result<json::Value, std::string> build_pdf_export_params(const DialogState& dialog) {
  const json::Value& f = dialog.fields;
  // A blank length takes the fallback in points, while text that gives no length is an error
  // naming the field. An emptied weight is therefore exported as 0.25 and an emptied offset as 6.
  auto length = [&](std::string_view key, std::string_view name, double fallback) -> Result<json::Value, std::string> {
    if (field_is_blank(f, key)) return json::Value(fallback);
    std::optional<double> points = get_json_map_field_as_points(f, key);
    if (!points) return fail(unread_value_message(name));
    return json::finite_or_null(*points);
  };
  Result<json::Value, std::string> weight = length("marksWeight", "marks weight", 0.25);
  if (!weight) return fail(weight.error());
  Result<json::Value, std::string> offset = length("marksOffset", "marks offset", 6);
  if (!offset) return fail(offset.error());
  json::Value params = json::Value::object({
      {"standard", json_field_text(f, "standard")},
      {"compressImages", get_json_field_as_bool(f, "compressImages")},
      {"spreads", get_json_field_as_bool(f, "spreads")},
      {"bleed", get_json_field_as_bool(f, "bleed")},
      {"tagged", get_json_field_as_bool(f, "tagged")},
      {"marks", json::Value::object({{"crop", get_json_field_as_bool(f, "marksCrop")},
                                     {"bleed", get_json_field_as_bool(f, "marksBleed")},
                                     {"pageInfo", get_json_field_as_bool(f, "marksPageInfo")},
                                     {"weight", std::move(*weight)},
                                     {"offset", std::move(*offset)}})},
  });
  // These three keys are sent only when they say something. The comparison with "all" works in any
  // interface language because the page range row stores that word untranslated: "alle" typed in
  // the box arrives as "all" and sends no key, while "2-5" is sent as typed.
  if (std::string flatten = json_field_text(f, "flatten"); !flatten.empty()) params.set("flatten", flatten);
  if (std::string pages = json_field_text(f, "pages"); !field_is_blank(f, "pages") && pages != "all") params.set("pages", pages);
  if (std::string title = json_field_text(f, "title"); !title.empty()) params.set("title", title);
  return params;
}

// Blank copies mean 1, and a count of 0 is raised to 1; only text that is no number fails. Null
// stands for a choice not made: pages is null for the "all" range, and printer is null when its
// name is empty.
Result<json::Value, std::string> build_print_params(const DialogState& dialog) {
  const json::Value& f = dialog.fields;
  std::uint64_t copies = 1;
  if (!field_is_blank(f, "copies")) {
    std::optional<double> n = json_field_number(f, "copies");
    if (!n) return fail(unread_value_message("copies"));
    copies = std::max<std::uint64_t>(1, saturating_count(*n));
  }
  const std::string printer = json_field_text(f, "printer");
  return json::Value::object({
      {"pages", json_field_text(f, "range") == "all" ? json::Value() : json::Value(json_field_text(f, "pages"))},
      {"printer", printer.empty() ? json::Value() : json::Value(printer)},
      {"copies", copies},
      {"spreads", get_json_field_as_bool(f, "spreads")},
      {"marks", get_json_field_as_bool(f, "marks")},
      {"bleed", get_json_field_as_bool(f, "bleed")},
  });
}

namespace {

void prefill_pdf_export(AppState& state, DialogState& dialog) {
  fill_missing_fields(dialog, pdf_export_fields(state));
}

void prefill_print(AppState& state, DialogState& dialog) {
  // With both keys present the printers are not asked for again. The defaults below are skipped as
  // well, so an opener that gives both must also give copies, range and the rest.
  if (dialog.fields.find("printers") && dialog.fields.find("printer")) return;
  engine::CommandResult found = engine::execute_command(state.engine, "file.printers", json::Value::empty_object());
  const json::Value result = found ? *found : json::Value();
  // A failed command or a reply without a list leaves this null. The body then finds no printers
  // and shows "System default", and the empty name below becomes a null printer when printing.
  const json::Value printers = result.is_object() && result.find("printers") ? result["printers"] : json::Value();
  std::string printer;
  // The reported default wins, then the first listed printer, then an empty name. With no default
  // and the list "A", "B", the dialog starts on "A".
  if (const std::string* d = result.is_object() ? result["default"].as_string() : nullptr) printer = *d;
  else if (printers.is_array() && printers.size() > 0 && printers[0].is_string()) printer = *printers[0].as_string();
  const json::Value fields = json::Value::object({{"printers", printers},
                                                  {"printer", printer},
                                                  {"copies", 1},
                                                  {"range", "all"},
                                                  {"pages", "1"},
                                                  {"spreads", false},
                                                  {"marks", false},
                                                  {"bleed", false}});
  fill_missing_fields(dialog, fields);
}

CommandOutcome commit_pdf_export(AppState& state, DialogState dialog) {
  // Kept before the file is chosen, even when the choice is cancelled.
  state.ui.pdf_export = pdf_settings_from_fields(dialog.fields);
  // The settings are already kept at this point, so an unreadable weight is remembered as typed
  // even though the export stops here.
  Result<json::Value, std::string> params = build_pdf_export_params(dialog);
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  // The file is the "path" field's, else the export's own choice: the save
  // dialog, or without one the document's folder.
  if (const std::string* given = dialog.fields["path"].as_string(); given && !given->empty()) params->set("path", *given);
  return run_command_from_gui(state, "app.exportPdf", std::move(*params));
}

CommandOutcome commit_print(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> params = build_print_params(dialog);
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  CommandOutcome outcome = run_command_from_gui(state, "file.print", std::move(*params));
  if (!outcome) return outcome;
  const json::Value pages = outcome->is_object() && outcome->find("pages") ? (*outcome)["pages"] : json::Value();
  const std::string* printer = outcome->is_object() ? (*outcome)["printer"].as_string() : nullptr;
  // This is a confirmation, so text in last_command_error does not by itself mean failure. A reply
  // with pages 3 and no printer reads "Sent 3 page(s) to the default printer".
  state.last_command_error = "Sent " + json::to_compact(pages).value_or("null") + " page(s) to " +
                 (printer ? *printer : std::string("the default printer"));
  return outcome;
}

// Conflict choice and mapping are sent even when removeStyles is ticked and the body hides them.
CommandOutcome commit_import_options(AppState& state, DialogState dialog) {
  const json::Value* map = dialog.fields.find("map");
  return run_file_command(state, "file.place",
                          json::Value::object({{"path", json_field_text(dialog.fields, "path")},
                                               {"removeStyles", get_json_field_as_bool(dialog.fields, "removeStyles")},
                                               {"styleConflicts", json_field_text(dialog.fields, "styleConflicts")},
                                               {"styleMap", map ? *map : json::Value::empty_object()}}));
}

// The chosen page of a PDF placed from a file on disk, in the document
// that was active when placing began. A file whose bytes wait in the
// interface (an asynchronous choice) is the shell's to place.
CommandOutcome commit_place_pdf(AppState& state, DialogState dialog) {
  const json::Value& f = dialog.fields;
  std::string crop = json_field_text(f, "crop");
  if (crop.empty()) crop = "crop";
  std::uint64_t page = 1;
  if (!field_is_blank(f, "page")) {
    std::optional<double> n = json_field_number(f, "page");
    if (!n) return reopen_with_error(state, std::move(dialog), unread_value_message("page"));
    page = std::max<std::uint64_t>(1, saturating_count(*n));
  }
  // The bytes of an asynchronous choice wait in the shell, which places them.
  if (get_json_field_as_bool(f, "async")) {
    // Limited before the cast, which would otherwise wrap: 4294967297 would become page 1.
    const auto shown_page = static_cast<std::uint32_t>(std::min<std::uint64_t>(page, UINT32_MAX));
    // commit_pdf_import receives the state, not the dialog, so the dialog is put back first. The
    // reference f points into the moved dialog; page and crop must be read before this.
    state.dialog = std::move(dialog);
    return commit_pdf_import(state, shown_page, crop);
  }
  // The target is a slot's uid, not its position, so the current index is looked up. Without a
  // target the file goes to whichever document is active.
  if (const json::Value* target = f.find("target"); target && target->is_u64()) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < state.engine.slots.size(); ++i)
      if (state.engine.slots[i].uid == *target->get_u64()) index = i;
    // Stopping here keeps the page from landing in another document.
    if (!index) {
      state.last_command_error = "Import cancelled: the originating document has closed";
      return fail(state.last_command_error);
    }
    // place_file is given no document, so the target has to be active before it runs; if
    // activation fails, nothing is placed.
    if (CommandOutcome back = run_command_from_gui(state, "file.activate", json::Value::object({{"index", *index}}));
        !back)
      return back;
  }
  return place_file(state, json::Value::object({{"path", json_field_text(f, "path")}, {"pdfPage", page}, {"pdfCrop", crop}}));
}

}  // namespace

// Opened without fields; prefill_pdf_export supplies them.
void open_pdf_export_dialog(AppState& state) { open_dialog(state, "pdfExport", json::Value::empty_object()); }

void open_print_dialog(AppState& state) { open_dialog(state, "print", json::Value::empty_object()); }

// The last two kinds have no prefill function, so the file's path and similar fields must come
// from whoever opens them.
std::vector<DialogKind> output_dialog_kinds() {
  std::vector<DialogKind> kinds;
  kinds.push_back(make_dialog_kind("pdfExport", "Export PDF", commit_pdf_export, show_pdf_export_dialog_body, prefill_pdf_export));
  kinds.push_back(make_dialog_kind("print", "Print", commit_print, show_print_dialog_body, prefill_print));
  kinds.push_back(make_dialog_kind("pdfImport", "Place PDF", commit_place_pdf, show_pdf_import_body));
  // The mapping starts empty, whoever opens the dialog.
  DialogKind import_options = make_dialog_kind("importOptions", "Import Options", commit_import_options,
                                               show_import_options_body);
  // The mapping list stores a pick only while "map" is an object, so without this default picks
  // would be dropped.
  import_options.defaults = json::Value::object({{"map", json::Value::empty_object()}});
  // Held once a person ticks or picks them.
  import_options.read_when_given = json::Value::object({{"removeStyles", false}, {"styleConflicts", ""}});
  kinds.push_back(std::move(import_options));
  return kinds;
}

}  // namespace qw::desktop
