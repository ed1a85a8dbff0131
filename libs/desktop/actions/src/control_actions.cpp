/*
 * Answers the interface actions that save, package, place, load or write swatches, export, and
 * open dialogs. Three public functions each take an id and either return an outcome or
 * std::nullopt for an id that is not theirs, and install_control_actions chains them in front of
 * the handler already in place. File actions mostly ask for a path and give a callback that runs
 * the engine command once a path is chosen. Dialog openers gather the starting fields first and
 * open the dialog last, so where a precondition fails, the dialog already open stays as it was.
 */
#include "qw/desktop/actions/control_actions.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>

#include "qw/base/ascii.hpp"
#include "qw/desktop/actions/export_runners.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/dialogs/output_dialogs.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

namespace {

using Outcome = Result<json::Value, std::string>;

// Wrapping marks the id as handled even when the outcome is an error, which is what ends the
// search through the handlers.
InterfaceCommandAnswer answer(Outcome outcome) { return InterfaceCommandAnswer(std::move(outcome)); }

// Opening replaces whatever dialog was open.
void open_dialog_of(AppState& state, std::string kind, json::Value fields) {
  // Find/Change starts afresh each time it opens: results of an earlier search kept in the engine
  // would not belong to the new dialog.
  if (kind == "findChange") state.engine.find_state.reset();
  open_dialog(state, std::move(kind), std::move(fields));
}

// Queries that leave no message in the status line: straight to the
// engine, not through the command path.
Outcome query_engine(AppState& state, std::string_view id) {
  engine::CommandResult r = engine::execute_command(state.engine, id, json::Value::empty_object());
  if (!r) return fail(engine::format_command_error(r.error()));
  return std::move(*r);
}

std::string title_of_active(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  return slot ? slot->document->title : std::string();
}

// Returns a copy, so the result may outlive the value it was read from. A value that is not an
// object counts as lacking the member, and dialog fields built with this always exist, if only as
// null.
json::Value member_or_null(const json::Value& v, std::string_view key) {
  const json::Value* m = v.is_object() ? v.find(key) : nullptr;
  return m ? *m : json::Value();
}

// ---- saving, packaging, placing, swatches ----

Outcome save_as_dialog(AppState& state) {
  // A host that has installed its own save takes over completely: neither the file dialog nor the
  // engine's save command is used.
  if (state.hooks.host_save) return save_through_host_hook(state);
  const engine::DocumentSlot* slot = active_document_slot(state);
  // The title gives the suggested file name, so "Report" becomes "Report.quirewright". Without a
  // document the suggestion is empty.
  return choose_file_to_save(state, "Save As", slot ? title_of_active(state) + ".quirewright" : "",
                             [](AppState& s, const std::string& path) {
                               return run_command_from_gui(s, "file.saveAs", json::Value::object({{"path", path}}));
                             });
}

Outcome save_action(AppState& state) {
  if (state.hooks.host_save) return save_through_host_hook(state);
  const engine::DocumentSlot* slot = active_document_slot(state);
  // Only a document that already has a path is written straight away; one never saved goes to Save
  // As to be given one.
  if (slot && slot->path) return run_command_from_gui(state, "file.save", json::Value::empty_object());
  return save_as_dialog(state);
}

Outcome save_copy_dialog(AppState& state) {
  return choose_file_to_save(state, "Save a Copy",
                             active_document_slot(state) ? title_of_active(state) + " copy.quirewright" : "",
                             [](AppState& s, const std::string& path) {
                               return run_command_from_gui(s, "file.saveACopy", json::Value::object({{"path", path}}));
                             });
}

// Serves as the callback for the chosen folder. The command's own answer is returned unchanged,
// and a failure is returned before any message is composed.
Outcome package_into(AppState& state, const std::string& dir) {
  Outcome packaged = run_command_from_gui(state, "file.package", json::Value::object({{"dir", dir}}));
  if (!packaged) return packaged;
  const json::Value& files = (*packaged)["files"];
  // A "files" member that is not a list counts as 0 files, so the message can still be written.
  std::size_t count = files.is_array() ? files.size() : 0;
  // The message about a successful run goes into the same field as errors, so a value in
  // last_command_error does not by itself mean that a command failed.
  state.last_command_error = fmt::format("Packaged {} files into {}", count, (*packaged)["dir"].get_string().value_or(""));
  return packaged;
}

Outcome package_dialog(AppState& state) {
  return choose_file_to_save(state, "Package", active_document_slot(state) ? title_of_active(state) + " Folder" : "",
                             package_into);
}

Outcome place_chosen_with_options(AppState& state, const std::string& path) {
  // The ending is compared without regard to ASCII case, so "Notes.DOCX" also gets the style
  // mapping. Any other file has no styles to map and is placed at once.
  if (ends_with_ignoring_ascii_case(path, ".docx") || ends_with_ignoring_ascii_case(path, ".rtf")) {
    // The styles are read before the dialog opens, because they fill its lists. A file whose
    // styles cannot be read ends here with the error and opens nothing.
    Outcome styles = run_command_from_gui(state, "place.styles", json::Value::object({{"path", path}}));
    if (!styles) return styles;
    open_dialog_of(state, "importOptions",
                   json::Value::object({{"charStyles", member_or_null(*styles, "character")},
                                        {"conflicts", member_or_null(*styles, "conflicts")},
                                        {"map", json::Value::empty_object()},
                                        {"path", path},
                                        {"removeStyles", false},
                                        {"styleConflicts", "useExisting"},
                                        {"styles", member_or_null(*styles, "paragraph")}}));
    return json::Value();
  }
  return place_file(state, json::Value::object({{"path", path}}));
}

Outcome place_with_options(AppState& state) {
  return choose_file_to_open(state, "Place", "place", place_chosen_with_options);
}

Outcome graphic_cell(AppState& state) {
  return choose_file_to_open(state, "Place Graphic in Cell", "place", [](AppState& s, const std::string& path) {
    return run_command_from_gui(s, "table.placeGraphic", json::Value::object({{"path", path}}));
  });
}

Outcome load_swatches(AppState& state) {
  return choose_file_to_open(state, "Load Swatches", "swatches", [](AppState& s, const std::string& path) {
    return run_command_from_gui(s, "swatch.load", json::Value::object({{"path", path}}));
  });
}

// The swatches are fetched and decoded in full before the writer is called, so a failed command
// never touches the file at the path. On success the answer holds the number of bytes written and
// the path.
Outcome write_swatches(AppState& state, const std::string& path) {
  Outcome saved = run_command_from_gui(state, "swatch.save", json::Value::empty_object());
  if (!saved) return saved;
  std::vector<std::uint8_t> bytes;
  if (std::optional<std::string_view> text = (*saved)["base64"].get_string()) bytes = engine::decode_base64(*text);
  // A swatch file always has a header: no bytes means nothing came back,
  // and an existing file is left as it is.
  if (bytes.empty()) return fail(std::string("the swatch export produced no content, so nothing was written"));
  if (!state.hooks.write_file_bytes) return fail(std::string("no writer"));
  if (auto written = state.hooks.write_file_bytes(path, bytes); !written) return fail(written.error());
  return json::Value::object({{"bytes", bytes.size()}, {"path", path}});
}

Outcome save_swatches(AppState& state, const json::Value& params) {
  // A path given as text skips the file dialog, which lets a script save without a user. A path of
  // any other type counts as not given.
  if (std::optional<std::string_view> given = params["path"].get_string()) return write_swatches(state, std::string(*given));
  return choose_file_to_save(state, "Save Swatches", "Swatches.ase", write_swatches);
}

// ---- dialog openers ----

bool has_text_insertion_point(const AppState& state) {
  // The story is looked up as well as the selection, since the selection holds only the story's
  // key. ruby_at_selection relies on this check: its at() would throw for a key the document does
  // not hold.
  const engine::DocumentSlot* slot = active_document_slot(state);
  return slot && slot->selection.text && slot->document->stories.contains(slot->selection.text->story);
}

// The ruby text of the run holding the start of the text selection: a
// position at a run's end belongs to that run, one beyond every run to the
// last run.
std::string ruby_at_selection(const AppState& state) {
  if (!has_text_insertion_point(state)) return {};
  const engine::DocumentSlot& slot = *active_document_slot(state);
  const engine::TextCaret& caret = *slot.selection.text;
  const doc::Story& story = *slot.document->stories.at(caret.story);
  // The anchor stays where a selection began and the focus moves, so a selection made backwards
  // has the focus first. The smaller of the two is its start either way.
  std::size_t at = std::min(caret.anchor, caret.focus);
  const doc::CharRun* found = nullptr;
  std::size_t start = 0;
  for (const doc::CharRun& run : story.chars) {
    found = &run;
    // With runs of 5 and 3 characters, position 5 stops at the first run (5 <= 0 + 5), position 6
    // at the second (6 <= 5 + 3), and position 20 runs off the end with the second still held in
    // found.
    if (at <= start + run.len) break;
    start += run.len;
  }
  // A story without runs leaves found null, and a run without ruby of its own has no value; both
  // give an empty text for the dialog to start with.
  if (!found || !found->format->over.ruby) return {};
  return *found->format->over.ruby;
}

std::optional<json::Value> selection_type_attrs(AppState& state) {
  // No document and a failed query give the same empty result, so a caller can report both with a
  // single message.
  if (!active_document_slot(state)) return std::nullopt;
  Outcome attrs = query_engine(state, "type.selectionAttrs");
  if (!attrs) return std::nullopt;
  return std::move(*attrs);
}

Outcome fitting_options(AppState& state) {
  // The fields are worked out before the dialog opens, and their absence is the sign that the
  // selection does not suit. Opening first would replace the current dialog with one that has
  // nothing to show.
  std::optional<json::Value> fields = active_document_slot(state) ? fitting_options_fields(state) : std::nullopt;
  if (!fields) return fail(std::string("select a frame with a placed graphic"));
  open_dialog_of(state, "fittingOptions", std::move(*fields));
  return json::Value();
}

Outcome paragraph_rules(AppState& state, const json::Value& params) {
  std::optional<json::Value> attrs = selection_type_attrs(state);
  if (!attrs) return fail(std::string("select text or a text frame"));
  // Anything but the exact text "ruleBelow" means the rule above, a missing parameter included.
  std::string rule = params["rule"].get_string() == std::optional<std::string_view>("ruleBelow") ? "ruleBelow"
                                                                                                   : "ruleAbove";
  const json::Value& para = (*attrs)["para"];
  open_dialog_of(state, "paragraphRules",
                 json::Value::object({{"current", json::Value::object({{"ruleAbove", member_or_null(para, "ruleAbove")},
                                                                       {"ruleBelow", member_or_null(para, "ruleBelow")}})},
                                      {"rule", rule}}));
  return json::Value();
}

Outcome footnote_options(AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return fail(std::string("no document open"));
  open_dialog_of(state, "footnoteOptions", doc::footnote_options_to_value(slot->document->footnote_options));
  return json::Value();
}

Outcome layer_options(AppState& state) {
  Outcome layers = query_engine(state, "object.pdfLayers");
  // Here a failed query is the answer, since a list of layers is all the dialog has.
  // color_settings differs: it opens its dialog even then, with null in place of the fields.
  if (!layers) return layers;
  open_dialog_of(state, "layerOptions", json::Value::object({{"layers", std::move(*layers)}}));
  return json::Value();
}

Outcome color_settings(AppState& state) {
  Outcome settings = query_engine(state, "color.settings");
  open_dialog_of(state, "colorSettings", settings ? std::move(*settings) : json::Value());
  return json::Value();
}

Outcome open_plain(AppState& state, std::string kind, json::Value fields) {
  open_dialog_of(state, std::move(kind), std::move(fields));
  return json::Value();
}

// ---- the Preferences dialog ----

// The shortest decimal that reads back as the same number, without an
// exponent.
std::string number_text(double value) {
  // NaN and the infinities have no decimal form that a number field could take, so they show as 0.
  if (!std::isfinite(value)) return "0";
  // Whole numbers are written without a point, 12.0 as "12". The bound keeps the value well inside
  // the range of the 64-bit integer, as a cast beyond that range is undefined.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(value));
  // Decimals are added one at a time until the text reads back as the same number: 33.33 fails as
  // "33.3" and is accepted as "33.33". Stopping at the first success keeps digits of binary
  // rounding out of the field.
  for (int digits = 1; digits <= 17; ++digits) {
    std::string text = fmt::format("{:.{}f}", value, digits);
    if (std::strtod(text.c_str(), nullptr) == value) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      // Matters for whole numbers too large for the branch above: 1e15 is written with one
      // decimal, loses its zero, and would otherwise end in a bare point.
      if (!text.empty() && text.back() == '.') text.pop_back();
      return text;
    }
  }
  return fmt::format("{}", value);
}

