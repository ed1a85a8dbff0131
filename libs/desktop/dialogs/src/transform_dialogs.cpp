// Move, Scale, Rotate and Shear of Object > Transform (and of the transform
// tools' double click): the amounts in a person's terms, acted on the
// selection. Move takes lengths in the document's units, Scale percents,
// Rotate and Shear degrees; OK sends the command's own parameters.
#include <imgui.h>

#include <array>
#include <cmath>
#include <functional>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/geom/units.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

// A length: a number given from outside is points, as the command takes
// it; a text a length in `unit` where it names none ("3" in picas is 36
// points, "12pt" is 12). Empty: `otherwise`.
Result<double, std::string> read_length(const AppState& state, const json::Value& fields, std::string_view key,
                                        geom::Unit unit, double otherwise) {
  const json::Value* v = fields.find(key);
  if (v && v->is_number()) return *v->get_f64();
  const std::string text = json_field_text(fields, key);
  const std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return otherwise;
  Result<double, geom::UnparsedLength> points = geom::parse_length_text(trimmed, unit);
  if (!points || !std::isfinite(*points)) return fail(invalid_value(state, trimmed));
  return *points;
}

// A number typed with or without its sign after it ("150 %", "30°").
// Empty: `otherwise`.
Result<double, std::string> read_amount(const AppState& state, const json::Value& fields, std::string_view key,
                                        std::string_view sign, double otherwise) {
  const json::Value* v = fields.find(key);
  if (v && v->is_number()) return *v->get_f64();
  const std::string text = json_field_text(fields, key);
  std::string_view trimmed = utf8::trim_white_space(text);
  if (trimmed.empty()) return otherwise;
  std::string_view number = trimmed;
  if (number.ends_with(sign)) number = utf8::trim_white_space(number.substr(0, number.size() - sign.size()));
  const std::optional<double> n = json_field_number(json::Value::object({{"n", std::string(number)}}), "n");
  if (!n || !std::isfinite(*n)) return fail(invalid_value(state, trimmed));
  return *n;
}

constexpr std::string_view kPercent = "%", kDegrees = "\u00b0";

Result<json::Value, std::string> move_params(const AppState& state, const json::Value& fields) {
  Result<double, std::string> dx = read_length(state, fields, "dx", document_unit(state, false), 0);
  if (!dx) return fail(dx.error());
  Result<double, std::string> dy = read_length(state, fields, "dy", document_unit(state, true), 0);
  if (!dy) return fail(dy.error());
  json::Value params = json::Value::object({{"dx", *dx}, {"dy", *dy}});
  if (get_json_field_as_bool(fields, "copy")) params.set("copy", true);
  return params;
}

// Percents, 100 unchanged; a vertical scale left empty follows the
// horizontal one.
Result<json::Value, std::string> scale_params(const AppState& state, const json::Value& fields) {
  Result<double, std::string> x = read_amount(state, fields, "scaleX", kPercent, 100);
  if (!x) return fail(x.error());
  Result<double, std::string> y = read_amount(state, fields, "scaleY", kPercent, *x);
  if (!y) return fail(y.error());
  return json::Value::object({{"sx", *x / 100}, {"sy", *y / 100}});
}

Result<json::Value, std::string> angle_params(const AppState& state, const json::Value& fields) {
  Result<double, std::string> angle = read_amount(state, fields, "angle", kDegrees, 0);
  if (!angle) return fail(angle.error());
  return json::Value::object({{"angle", *angle}});
}

// A field in its grid row: the label, the field, and after it the sign of
// what it holds (none for a length, which shows its unit).
void amount_row(DialogFrame& frame, std::string_view label, std::string_view key, std::string_view sign) {
  dialog_grid_row();
  const uikit::AccessibleName heard = dialog_label_cell(frame, label, "dialog_label_" + std::string(key));
  if (sign.empty()) {
    edit_json_text_field(frame, key, heard, 90);
    return;
  }
  const std::array<std::function<void()>, 2> line = {[&] { edit_json_text_field(frame, key, heard, 90); },
                                                     [&] { uikit::text(std::string(sign).c_str()); }};
  dialog_line(frame, "dialog_" + std::string(key) + "_line", line);
}

