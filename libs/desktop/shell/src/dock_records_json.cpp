#include "qw/desktop/shell/dock_records_json.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>
#include <utility>

#include "qw/base/json_codec.hpp"

namespace qw::desktop::docking {
namespace {

using json::Value;

// ---- writing ----

Value number(float f, NumberForm form) {
  if (!std::isfinite(f)) return Value(nullptr);
  if (form == NumberForm::Reply) return Value(f);
  // The double nearest the shortest text of the 32-bit value.
  return Value(std::strtod(json::format_f32(f).c_str(), nullptr));
}

Value optional_number(const std::optional<float>& f, NumberForm form) {
  return f ? number(*f, form) : Value(nullptr);
}

Value ids_value(const std::vector<PanelId>& ids) {
  json::Array a;
  a.reserve(ids.size());
  for (const PanelId& p : ids) a.emplace_back(p);
  return Value(std::move(a));
}

Value rect_value(const FloatRect& r, NumberForm form) {
  return Value::array({number(r.x, form), number(r.y, form), number(r.width, form), number(r.height, form)});
}

Value one_member(std::string_view key, Value v) {
  json::Object o;
  o.set(std::string(key), std::move(v));
  return Value(std::move(o));
}

constexpr std::array<std::string_view, 3> kNodeNames = {"Split", "Tabs", "Stack"};
constexpr std::array<std::string_view, 2> kAxisNames = {"Horizontal", "Vertical"};
constexpr std::array<std::string_view, 3> kSizeNames = {"Ratio", "FixedFirst", "FixedSecond"};
constexpr std::array<std::string_view, 2> kPlacementNames = {"Tab", "Split"};
constexpr std::array<std::string_view, 5> kZoneNames = {"Center", "Left", "Right", "Top", "Bottom"};
constexpr std::array<std::string_view, 10> kActionNames = {"Move",   "Float",        "Close",       "Activate",
                                                           "Open",   "OpenAt",       "MoveFloating", "ResizeSplit",
                                                           "SetStackOpen", "ResizeStack"};

// ---- reading ----

std::unexpected<Error> bad_type(const Value& v, std::string_view expected) {
  return std::unexpected<Error>(json::invalid_type(v, expected));
}

Status ok() { return {}; }

Status read_string(const Value& v, PanelId& out) {
  const std::string* s = v.as_string();
  if (!s) return bad_type(v, "a string");
  out = *s;
  return ok();
}

Status read_optional_string(const Value& v, std::optional<PanelId>& out) {
  if (v.is_null()) {
    out.reset();
    return ok();
  }
  PanelId s;
  if (auto r = read_string(v, s); !r) return r;
  out = std::move(s);
  return ok();
}

Status read_bool(const Value& v, bool& out) {
  auto b = v.get_bool();
  if (!b) return bad_type(v, "a boolean");
  out = *b;
  return ok();
}

Status read_f32(const Value& v, float& out) {
  auto d = v.get_f64();
  if (!v.is_number() || !d) return bad_type(v, "f32");
  out = static_cast<float>(*d);
  return ok();
}

Status read_optional_f32(const Value& v, std::optional<float>& out) {
  if (v.is_null()) {
    out.reset();
    return ok();
  }
  float f = 0;
  if (auto r = read_f32(v, f); !r) return r;
  out = f;
  return ok();
}

Status read_usize(const Value& v, std::size_t& out) {
  if (const std::uint64_t* u = v.as_u64()) {
    out = static_cast<std::size_t>(*u);
    return ok();
  }
  if (v.is_i64()) return fail(json::invalid_value(v, "usize"));
  return bad_type(v, "usize");
}

template <class T, class F>
Status read_list(const Value& v, std::vector<T>& out, F read_one) {
  const json::Array* a = v.as_array();
  if (!a) return bad_type(v, "a sequence");
  out.clear();
  out.reserve(a->size());
  for (const Value& e : *a) {
    T x{};
    if (auto r = read_one(e, x); !r) return r;
    out.push_back(std::move(x));
  }
  return ok();
}

Status read_ids(const Value& v, std::vector<PanelId>& out) { return read_list(v, out, read_string); }

// A fixed-length array: its elements read in order, then its length checked.
Status read_fixed(const Value& v, std::size_t n, std::string_view expected,
                  const std::function<Status(std::size_t, const Value&)>& read_at) {
  const json::Array* a = v.as_array();
  if (!a) return bad_type(v, expected);
  for (std::size_t i = 0; i < std::min(n, a->size()); ++i)
    if (auto r = read_at(i, (*a)[i]); !r) return r;
  if (a->size() < n) return fail(json::invalid_length(a->size(), expected));
  if (a->size() > n) return fail(json::invalid_length(a->size(), "fewer elements in array"));
  return ok();
}

Status read_rect(const Value& v, FloatRect& out) {
  float* parts[4] = {&out.x, &out.y, &out.width, &out.height};
  return read_fixed(v, 4, "an array of length 4", [&](std::size_t i, const Value& e) { return read_f32(e, *parts[i]); });
}

// One field of a record: its key, whether an object or an array may leave
// it out, and how its value is read.
struct Field {
  std::string_view key;
  bool may_miss_in_object;
  bool may_miss_in_array;
  std::function<Status(const Value&)> read;
};

Status read_record(const Value& v, std::string_view name, std::span<const Field> fields, bool array_form = true) {
  const std::string struct_text = "struct " + std::string(name);
  if (const json::Object* o = v.as_object()) {
    std::vector<bool> seen(fields.size(), false);
    for (const json::Member& m : *o) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key != m.key) continue;
        if (auto r = fields[i].read(m.value); !r) return r;
        seen[i] = true;
        break;
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!seen[i] && !fields[i].may_miss_in_object) return fail(json::missing_field(fields[i].key));
    return ok();
  }
  const json::Array* a = array_form ? v.as_array() : nullptr;
  if (!a) return bad_type(v, array_form ? std::string_view(struct_text) : std::string_view("struct variant"));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= a->size()) {
      if (fields[i].may_miss_in_array) continue;
      return fail(json::invalid_length(a->size(), json::struct_with_elements(struct_text, fields.size())));
    }
    if (auto r = fields[i].read((*a)[i]); !r) return r;
  }
  if (a->size() > fields.size()) return fail(json::invalid_length(a->size(), "fewer elements in array"));
  return ok();
}

