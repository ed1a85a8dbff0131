#include "qw/doc/attr_read.hpp"

#include "qw/doc/text_json.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace qw::doc {

// ---- error texts ----

qw::Error invalid_type(const json::Value& found, std::string_view expected) {
  return json::invalid_type(found, expected);
}

qw::Error invalid_value(const json::Value& found, std::string_view expected) {
  return json::invalid_value(found, expected);
}

qw::Error invalid_length(std::size_t n, std::string_view expected) {
  return json::invalid_length(n, expected);
}

qw::Error missing_field(std::string_view key) { return json::missing_field(key); }

qw::Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return json::unknown_variant(name, names);
}

namespace {

template <class T>
Res<T> fail_with(qw::Error e) {
  return std::unexpected(std::move(e));
}

#define QW_TRY(var, expr)                                   \
  auto var##_res = (expr);                                  \
  if (!var##_res) return std::unexpected(var##_res.error()); \
  auto var = std::move(*var##_res)

}  // namespace

// ---- small values ----

// Through the record readers' own number readers: a number that is not
// finite, or not finite once narrowed to 32 bits (1e40), is refused ("a
// finite f32"), since a document holding one could not be read back.
Res<double> read_f64(const json::Value& v) {
  double d = 0;
  if (auto s = json::detail::read_f64(v, d, {}); !s) return fail_with<double>(std::move(s.error()));
  return d;
}

Res<float> read_f32(const json::Value& v) {
  float f = 0;
  if (auto s = json::detail::read_f32(v, f, {}); !s) return fail_with<float>(std::move(s.error()));
  return f;
}

Res<std::uint32_t> read_u32(const json::Value& v) {
  if (const auto* u = v.as_u64()) {
    if (*u > std::numeric_limits<std::uint32_t>::max())
      return fail_with<std::uint32_t>(json::invalid_value(v, "u32"));
    return static_cast<std::uint32_t>(*u);
  }
  if (v.as_i64()) return fail_with<std::uint32_t>(json::invalid_value(v, "u32"));
  return fail_with<std::uint32_t>(json::invalid_type(v, "u32"));
}

Res<bool> read_bool(const json::Value& v) {
  if (auto b = v.get_bool()) return *b;
  return fail_with<bool>(json::invalid_type(v, "a boolean"));
}

Res<std::string> read_string(const json::Value& v) {
  if (const auto* s = v.as_string()) return *s;
  return fail_with<std::string>(json::invalid_type(v, "a string"));
}

Res<TextList> read_string_list(const json::Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return fail_with<TextList>(json::invalid_type(v, "a sequence"));
  TextList out;
  out.reserve(a->size());
  for (const json::Value& e : *a) {
    QW_TRY(s, read_string(e));
    out.push_back(std::move(s));
  }
  return out;
}

Res<FourNumbers> read_four_numbers(const json::Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return fail_with<FourNumbers>(json::invalid_type(v, "an array of length 4"));
  FourNumbers out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i >= a->size()) return fail_with<FourNumbers>(json::invalid_length(i, "an array of length 4"));
    QW_TRY(d, read_f64((*a)[i]));
    out[i] = d;
  }
  if (a->size() > 4) return fail_with<FourNumbers>(json::invalid_length(a->size(), "fewer elements in array"));
  return out;
}

// ---- enumerations ----

Res<std::size_t> read_enum_index(const json::Value& v, std::span<const std::string_view> names) {
  json::ReadContext parameters;
  parameters.null_as_unit_value = true;
  return json::read_enumeration(v, names, parameters);
}

namespace {

// The records and kind-value pairs are read by their one description (see
// text_json.hpp), from a copy, since the codec may consume what it reads.
// A member a record does not have is refused by name: a tab stop given
// {"position": 250, "alignment": "right"} was set left-aligned.
template <class T>
Res<T> decode_copy(const json::Value& v) {
  json::ReadContext strict;
  strict.unknown_fields_are_errors = true;
  return json::read_from_value<T>(json::Value(v), strict);
}

}  // namespace

Res<Kerning> read_kerning(const json::Value& v) { return decode_copy<Kerning>(v); }
// A number is the leading in points, as the panels and the schemas give
// it; a record names its kind and holds nothing else. Another value is
// refused in those terms.
Res<Leading> read_leading(const json::Value& v) {
  if (const std::optional<double> points = v.is_number() ? v.get_f64() : std::nullopt)
    return Leading::points(*points);
  if (const json::Object* record = v.as_object())
    for (const json::Member& m : *record)
      if (m.key != "kind" && m.key != "value")
        return fail_with<Leading>(qw::Error{fmt::format("unknown field `{}`, expected `kind` or `value`", m.key)});
  Res<Leading> read = decode_copy<Leading>(v);
  if (read || v.is_array() || v.is_object()) return read;
  return fail_with<Leading>(qw::Error{fmt::format(
      "must be a number of points or {{kind, value}} ({{\"kind\": \"auto\"}} or {{\"kind\": \"points\", \"value\": "
      "12}}), not {}",
      json::to_compact(v).value_or("?"))});
}
Res<SpanColumns> read_span_columns(const json::Value& v) { return decode_copy<SpanColumns>(v); }

// ---- records ----

Res<Rule> read_rule(const json::Value& v) { return decode_copy<Rule>(v); }

json::Value rule_to_json(const Rule& rule) { return json::to_value(rule); }

Res<Kinsoku> read_kinsoku(const json::Value& v) { return decode_copy<Kinsoku>(v); }

namespace {

template <class T>
Res<std::optional<T>> read_optional(const json::Value& v, Res<T> (*read)(const json::Value&)) {
  if (v.is_null()) return std::optional<T>{};
  Res<T> value = read(v);
  if (!value) return std::unexpected(value.error());
  return std::optional<T>{std::move(*value)};
}

}  // namespace

Res<std::optional<double>> read_optional_number(const json::Value& v) { return read_optional(v, read_f64); }
Res<std::optional<std::uint32_t>> read_optional_count(const json::Value& v) { return read_optional(v, read_u32); }
Res<std::optional<Kinsoku>> read_optional_kinsoku(const json::Value& v) { return read_optional(v, read_kinsoku); }

Res<std::vector<NestedStyle>> read_nested_styles(const json::Value& v) {
  return decode_copy<std::vector<NestedStyle>>(v);
}
Res<std::vector<NestedLineStyle>> read_nested_line_styles(const json::Value& v) {
  return decode_copy<std::vector<NestedLineStyle>>(v);
}
Res<std::vector<GrepStyle>> read_grep_styles(const json::Value& v) {
  return decode_copy<std::vector<GrepStyle>>(v);
}
Res<std::vector<TabStop>> read_tab_stops(const json::Value& v) {
  return decode_copy<std::vector<TabStop>>(v);
}

}  // namespace qw::doc