void set_missing(DialogState& dialog, std::string_view key, std::string text) {
  if (!dialog.fields.find(key)) dialog.fields.set(std::string(key), std::move(text));
}

// Each shows nothing done until it is typed into: no move, in the
// document's units; a scale of 100 %; a turn or slant of 0°. Written by the
// body, as the tools' double click opens the dialog with no fields.
void show_move_body(DialogFrame& frame) {
  set_missing(frame.dialog, "dx", geom::format_length(document_unit(frame.state, false), 3, 0));
  set_missing(frame.dialog, "dy", geom::format_length(document_unit(frame.state, true), 3, 0));
  if (begin_fitted_grid(frame, "tf_move", 2)) {
    amount_row(frame, "Horizontal:", "dx", {});
    amount_row(frame, "Vertical:", "dy", {});
    end_dialog_grid();
  }
  edit_json_bool_checkbox(frame, "copy", tr(frame, "Copy"));
}

void show_scale_body(DialogFrame& frame) {
  set_missing(frame.dialog, "scaleX", "100");
  set_missing(frame.dialog, "scaleY", "100");
  if (!begin_fitted_grid(frame, "tf_scale", 2)) return;
  amount_row(frame, "Horizontal Scale:", "scaleX", kPercent);
  amount_row(frame, "Vertical Scale:", "scaleY", kPercent);
  end_dialog_grid();
}

void show_angle_body(DialogFrame& frame) {
  set_missing(frame.dialog, "angle", "0");
  if (!begin_fitted_grid(frame, "tf_angle", 2)) return;
  amount_row(frame, "Angle:", "angle", kDegrees);
  end_dialog_grid();
}

struct TransformDialog {
  std::string_view command;
  std::string_view title;
  Result<json::Value, std::string> (*params)(const AppState&, const json::Value&);
  void (*body)(DialogFrame&);
};

constexpr TransformDialog kTransforms[] = {
    {"transform.move", "Move", move_params, show_move_body},
    {"transform.scale", "Scale", scale_params, show_scale_body},
    {"transform.rotate", "Rotate", angle_params, show_angle_body},
    {"transform.shear", "Shear", angle_params, show_angle_body},
};

const TransformDialog* transform_of(std::string_view kind) {
  for (const TransformDialog& t : kTransforms)
    if (kind.size() == 4 + t.command.size() && kind.starts_with("cmd:") && kind.substr(4) == t.command) return &t;
  return nullptr;
}

}  // namespace

Result<json::Value, std::string> build_transform_params(const AppState& state, const DialogState& dialog) {
  const TransformDialog* t = transform_of(dialog.id);
  if (!t) return fail(std::string("not a transform dialog: ") + dialog.id);
  return t->params(state, dialog.fields);
}

std::vector<DialogKind> transform_dialog_kinds() {
  std::vector<DialogKind> kinds;
  for (const TransformDialog& t : kTransforms) {
    DialogKind kind = make_dialog_kind(
        "cmd:" + std::string(t.command), std::string(t.title),
        [](AppState& state, DialogState dialog) {
          const std::string command(transform_of(dialog.id)->command);
          Result<json::Value, std::string> params = build_transform_params(state, dialog);
          CommandOutcome outcome =
              params ? run_command_from_gui(state, command, std::move(*params)) : CommandOutcome(fail(params.error()));
          if (!outcome) return reopen_with_error(state, std::move(dialog), outcome.error());
          return outcome;
        },
        t.body);
    if (t.command == "transform.move") kind.read_when_given = {"copy"};
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

}  // namespace qw::desktop
