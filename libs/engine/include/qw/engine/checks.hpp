#pragma once
// The shared availability checks of the command table and the readers that
// handlers use to take common parameters out of the JSON parameter object.
// A check reads the engine and answers nothing (available) or a refusal.
// Parameters that are not an object read as an object without the key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// ---- shared availability checks ----

std::optional<std::string> require_document(const Engine& engine);
std::optional<std::string> require_selection(const Engine& engine);
// A text insertion point, or a selected item that is a text frame.
std::optional<std::string> require_text_target(const Engine& engine);
std::optional<std::string> require_insertion_point(const Engine& engine);
std::optional<std::string> always_available(const Engine& engine);

// ---- parameter readers ----

// `ids` when it is an array (its non-negative integers, even when none),
// else `id`, else the active selection; "no active document" otherwise.
Result<std::vector<std::uint64_t>, CommandError> resolve_target_ids(const Engine& engine, const json::Value& params);
// The ids for which a "nothing selected" refusal is waived: only when the
// row's parameter text names `ids`; nothing when no id qualifies.
std::optional<std::vector<std::uint64_t>> selection_waiver_ids(const CommandDescriptor& row,
                                                               const json::Value& params);
// [x, y]: the first two elements must be numbers; other forms read as none.
std::optional<Point> read_point_param(const json::Value& params, std::string_view key);
// [x0, y0, x1, y1] in the order given.
std::optional<Box> read_rect_param(const json::Value& params, std::string_view key);
double read_number_param(const json::Value& params, std::string_view key, double fallback);
std::optional<std::string_view> get_json_str_field(const json::Value& params, std::string_view key);
// The string with CR LF and lone CR turned into LF; empty when missing.
std::string read_text_param_normalized(const json::Value& params, std::string_view key);
Result<doc::SpreadRef, CommandError> read_spread_param(const json::Value& params, std::string_view command);
// A copy of the parameter object with `key` set (an empty object when the
// parameters are not one).
json::Value clone_params_with_field(const json::Value& params, std::string_view key, json::Value value);
CommandError invalid_params_error(std::string_view command, std::string_view message);
CommandError invalid_params_error_owned(std::string_view command, std::string message);

}  // namespace qw::engine