double number_or(const json::Value& v, double fallback) { return v.get_f64().value_or(fallback); }

// A missing or non-numeric length shows as zero in the given unit, so the field always holds text
// that can be edited.
json::Value length_text(const json::Value& v, geom::Unit unit) {
  return json::Value(geom::format_length(unit, 3, number_or(v, 0)));
}

// Turns a fraction into a whole percentage: 0.75 gives 75, and 0.125 gives 13, as round takes
// halves away from zero. A result that is not finite becomes null before the cast, which is
// undefined for such a value.
json::Value percent(double fraction) {
  double p = fraction * 100;
  if (!std::isfinite(p)) return json::Value();
  return json::Value(static_cast<std::int64_t>(std::round(p)));
}


void add_document_preferences(AppState& state, json::Value& fields) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  // Without a document none of these fields are added, and the dialog gets the application's
  // settings alone.
  if (!slot) return;
  // The grid and pasteboard lengths below, the vertical ones too, are written in the document's
  // horizontal unit. The keyboard increment is written in points whatever the unit.
  geom::Unit unit = slot->document->settings.horizontal_units;
  Outcome queried = query_engine(state, "document.preferences");
  json::Value doc = queried ? std::move(*queried) : json::Value::empty_object();
  for (std::string_view key : {"horizontalUnits", "verticalUnits", "overprintBlack", "glyphFallback", "marginColor",
                               "columnColor", "bleedColor", "slugColor"})
    fields.set(std::string(key), member_or_null(doc, key));
  const json::Value& advanced = doc["advancedType"];
  for (std::string_view key : {"superscriptSize", "superscriptPosition", "subscriptSize", "subscriptPosition"})
    fields.set("adv." + std::string(key), number_text(number_or(advanced[key], 0)));
  Outcome words = query_engine(state, "spelling.words");
  std::string lines;
  // The words become one text with a line for each, the break set before every word but the first,
  // so there is no empty last line. Entries that are not text are skipped, and a failed query
  // leaves the text empty.
  if (words && words->is_array())
    for (const json::Value& w : *words->as_array())
      if (std::optional<std::string_view> text = w.get_string()) lines += (lines.empty() ? "" : "\n") + std::string(*text);
  fields.set("userWords", lines);
  fields.set("keyboardIncrement",
             geom::format_length(geom::Unit::kPoints, 3, number_or(doc["keyboardIncrement"], 1.0)));
  // The nested groups are flattened into names with a prefix. It has to stay, since both grids
  // have a colour: "bg.color" and "grid.color" would otherwise be one field.
  const json::Value& grid = doc["baselineGrid"];
  fields.set("bg.start", length_text(grid["start"], unit));
  fields.set("bg.increment", length_text(grid["increment"], unit));
  fields.set("bg.relativeTo", member_or_null(grid, "relativeTo"));
  // The threshold is kept as a fraction and shown as a percentage. When it is not a number, the
  // field shows 75.
  fields.set("bg.viewThreshold", grid["viewThreshold"].is_number() ? percent(number_or(grid["viewThreshold"], 0.75))
                                                                   : json::Value(75));
  fields.set("bg.color", member_or_null(grid, "color"));
  const json::Value& doc_grid = doc["grid"];
  fields.set("grid.horizontal", length_text(doc_grid["horizontal"], unit));
  fields.set("grid.vertical", length_text(doc_grid["vertical"], unit));
  for (std::string_view key : {"subdivisions", "inBack", "color"})
    fields.set("grid." + std::string(key), member_or_null(doc_grid, key));
  // The pasteboard margins are a pair, horizontal first and vertical second.
  const json::Value& pasteboard = doc["pasteboard"];
  fields.set("pasteboard.h", length_text(pasteboard[0], unit));
  fields.set("pasteboard.v", length_text(pasteboard[1], unit));
}