// The body of a struct variant: an object only.
Status read_variant_body(const Value& v, std::span<const Field> fields) {
  if (!v.is_object()) return bad_type(v, "struct variant");
  return read_record(v, "", fields, false);
}

enum class Content : std::uint8_t { unit, newtype, fields };

// An enumeration value: its variant's index and its content (null for a
// bare name).
Result<std::pair<std::size_t, const Value*>, Error> read_enum(const Value& v, std::span<const std::string_view> names,
                                                             const std::function<Content(std::size_t)>& content_of) {
  static const Value kNull;
  const Value* content = nullptr;
  std::string_view name;
  if (const std::string* s = v.as_string()) {
    name = *s;
  } else if (const json::Object* o = v.as_object()) {
    if (o->size() != 1) return fail(json::invalid_value(v, "map with a single key"));
    name = o->begin()->key;
    content = &o->begin()->value;
  } else {
    return fail(json::invalid_type(v, "string or map"));
  }
  auto i = json::match_variant_name(name, names);
  if (!i) return fail(std::move(i.error()));
  switch (content_of(*i)) {
    case Content::unit:
      if (content && !content->is_null()) return fail(json::invalid_type(*content, "unit"));
      return std::pair{*i, &kNull};
    case Content::newtype:
      if (!content) return fail(Error{"invalid type: unit variant, expected newtype variant"});
      return std::pair{*i, content};
    case Content::fields:
      if (!content) return fail(Error{"invalid type: unit variant, expected struct variant"});
      return std::pair{*i, content};
  }
  return fail(Error{"invalid type: unit variant, expected struct variant"});
}

template <std::size_t N>
Result<std::size_t, Error> read_unit_enum(const Value& v, const std::array<std::string_view, N>& names) {
  auto e = read_enum(v, names, [](std::size_t) { return Content::unit; });
  if (!e) return fail(std::move(e.error()));
  return e->first;
}

Status read_zone(const Value& v, Zone& out) {
  auto i = read_unit_enum(v, kZoneNames);
  if (!i) return fail(std::move(i.error()));
  out = static_cast<Zone>(*i);
  return ok();
}

Status read_size(const Value& v, SplitSize& out) {
  auto e = read_enum(v, kSizeNames, [](std::size_t) { return Content::newtype; });
  if (!e) return fail(std::move(e.error()));
  out.kind = static_cast<SplitKind>(e->first);
  return read_f32(*e->second, out.value);
}

