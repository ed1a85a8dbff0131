#pragma once
// The dialogs that create or set up page objects: Step and Repeat (with a
// live preview), the frame size of a clicked frame tool, frame fitting,
// polygon settings, QR codes and new tables; and those that move, scale,
// rotate and shear the selection.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/field_rule.hpp"

namespace qw::desktop {

// "Invalid value: 2x": what a dialog says of a text it cannot read.
std::string invalid_value(const AppState& state, std::string_view text);
// The active document's unit across the page, or down it; picas with no
// document open.
geom::Unit document_unit(const AppState& state, bool vertical);

// Length readers several dialogs' OK share. A text with points for a bare
// number; none when it is no length.
std::optional<double> parse_points_text(std::string_view text);
// A text field read so; 0 when missing, not a text or no length.
double get_json_field_as_points_or_zero(const json::Value& fields, std::string_view key);

// A count typed as decimal digits with an optional "+" inside `range`;
// empty counts as 1; anything else is refused with the range's message
// ("Count takes a whole number from 1 to 1000, not “-5”").
Result<std::uint64_t, std::string> parse_count_field(const json::Value& fields, std::string_view key,
                                                      const FieldRange& range);
// A length in `unit` for bare numbers; empty counts as 12 points.
Result<double, std::string> parse_length_field(const AppState& state, const json::Value& fields, std::string_view key,
                                               geom::Unit unit);

// "edit.stepAndRepeat"'s parameters: rows and columns with "grid" on, else
// the count, and the offsets in points.
Result<json::Value, std::string> build_step_and_repeat_params(const AppState& state, const json::Value& fields);

// The parameters each dialog's OK sends, from its fields.
json::Value build_frame_size_params(const DialogState& dialog);
json::Value build_fitting_options_params(const json::Value& fields);
json::Value build_polygon_settings_params(const json::Value& fields);
json::Value build_insert_table_params(const json::Value& fields);
// The whole field map; with a document open and nothing selected, also a
// 144-point square 36 points in from the top left of the page in view.
json::Value build_qr_code_params(const AppState& state, const DialogState& dialog);

// The fitting fields of the first selected frame's graphic; none without one.
std::optional<json::Value> fitting_options_fields(const AppState& state);

// The command's parameters from a Move, Scale, Rotate or Shear dialog
// ("cmd:transform.move" …): Move's "dx" and "dy" typed in the document's
// units (a number given from outside in points) and "copy"; Scale's
// "scaleX" and "scaleY" in percent (an empty vertical scale follows the
// horizontal one); Rotate's and Shear's "angle" in degrees. An empty field
// does nothing; a text that reads as no amount is refused ("Invalid
// value: …").
Result<json::Value, std::string> build_transform_params(const AppState& state, const DialogState& dialog);

std::vector<DialogKind> transform_dialog_kinds();
std::vector<DialogKind> object_dialog_kinds();

}  // namespace qw::desktop