void add_interface_settings(const AppState& state, json::Value& fields) {
  const UiState& ui = state.ui;
  fields.set("snap.alignEdges", ui.align_edges);
  fields.set("snap.alignCenters", ui.align_centers);
  fields.set("snap.dimensions", ui.smart_dimensions);
  fields.set("snap.spacing", ui.smart_spacing);
  // JSON has no way to write NaN or infinity, so such a value is passed on as null.
  fields.set("snap.zone", json::finite_or_null(ui.snap_zone));
  fields.set("displayQuality", json::to_value(ui.display_quality));
  fields.set("uiScale", percent(ui.ui_scale));
  fields.set("richBlack", ui.rich_black);
  fields.set("dynamicSpelling", ui.dynamic_spelling);
  fields.set("storyEditorSize", json::finite_or_null(ui.story_editor_size));
  // Each autocorrect pair takes one line, as in "teh → the", in the order of the stored list. A
  // reader of this text has to split it at the same arrow.
  std::string pairs;
  for (const auto& [from, to] : state.engine.prefs.autocorrect_list)
    pairs += (pairs.empty() ? "" : "\n") + from + " \u2192 " + to;
  fields.set("autocorrectText", pairs);
  fields.set("section", "general");
}

// ---- exports ----

Outcome export_action(AppState& state, std::string_view id, const json::Value& params) {
  if (id == "app.exportPdf") {
    // Any parameter at all means that the caller has decided, and the export runs without the
    // dialog. An empty object counts as none, so the menu and a bare request both open it.
    if (params.is_object() && params.size() > 0) return run_pdf_export(state, params);
    open_pdf_export_dialog(state);
    return json::Value();
  }
  if (id == "app.exportInteractivePdf") {
    json::Value args = params.is_object() ? params : json::Value::empty_object();
    // These defaults fill only the keys the caller left out, so a "view" that was passed in stays.
    // They go into a copy, as the parameters themselves are const.
    for (const auto& [key, value] : {std::pair<const char*, json::Value>{"pageLayout", "single"},
                                     {"view", "fitPage"}, {"bookmarksPanel", true}, {"media", true}})
      if (!args.find(key)) args.set(key, value);
    return run_pdf_export(state, args);
  }
  if (id == "app.exportPng") return run_page_png_export(state, params);
  if (id == "app.exportIdml") return run_idml_export(state, params);
  if (id == "app.exportEpub") {
    json::Value args = params.is_object() ? params : json::Value::empty_object();
    // Unlike the defaults above, the cover is set without looking at what the caller passed.
    args.set("cover", true);
    return run_file_export(state, args, "epub", "file.exportEpub");
  }
  struct FileExport {
    std::string_view action, extension, command;
  };
  // These exports differ only in file extension and engine command, so a new one of this kind
  // needs a row here and its id in the list of run_export_action. One that has to adjust its
  // parameters needs a branch above.
  static constexpr FileExport kFileExports[] = {
      {"app.exportFixedEpub", "epub", "file.exportFixedEpub"}, {"app.exportHtml", "html", "file.exportHtml"},
      {"app.exportPptx", "pptx", "file.exportPptx"},           {"app.exportXml", "xml", "file.exportXml"},
      {"app.exportText", "rtf", "file.exportText"},            {"app.printBooklet", "pdf", "file.printBooklet"},
  };
  for (const FileExport& e : kFileExports)
    if (e.action == id) return run_file_export(state, params, e.extension, e.command);
  // Reached only if run_export_action lists an id that neither a branch nor the table above knows.
  // At present each listed id is covered.
  return fail(fmt::format("unknown export `{}`", id));
}

}  // namespace

