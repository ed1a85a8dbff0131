#include "qw/doc/attr_set.hpp"

#include <array>
#include <cmath>
#include <type_traits>

#include "qw/doc/attr_keys.hpp"
#include "qw/doc/attr_read.hpp"

namespace qw::doc {

namespace {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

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
  for_each([&](const AttrInfo&, auto attr, auto prop) {
    if (i++ != *index) return;
    if (value.is_null()) {
      (attrs.*attr).reset();
      return;
    }
    using T = std::remove_cvref_t<decltype(std::declval<Props&>().*prop)>;
    Res<T> read = read_attr_value<T>(value);
    if (!read) {
      result = qw::error(attr_value_error(key, read.error().message));
      return;
    }
    (attrs.*attr).emplace(std::move(*read));
  });
  return result;
}

template <class Props, class ForEach>
json::Value props_to_json(const Props& props, ForEach for_each);

json::Value to_json(const std::string& v) { return json::Value(v); }
// A number that is not finite is written as null.
json::Value to_json(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }
json::Value to_json(float v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }
json::Value to_json(std::uint32_t v) { return json::Value(v); }
json::Value to_json(bool v) { return json::Value(v); }
json::Value to_json(const TextList& v) {
  json::Value out = json::Value::empty_array();
  for (const std::string& s : v) out.push(s);
  return out;
}
json::Value to_json(const FourNumbers& v) {
  return json::Value::array({v[0], v[1], v[2], v[3]});
}
template <class E>
  requires std::is_enum_v<E>
json::Value to_json(E v) {
  return json::Value(enum_name(v));
}
json::Value to_json(const Kerning& v) {
  json::Value out = json::Value::object({{"kind", json::Value(enum_name(v.kind))}});
  if (v.kind == Kerning::Kind::kManual) out.set("value", v.value);
  return out;
}
json::Value to_json(const Leading& v) {
  json::Value out = json::Value::object({{"kind", json::Value(enum_name(v.kind))}});
  if (v.kind == Leading::Kind::kPoints) out.set("value", v.value);
  return out;
}
json::Value to_json(const SpanColumns& v) {
  json::Value out = json::Value::object({{"kind", json::Value(enum_name(v.kind))}});
  if (v.kind != SpanColumns::Kind::kSingle) out.set("columns", v.columns);
  return out;
}
json::Value to_json(const NestedUntil& v) {
  json::Value out = json::Value::object({{"kind", json::Value(enum_name(v.kind))}});
  if (v.kind == NestedUntil::Kind::kChars) out.set("chars", v.chars);
  return out;
}
json::Value to_json(const Rule& v) { return rule_to_json(v); }
json::Value to_json(const Kinsoku& v) {
  return json::Value::object({{"name", v.name},
                              {"noStart", v.no_start},
                              {"noEnd", v.no_end},
                              {"inseparable", v.inseparable},
                              {"hanging", v.hanging}});
}
json::Value to_json(const NestedStyle& v) {
  return json::Value::object(
      {{"style", v.style}, {"through", v.through}, {"count", v.count}, {"until", to_json(v.until)}});
}
json::Value to_json(const NestedLineStyle& v) {
  return json::Value::object({{"style", v.style}, {"lines", v.lines}});
}
json::Value to_json(const GrepStyle& v) {
  return json::Value::object({{"style", v.style}, {"pattern", v.pattern}});
}
json::Value to_json(const TabStop& v) {
  json::Value out =
      json::Value::object({{"position", v.position}, {"align", json::Value(enum_name(v.align))}});
  if (!v.leader.empty()) out.set("leader", v.leader);
  if (!v.align_on.empty()) out.set("alignOn", v.align_on);
  return out;
}
template <class T>
json::Value to_json(const std::vector<T>& v) {
  json::Value out = json::Value::empty_array();
  for (const T& e : v) out.push(to_json(e));
  return out;
}
template <class T>
json::Value to_json(const std::optional<T>& v) {
  return v ? to_json(*v) : json::Value();
}

template <class Props, class ForEach>
json::Value props_to_json(const Props& props, ForEach for_each) {
  json::Value out = json::Value::empty_object();
  for_each([&](const AttrInfo& row, auto, auto prop) {
    out.set(std::string(row.doc_key), to_json(props.*prop));
  });
  return out;
}

// Reads one resolved attribute; null stands for none or automatic and is
// refused for every other kind.
template <class T>
Res<T> read_prop_value(const json::Value& v) {
  if constexpr (IsOptional<T>::value) {
    if (v.is_null()) return T{};
  }
  return read_attr_value<T>(v);
}

template <class Props, std::size_t N, class ForEach>
Res<Props> props_from_json(const json::Value& value, ForEach for_each) {
  const json::Object* object = value.as_object();
  const json::Array* array = value.as_array();
  if (!object && !array) return std::unexpected(invalid_type(value, Props::kRecordName));
  Props out;
  std::optional<qw::Error> error;
  std::size_t position = 0;
  for_each([&](const AttrInfo& row, auto, auto prop) {
    const std::size_t i = position++;
    if (error) return;
    const json::Value* v = nullptr;
    if (object) v = object->find(row.doc_key);
    else if (i < array->size()) v = &(*array)[i];
    if (!v) return;
    using T = std::remove_cvref_t<decltype(out.*prop)>;
    Res<T> read = read_prop_value<T>(*v);
    if (!read) {
      error = read.error();
      return;
    }
    out.*prop = std::move(*read);
  });
  if (error) return std::unexpected(*error);
  if (array && array->size() > N)
    return std::unexpected(invalid_length(array->size(), "fewer elements in array"));
  return out;
}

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
    }
    return set_para_attr_by_key(attrs, key, completed);
  }
  return set_para_attr_by_key(attrs, key, value);
}

json::Value char_props_to_json(const CharProps& props) { return props_to_json(props, kForEachChar); }
json::Value para_props_to_json(const ParaProps& props) { return props_to_json(props, kForEachPara); }

Res<CharProps> char_props_from_json(const json::Value& value) {
  return props_from_json<CharProps, kCharAttrTable.size()>(value, kForEachChar);
}
Res<ParaProps> para_props_from_json(const json::Value& value) {
  return props_from_json<ParaProps, kParaAttrTable.size()>(value, kForEachPara);
}

}  // namespace qw::doc
