// What `describe` lists a call as taking, read from the schema it shows,
// and the values a member whose handler reads its form itself is probed
// with: every JSON type, its bounds and one past each, a fraction where a
// whole number is wanted, its words and one that is none, a list of each
// count and element, a record's members of another type.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "harness_internal.hpp"
#include "qw/base/utf8.hpp"

namespace qw::commands::harness {
namespace {

using engine::DeclaredType;

bool of_schema_type(std::string_view type, const json::Value& v) {
  if (type == "null") return v.is_null();
  if (type == "boolean") return v.is_bool();
  if (type == "integer") return v.is_integer();
  if (type == "number") return v.is_number();
  if (type == "string") return v.is_string();
  if (type == "array") return v.is_array();
  if (type == "object") return v.is_object();
  return false;
}

// The sides of a number's range the schema's description says the command
// brings a number past back to the bound ("clamped to at least 0 pt",
// "clamped to 1..216"): below, above.
std::pair<bool, bool> clamped_sides(const json::Object& schema) {
  const json::Value* words = schema.find("description");
  const std::string* text = words ? words->as_string() : nullptr;
  if (!text || !text->starts_with("clamped to ")) return {false, false};
  const std::string_view rest = std::string_view(*text).substr(11);
  if (rest.starts_with("at least")) return {true, false};
  if (rest.starts_with("at most")) return {false, true};
  return {true, true};
}

// A word as an enumeration that folds compares it: letter case, spaces,
// hyphens and underscores aside.
std::string folded(std::string_view word) {
  std::string out;
  for (char c : word)
    if (c != ' ' && c != '-' && c != '_') out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return out;
}

// Values equal as JSON compares them: a number by its value, whichever
// form it is held in.
bool same(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) return *a.get_f64() == *b.get_f64();
  return a == b;
}

std::string shown(const json::Value& v) { return json::to_compact(v).value_or("?"); }

}  // namespace

