#include "qw/doc/attr_read.hpp"

#include <cmath>
#include <limits>

namespace qw::doc {

// ---- error texts ----

qw::Error invalid_type(const json::Value& found, std::string_view expected) {
  return {"invalid type: " + json::describe(found) + ", expected " + std::string(expected)};
}

qw::Error invalid_value(const json::Value& found, std::string_view expected) {
  return {"invalid value: " + json::describe(found) + ", expected " + std::string(expected)};
}

qw::Error invalid_length(std::size_t n, std::string_view expected) {
  return {"invalid length " + std::to_string(n) + ", expected " + std::string(expected)};
}

qw::Error missing_field(std::string_view key) {
  return {"missing field `" + std::string(key) + "`"};
}

qw::Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(name) + "`, expected ";
  if (names.size() == 2) {
    out += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    out += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) out += ", ";
      out += "`" + std::string(names[i]) + "`";
    }
  }
  return {out};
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

std::string capitalised(std::string_view name) { return capitalised_kind_name(name); }

}  // namespace

// ---- small values ----

Res<double> read_f64(const json::Value& v) {
  if (auto d = v.get_f64()) return *d;
  return fail_with<double>(invalid_type(v, "f64"));
}

Res<float> read_f32(const json::Value& v) {
  if (auto d = v.get_f64()) return static_cast<float>(*d);
  return fail_with<float>(invalid_type(v, "f32"));
}

Res<std::uint32_t> read_u32(const json::Value& v) {
  if (const auto* u = v.as_u64()) {
    if (*u > std::numeric_limits<std::uint32_t>::max())
      return fail_with<std::uint32_t>(invalid_value(v, "u32"));
    return static_cast<std::uint32_t>(*u);
  }
  if (v.as_i64()) return fail_with<std::uint32_t>(invalid_value(v, "u32"));
  return fail_with<std::uint32_t>(invalid_type(v, "u32"));
}

Res<bool> read_bool(const json::Value& v) {
  if (auto b = v.get_bool()) return *b;
  return fail_with<bool>(invalid_type(v, "a boolean"));
}

Res<std::string> read_string(const json::Value& v) {
  if (const auto* s = v.as_string()) return *s;
  return fail_with<std::string>(invalid_type(v, "a string"));
}

Res<TextList> read_string_list(const json::Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return fail_with<TextList>(invalid_type(v, "a sequence"));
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
  if (!a) return fail_with<FourNumbers>(invalid_type(v, "an array of length 4"));
  FourNumbers out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i >= a->size()) return fail_with<FourNumbers>(invalid_length(i, "an array of length 4"));
    QW_TRY(d, read_f64((*a)[i]));
    out[i] = d;
  }
  if (a->size() > 4) return fail_with<FourNumbers>(invalid_length(a->size(), "fewer elements in array"));
  return out;
}

Res<std::optional<double>> read_optional_number(const json::Value& v) {
  if (v.is_null()) return std::optional<double>{};
  QW_TRY(d, read_f64(v));
  return std::optional<double>{d};
}

Res<std::optional<std::uint32_t>> read_optional_count(const json::Value& v) {
  if (v.is_null()) return std::optional<std::uint32_t>{};
  QW_TRY(n, read_u32(v));
  return std::optional<std::uint32_t>{n};
}

// ---- enumerations ----

Res<std::size_t> read_enum_index(const json::Value& v, std::span<const std::string_view> names) {
  auto lookup = [&](std::string_view name) -> Res<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return fail_with<std::size_t>(unknown_variant(name, names));
  };
  if (const auto* s = v.as_string()) return lookup(*s);
  if (const json::Object* o = v.as_object()) {
    if (o->size() != 1) return fail_with<std::size_t>(invalid_value(v, "map with a single key"));
    const json::Member& m = o->members().front();
    QW_TRY(i, lookup(m.key));  // the name is examined before the value
    if (!m.value.is_null()) return fail_with<std::size_t>(invalid_type(m.value, "unit"));
    return i;
  }
  return fail_with<std::size_t>(invalid_type(v, "string or map"));
}

