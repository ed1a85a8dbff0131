/*
 * Checks saved docking state held as JSON, removes what does not fit, and writes docking values
 * with their keys in a set order. Small checks for strings, numbers and names are combined by
 * check_members, required and nullable into checks of whole records, and check_node calls itself
 * for the two halves of a split. A check returns the first error it meets and changes nothing.
 * sanitize_docking_json runs the two public checks on a state object and erases what fails;
 * write_docking_value does not depend on them and writes whatever value it is given.
 */
#include "qw/desktop/shell/docking_json.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "qw/base/json_codec.hpp"

namespace qw::desktop {
namespace {

using json::Value;

Status ok() { return {}; }

std::unexpected<Error> invalid(const Value& v, std::string_view expected) {
  return std::unexpected<Error>(json::invalid_type(v, expected));
}

// A required member (or, with `nullable`, one that may be missing or null).
Result<const Value*, Error> member(const Value& record, std::string_view key, bool nullable) {
  // A null pointer comes back only when `nullable` is set, so callers that pass false may
  // dereference the result at once. A required member holding JSON null is returned as it stands
  // and then fails its own type check, instead of being reported as missing.
  const Value* m = record.find(key);
  if (!m && !nullable) return fail(json::missing_field(key));
  if (m && m->is_null() && nullable) return nullptr;
  return m;
}

Status check_ids(const Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return invalid(v, "a sequence");
  for (const Value& e : *a)
    if (!e.is_string()) return invalid(e, "a string");
  return ok();
}

Status check_number(const Value& v) { return v.is_number() ? ok() : invalid(v, "f32"); }

// Takes unsigned whole numbers, so -1 and 1.5 are refused. The number is not compared with the
// length of the list it points into.
Status check_index(const Value& v) { return v.is_u64() ? ok() : invalid(v, "usize"); }

// Neither the order nor the sign of the numbers is looked at: [0, 0, 300, 200] passes, while [0,
// 0, 300] fails by its length.
Status check_rect(const Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return invalid(v, "an array of length 4");
  if (a->size() != 4) return fail(json::invalid_length(a->size(), "an array of length 4"));
  for (const Value& e : *a)
    if (auto r = check_number(e); !r) return r;
  return ok();
}

// {"Case": value}: the one member and the index of its name.
Result<std::pair<std::size_t, const Value*>, Error> one_case(const Value& v, std::span<const std::string_view> names,
                                                            std::string_view what) {
  // An object with no member or with two names no single case, so the size is settled before
  // begin() is read. The returned pointer leads into `v`, which must outlive the result.
  const json::Object* o = v.as_object();
  if (!o) return fail(json::invalid_type(v, what));
  if (o->size() != 1) return fail(json::invalid_length(o->size(), what));
  const json::Member& m = *o->begin();
  auto i = json::match_variant_name(m.key, names);
  if (!i) return fail(std::move(i.error()));
  return std::pair{*i, &m.value};
}

constexpr std::array<std::string_view, 3> kSizeCases = {"Ratio", "FixedFirst", "FixedSecond"};
// The order matters: check_node switches on the position, 0 for Split, 1 for Tabs and the rest for
// Stack. A name moved or added here needs the same change there, or a body is checked against the
// wrong record.
constexpr std::array<std::string_view, 3> kNodeCases = {"Split", "Tabs", "Stack"};
constexpr std::array<std::string_view, 2> kAxes = {"Horizontal", "Vertical"};
constexpr std::array<std::string_view, 2> kPlacementCases = {"Tab", "Split"};
constexpr std::array<std::string_view, 5> kZones = {"Center", "Left", "Right", "Top", "Bottom"};

// Each case carries one number, whose range is not checked: {"Ratio": 0.5} and {"FixedFirst": 240}
// both pass.
Status check_size(const Value& v) {
  auto c = one_case(v, kSizeCases, "enum SplitSize");
  if (!c) return fail(std::move(c.error()));
  return check_number(*c->second);
}

Status check_name(const Value& v, std::span<const std::string_view> names, std::string_view what) {
  if (!v.is_string()) return invalid(v, what);
  if (auto i = json::match_variant_name(*v.as_string(), names); !i) return fail(std::move(i.error()));
  return ok();
}

// Each required member is checked by its function.
template <class... Checks>
Status check_members(const Value& record, std::string_view what, Checks... checks) {
  if (!record.is_object()) return invalid(record, what);
  // Checks run in the order they are passed, so that order decides which of several errors is
  // reported. Members that no check names are passed over, and an extra key does not spoil a
  // record. Wrapping in std::function gives lambdas of different types one type to loop over.
  for (const auto& check : std::initializer_list<std::function<Status(const Value&)>>{checks...})
    if (auto r = check(record); !r) return r;
  return ok();
}

// The key is captured as a view, so its text must outlive the returned lambda, as a string literal
// does.
template <class F>
auto required(std::string_view key, F check) {
  return [key, check](const Value& record) -> Status {
    auto m = member(record, key, false);
    if (!m) return fail(std::move(m.error()));
    return check(**m);
  };
}

template <class F>
auto nullable(std::string_view key, F check) {
  return [key, check](const Value& record) -> Status {
    auto m = member(record, key, true);
    if (!m) return fail(std::move(m.error()));
    // Missing and null both arrive here as a null pointer and count as valid; a value of the wrong
    // type still fails.
    return *m ? check(**m) : ok();
  };
}

Status check_node(const Value& v);

Status check_stack_entry(const Value& v) {
  return check_members(v, "struct StackEntry", required("panel", [](const Value& p) {
                         return p.is_string() ? ok() : invalid(p, "a string");
                       }),
                       required("open", [](const Value& b) { return b.is_bool() ? ok() : invalid(b, "a boolean"); }),
                       nullable("height", check_number));
}

// The recursion ends at Tabs and Stack, which hold no further nodes: a Split of one Tabs and one
// Stack takes three calls.
Status check_node(const Value& v) {
  auto c = one_case(v, kNodeCases, "enum LayoutNode");
  if (!c) return fail(std::move(c.error()));
  const Value& body = *c->second;
  switch (c->first) {
    case 0:
      return check_members(body, "struct variant LayoutNode::Split",
                           required("axis", [](const Value& a) { return check_name(a, kAxes, "enum SplitAxis"); }),
                           required("size", check_size), required("first", check_node),
                           required("second", check_node));
    case 1: return check_members(body, "struct variant LayoutNode::Tabs", required("panels", check_ids),
                                 required("active", check_index));
    default:
      return check_members(body, "struct variant LayoutNode::Stack", required("entries", [](const Value& e) -> Status {
                             const json::Array* a = e.as_array();
                             if (!a) return invalid(e, "a sequence");
                             for (const Value& entry : *a)
                               if (auto r = check_stack_entry(entry); !r) return r;
                             return ok();
                           }));
  }
}

Status check_floating_group(const Value& v) {
  return check_members(v, "struct Floating", required("panels", check_ids), required("active", check_index),
                       required("rect", check_rect));
}

Status check_placement(const Value& v) {
  auto c = one_case(v, kPlacementCases, "enum Placement");
  if (!c) return fail(std::move(c.error()));
  // Index 1 is "Split" in kPlacementCases, whose value is a bare zone name, as in {"Split":
  // "Left"}. The other case holds a record, and {"Tab": {}} passes because "before" may be absent.
  if (c->first == 1) return check_name(*c->second, kZones, "enum Zone");
  return check_members(*c->second, "struct variant Placement::Tab", nullable("before", [](const Value& b) {
                         return b.is_string() ? ok() : invalid(b, "a string");
                       }));
}

// [true, 120] and [false, null] both pass. The length is settled first because the indexing below
// relies on it.
Status check_stack_pair(const Value& v) {
  const json::Array* a = v.as_array();
  if (!a) return invalid(v, "a tuple of size 2");
  if (a->size() != 2) return fail(json::invalid_length(a->size(), "a tuple of size 2"));
  if (!(*a)[0].is_bool()) return invalid((*a)[0], "a boolean");
  return (*a)[1].is_null() ? ok() : check_number((*a)[1]);
}

// The declared order of every docking record's keys; a key appears in
// several records only where their orders agree.
constexpr std::array<std::string_view, 18> kKeyOrder = {
    "root", "floating", "anchor", "placement", "axis", "size",   "first", "second", "stack",
    "sibling", "panels", "panel", "open",   "height",    "active", "rect", "entries", "before"};

// A key that is not in the table gets 18, the table's size, and so sorts behind the listed ones.
std::size_t key_rank(std::string_view key) {
  auto it = std::find(kKeyOrder.begin(), kKeyOrder.end(), key);
  return static_cast<std::size_t>(it - kKeyOrder.begin());
}

}  // namespace

// "floating" must be present even when there are no groups, so {"floating": []} is the smallest
// layout that passes.
Status check_docking_layout(const Value& v) {
  return check_members(v, "struct Rodove", nullable("root", check_node), required("floating", [](const Value& f) -> Status {
                         const json::Array* a = f.as_array();
                         if (!a) return invalid(f, "a sequence");
                         for (const Value& g : *a)
                           if (auto r = check_floating_group(g); !r) return r;
                         return ok();
                       }));
}

// Here "floating" is a single rectangle, while in a layout the same key holds a list of groups.
Status check_hidden_panel_place(const Value& v) {
  return check_members(v, "struct Location", nullable("floating", check_rect), nullable("anchor", [](const Value& a) {
                         return a.is_string() ? ok() : invalid(a, "a string");
                       }),
                       required("placement", check_placement), nullable("size", check_size),
                       nullable("stack", check_stack_pair), required("sibling", check_ids));
}

// Works in place. With a null `dropped` the same parts are removed, just without messages. A
// layout that fails goes as a whole, while of the hidden places only the failing entries go.
void sanitize_docking_json(Value& state, std::vector<std::string>* dropped) {
  json::Object* o = state.as_object();
  if (!o) return;
  // A null layout is no layout, and stays as written.
  if (const Value* layout = o->find("docking"); layout && !layout->is_null()) {
    if (auto r = check_docking_layout(*layout); !r) {
      if (dropped) dropped->push_back("docking: " + r.error().message);
      o->erase("docking");
    }
  }
  // Looked up after "docking" may have been erased, so the pointer does not date from before the
  // object changed.
  Value* hidden = o->find("dockingHidden");
  if (!hidden) return;
  json::Object* places = hidden->as_object();
  if (!places) {
    if (dropped) dropped->push_back("dockingHidden: " + json::invalid_type(*hidden, "a map").message);
    o->erase("dockingHidden");
    return;
  }
  // Keys are copied and erased after the loop: erasing inside it would change the map being walked
  // and could destroy the key still in use.
  std::vector<std::string> bad;
  for (const json::Member& m : *places) {
    if (auto r = check_hidden_panel_place(m.value); !r) {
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
  // Sorting pointers leaves the value itself unchanged. A stack entry held as height, open, panel
  // is written as panel (rank 11), open (12), height (13).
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

}  // namespace qw::desktop