std::optional<std::string> schema_refusal(const json::Value& schema, const json::Value& v, const std::string& path) {
  const json::Object* s = schema.as_object();
  if (!s) return std::nullopt;
  if (const json::Value* any = s->find("anyOf"); any && any->is_array()) {
    std::optional<std::string> first;
    for (const json::Value& form : *any->as_array()) {
      std::optional<std::string> fault = schema_refusal(form, v, path);
      if (!fault) return std::nullopt;
      if (!first) first = std::move(fault);
    }
    return first;
  }
  const std::string at = path.empty() ? std::string("the call") : fmt::format("`{}`", path);
  if (const json::Value* c = s->find("const"); c && !same(*c, v)) return fmt::format("{} is not {}", at, shown(*c));
  if (const json::Value* type = s->find("type")) {
    bool taken = false;
    if (const std::string* one = type->as_string()) taken = of_schema_type(*one, v);
    else if (const json::Array* some = type->as_array())
      for (const json::Value& t : *some) taken = taken || (t.is_string() && of_schema_type(*t.as_string(), v));
    if (!taken) return fmt::format("{} {} is not of type {}", at, shown(v), shown(*type));
  }
  if (const json::Value* words = s->find("enum"); words && words->is_array()) {
    const json::Value* description = s->find("description");
    const bool folds = description && description->as_string() &&
                       description->as_string()->starts_with("letter case, spaces, hyphens and underscores aside");
    bool taken = false;
    for (const json::Value& w : *words->as_array())
      taken = taken || same(w, v) ||
              (folds && v.is_string() && w.is_string() && folded(*w.as_string()) == folded(*v.as_string()));
    if (!taken) return fmt::format("{} {} is none of {}", at, shown(v), shown(*words));
  }
  if (v.is_number()) {
    const double n = *v.get_f64();
    const auto [below, above] = clamped_sides(*s);
    if (const json::Value* m = s->find("minimum"); m && m->is_number() && n < *m->get_f64() && !below)
      return fmt::format("{} {} is below {}", at, shown(v), shown(*m));
    if (const json::Value* m = s->find("maximum"); m && m->is_number() && n > *m->get_f64() && !above)
      return fmt::format("{} {} is above {}", at, shown(v), shown(*m));
  }
  if (const std::string* text = v.as_string()) {
    const std::size_t chars = utf8::count_chars(*text);
    if (const json::Value* m = s->find("minLength"); m && m->is_number() && chars < *m->get_u64())
      return fmt::format("{} is shorter than {} characters", at, shown(*m));
    if (const json::Value* m = s->find("maxLength"); m && m->is_number() && chars > *m->get_u64())
      return fmt::format("{} is longer than {} characters", at, shown(*m));
  }
  if (const json::Array* a = v.as_array()) {
    if (const json::Value* m = s->find("minItems"); m && m->is_number() && a->size() < *m->get_u64())
      return fmt::format("{} has fewer than {} elements", at, shown(*m));
    if (const json::Value* m = s->find("maxItems"); m && m->is_number() && a->size() > *m->get_u64())
      return fmt::format("{} has more than {} elements", at, shown(*m));
    if (const json::Value* items = s->find("items"))
      for (std::size_t i = 0; i < a->size(); ++i)
        if (std::optional<std::string> fault = schema_refusal(*items, (*a)[i], fmt::format("{}[{}]", path, i)))
          return fault;
  }
  if (const json::Object* o = v.as_object()) {
    const json::Value* properties = s->find("properties");
    const json::Object* declared = properties ? properties->as_object() : nullptr;
    const json::Value* additional = s->find("additionalProperties");
    const bool closed = additional && additional->is_bool() && !*additional->get_bool();
    const std::string prefix = path.empty() ? std::string() : path + ".";
    // A member given as null where its schema takes no null is left out,
    // as the gate reads it.
    const auto left_out = [&](const json::Value* given, const json::Value* member) {
      return !given || (given->is_null() && member && schema_refusal(*member, *given, {}));
    };
    for (const json::Member& m : *o) {
      const json::Value* member = declared ? declared->find(m.key) : nullptr;
      if (!member) {
        if (closed) return fmt::format("`{}{}` is no key it lists", prefix, m.key);
        continue;
      }
      if (left_out(&m.value, member)) continue;
      if (std::optional<std::string> fault = schema_refusal(*member, m.value, prefix + m.key)) return fault;
    }
    if (const json::Value* required = s->find("required"); required && required->is_array())
      for (const json::Value& key : *required->as_array())
        if (const std::string* name = key.as_string();
            name && left_out(o->find(*name), declared ? declared->find(*name) : nullptr))
          return fmt::format("`{}{}` is required", prefix, *name);
  }
  return std::nullopt;
}

const json::Value* member_schema(const json::Value& schema, std::string_view path, bool& required) {
  const json::Value* at = &schema;
  required = true;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    const bool list = head.ends_with("[]");
    if (list) head.remove_suffix(2);
    // A record given in one of several forms: the form that lists members.
    const json::Value* record = at;
    if (const json::Value* any = at->as_object() ? at->as_object()->find("anyOf") : nullptr; any && any->is_array())
      for (const json::Value& form : *any->as_array())
        if (form.as_object() && form.as_object()->find("properties")) record = &form;
    const json::Object* o = record->as_object();
    const json::Value* properties = o ? o->find("properties") : nullptr;
    const json::Value* member = properties && properties->as_object() ? properties->as_object()->find(head) : nullptr;
    if (!member) return nullptr;
    bool listed = false;
    if (const json::Value* names = o->find("required"); names && names->is_array())
      for (const json::Value& n : *names->as_array()) listed = listed || (n.as_string() && *n.as_string() == head);
    required = required && listed;
    at = member;
    if (list) {
      const json::Object* a = at->as_object();
      at = a ? a->find("items") : nullptr;
      if (!at) return nullptr;
      required = false;
    }
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return at;
}