namespace {

// An adjacently tagged setting: tag "kind" plus one content member. Kinds
// with a payload are listed by `has_payload`; `read_payload` reads it into
// the result.
template <class T, class HasPayload, class ReadPayload>
Res<T> read_tagged(const json::Value& v, HasPayload has_payload, ReadPayload read_payload) {
  using Kind = typename T::Kind;
  const auto names = enum_names<Kind>();
  const std::string type_name =
      std::string(T::kRecordName.substr(T::kRecordName.rfind(' ') + 1));

  auto finish = [&](std::size_t index, const json::Value* content) -> Res<T> {
    T out{};
    out.kind = static_cast<Kind>(index);
    if (has_payload(out.kind)) {
      if (!content) return fail_with<T>(missing_field(T::kPayloadKey));
      if (auto e = read_payload(out, *content); !e) return std::unexpected(e.error());
      return out;
    }
    if (content && !content->is_null())
      return fail_with<T>(
          invalid_type(*content, "unit variant " + type_name + "::" + capitalised(names[index])));
    return out;
  };

  if (const json::Object* o = v.as_object()) {
    const json::Value* tag = o->find("kind");
    if (!tag) return fail_with<T>(missing_field("kind"));
    QW_TRY(index, read_enum_index(*tag, names));
    return finish(index, o->find(T::kPayloadKey));
  }
  if (const json::Array* a = v.as_array()) {
    if (a->empty()) return fail_with<T>(invalid_length(0, T::kRecordName));
    const json::Value& tag = (*a)[0];
    const std::string* name = tag.as_string();
    if (!name) return fail_with<T>(invalid_type(tag, "variant identifier"));
    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == *name) index = i;
    if (index == names.size()) return fail_with<T>(unknown_variant(*name, names));
    if (a->size() < 2) return fail_with<T>(invalid_length(1, T::kRecordName));
    QW_TRY(out, finish(index, &(*a)[1]));
    if (a->size() > 2) return fail_with<T>(invalid_length(a->size(), "fewer elements in array"));
    return out;
  }
  return fail_with<T>(invalid_type(v, T::kRecordName));
}

}  // namespace

Res<Kerning> read_kerning(const json::Value& v) {
  return read_tagged<Kerning>(
      v, [](Kerning::Kind k) { return k == Kerning::Kind::kManual; },
      [](Kerning& out, const json::Value& c) -> qw::Status {
        QW_TRY(d, read_f64(c));
        out.value = d;
        return {};
      });
}

Res<Leading> read_leading(const json::Value& v) {
  return read_tagged<Leading>(
      v, [](Leading::Kind k) { return k == Leading::Kind::kPoints; },
      [](Leading& out, const json::Value& c) -> qw::Status {
        QW_TRY(d, read_f64(c));
        out.value = d;
        return {};
      });
}

Res<NestedUntil> read_nested_until(const json::Value& v) {
  return read_tagged<NestedUntil>(
      v, [](NestedUntil::Kind k) { return k == NestedUntil::Kind::kChars; },
      [](NestedUntil& out, const json::Value& c) -> qw::Status {
        QW_TRY(s, read_string(c));
        out.chars = std::move(s);
        return {};
      });
}

Res<SpanColumns> read_span_columns(const json::Value& v) {
  return read_tagged<SpanColumns>(
      v, [](SpanColumns::Kind k) { return k != SpanColumns::Kind::kSingle; },
      [](SpanColumns& out, const json::Value& c) -> qw::Status {
        QW_TRY(n, read_u32(c));
        out.columns = n;
        return {};
      });
}

// ---- records ----