Status read_optional_size(const Value& v, std::optional<SplitSize>& out) {
  if (v.is_null()) {
    out.reset();
    return ok();
  }
  SplitSize s;
  if (auto r = read_size(v, s); !r) return r;
  out = s;
  return ok();
}

Status read_placement(const Value& v, Placement& out) {
  auto e = read_enum(v, kPlacementNames, [](std::size_t i) { return i == 0 ? Content::fields : Content::newtype; });
  if (!e) return fail(std::move(e.error()));
  if (e->first == 1) {
    out = Placement::split(Zone::Center);
    return read_zone(*e->second, out.zone);
  }
  out = Placement::tab();
  const Field fields[] = {{"before", true, true, [&](const Value& b) { return read_optional_string(b, out.before); }}};
  return read_variant_body(*e->second, fields);
}

Status read_node(const Value& v, Node& out);

Status read_stack_entry(const Value& v, StackEntry& out) {
  const Field fields[] = {
      {"panel", false, false, [&](const Value& x) { return read_string(x, out.panel); }},
      {"open", false, false, [&](const Value& x) { return read_bool(x, out.open); }},
      {"height", true, false, [&](const Value& x) { return read_optional_f32(x, out.height); }},
  };
  return read_record(v, "StackEntry", fields);
}

Status read_node(const Value& v, Node& out) {
  auto e = read_enum(v, kNodeNames, [](std::size_t) { return Content::fields; });
  if (!e) return fail(std::move(e.error()));
  const Value& body = *e->second;
  switch (e->first) {
    case 0: {
      SplitNode s;
      const Field fields[] = {
          {"axis", false, false,
           [&](const Value& x) -> Status {
             auto i = read_unit_enum(x, kAxisNames);
             if (!i) return fail(std::move(i.error()));
             s.axis = static_cast<SplitAxis>(*i);
             return ok();
           }},
          {"size", false, false, [&](const Value& x) { return read_size(x, s.size); }},
          {"first", false, false, [&](const Value& x) { return read_node(x, *s.first); }},
          {"second", false, false, [&](const Value& x) { return read_node(x, *s.second); }},
      };
      if (auto r = read_variant_body(body, fields); !r) return r;
      out.value = std::move(s);
      return ok();
    }
    case 1: {
      TabsNode t;
      const Field fields[] = {
          {"panels", false, false, [&](const Value& x) { return read_ids(x, t.panels); }},
          {"active", false, false, [&](const Value& x) { return read_usize(x, t.active); }},
      };
      if (auto r = read_variant_body(body, fields); !r) return r;
      out.value = std::move(t);
      return ok();
    }
    default: {
      StackNode k;
      const Field fields[] = {
          {"entries", false, false, [&](const Value& x) { return read_list(x, k.entries, read_stack_entry); }},
      };
      if (auto r = read_variant_body(body, fields); !r) return r;
      out.value = std::move(k);
      return ok();
    }
  }
}

Status read_floating(const Value& v, Floating& out) {
  const Field fields[] = {
      {"panels", false, false, [&](const Value& x) { return read_ids(x, out.panels); }},
      {"active", false, false, [&](const Value& x) { return read_usize(x, out.active); }},
      {"rect", false, false, [&](const Value& x) { return read_rect(x, out.rect); }},
  };
  return read_record(v, "Floating", fields);
}

Status read_layout(const Value& v, DockLayout& out) {
  const Field fields[] = {
      {"root", true, false,
       [&](const Value& x) -> Status {
         if (x.is_null()) {
           out.root.reset();
           return ok();
         }
         Node n;
         if (auto r = read_node(x, n); !r) return r;
         out.root = std::move(n);
         return ok();
       }},
      {"floating", false, false, [&](const Value& x) { return read_list(x, out.floating, read_floating); }},
  };
  return read_record(v, "Rodove", fields);
}

Status read_stack_pair(const Value& v, std::optional<std::pair<bool, std::optional<float>>>& out) {
  if (v.is_null()) {
    out.reset();
    return ok();
  }
  std::pair<bool, std::optional<float>> p{true, std::nullopt};
  auto r = read_fixed(v, 2, "a tuple of size 2", [&](std::size_t i, const Value& e) {
    return i == 0 ? read_bool(e, p.first) : read_optional_f32(e, p.second);
  });
  if (!r) return r;
  out = p;
  return ok();
}