std::vector<json::Value> member_probes(const engine::ParamDecl& d) {
  std::vector<json::Value> out = {json::Value(true), json::Value(std::uint64_t{7}), json::Value(-7.0),
                                  json::Value(2.5),  json::Value("x"),              json::Value::empty_array(),
                                  json::Value::empty_object(), json::Value()};
  const bool whole = d.type == DeclaredType::kInteger || d.element == DeclaredType::kInteger;
  const auto number = [&](double n) {
    if (whole && n >= 0 && n < 1.8e19) return json::Value(static_cast<std::uint64_t>(n));
    if (whole && n < 0 && n > -9.2e18) return json::Value(static_cast<std::int64_t>(n));
    return json::Value(n);
  };
  // A real number a millionth past a bound (of the bound, or of 1 at 0):
  // the next double is subnormal at 0 and rounds back to the bound where a
  // 32-bit float keeps it.
  const auto past = [](double bound) { return std::max(1e-6, std::abs(bound) * 1e-6); };
  // Its bounds, and the nearest numbers past them; a fraction where whole.
  std::vector<json::Value> numbers;
  if (std::isfinite(d.minimum)) {
    numbers.push_back(number(d.minimum));
    numbers.push_back(number(whole ? d.minimum - 1 : d.minimum - past(d.minimum)));
    if (whole) numbers.push_back(json::Value(d.minimum + 0.5));
  }
  if (std::isfinite(d.maximum)) {
    numbers.push_back(number(d.maximum));
    numbers.push_back(number(whole ? d.maximum + 1 : d.maximum + past(d.maximum)));
  }
  if (whole && !std::isfinite(d.minimum) && !std::isfinite(d.maximum)) numbers.push_back(json::Value(-2.5));
  const bool listed = d.type == DeclaredType::kArray || (d.type == DeclaredType::kAny && d.element != DeclaredType::kAny);
  for (const json::Value& n : numbers) {
    if (d.type != DeclaredType::kArray) out.push_back(n);
    if (listed) out.push_back(json::Value::array({n}));
  }
  // Its words, and one that is none of them.
  if (!d.values.empty()) {
    out.emplace_back(std::string(d.values.front()));
    out.emplace_back("zzNone");
    if (listed) out.push_back(json::Value::array({json::Value(std::string(d.values.front()))}));
  }
  // A list of each kind of element, and of a count one short of and one
  // past what it takes.
  if (d.type == DeclaredType::kArray || d.type == DeclaredType::kAny) {
    for (const json::Value& e : {json::Value(true), json::Value(std::uint64_t{3}), json::Value(2.5), json::Value("x"),
                                 json::Value::empty_array(), json::Value::empty_object(), json::Value()})
      out.push_back(json::Value::array({e}));
    const json::Value element = d.element == DeclaredType::kString ? json::Value("x")
                                : d.element == DeclaredType::kObject ? json::Value::empty_object()
                                : d.element == DeclaredType::kBool   ? json::Value(true)
                                : std::isfinite(d.minimum)           ? number(d.minimum)
                                                                     : json::Value(std::uint64_t{1});
    const auto of_count = [&](std::size_t n) {
      json::Array a(n, element);
      return json::Value(std::move(a));
    };
    if (d.items.minimum > 0) {
      out.push_back(of_count(d.items.minimum - 1));
      out.push_back(of_count(d.items.minimum));
    }
    if (d.items.maximum > 0) out.push_back(of_count(std::size_t{d.items.maximum} + 1));
  }
  // A record's members each of another type, and a key it lacks.
  if (!d.members.empty()) {
    for (const engine::ParamDecl& m : d.members)
      for (const json::Value& wrong : {json::Value(true), json::Value("x"), json::Value(std::uint64_t{7})})
        out.push_back(json::Value::object({{std::string(m.name), wrong}}));
    out.push_back(json::Value::object({{"zzNone", json::Value(std::uint64_t{1})}}));
  }
  return out;
}

}  // namespace qw::commands::harness
