/*
 * Turns the fields of the object dialogs into command parameters and runs the commands. Each
 * commit function hands the dialog's fields to a build function and passes the result to the
 * command runner; the build functions supply the defaults for fields that are missing. Step and
 * Repeat is the one whose build can fail, and its body draws the live preview from that same
 * builder, so preview and commit read the fields alike. Two dialogs are also prefilled, one from
 * the selected graphic and one from the tool's settings. The list at the end ties each dialog's
 * commit, body and prefill together.
 */
#include "qw/desktop/dialogs/object_dialogs.hpp"

#include <charconv>
#include <cmath>

#include "dialog_bodies.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/live_preview.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop {

namespace {

// A whole unsigned number from a field read as a number: the fraction
// dropped, below zero 0, past 64 bits the largest.
std::optional<std::uint64_t> whole_number(const json::Value& fields, std::string_view key) {
  std::optional<double> n = json_field_number(fields, key);
  // A missing or NaN number gives nullopt instead of 0, so each caller's value_or default applies:
  // 4 for the alignment, 6 for the sides.
  if (!n || std::isnan(*n)) return std::nullopt;
  return saturating_count(*n);
}

// Takes the preview back before it builds and runs the command, so the repeat is not committed on
// top of its own preview. Bad field text and a command that fails end the same way: the dialog
// reopens with the message. The dialog is moved only on that path, after the last use of its
// fields.
CommandOutcome commit_step_and_repeat(AppState& state, DialogState dialog) {
  withdraw_live_preview(state, dialog);
  Result<json::Value, std::string> params = build_step_and_repeat_params(state, dialog.fields);
  // Both arms must yield a CommandOutcome, so the builder's message is wrapped as a failed outcome
  // and the one check below covers both.
  CommandOutcome outcome = params ? run_command_from_gui(state, "edit.stepAndRepeat", std::move(*params))
                                  : CommandOutcome(fail(params.error()));
  if (!outcome) return reopen_with_error(state, std::move(dialog), outcome.error());
  return outcome;
}

// The builder has a default for each field and cannot refuse, so the only failure is the command's
// own, returned to the caller as it is.
CommandOutcome commit_frame_size(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "frame.create", build_frame_size_params(dialog));
}

CommandOutcome commit_fitting_options(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "object.fittingOptions", build_fitting_options_params(dialog.fields));
}

CommandOutcome commit_polygon_settings(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "tool.polygonSettings", build_polygon_settings_params(dialog.fields));
}

CommandOutcome commit_qr_code(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "object.qrCode", build_qr_code_params(state, dialog));
}

CommandOutcome commit_insert_table(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "table.insert", build_insert_table_params(dialog.fields));
}

// With nothing selected, or a first item that holds no graphic, there are no fields to offer and
// the dialog stays as it was opened.
void prefill_fitting_options(AppState& state, DialogState& dialog) {
  if (std::optional<json::Value> fields = fitting_options_fields(state)) fill_missing_fields(dialog, *fields);
}

// The tool's own settings, for the keys not given.
void prefill_polygon_settings(AppState& state, DialogState& dialog) {
  // With both keys given there is nothing to fill, so the command is not run at all.
  if (dialog.fields.find("sides") && dialog.fields.find("starInset")) return;
  // Run with empty parameters, the command's result serves as the current settings; a failure or a
  // result that is no object leaves the dialog's fields alone.
  engine::CommandResult settings = engine::execute_command(state.engine, "tool.polygonSettings", json::Value::empty_object());
  if (settings && settings->is_object()) fill_missing_fields(dialog, *settings);
}

}  // namespace

std::string invalid_value(const AppState& state, std::string_view text) {
  return std::string(tr(state, "Invalid value")) + ": " + std::string(text);
}

// Horizontal and vertical units are separate document settings, so the caller says which axis it
// reads. Without an open document both are picas, as in the defaults that the Step and Repeat body
// writes.
geom::Unit document_unit(const AppState& state, bool vertical) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return geom::Unit::kPicas;
  return vertical ? slot->document->settings.vertical_units : slot->document->settings.horizontal_units;
}

std::optional<double> parse_points_text(std::string_view text) {
  Result<double, geom::UnparsedLength> points = geom::parse_length_text(text, geom::Unit::kPoints);
  if (!points) return std::nullopt;
  return *points;
}

// Only text is parsed here: a missing key, a value that is not a string and text that is no length
// all count as 0, with no error reported.
double get_json_field_as_points_or_zero(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  const std::string* text = v ? v->as_string() : nullptr;
  if (!text) return 0;
  return parse_points_text(*text).value_or(0);
}

