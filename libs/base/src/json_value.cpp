// The JSON value tree: sorted objects and typed access.
#include <algorithm>
#include <array>
#include <limits>

#include "qw/base/fault.hpp"
#include "qw/base/fnv.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_lookups.hpp"
#include "json_keys.hpp"

namespace qw::json {

namespace {

const Value& null_value() {
  static const Value kNull;
  return kNull;
}

struct KeyLess {
  bool operator()(const Member& m, std::string_view key) const { return detail::key_less(m.key, key); }
};

// The innermost watch of this thread; none nearly always, so a lookup pays
// one test.
thread_local LookupWatch* t_lookup_watch = nullptr;

void note_lookup(std::string_view key) {
  if (t_lookup_watch) [[unlikely]]
    t_lookup_watch->note(key);
}

}  // namespace

// ---- LookupWatch ----

LookupWatch::LookupWatch(std::vector<std::string> names)
    : names_(std::move(names)), seen_(names_.size(), false), outer_(t_lookup_watch) {
  t_lookup_watch = this;
}

LookupWatch::~LookupWatch() { t_lookup_watch = outer_; }

bool LookupWatch::looked_up(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return seen_[i];
  return false;
}

void LookupWatch::note(std::string_view key) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == key) seen_[i] = true;
  if (outer_) outer_->note(key);
}

void note_member_read(std::string_view key) { note_lookup(key); }

// ---- Object ----

Object::Object(std::initializer_list<Member> members)
    : Object(from_members(std::vector<Member>(members))) {}

namespace {

// A member's place in the sorted order: its key's first bytes, then the
// whole key, then where it was written (so the sort is stable).
struct SortKey {
  std::uint64_t prefix;
  std::size_t index;
};

// Sorts members by key, stably: the keys' order is found over small records
// of their first bytes, and each member is then moved once to its place
// (sorting the members themselves moved each a dozen times over a record
// written in its fields' order).
void sort_members(std::vector<Member>& members) {
  const std::size_t n = members.size();
  constexpr std::size_t kOnStack = 48;
  std::array<SortKey, kOnStack> small;
  std::vector<SortKey> large(n > kOnStack ? n : 0);
  SortKey* const keys = n > kOnStack ? large.data() : small.data();
  bool sorted = true;
  for (std::size_t i = 0; i < n; ++i) {
    keys[i] = SortKey{detail::key_prefix(members[i].key), i};
    if (i > 0 && sorted && (keys[i].prefix < keys[i - 1].prefix ||
                            (keys[i].prefix == keys[i - 1].prefix && members[i].key < members[i - 1].key)))
      sorted = false;
  }
  if (sorted) return;
  auto less = [&](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (const int c = members[a.index].key.compare(members[b.index].key); c != 0) return c < 0;
    return a.index < b.index;
  };
  if (n <= kOnStack) {
    for (std::size_t i = 1; i < n; ++i) {
      const SortKey k = keys[i];
      std::size_t j = i;
      for (; j > 0 && less(k, keys[j - 1]); --j) keys[j] = keys[j - 1];
      keys[j] = k;
    }
  } else {
    std::sort(keys, keys + n, less);
  }
  // Place i takes the member keys[i] names, cycle by cycle; a place filled
  // names itself.
  for (std::size_t i = 0; i < n; ++i) {
    if (keys[i].index == i) continue;
    Member held = std::move(members[i]);
    std::size_t j = i;
    while (keys[j].index != i) {
      const std::size_t from = keys[j].index;
      members[j] = std::move(members[from]);
      keys[j].index = j;
      j = from;
    }
    members[j] = std::move(held);
    keys[j].index = j;
  }
}

}  // namespace

Object Object::from_members(std::vector<Member> members) {
  sort_members(members);
  // Of equal keys the last one written stays.
  std::size_t out = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
    if (out != i) members[out] = std::move(members[i]);
    ++out;
  }
  members.resize(out);
  Object o;
  o.members_ = std::move(members);
  return o;
}