InterfaceCommandAnswer run_file_action(AppState& state, std::string_view id, const json::Value& params) {
  if (id == "app.save") return answer(save_action(state));
  if (id == "app.saveDialog") return answer(save_as_dialog(state));
  if (id == "app.saveCopyDialog") return answer(save_copy_dialog(state));
  if (id == "app.packageDialog") return answer(package_dialog(state));
  if (id == "app.openDialog") return answer(request_file_dialog(state, "open"));
  if (id == "app.placeDialog") return answer(request_file_dialog(state, "place"));
  if (id == "app.placeWithOptions") return answer(place_with_options(state));
  if (id == "app.graphicCell") return answer(graphic_cell(state));
  if (id == "app.loadSwatches") return answer(load_swatches(state));
  if (id == "app.saveSwatches") return answer(save_swatches(state, params));
  // No value means that the id belongs to someone else, and the caller goes on to the next
  // handler. An error returned here instead would stop it.
  return std::nullopt;
}

InterfaceCommandAnswer run_export_action(AppState& state, std::string_view id, const json::Value& params) {
  static constexpr std::string_view kExports[] = {
      "app.exportPdf",  "app.exportInteractivePdf", "app.exportPng",  "app.exportIdml", "app.exportEpub",
      "app.exportFixedEpub", "app.exportHtml",      "app.exportPptx", "app.exportXml",  "app.exportText",
      "app.printBooklet",
  };
  // The id is checked against this list first, because export_action answers an unknown id with an
  // error, which would keep every later handler from seeing it.
  for (std::string_view e : kExports)
    if (e == id) return answer(export_action(state, id, params));
  return std::nullopt;
}