// Reads a count strictly, where whole_number would drop a fraction or clamp. Blank text is 1,
// returned before the range is looked at. "+12" gives 12, while "3.5", "-1" and "12a" are refused,
// as is a number too large for 64 bits.
Result<std::uint64_t, std::string> parse_count_field(const json::Value& fields, std::string_view key,
                                                      const FieldRange& range) {
  // The trimmed view and the digits point into this string, so it has to stay a named local until
  // the function returns.
  const std::string text = json_field_text(fields, key);
  std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return std::uint64_t{1};
  // from_chars accepts no plus sign, so one is taken off by hand; a second one is left in place
  // and refused.
  std::string_view digits = trimmed.starts_with('+') ? trimmed.substr(1) : trimmed;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A lone "+" leaves no digits. The end check catches trailing characters: for "3.5" the parse
  // stops at the point with n at 3, and without the check that 3 would pass.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      static_cast<double>(n) < range.min || static_cast<double>(n) > range.max)
    return fail(field_refusal(range, trimmed));
  return n;
}

// Blank text means 12 points whatever the unit, the same length the dialog body writes as its
// default. An infinite or NaN result is refused like text that does not parse, so the offsets
// handed on are finite.
Result<double, std::string> parse_length_field(const AppState& state, const json::Value& fields, std::string_view key,
                                               geom::Unit unit) {
  const std::string text = json_field_text(fields, key);
  std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return 12.0;
  Result<double, geom::UnparsedLength> points = geom::parse_length_text(text, unit);
  if (!points || !std::isfinite(*points)) return fail(invalid_value(state, trimmed));
  return *points;
}

// Stops at the first bad field, offsets before counts, so one message is shown at a time. The
// "grid" box picks the shape of the result: rows and columns, or a count. The fields of the other
// shape are not read, so bad text in a hidden field does not block the dialog.
Result<json::Value, std::string> build_step_and_repeat_params(const AppState& state, const json::Value& fields) {
  Result<double, std::string> dx = parse_length_field(state, fields, "horizontal", document_unit(state, false));
  if (!dx) return fail(dx.error());
  Result<double, std::string> dy = parse_length_field(state, fields, "vertical", document_unit(state, true));
  if (!dy) return fail(dy.error());
  // The copies a step and repeat makes at most.
  constexpr double kMostCopies = 1000;
  if (get_json_field_as_bool(fields, "grid")) {
    Result<std::uint64_t, std::string> rows =
        parse_count_field(fields, "rows", {tr(state, "Rows"), 1, kMostCopies, "", true});
    if (!rows) return fail(rows.error());
    Result<std::uint64_t, std::string> columns =
        parse_count_field(fields, "columns", {tr(state, "Columns"), 1, kMostCopies, "", true});
    if (!columns) return fail(columns.error());
    return json::Value::object({{"rows", *rows}, {"columns", *columns}, {"dx", *dx}, {"dy", *dy}});
  }
  Result<std::uint64_t, std::string> count =
      parse_count_field(fields, "count", {tr(state, "Count"), 1, kMostCopies, "", true});
  if (!count) return fail(count.error());
  return json::Value::object({{"count", *count}, {"dx", *dx}, {"dy", *dy}});
}

// Builds the rectangle as left, top, right, bottom from a corner and a size. With x 100, y 50 and
// neither width nor height readable, 72 stands in for both and the result is 100, 50, 172, 122.
json::Value build_frame_size_params(const DialogState& dialog) {
  const double width = get_json_field_as_measure(dialog, "width").value_or(72);
  const double height = get_json_field_as_measure(dialog, "height").value_or(72);
  // The corner is taken only from a JSON number; text or a missing key gives 0. Width and height
  // go through the measure reader instead, since the user types them.
  auto coordinate = [&](std::string_view key) {
    const json::Value* v = dialog.fields.find(key);
    return v && v->is_number() ? v->get_f64().value_or(0) : 0.0;
  };
  const double x = coordinate("x"), y = coordinate("y");
  const json::Value* spread = dialog.fields.find("spread");
  return json::Value::object({
      {"spread", spread ? *spread : json::Value(std::uint64_t{0})},
      {"shape", json_field_text(dialog.fields, "shape")},
      {"content", json_field_text(dialog.fields, "content")},
      {"rect", json::Value::array({json::finite_or_null(x), json::finite_or_null(y), json::finite_or_null(x + width),
                                   json::finite_or_null(y + height)})},
  });
}

json::Value build_fitting_options_params(const json::Value& fields) {
  json::Value crop = json::Value::empty_array();
  // The crop is an array without names, so this order, top, left, bottom, right, is what tells the
  // sides apart.
  for (std::string_view key : {"cropTop", "cropLeft", "cropBottom", "cropRight"})
    crop.push(json::finite_or_null(get_json_field_as_points_or_zero(fields, key)));
  // A missing alignment becomes 4, the centre of the nine points numbered from 0, which is also
  // the point the dialog's grid marks then.
  return json::Value::object({{"autoFit", get_json_field_as_bool(fields, "autoFit")},
                              {"fitting", json_field_text(fields, "fitting")},
                              {"align", whole_number(fields, "align").value_or(4)},
                              {"crop", std::move(crop)}});
}

json::Value build_polygon_settings_params(const json::Value& fields) {
  std::optional<double> inset = json_field_number(fields, "starInset");
  return json::Value::object({{"sides", whole_number(fields, "sides").value_or(6)},
                              {"starInset", inset ? json::finite_or_null(*inset) : json::Value(0.0)}});
}