namespace detail {

// Keys are ordered by their first eight bytes (a shorter key padded with
// zeros), and keys that share those bytes by the rest: a kept order holds
// for an object whose keys begin as those it was found for when the keys
// that share their first bytes still come in it in ascending order. An
// object that holds a key twice goes through from_members.
Object KeyOrders::make(Member* first, std::size_t n) {
  Object o;
  if (n == 0) return o;
  std::vector<Member>& members = o.members_for_move();
  auto from_members = [&] {
    members.clear();
    return Object::from_members(std::vector<Member>(std::make_move_iterator(first), std::make_move_iterator(first + n)));
  };
  if (n > kMostMembers) return from_members();
  std::array<std::uint64_t, kMostMembers> prefixes;
  std::uint64_t hash = n;
  bool ascending = true;
  for (std::size_t i = 0; i < n; ++i) {
    prefixes[i] = key_prefix(first[i].key);
    hash = (hash ^ prefixes[i]) * 0x9E3779B97F4A7C15ull;
    if (i > 0 && prefixes[i] <= prefixes[i - 1]) ascending = false;
  }
  members.reserve(n);
  if (ascending) {
    for (std::size_t i = 0; i < n; ++i) members.push_back(std::move(first[i]));
    return o;
  }
  Order& order = orders_[hash >> 58];
  bool holds = order.prefixes.size() == n && std::equal(prefixes.begin(), prefixes.begin() + n, order.prefixes.begin());
  for (std::size_t k = 0; holds && k < order.ties.size(); ++k) {
    const std::size_t at = order.ties[k];
    holds = first[order.places[at]].key < first[order.places[at + 1]].key;
  }
  if (!holds) {
    auto less = [&](std::size_t a, std::size_t b) {
      return prefixes[a] != prefixes[b] ? prefixes[a] < prefixes[b] : first[a].key < first[b].key;
    };
    std::array<std::uint8_t, kMostMembers> places;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = i;
      for (; j > 0 && less(i, places[j - 1]); --j) places[j] = places[j - 1];
      places[j] = static_cast<std::uint8_t>(i);
    }
    order.ties.clear();
    for (std::size_t i = 1; i < n; ++i) {
      if (prefixes[places[i]] != prefixes[places[i - 1]]) continue;
      if (first[places[i]].key == first[places[i - 1]].key) {
        order.prefixes.clear();
        return from_members();
      }
      order.ties.push_back(static_cast<std::uint8_t>(i - 1));
    }
    order.prefixes.assign(prefixes.begin(), prefixes.begin() + n);
    order.places.assign(places.begin(), places.begin() + n);
  }
  for (std::size_t i = 0; i < n; ++i) members.push_back(std::move(first[order.places[i]]));
  return o;
}

}  // namespace detail

const Value* Object::find(std::string_view key) const {
  note_lookup(key);
  auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
  if (it == members_.end() || it->key != key) return nullptr;
  return &it->value;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(std::as_const(*this).find(key));
}

Value& Object::set(std::string key, Value value) {
  auto it = std::lower_bound(members_.begin(), members_.end(), std::string_view(key), KeyLess{});
  if (it != members_.end() && it->key == key) {
    it->value = std::move(value);
    return it->value;
  }
  it = members_.insert(it, Member{std::move(key), std::move(value)});
  return it->value;
}

std::optional<Value> Object::take(std::string_view key) {
  note_lookup(key);
  auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
  if (it == members_.end() || it->key != key) return std::nullopt;
  Value v = std::move(it->value);
  members_.erase(it);
  return v;
}

bool Object::erase(std::string_view key) { return take(key).has_value(); }

// ---- Value ----

Kind Value::kind() const {
  switch (v_.index()) {
    case 0:
      return Kind::Null;
    case 1:
      return Kind::Bool;
    case 2:
    case 3:
    case 4:
      return Kind::Number;
    case 5:
      return Kind::String;
    case 6:
      return Kind::Array;
    default:
      return Kind::Object;
  }
}

std::optional<bool> Value::get_bool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> Value::get_i64() const {
  if (auto* u = as_u64()) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*u);
  }
  if (auto* i = as_i64()) return *i;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::get_u64() const {
  if (auto* u = as_u64()) return *u;
  return std::nullopt;
}

std::optional<double> Value::get_f64() const {
  if (auto* u = as_u64()) return static_cast<double>(*u);
  if (auto* i = as_i64()) return static_cast<double>(*i);
  if (auto* d = as_f64()) return *d;
  return std::nullopt;
}

std::optional<std::string_view> Value::get_string() const {
  if (auto* s = as_string()) return std::string_view(*s);
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  if (auto* o = as_object()) return o->find(key);
  return nullptr;
}

Value* Value::find(std::string_view key) {
  if (auto* o = as_object()) return o->find(key);
  return nullptr;
}

const Value& Value::operator[](std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : null_value();
}

const Value& Value::at_index(std::size_t index) const {
  if (auto* a = as_array(); a && index < a->size()) return (*a)[index];
  return null_value();
}

Value& Value::set(std::string key, Value value) {
  if (is_null()) v_ = Object{};
  auto* o = as_object();
  if (!o) internal_fault("json: set a member of a value that is not an object");
  return o->set(std::move(key), std::move(value));
}

Value& Value::push(Value value) {
  if (is_null()) v_ = Array{};
  auto* a = as_array();
  if (!a) internal_fault("json: push an element onto a value that is not an array");
  a->push_back(std::move(value));
  return a->back();
}

std::size_t Value::size() const {
  if (auto* a = as_array()) return a->size();
  if (auto* o = as_object()) return o->size();
  return 0;
}

std::uint64_t fnv1a_64(std::string_view bytes) { return qw::fnv1a_64(bytes); }

std::string fnv1a_64_hex(std::string_view bytes) { return qw::fnv1a_64_hex(bytes); }

}  // namespace qw::json