InterfaceCommandAnswer run_dialog_opener(AppState& state, std::string_view id, const json::Value& params) {
  const json::Value empty = json::Value::empty_object();
  if (id == "app.newDocumentDialog") return answer(open_plain(state, "newDocument", empty));
  if (id == "app.qrCode") return answer(open_plain(state, "qrCode", empty));
  if (id == "app.menus") return answer(open_plain(state, "menus", json::Value::object({{"query", ""}})));
  if (id == "app.keyboardShortcuts")
    return answer(open_plain(state, "keyboardShortcuts", json::Value::object({{"query", ""}, {"recording", ""}})));
  if (id == "app.userDictionary") return answer(open_plain(state, "userDictionary", json::Value::object({{"word", ""}})));
  if (id == "app.findChange") {
    state.engine.find_state.reset();
    return answer(open_plain(state, "findChange", empty));
  }
  if (id == "app.findFontDialog") {
    if (!active_document_slot(state)) return answer(fail(std::string("no document open")));
    return answer(open_plain(state, "findFont", empty));
  }
  if (id == "app.footnoteOptionsDialog") return answer(footnote_options(state));
  if (id == "app.insertTableDialog") {
    // The table goes in at the insertion point, so a selected frame alone is not enough. The
    // caller's parameters become the dialog's starting fields, which lets a request open it with
    // values already set.
    if (!has_text_insertion_point(state))
      return answer(fail(std::string("place the insertion point in a text frame to create a table")));
    return answer(open_plain(state, "insertTable", params));
  }
  if (id == "app.insertXrefDialog") {
    if (!has_text_insertion_point(state))
      return answer(fail(std::string("place the insertion point in text to insert a cross-reference")));
    return answer(open_plain(state, "insertXref", empty));
  }
  if (id == "app.rubyDialog") {
    // Only a document is required here. Without an insertion point the dialog opens with an empty
    // reading.
    if (!active_document_slot(state)) return answer(fail(std::string("no document open")));
    return answer(open_plain(state, "ruby", json::Value::object({{"text", ruby_at_selection(state)}})));
  }
  if (id == "app.paragraphRulesDialog") return answer(paragraph_rules(state, params));
  if (id == "app.fittingOptions") return answer(fitting_options(state));
  if (id == "app.layerOptions") return answer(layer_options(state));
  if (id == "app.colorSettings") return answer(color_settings(state));
  if (id == "app.preferences") return answer(open_plain(state, "preferences", preferences_dialog_fields(state)));
  return std::nullopt;
}