Status read_location(const Value& v, Location& out) {
  const Field fields[] = {
      {"floating", true, false,
       [&](const Value& x) -> Status {
         if (x.is_null()) {
           out.floating.reset();
           return ok();
         }
         FloatRect r;
         if (auto s = read_rect(x, r); !s) return s;
         out.floating = r;
         return ok();
       }},
      {"anchor", true, false, [&](const Value& x) { return read_optional_string(x, out.anchor); }},
      {"placement", false, false, [&](const Value& x) { return read_placement(x, out.placement); }},
      {"size", true, false, [&](const Value& x) { return read_optional_size(x, out.size); }},
      {"stack", true, false, [&](const Value& x) { return read_stack_pair(x, out.stack); }},
      {"sibling", true, true, [&](const Value& x) { return read_ids(x, out.sibling); }},
  };
  return read_record(v, "Location", fields);
}

template <class T, class F>
Res<T> read_whole(const Value& v, F read) {
  T out{};
  if (auto r = read(v, out); !r) return fail(std::move(r.error()));
  return out;
}

// ---- actions ----

Field panel_field(PanelId& p) {
  return {"panel", false, false, [&p](const Value& x) { return read_string(x, p); }};
}

Field rect_field(FloatRect& r) {
  return {"rect", false, false, [&r](const Value& x) { return read_rect(x, r); }};
}

Field placement_field(Placement& p) {
  return {"placement", false, false, [&p](const Value& x) { return read_placement(x, p); }};
}

Field anchor_field(PanelId& a) {
  return {"anchor", false, false, [&a](const Value& x) { return read_string(x, a); }};
}

// A split's path from the root: a list of booleans, true for the second side.
Status read_split_path(const Value& x, std::vector<bool>& path) {
  const json::Array* list = x.as_array();
  if (!list) return bad_type(x, "a sequence");
  path.clear();
  for (const Value& step : *list) {
    bool b = false;
    if (auto r = read_bool(step, b); !r) return r;
    path.push_back(b);
  }
  return ok();
}

// Reads a variant's body into a fresh action of kind A through the fields
// `fields_of` gives for it, and stores the action.
template <class A, class FieldsOf>
Status read_action_body(const Value& body, DockingAction& out, FieldsOf fields_of) {
  A a;
  const auto fields = fields_of(a);
  if (auto r = read_variant_body(body, fields); !r) return r;
  out = std::move(a);
  return ok();
}

// The kind from the variant's name, then its body by the kind's fields.
Status read_action(const Value& v, DockingAction& out) {
  auto e = read_enum(v, kActionNames, [](std::size_t) { return Content::fields; });
  if (!e) return fail(std::move(e.error()));
  const Value& body = *e->second;
  switch (e->first) {
    case 0:
      return read_action_body<action::Move>(body, out, [](action::Move& a) {
        return std::array{panel_field(a.panel), anchor_field(a.anchor), placement_field(a.placement)};
      });
    case 1:
      return read_action_body<action::Float>(
          body, out, [](action::Float& a) { return std::array{panel_field(a.panel), rect_field(a.rect)}; });
    case 2:
      return read_action_body<action::Close>(body, out,
                                             [](action::Close& a) { return std::array{panel_field(a.panel)}; });
    case 3:
      return read_action_body<action::Activate>(body, out,
                                                [](action::Activate& a) { return std::array{panel_field(a.panel)}; });
    case 4:
      return read_action_body<action::Open>(body, out, [](action::Open& a) {
        return std::array{panel_field(a.panel),
                          Field{"anchor", true, true, [&a](const Value& x) { return read_optional_string(x, a.anchor); }}};
      });
    case 5:
      return read_action_body<action::OpenAt>(body, out, [](action::OpenAt& a) {
        return std::array{panel_field(a.panel), anchor_field(a.anchor), placement_field(a.placement)};
      });
    case 6:
      return read_action_body<action::MoveFloating>(
          body, out, [](action::MoveFloating& a) { return std::array{panel_field(a.panel), rect_field(a.rect)}; });
    case 7:
      return read_action_body<action::ResizeSplit>(body, out, [](action::ResizeSplit& a) {
        return std::array{Field{"path", false, false, [&a](const Value& x) { return read_split_path(x, a.path); }},
                          Field{"size", false, false, [&a](const Value& x) { return read_size(x, a.size); }}};
      });
    case 8:
      return read_action_body<action::SetStackOpen>(body, out, [](action::SetStackOpen& a) {
        return std::array{panel_field(a.panel),
                          Field{"open", false, false, [&a](const Value& x) { return read_bool(x, a.open); }}};
      });
    default:
      return read_action_body<action::ResizeStack>(body, out, [](action::ResizeStack& a) {
        return std::array{panel_field(a.panel), Field{"height", true, true, [&a](const Value& x) {
                                                        return read_optional_f32(x, a.height);
                                                      }}};
      });
  }
}