json::Value build_insert_table_params(const json::Value& fields) {
  // The default stands in only for a number that is missing or NaN; one that was given is raised
  // to the lower bound. An empty table dialog asks for 4 body rows, but a typed 0 gives 1.
  auto at_least = [&](std::string_view key, std::uint64_t low, std::uint64_t otherwise) {
    std::optional<std::uint64_t> n = whole_number(fields, key);
    return n ? std::max(*n, low) : otherwise;
  };
  return json::Value::object({{"rows", at_least("bodyRows", 1, 4)},
                              {"cols", at_least("columns", 1, 4)},
                              {"headerRows", at_least("headerRows", 0, 0)},
                              {"footerRows", at_least("footerRows", 0, 0)}});
}

json::Value build_qr_code_params(const AppState& state, const DialogState& dialog) {
  // The fields as they are, but the dialog's own bookkeeping ("_" keys)
  // and its status line, which are no parameters of the command.
  json::Value params = json::Value::empty_object();
  if (const json::Object* fields = dialog.fields.as_object())
    for (const json::Member& m : *fields)
      if (!m.key.starts_with('_') && m.key != "status") params.set(m.key, m.value);
  const engine::DocumentSlot* slot = active_document_slot(state);
  // A rectangle and spread are added only when a document is open and nothing is selected; with a
  // selection the command gets just the dialog's fields.
  if (!slot || !slot->document || !slot->selection.items.empty()) return params;
  std::uint64_t page = page_at_view_center(state).value_or(0);
  const doc::Document& d = *slot->document;
  // The page index counts through the whole document, so each spread's pages are taken off until
  // the rest falls inside one. With spreads of 1, 2 and 2 pages, index 3 becomes 2, then 0: the
  // first page of the third spread. An index past the last page adds neither rectangle nor spread.
  for (std::size_t s = 0; s < d.spreads.size(); ++s) {
    const std::vector<doc::Page>& pages = d.spreads[s]->pages;
    if (page >= pages.size()) {
      page -= pages.size();
      continue;
    }
    const double px = pages[page].x;
    // A square of 144 a side, 36 in from the page's left edge; the page's x is added because pages
    // stand side by side in spread coordinates.
    params.set("rect", json::Value::array({px + 36, 36.0, px + 180, 180.0}));
    params.set("spread", static_cast<std::uint64_t>(s));
    break;
  }
  return params;
}

// Describes the first selected item only, in the same keys that build_fitting_options_params reads
// back.
std::optional<json::Value> fitting_options_fields(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document || slot->selection.items.empty()) return std::nullopt;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  const doc::Graphic* graphic = item ? (*item)->content.graphic() : nullptr;
  if (!graphic) return std::nullopt;
  auto names = doc::EnumTraits<doc::Fitting>::names;
  const auto index = static_cast<std::size_t>(graphic->auto_fit);
  // Crop amounts are written as text in points because the builder parses them with points as the
  // unit.
  auto crop = [](double points) { return geom::format_length(geom::Unit::kPoints, 3, points); };
  return json::Value::object({{"align", graphic->fit_align},
                              {"autoFit", graphic->auto_fit != doc::Fitting::kNone},
                              {"cropBottom", crop(graphic->crop.bottom)},
                              {"cropLeft", crop(graphic->crop.left)},
                              {"cropRight", crop(graphic->crop.right)},
                              {"cropTop", crop(graphic->crop.top)},
                              {"fitting", index < names.size() ? std::string(names[index]) : "none"}});
}

// Each entry joins a dialog's id and title to its commit and body functions; the fitting and
// polygon dialogs also pass a prefill function.
std::vector<DialogKind> object_dialog_kinds() {
  std::vector<DialogKind> kinds;
  DialogKind step = make_dialog_kind("cmd:edit.stepAndRepeat", "Step and Repeat", commit_step_and_repeat,
                                     show_step_and_repeat_dialog_body);
  // The Preview box is off until it is ticked.
  step.read_when_given = json::Value::object({{"preview", false}});
  kinds.push_back(std::move(step));
  DialogKind size = make_dialog_kind("frameSize", "Rectangle", commit_frame_size, show_frame_size_body);
  kinds.push_back(std::move(size));
  DialogKind fitting = make_dialog_kind("fittingOptions", "Frame Fitting Options", commit_fitting_options,
                                        show_fitting_options_body, prefill_fitting_options);
  kinds.push_back(std::move(fitting));
  DialogKind polygon = make_dialog_kind("polygonSettings", "Polygon Settings", commit_polygon_settings,
                                        show_polygon_settings_body, prefill_polygon_settings);
  kinds.push_back(std::move(polygon));
  DialogKind qr = make_dialog_kind("qrCode", "Generate QR Code", commit_qr_code, show_qr_code_body);
  kinds.push_back(std::move(qr));
  DialogKind table = make_dialog_kind("insertTable", "Create Table", commit_insert_table, show_insert_table_body);
  kinds.push_back(std::move(table));
  for (DialogKind& kind : transform_dialog_kinds()) kinds.push_back(std::move(kind));
  return kinds;
}

}  // namespace qw::desktop
