#include "qw/doc/attr_set.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/attr_keys.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/attrs_json.hpp"

namespace qw::doc {

namespace {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Reads the value of an attribute whose resolved type is T (never null).
template <class T>
Res<T> read_attr_value(const json::Value& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(v);
  } else if constexpr (std::is_same_v<T, float>) {
    return read_f32(v);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return read_u32(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(v);
  } else if constexpr (std::is_same_v<T, TextList>) {
    return read_string_list(v);
  } else if constexpr (std::is_same_v<T, FourNumbers>) {
    return read_four_numbers(v);
  } else if constexpr (std::is_same_v<T, Kerning>) {
    return read_kerning(v);
  } else if constexpr (std::is_same_v<T, Leading>) {
    return read_leading(v);
  } else if constexpr (std::is_same_v<T, SpanColumns>) {
    return read_span_columns(v);
  } else if constexpr (std::is_same_v<T, Rule>) {
    return read_rule(v);
  } else if constexpr (std::is_same_v<T, std::vector<NestedStyle>>) {
    return read_nested_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<GrepStyle>>) {
    return read_grep_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<NestedLineStyle>>) {
    return read_nested_line_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<TabStop>>) {
    return read_tab_stops(v);
  } else if constexpr (IsOptional<T>::value) {
    // Automatic-or-number and optional attributes: a value sets the value;
    // automatic and none are not reachable by key.
    using Inner = typename T::value_type;
    Res<Inner> inner = [&] {
      if constexpr (std::is_same_v<Inner, Kinsoku>) return read_kinsoku(v);
      else return read_attr_value<Inner>(v);
    }();
    if (!inner) return std::unexpected(inner.error());
    return T{std::move(*inner)};
  } else {
    static_assert(std::is_enum_v<T>);
    return read_enum<T>(v);
  }
}

// The position of the attribute a key names, or nothing.
template <std::size_t N>
std::optional<std::size_t> find_attr(const std::array<AttrInfo, N>& table, std::string_view key) {
  const std::string normalised = normalise_attr_key(key);
  for (std::size_t i = 0; i < N; ++i)
    if (strip_underscores(table[i].setter_key) == normalised) return i;
  return std::nullopt;
}

template <std::size_t N>
std::array<std::string_view, N> setter_keys(const std::array<AttrInfo, N>& table) {
  std::array<std::string_view, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = table[i].setter_key;
  return keys;
}

// A value set by key is kept in its attribute's range: a tint is a fraction
// from 0 to 1, a point size from 0.1 to 1296 points (as its steps keep it).
constexpr double kMinPointSize = 0.1, kMaxPointSize = 1296;

template <class T>
void keep_in_range(const AttrInfo& row, T& value) {
  if constexpr (std::is_same_v<T, float>) {
    if (row.kind == AttrKind::kTint) value = std::clamp(value, 0.0f, 1.0f);
  } else if constexpr (std::is_same_v<T, double>) {
    if (row.doc_key == "size") value = std::clamp(value, kMinPointSize, kMaxPointSize);
  }
}

// The ranges a number given for an attribute must lie in, as the type
// panels offer them; lengths (indents, spacing) lie within the largest
// page side (216 in). A value past them is refused by name: a leftIndent of
// 1e40 oversets the whole story and a tracking of 1e40 sets nothing.
struct NumberRange {
  std::string_view key;
  double minimum, maximum;
};
constexpr double kLongestLength = 15552;
constexpr NumberRange kNumberRanges[] = {
    {"tracking", -1000, 10000},
    {"hScale", 0.01, 10},
    {"vScale", 0.01, 10},
    {"baselineShift", -5000, 5000},
    {"skew", -85, 85},
    {"leading", 0, 5000},
    {"strokeWeight", 0, 800},
    {"underlineWeight", 0, 800},
    {"strikethroughWeight", 0, 800},
    {"underlineOffset", -800, 800},
    {"strikethroughOffset", -800, 800},
    {"leftIndent", -kLongestLength, kLongestLength},
    {"rightIndent", -kLongestLength, kLongestLength},
    {"firstLineIndent", -kLongestLength, kLongestLength},
    {"lastLineIndent", -kLongestLength, kLongestLength},
    {"spaceBefore", -kLongestLength, kLongestLength},
    {"spaceAfter", -kLongestLength, kLongestLength},
    {"hyphZone", -kLongestLength, kLongestLength},
    {"splitInsideGutter", -kLongestLength, kLongestLength},
    {"splitOutsideGutter", -kLongestLength, kLongestLength},
    // Four numbers, each within the range.
    {"shadingOffsets", -kLongestLength, kLongestLength},
    {"borderOffsets", -kLongestLength, kLongestLength},
    {"borderWeights", 0, 800},
};

// The numbers of a paragraph rule, as the rule panel offers them.
constexpr NumberRange kRuleRanges[] = {
    {"weight", 0, 800},
    {"offset", -kLongestLength, kLongestLength},
    {"leftIndent", -kLongestLength, kLongestLength},
    {"rightIndent", -kLongestLength, kLongestLength},
};

// Why the number given for the attribute is out of its range; nothing when
// it is in it or the attribute has none. A leading's number may come as
// {"kind": "points", "value": n}, offsets and weights as four numbers.
std::optional<std::string> out_of_range(const AttrInfo& row, const json::Value& value) {
  auto refused = [](const NumberRange& range, const json::Value* number) -> std::optional<std::string> {
    if (!number || !number->is_number()) return std::nullopt;
    const double n = *number->get_f64();
    if (std::isfinite(n) && n >= range.minimum && n <= range.maximum) return std::nullopt;
    return fmt::format("must be from {} to {}, not {}", range.minimum, range.maximum,
                       json::to_compact(*number).value_or("?"));
  };
  for (const NumberRange& range : kNumberRanges) {
    if (range.key != row.doc_key) continue;
    if (const json::Array* numbers = value.as_array()) {
      for (const json::Value& n : *numbers)
        if (std::optional<std::string> why = refused(range, &n)) return why;
      return std::nullopt;
    }
    return refused(range, value.is_object() ? value.find("value") : &value);
  }
  return std::nullopt;
}

template <class Props, class Attrs, std::size_t N, class ForEach>
qw::Status set_by_key(Attrs& attrs, std::string_view key, const json::Value& value,
                      const std::array<AttrInfo, N>& table, ForEach for_each) {
  const auto index = find_attr(table, key);
  if (!index) {
    static const auto keys = setter_keys(table);
    return qw::error(unknown_attribute_error(key, keys));
  }
  qw::Status result;
  std::size_t i = 0;
  for_each([&](const AttrInfo& row, auto attr, auto prop) {
    if (i++ != *index) return;
    if (value.is_null()) {
      (attrs.*attr).reset();
      return;
    }
    if (std::optional<std::string> refused = out_of_range(row, value)) {
      result = qw::error(attr_value_error(key, *refused));
      return;
    }
    using T = std::remove_cvref_t<decltype(std::declval<Props&>().*prop)>;
    Res<T> read = read_attr_value<T>(value);
    if (!read) {
      result = qw::error(attr_value_error(key, read.error().message));
      return;
    }
    keep_in_range(row, *read);
    (attrs.*attr).emplace(std::move(*read));
  });
  return result;
}

// The resolved records carry every key; a number that is not finite has no
// JSON text and is written as null.
json::Value finite_or_null(json::Value v) { return json::with_null_for_non_finite(std::move(v)); }

const auto kForEachChar = [](auto&& f) { for_each_char_attr(f); };
const auto kForEachPara = [](auto&& f) { for_each_para_attr(f); };

}  // namespace

qw::Status set_char_attr_by_key(CharAttrs& attrs, std::string_view key, const json::Value& value) {
  return set_by_key<CharProps>(attrs, key, value, kCharAttrTable, kForEachChar);
}

qw::Status set_para_attr_by_key(ParaAttrs& attrs, std::string_view key, const json::Value& value) {
  return set_by_key<ParaProps>(attrs, key, value, kParaAttrTable, kForEachPara);
}

qw::Status set_para_attr_with_base(ParaAttrs& attrs, std::string_view key,
                                   const json::Value& value, const ParaProps& base) {
  const std::string normalised = normalise_attr_key(key);
  const bool above = normalised == "ruleabove";
  if ((above || normalised == "rulebelow") && value.is_object()) {
    json::Value completed = rule_to_json(above ? base.rule_above : base.rule_below);
    for (const json::Member& m : *value.as_object()) {
      json::Value* field = completed.find(m.key);
      if (!field)
        return qw::error(std::string(key) + ": unknown rule field `" + m.key + "`");
      *field = m.value;
      for (const NumberRange& range : kRuleRanges)
        if (range.key == m.key && m.value.is_number() &&
            !(std::isfinite(*m.value.get_f64()) && *m.value.get_f64() >= range.minimum &&
              *m.value.get_f64() <= range.maximum))
          return qw::error(fmt::format("{}: `{}` must be from {} to {}, not {}", key, m.key, range.minimum,
                                       range.maximum, json::to_compact(m.value).value_or("?")));
      // A rule's tint clamps to 0..1 as every other tint does.
      if (m.key == "tint" && m.value.is_number() && std::isfinite(*m.value.get_f64()))
        *field = json::Value(std::clamp(*m.value.get_f64(), 0.0, 1.0));
    }
    return set_para_attr_by_key(attrs, key, completed);
  }
  return set_para_attr_by_key(attrs, key, value);
}

json::Value char_props_to_json(const CharProps& props) {
  return finite_or_null(json::to_value(props));
}
json::Value para_props_to_json(const ParaProps& props) {
  return finite_or_null(json::to_value(props));
}

json::Value char_attrs_to_json(const CharAttrs& attrs) { return finite_or_null(json::to_value(attrs)); }

std::string_view align_to_json_string(Align align) {
  constexpr auto& names = EnumTraits<Align>::names;
  return names[std::min<std::size_t>(static_cast<std::size_t>(align), names.size() - 1)];
}

Res<Align> deserialize_align_from_json(const json::Value& value) {
  auto i = json::read_enum_index(value, EnumTraits<Align>::names, json::ReadContext{});
  if (!i) return fail(std::move(i.error()));
  return static_cast<Align>(*i);
}

Res<CharProps> char_props_from_json(const json::Value& value) {
  return json::decode<CharProps>(json::Value(value));
}
Res<ParaProps> para_props_from_json(const json::Value& value) {
  return json::decode<ParaProps>(json::Value(value));
}

}  // namespace qw::doc
