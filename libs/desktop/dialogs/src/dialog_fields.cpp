/*
 * Reads and writes the loosely typed JSON fields behind a dialog, where the same value may be held
 * as a number or as typed text. The readers look up a key and return an empty result when it is
 * absent or does not parse, so callers decide what a blank means. The dialog overloads pass on the
 * dialog's own fields, and its unit for lengths.
 */
#include "qw/desktop/dialogs/dialog_fields.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "qw/base/replace.hpp"
#include "qw/base/utf8.hpp"

namespace qw::desktop {

namespace {

// The unit matters only for text: a value stored as a JSON number is returned unchanged, with no
// conversion.
std::optional<double> measure(const json::Value& fields, std::string_view key, geom::Unit unit) {
  const json::Value* v = fields.find(key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get_f64();
  if (const std::string* s = v->as_string()) {
    Result<double, geom::UnparsedLength> points = geom::parse_length_text(*s, unit);
    if (points && std::isfinite(*points)) return *points;
  }
  return std::nullopt;
}

}  // namespace

std::string json_field_text(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  if (!v) return {};
  if (const std::string* s = v->as_string()) return *s;
  return json::to_compact(*v).value_or("");
}

std::string get_json_field_as_string(const DialogState& dialog, std::string_view key) {
  return json_field_text(dialog.fields, key);
}

std::optional<double> json_field_number(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get_f64();
  const std::string* s = v->as_string();
  if (!s) return std::nullopt;
  std::string_view t = utf8::trim_white_space(*s);
  if (t.starts_with('+')) t.remove_prefix(1);
  double out = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // The whole text must be consumed, so "12 mm" stops after 12 and gives no number. The plus sign
  // was dropped earlier because from_chars rejects it.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return out;
}

std::optional<double> get_json_field_as_number(const DialogState& dialog, std::string_view key) {
  return json_field_number(dialog.fields, key);
}

std::optional<double> get_json_field_as_measure(const DialogState& dialog, std::string_view key) {
  return measure(dialog.fields, key, dialog.unit);
}

std::optional<double> get_json_map_field_as_points(const json::Value& fields, std::string_view key) {
  return measure(fields, key, geom::Unit::kPoints);
}

// The dialog's "c." entry wins over the base even when it holds null; a null result can also mean
// that neither has the name.
json::Value get_dialog_char_attr(const json::Value& base, const DialogState& dialog, std::string_view name) {
  if (const json::Value* v = dialog.fields.find("c." + std::string(name))) return *v;
  if (const json::Value* v = base.is_object() ? base.find(name) : nullptr) return *v;
  return json::Value();
}

void set_dialog_char_attr(DialogState& dialog, std::string_view name, json::Value value) {
  dialog.fields.set("c." + std::string(name), std::move(value));
}

std::string escape_caret_codes(std::string_view text) {
  std::string out = replace_all(std::string(text), "\t", "^t");
  out = replace_all(std::move(out), "\u2003", "^m");
  return replace_all(std::move(out), "\u2002", "^>");
}

std::string unescape_caret_codes(std::string_view text) {
  std::string out = replace_all(std::string(text), "^t", "\t");
  out = replace_all(std::move(out), "^m", "\u2003");
  return replace_all(std::move(out), "^>", "\u2002");
}

// Only a JSON true counts; the text "true" or the number 1 reads as false.
bool get_json_field_as_bool(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  return v && *v == json::Value(true);
}

std::uint64_t saturating_count(double n) {
  // Written as a negation so that NaN also gives 0.
  if (!(n > 0)) return 0;
  // The literal is 2^64; casting a double that large to 64 bits would be undefined. Smaller values
  // truncate, so 2.9 gives 2.
  if (n >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

bool field_is_blank(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  if (!v) return true;
  const std::string* s = v->as_string();
  return s && s->find_first_not_of(" \t\r\n") == std::string::npos;
}

// A key already present keeps its value, even a blank one.
void fill_missing_fields(DialogState& dialog, const json::Value& from) {
  if (const json::Object* members = from.as_object())
    for (const json::Member& m : *members)
      if (!dialog.fields.find(m.key)) dialog.fields.set(m.key, m.value);
}

std::string unread_value_message(std::string_view name) {
  return "Enter a valid " + std::string(name) + " value, e.g. 12 or 12 mm.";
}

}  // namespace qw::desktop