// The declared order of every docking record's keys; a key appears in
// several records only where their orders agree.
constexpr std::array<std::string_view, 18> kKeyOrder = {
    "root", "floating", "anchor", "placement", "axis", "size",   "first", "second", "stack",
    "sibling", "panels", "panel", "open",   "height",    "active", "rect", "entries", "before"};

std::size_t key_rank(std::string_view key) {
  auto it = std::find(kKeyOrder.begin(), kKeyOrder.end(), key);
  return static_cast<std::size_t>(it - kKeyOrder.begin());
}

}  // namespace

std::string_view zone_name(Zone zone) { return kZoneNames[static_cast<std::size_t>(zone)]; }
json::Value zone_to_value(Zone zone) { return Value(zone_name(zone)); }

json::Value split_size_to_value(const SplitSize& size, NumberForm form) {
  return one_member(kSizeNames[static_cast<std::size_t>(size.kind)], number(size.value, form));
}

json::Value placement_to_value(const Placement& placement) {
  if (placement.kind == Placement::Kind::Split) return one_member("Split", zone_to_value(placement.zone));
  return one_member("Tab", Value::object({{"before", placement.before ? Value(*placement.before) : Value(nullptr)}}));
}

json::Value stack_entry_to_value(const StackEntry& e, NumberForm form) {
  return Value::object({{"panel", e.panel}, {"open", e.open}, {"height", optional_number(e.height, form)}});
}

json::Value node_to_value(const Node& node, NumberForm form) {
  if (const SplitNode* s = node.as_split())
    return one_member("Split", Value::object({{"axis", kAxisNames[static_cast<std::size_t>(s->axis)]},
                                              {"size", split_size_to_value(s->size, form)},
                                              {"first", node_to_value(*s->first, form)},
                                              {"second", node_to_value(*s->second, form)}}));
  if (const TabsNode* t = node.as_tabs())
    return one_member("Tabs", Value::object({{"panels", ids_value(t->panels)}, {"active", t->active}}));
  json::Array entries;
  for (const StackEntry& e : node.as_stack()->entries) entries.push_back(stack_entry_to_value(e, form));
  return one_member("Stack", Value::object({{"entries", Value(std::move(entries))}}));
}

json::Value floating_to_value(const Floating& g, NumberForm form) {
  return Value::object({{"panels", ids_value(g.panels)}, {"active", g.active}, {"rect", rect_value(g.rect, form)}});
}

json::Value layout_to_value(const DockLayout& layout, NumberForm form) {
  json::Array groups;
  groups.reserve(layout.floating.size());
  for (const Floating& g : layout.floating) groups.push_back(floating_to_value(g, form));
  return Value::object({{"root", layout.root ? node_to_value(*layout.root, form) : Value(nullptr)},
                        {"floating", Value(std::move(groups))}});
}

json::Value location_to_value(const Location& l, NumberForm form) {
  Value stack(nullptr);
  if (l.stack) stack = Value::array({Value(l.stack->first), optional_number(l.stack->second, form)});
  return Value::object({{"floating", l.floating ? rect_value(*l.floating, form) : Value(nullptr)},
                        {"anchor", l.anchor ? Value(*l.anchor) : Value(nullptr)},
                        {"placement", placement_to_value(l.placement)},
                        {"size", l.size ? split_size_to_value(*l.size, form) : Value(nullptr)},
                        {"stack", std::move(stack)},
                        {"sibling", ids_value(l.sibling)}});
}