namespace {

// A plain record read member by member from an object (by name) or an
// array (by position). `fields` lists the member names in field order;
// `read_field(out, i, value)` reads field i. `required` fields must be
// present.
template <class T, std::size_t N, class ReadField>
Res<T> read_record(const json::Value& v, const std::array<std::string_view, N>& fields,
                   std::size_t required, T out, ReadField read_field) {
  if (const json::Object* o = v.as_object()) {
    // Members in key order: the value tree keeps its members sorted.
    std::array<bool, N> seen{};
    for (const json::Member& m : *o) {
      for (std::size_t i = 0; i < N; ++i) {
        if (fields[i] != m.key) continue;
        if (auto e = read_field(out, i, m.value); !e) return std::unexpected(e.error());
        seen[i] = true;
      }
    }
    for (std::size_t i = 0; i < required; ++i)
      if (!seen[i]) return fail_with<T>(missing_field(fields[i]));
    return out;
  }
  if (const json::Array* a = v.as_array()) {
    if (a->size() < required)
      return fail_with<T>(invalid_length(a->size(), std::string(T::kRecordName) + " with " +
                                                        std::to_string(N) + " elements"));
    for (std::size_t i = 0; i < N && i < a->size(); ++i)
      if (auto e = read_field(out, i, (*a)[i]); !e) return std::unexpected(e.error());
    if (a->size() > N) return fail_with<T>(invalid_length(a->size(), "fewer elements in array"));
    return out;
  }
  return fail_with<T>(invalid_type(v, T::kRecordName));
}

template <class T, class Reader>
Res<std::vector<T>> read_list(const json::Value& v, Reader reader) {
  const json::Array* a = v.as_array();
  if (!a) return fail_with<std::vector<T>>(invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(a->size());
  for (const json::Value& e : *a) {
    QW_TRY(item, reader(e));
    out.push_back(std::move(item));
  }
  return out;
}

qw::Status set_f64(double& f, const json::Value& v) {
  QW_TRY(d, read_f64(v));
  f = d;
  return {};
}
qw::Status set_f32(float& f, const json::Value& v) {
  QW_TRY(d, read_f32(v));
  f = d;
  return {};
}
qw::Status set_u32(std::uint32_t& f, const json::Value& v) {
  QW_TRY(n, read_u32(v));
  f = n;
  return {};
}
qw::Status set_bool(bool& f, const json::Value& v) {
  QW_TRY(b, read_bool(v));
  f = b;
  return {};
}
qw::Status set_string(std::string& f, const json::Value& v) {
  QW_TRY(s, read_string(v));
  f = std::move(s);
  return {};
}

}  // namespace

Res<Rule> read_rule(const json::Value& v) {
  static constexpr std::array<std::string_view, 8> kFields = {
      "on", "weight", "color", "tint", "columnWidth", "offset", "leftIndent", "rightIndent"};
  return read_record(v, kFields, 0, Rule{}, [](Rule& r, std::size_t i, const json::Value& x) {
    switch (i) {
      case 0: return set_bool(r.on, x);
      case 1: return set_f64(r.weight, x);
      case 2: return set_string(r.color, x);
      case 3: return set_f32(r.tint, x);
      case 4: return set_bool(r.column_width, x);
      case 5: return set_f64(r.offset, x);
      case 6: return set_f64(r.left_indent, x);
      default: return set_f64(r.right_indent, x);
    }
  });
}

json::Value rule_to_json(const Rule& rule) {
  json::Value out = json::Value::empty_object();
  out.set("on", rule.on);
  out.set("weight", rule.weight);
  out.set("color", rule.color);
  out.set("tint", rule.tint);
  out.set("columnWidth", rule.column_width);
  out.set("offset", rule.offset);
  out.set("leftIndent", rule.left_indent);
  out.set("rightIndent", rule.right_indent);
  return out;
}

Res<Kinsoku> read_kinsoku(const json::Value& v) {
  static constexpr std::array<std::string_view, 5> kFields = {"name", "noStart", "noEnd",
                                                              "inseparable", "hanging"};
  return read_record(v, kFields, 0, Kinsoku{}, [](Kinsoku& k, std::size_t i, const json::Value& x) {
    switch (i) {
      case 0: return set_string(k.name, x);
      case 1: return set_string(k.no_start, x);
      case 2: return set_string(k.no_end, x);
      case 3: return set_string(k.inseparable, x);
      default: return set_string(k.hanging, x);
    }
  });
}

Res<std::optional<Kinsoku>> read_optional_kinsoku(const json::Value& v) {
  if (v.is_null()) return std::optional<Kinsoku>{};
  QW_TRY(k, read_kinsoku(v));
  return std::optional<Kinsoku>{std::move(k)};
}

Res<NestedStyle> read_nested_style(const json::Value& v) {
  static constexpr std::array<std::string_view, 4> kFields = {"style", "through", "count", "until"};
  return read_record(v, kFields, 0, NestedStyle{},
                     [](NestedStyle& s, std::size_t i, const json::Value& x) -> qw::Status {
                       switch (i) {
                         case 0: return set_string(s.style, x);
                         case 1: return set_bool(s.through, x);
                         case 2: return set_u32(s.count, x);
                         default: {
                           QW_TRY(u, read_nested_until(x));
                           s.until = std::move(u);
                           return {};
                         }
                       }
                     });
}

Res<NestedLineStyle> read_nested_line_style(const json::Value& v) {
  static constexpr std::array<std::string_view, 2> kFields = {"style", "lines"};
  return read_record(v, kFields, 0, NestedLineStyle{},
                     [](NestedLineStyle& s, std::size_t i, const json::Value& x) {
                       return i == 0 ? set_string(s.style, x) : set_u32(s.lines, x);
                     });
}

Res<GrepStyle> read_grep_style(const json::Value& v) {
  static constexpr std::array<std::string_view, 2> kFields = {"style", "pattern"};
  return read_record(v, kFields, 0, GrepStyle{},
                     [](GrepStyle& s, std::size_t i, const json::Value& x) {
                       return i == 0 ? set_string(s.style, x) : set_string(s.pattern, x);
                     });
}

Res<TabStop> read_tab_stop(const json::Value& v) {
  static constexpr std::array<std::string_view, 4> kFields = {"position", "align", "leader",
                                                              "alignOn"};
  return read_record(v, kFields, 1, TabStop{},
                     [](TabStop& t, std::size_t i, const json::Value& x) -> qw::Status {
                       switch (i) {
                         case 0: return set_f64(t.position, x);
                         case 1: {
                           QW_TRY(a, read_enum<TabAlign>(x));
                           t.align = a;
                           return {};
                         }
                         case 2: return set_string(t.leader, x);
                         default: return set_string(t.align_on, x);
                       }
                     });
}

Res<std::vector<NestedStyle>> read_nested_styles(const json::Value& v) {
  return read_list<NestedStyle>(v, read_nested_style);
}
Res<std::vector<NestedLineStyle>> read_nested_line_styles(const json::Value& v) {
  return read_list<NestedLineStyle>(v, read_nested_line_style);
}
Res<std::vector<GrepStyle>> read_grep_styles(const json::Value& v) {
  return read_list<GrepStyle>(v, read_grep_style);
}
Res<std::vector<TabStop>> read_tab_stops(const json::Value& v) {
  return read_list<TabStop>(v, read_tab_stop);
}

}  // namespace qw::doc
