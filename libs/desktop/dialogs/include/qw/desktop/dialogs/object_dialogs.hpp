#pragma once
// The dialogs that create or set up page objects: Step and Repeat (with a
// live preview), the frame size of a clicked frame tool, frame fitting,
// polygon settings, QR codes and new tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/field_rule.hpp"

namespace qw::desktop {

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

std::vector<DialogKind> object_dialog_kinds();

}  // namespace qw::desktop
