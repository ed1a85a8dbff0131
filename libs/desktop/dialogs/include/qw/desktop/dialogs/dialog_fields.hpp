#pragma once
// Reading and writing a dialog's fields. Readers never fail: a missing key
// or a value of another JSON type reads as the empty text or as none, and
// each commit falls back to its own default.
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/dialog_state.hpp"

namespace qw::desktop {

// A string unchanged, any other value as its compact JSON text, the empty
// text when missing.
std::string get_json_field_as_string(const DialogState& dialog, std::string_view key);
std::string json_field_text(const json::Value& fields, std::string_view key);
// A number, or a text that reads as one once trimmed.
std::optional<double> get_json_field_as_number(const DialogState& dialog, std::string_view key);
std::optional<double> json_field_number(const json::Value& fields, std::string_view key);
// Points: a number is points, a text a length with the dialog's unit for a
// bare number.
std::optional<double> get_json_field_as_measure(const DialogState& dialog, std::string_view key);
// The same on a bare field map, a bare number being points.
std::optional<double> get_json_map_field_as_points(const json::Value& fields, std::string_view key);

// The "c."-prefixed field of a character attribute, else the base object's
// member, else null.
json::Value get_dialog_char_attr(const json::Value& base, const DialogState& dialog, std::string_view name);
// Stores a character attribute under "c." and its name, replacing any value
// it held.
void set_dialog_char_attr(DialogState& dialog, std::string_view name, json::Value value);

// Tab, em space and en space as "^t", "^m" and "^>", and back.
std::string escape_caret_codes(std::string_view text);
std::string unescape_caret_codes(std::string_view text);

// Whether a field is the JSON value true.
bool get_json_field_as_bool(const json::Value& fields, std::string_view key);
// A count as an unsigned number: the fraction dropped, below zero and NaN
// as 0, past the range its largest value.
std::uint64_t saturating_count(double n);

// Whether a field is missing or a text of white space only.
bool field_is_blank(const json::Value& fields, std::string_view key);
// Copies each member of `from` the dialog does not hold yet.
void fill_missing_fields(DialogState& dialog, const json::Value& from);
// What a dialog says of a typed text that is no value:
// "Enter a valid width value, e.g. 12 or 12 mm."
std::string unread_value_message(std::string_view name);

}  // namespace qw::desktop