json::Value docking_action_to_value(const DockingAction& a, NumberForm form) {
  const std::string_view name = kActionNames[a.index()];
  Value body = std::visit(
      [&](const auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, action::Move> || std::is_same_v<T, action::OpenAt>)
          return Value::object({{"panel", x.panel}, {"anchor", x.anchor}, {"placement", placement_to_value(x.placement)}});
        else if constexpr (std::is_same_v<T, action::Float> || std::is_same_v<T, action::MoveFloating>)
          return Value::object({{"panel", x.panel}, {"rect", rect_value(x.rect, form)}});
        else if constexpr (std::is_same_v<T, action::Close> || std::is_same_v<T, action::Activate>)
          return Value::object({{"panel", x.panel}});
        else if constexpr (std::is_same_v<T, action::Open>)
          return Value::object({{"panel", x.panel}, {"anchor", x.anchor ? Value(*x.anchor) : Value(nullptr)}});
        else if constexpr (std::is_same_v<T, action::ResizeSplit>) {
          json::Array path;
          for (bool b : x.path) path.emplace_back(b);
          return Value::object({{"path", Value(std::move(path))}, {"size", split_size_to_value(x.size, form)}});
        } else if constexpr (std::is_same_v<T, action::SetStackOpen>)
          return Value::object({{"panel", x.panel}, {"open", x.open}});
        else
          return Value::object({{"panel", x.panel}, {"height", optional_number(x.height, form)}});
      },
      a);
  return one_member(name, std::move(body));
}

Res<DockLayout> layout_from_value(const json::Value& v) { return read_whole<DockLayout>(v, read_layout); }
Res<Node> node_from_value(const json::Value& v) { return read_whole<Node>(v, read_node); }
Res<Location> location_from_value(const json::Value& v) { return read_whole<Location>(v, read_location); }
Res<Placement> placement_from_value(const json::Value& v) { return read_whole<Placement>(v, read_placement); }
Res<DockingAction> docking_action_from_value(const json::Value& v) { return read_whole<DockingAction>(v, read_action); }

Res<std::map<PanelId, Location>> hidden_places_from_value(const json::Value& v) {
  const json::Object* o = v.as_object();
  if (!o) return fail(json::invalid_type(v, "a map"));
  std::map<PanelId, Location> out;
  for (const json::Member& m : *o) {
    auto l = location_from_value(m.value);
    if (!l) return fail(std::move(l.error()));
    out.emplace(m.key, std::move(*l));
  }
  return out;
}

json::Value hidden_places_to_value(const std::map<PanelId, Location>& places, NumberForm form) {
  json::Object o;
  for (const auto& [panel, where] : places) o.set(panel, location_to_value(where, form));
  return Value(std::move(o));
}

void repair_stored_docking_entries(json::Value& state, std::vector<std::string>* dropped) {
  json::Object* o = state.as_object();
  if (!o) return;
  if (Value* layout = o->find("docking"); layout && !layout->is_null()) {
    if (auto r = layout_from_value(*layout); !r) {
      if (dropped) dropped->push_back("docking: " + r.error().message);
      o->erase("docking");
    }
  }
  Value* hidden = o->find("dockingHidden");
  if (!hidden) return;
  json::Object* places = hidden->as_object();
  if (!places) {
    if (dropped) dropped->push_back("dockingHidden: " + json::invalid_type(*hidden, "a map").message);
    o->erase("dockingHidden");
    return;
  }
  std::vector<std::string> bad;
  for (const json::Member& m : places->members()) {
    if (auto r = location_from_value(m.value); !r) {
      if (dropped) dropped->push_back("dockingHidden." + m.key + ": " + r.error().message);
      bad.push_back(m.key);
    }
  }
  for (const std::string& key : bad) places->erase(key);
}

void write_docking_value(json::Writer& w, const Value& v) {
  if (const json::Array* a = v.as_array()) {
    w.begin_array();
    for (const Value& e : *a) write_docking_value(w, e);
    w.end_array();
    return;
  }
  const json::Object* o = v.as_object();
  if (!o) {
    w.value(v);
    return;
  }
  std::vector<const json::Member*> members;
  for (const json::Member& m : *o) members.push_back(&m);
  // Members come in byte order; a stable sort by rank keeps it among equals.
  std::stable_sort(members.begin(), members.end(),
                   [](const json::Member* x, const json::Member* y) { return key_rank(x->key) < key_rank(y->key); });
  w.begin_object();
  for (const json::Member* m : members) {
    w.key(m->key);
    write_docking_value(w, m->value);
  }
  w.end_object();
}

}  // namespace qw::desktop::docking