json::Value preferences_dialog_fields(AppState& state) {
  // Called without parameters, prefs.set is used as a query whose answer forms the base of the
  // fields. If it fails, the dialog still opens with the document and interface settings added to
  // an empty object.
  Outcome prefs = query_engine(state, "prefs.set");
  json::Value fields = prefs && prefs->is_object() ? std::move(*prefs) : json::Value::empty_object();
  add_document_preferences(state, fields);
  add_interface_settings(state, fields);
  return fields;
}

void install_control_actions(AppState& state) {
  // The earlier handler is taken out before the field is overwritten, or it would be lost. A
  // further call would wrap this handler in another of the same kind, so one call for each state
  // is enough.
  auto before = std::move(state.services.try_interface_command);
  state.services.try_interface_command = [before](AppState& s, std::string_view id,
                                              const json::Value& params) -> InterfaceCommandAnswer {
    // The three functions know no id in common, so their order among themselves is free. They do
    // come before the earlier handler, so for an id that both know, the answer given here wins.
    if (InterfaceCommandAnswer a = run_export_action(s, id, params)) return a;
    if (InterfaceCommandAnswer a = run_file_action(s, id, params)) return a;
    if (InterfaceCommandAnswer a = run_dialog_opener(s, id, params)) return a;
    // The handler taken over may be empty, and calling an empty std::function throws, hence the
    // test. With nothing left to ask, the id is reported as not handled.
    if (before) return before(s, id, params);
    return std::nullopt;
  };
}

}  // namespace qw::desktop
