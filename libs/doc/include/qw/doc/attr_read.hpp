#pragma once
// Reading text attribute values from JSON values, as commands give them and
// as document records hold them: the plain and tagged enumerations, rules,
// kinsoku sets, the paragraph element records and their lists. Every reader
// gives the value or a reading error with the JSON reader's wording
// ("invalid type: integer `3`, expected string or map").
//
// This header brings in the JSON value tree; include it only where values
// are read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// ---- reading error texts ----

// "invalid type: <found>, expected <expected>"
qw::Error invalid_type(const json::Value& found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
qw::Error invalid_value(const json::Value& found, std::string_view expected);
// "invalid length <n>, expected <expected>"
qw::Error invalid_length(std::size_t n, std::string_view expected);
// "missing field `<key>`"
qw::Error missing_field(std::string_view key);
// "unknown variant `<name>`, expected `a` or `b`" / "expected one of `a`, `b`, `c`"
qw::Error unknown_variant(std::string_view name, std::span<const std::string_view> names);

// ---- small values ----

Res<double> read_f64(const json::Value& v);
Res<float> read_f32(const json::Value& v);
Res<std::uint32_t> read_u32(const json::Value& v);
Res<bool> read_bool(const json::Value& v);
Res<std::string> read_string(const json::Value& v);
Res<TextList> read_string_list(const json::Value& v);
// An array of exactly four numbers.
Res<FourNumbers> read_four_numbers(const json::Value& v);

// ---- enumerations ----

// A plain enumeration from its name or from an object with one member
// whose value is null. As values given to commands, a null is described
// as "unit value" in the refusal.
Res<std::size_t> read_enum_index(const json::Value& v, std::span<const std::string_view> names);

template <class E>
Res<E> read_enum(const json::Value& v) {
  auto i = read_enum_index(v, enum_names<E>());
  if (!i) return std::unexpected(i.error());
  return static_cast<E>(*i);
}

Res<Kerning> read_kerning(const json::Value& v);
Res<Leading> read_leading(const json::Value& v);
Res<SpanColumns> read_span_columns(const json::Value& v);

// ---- records ----

// Missing members take the root rule's values.
Res<Rule> read_rule(const json::Value& v);
// The eight members in field order.
json::Value rule_to_json(const Rule& rule);
Res<Kinsoku> read_kinsoku(const json::Value& v);

// The attributes that may be unset: null gives unset, any other value is
// read as the value.
Res<std::optional<double>> read_optional_number(const json::Value& v);
Res<std::optional<std::uint32_t>> read_optional_count(const json::Value& v);
Res<std::optional<Kinsoku>> read_optional_kinsoku(const json::Value& v);
Res<std::vector<NestedStyle>> read_nested_styles(const json::Value& v);
Res<std::vector<NestedLineStyle>> read_nested_line_styles(const json::Value& v);
Res<std::vector<GrepStyle>> read_grep_styles(const json::Value& v);
Res<std::vector<TabStop>> read_tab_stops(const json::Value& v);

}  // namespace qw::doc
