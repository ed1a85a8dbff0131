// The shared steps of the record readers: error texts, enumeration names,
// variant tags, map keys, numbers and points.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_failed_member.hpp"
#include "qw/base/json_non_finite.hpp"
#include "json_keys.hpp"

namespace qw::json {

namespace {

// The members a failure was handed out through, innermost first, and
// whether it is being handed out still (no member has been read since).
thread_local std::vector<std::string> failed_members;
thread_local bool failure_unwinding = false;

}  // namespace

// The first call after a success drops the names of an older failure; later calls on the way out
// append. For a failure in b inside a, b is noted first and a second. An empty key starts the
// record but adds no name.
void note_failed_member(std::string_view key) {
  if (!failure_unwinding) {
    failed_members.clear();
    failure_unwinding = true;
  }
  if (!key.empty()) failed_members.emplace_back(key);
}

// Gives a copy and leaves the record as it is, so failed_member_path still works afterwards. The
// record is per thread: names have to be taken on the thread whose reading failed.
std::vector<std::string> take_failed_members() {
  if (!failure_unwinding) return {};
  return failed_members;
}

void hand_on_failed_members(std::vector<std::string> members) {
  failed_members = std::move(members);
  failure_unwinding = true;
}

std::string failed_member_path() {
  if (!failure_unwinding) return {};
  std::string out;
  // Names are held innermost first, so they are joined from the back: {"x", "origin"} gives
  // "origin.x".
  for (auto it = failed_members.rbegin(); it != failed_members.rend(); ++it) {
    if (!out.empty()) out += '.';
    out += *it;
  }
  return out;
}

std::string describe(const Value& v, const ReadContext& ctx) {
  if (v.is_null() && ctx.null_as_unit_value) return "unit value";
  return describe(v);
}

Error invalid_type(const Value& found, std::string_view expected, const ReadContext& ctx) {
  return Error{"invalid type: " + describe(found, ctx) + ", expected " + std::string(expected)};
}

Error invalid_value(const Value& found, std::string_view expected, const ReadContext& ctx) {
  return Error{"invalid value: " + describe(found, ctx) + ", expected " + std::string(expected)};
}

Error invalid_length(std::size_t n, std::string_view expected) {
  return Error{"invalid length " + std::to_string(n) + ", expected " + std::string(expected)};
}

Error missing_field(std::string_view key) {
  return Error{"missing field `" + std::string(key) + "`"};
}

Error duplicate_field(std::string_view key) {
  return Error{"duplicate field `" + std::string(key) + "`"};
}

namespace {

// "unknown {what} `{name}`, expected …" with the names that would do.
Error unknown_name(std::string_view what, std::string_view name, std::span<const std::string_view> names,
                   std::string_view none) {
  std::string m = "unknown " + std::string(what) + " `" + std::string(name) + "`, ";
  if (names.empty()) return Error{m + std::string(none)};
  m += "expected ";
  if (names.size() == 1) return Error{m + "`" + std::string(names[0]) + "`"};
  if (names.size() == 2)
    return Error{m + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`"};
  m += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) m += ", ";
    m += "`" + std::string(names[i]) + "`";
  }
  return Error{m};
}

}  // namespace

Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return unknown_name("variant", name, names, "there are no variants");
}

Error unknown_field(std::string_view key, std::span<const std::string_view> names) {
  return unknown_name("field", key, names, "there are no fields");
}

Error surplus_elements(std::size_t length, std::size_t used, const ReadContext& ctx) {
  // Without buffering the text names no count, so used matters just in the buffered form: length 3
  // with 2 used gives "invalid length 3, expected 2 elements in sequence".
  if (!ctx.buffered) return invalid_length(length, "fewer elements in array");
  return invalid_length(length, used == 1 ? std::string("1 element in sequence")
                                          : std::to_string(used) + " elements in sequence");
}

std::string struct_with_elements(std::string_view struct_text, std::size_t n) {
  return std::string(struct_text) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

Result<std::size_t, Error> match_variant_name(std::string_view name,
                                              std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return fail(unknown_variant(name, names));
}

namespace {

// The object form of a unit variant: one key, the variant's name, holding
// no content. The member count is settled before any name is looked at,
// and the name before the value.
Result<std::size_t, Error> deserialize_enum_from_single_key_map(const Value& v, const Object& o,
                                                                std::span<const std::string_view> names,
                                                                const ReadContext& ctx) {
  if (o.size() != 1) return fail(invalid_value(v, "map with a single key", ctx));
  const Member& m = o.members().front();
  auto i = match_variant_name(m.key, names);
  if (!i) return i;
  bool unit = m.value.is_null();
  // When buffered, an empty object also counts as no content: {"a": {}} passes then, while
  // otherwise just {"a": null} does.
  if (!unit && ctx.buffered) {
    auto* inner = m.value.as_object();
    unit = inner && inner->empty();
  }
  if (!unit) return fail(invalid_type(m.value, "unit", ctx));
  return *i;
}

}  // namespace

Result<std::size_t, Error> read_enumeration(const Value& v, std::span<const std::string_view> names,
                                            const ReadContext& ctx) {
  if (auto* s = v.as_string()) return match_variant_name(*s, names);
  if (auto* o = v.as_object()) return deserialize_enum_from_single_key_map(v, *o, names, ctx);
  return fail(invalid_type(v, "string or map", ctx));
}

Result<std::size_t, Error> read_variant_tag(const Value& v, std::span<const std::string_view> names,
                                            const ReadContext& ctx) {
  if (auto* s = v.as_string()) return match_variant_name(*s, names);
  if (ctx.buffered) {
    // An index into names is taken as well as a name here. It is checked before the cast: with
    // three names 2 is accepted and 3 is refused, and with no names every index is refused.
    if (auto* u = v.as_u64()) {
      if (*u >= names.size())
        return fail(invalid_value(v, "variant index 0 <= i < " + std::to_string(names.size()), ctx));
      return static_cast<std::size_t>(*u);
    }
  }
  return fail(invalid_type(v, "variant identifier", ctx));
}

Res<std::uint64_t> parse_integer_map_key(std::string_view key) {
  constexpr std::string_view kNotANumber = "invalid value: expected key to be a number in quotes";
  // The first byte is checked here because the number reader below would report a wrong one with a
  // message of its own. This refuses an empty key, a leading space and a plus sign.
  if (key.empty() || (key.front() != '-' && (key.front() < '0' || key.front() > '9')))
    return error(std::string(kNotANumber));
  std::size_t end = 0;
  auto n = parse_number_prefix(key, end);
  if (!n) return error(n.error().message());
  auto at = [&](Error e) {
    return error(e.message + " at line 1 column " + std::to_string(end));
  };
  // The kind is judged before what follows the number, so "1.5x" is reported as a float and not as
  // a malformed key. "-0" is a float too, as the number reader holds it as -0.0.
  if (n->is_i64()) return at(invalid_value(*n, "u64"));
  if (n->is_f64()) return at(invalid_type(*n, "u64"));
  // "12x" reads as 12 with end at 2 of 3 bytes, and is refused here.
  if (end != key.size()) return error(std::string(kNotANumber));
  return *n->as_u64();
}

namespace detail {

Status read_f64(const Value& v, double& out, const ReadContext& ctx) {
  auto d = v.get_f64();
  if (!d) return fail(invalid_type(v, "f64", ctx));
  // A parsed text holds only finite numbers; a value built by code may not,
  // and a non-finite member could never be saved and read back.
  if (!std::isfinite(*d)) return fail(invalid_value(v, "a finite f64", ctx));
  // Set last, so a refused value leaves out unchanged.
  out = *d;
  return ok();
}

Status read_f32(const Value& v, float& out, const ReadContext& ctx) {
  auto d = v.get_f64();
  if (!d) return fail(invalid_type(v, "f32", ctx));
  // A value beyond the 32-bit range would become infinite and is refused.
  const std::optional<float> f = finite_f32(*d);
  if (!f) return fail(invalid_value(v, "a finite f32", ctx));
  out = *f;
  return ok();
}

std::string capitalised(std::string_view name) {
  std::string s(name);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string end_of_value_position(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' ||
                     text[end - 1] == '\r'))
    --end;
  std::size_t line = 1;
  std::size_t start_of_line = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      start_of_line = i + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(end - start_of_line);
}

namespace {

Status read_point_array(Value& v, Point& out, std::string_view expected, const ReadContext& ctx) {
  // The caller has to have checked that v is an array, as the pointer is used without a test.
  auto* a = v.as_array();
  Point p;
  if (a->empty()) return fail(invalid_length(0, expected));
  // The first element is read before a short length is reported, so ["a"] fails for the type of
  // that element and not for its length.
  if (auto s = read_f64((*a)[0], p.x, ctx); !s) return s;
  if (a->size() < 2) return fail(invalid_length(1, expected));
  if (auto s = read_f64((*a)[1], p.y, ctx); !s) return s;
  if (a->size() > 2) return fail(surplus_elements(a->size(), 2, ctx));
  out = p;
  return ok();
}

}  // namespace
}  // namespace detail

Status Codec<Point>::read(Value& v, Point& out, const ReadContext& ctx) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (!v.is_array()) return fail(invalid_type(v, kExpected, ctx));
  return detail::read_point_array(v, out, kExpected, ctx);
}

Status FlexPoint::read(Value& v, Point& out, const ReadContext& ctx) {
  constexpr std::string_view kExpected = "a point as [x, y] or {\"x\": x, \"y\": y}";
  if (v.is_array()) return detail::read_point_array(v, out, kExpected, ctx);
  if (auto* o = v.as_object()) {
    Point p;
    bool has_x = false, has_y = false;
    // Keys other than x and y are passed over, even when the context makes unknown fields errors.
    for (const Member& m : *o) {
      if (m.key == "x") {
        if (auto s = detail::read_f64(m.value, p.x, ctx); !s) return s;
        has_x = true;
      } else if (m.key == "y") {
        if (auto s = detail::read_f64(m.value, p.y, ctx); !s) return s;
        has_y = true;
      }
    }
    if (!has_x) return fail(missing_field("x"));
    if (!has_y) return fail(missing_field("y"));
    out = p;
    return detail::ok();
  }
  return fail(invalid_type(v, kExpected, ctx));
}

// ---- records ----

namespace detail {

namespace {

using IndexEntry = std::vector<std::pair<std::string, std::size_t>>::const_iterator;

// The field of a key, looked for from `from` on: an object's keys come in
// the index's order, so each is looked for past the one before it.
std::optional<std::size_t> classify(const RecordState& s, IndexEntry& from, std::string_view key) {
  // The search starts at from, so it is right only while keys come in ascending order and key_less
  // agrees with the order add_field keeps in s.index.
  auto it = std::lower_bound(from, s.index.end(), key,
                             [](const auto& e, std::string_view k) { return key_less(e.first, k); });
  // Moved on a miss too: the next key is greater, so its entry cannot stand before this place.
  from = it;
  if (it == s.index.end() || it->first != key) return std::nullopt;
  return it->second;
}

// Which fields a reading met, on the stack for a record of up to 128
// fields (a vector for every record read was a tenth of its reading).
class SeenFields {
 public:
  explicit SeenFields(std::size_t n) : heap_(n > kOnStack ? n : 0, 0) {
    // data_ points into the object itself when small_ is used, which is why copying is deleted: a
    // copy would point at the other object's bytes.
    data_ = n > kOnStack ? heap_.data() : small_.data();
    if (n <= kOnStack) std::fill_n(data_, n, 0);
  }
  SeenFields(const SeenFields&) = delete;
  SeenFields& operator=(const SeenFields&) = delete;
  char& operator[](std::size_t i) { return data_[i]; }

 private:
  static constexpr std::size_t kOnStack = 128;
  std::array<char, kOnStack> small_;
  std::vector<char> heap_;
  char* data_;
};

// Goes through the unseen fields in declaration order, so the first needed one is the one
// reported. An optional field may be missing from an object but not from an array.
Status settle_absent(const RecordState& s, void* t, std::size_t from, SeenFields& seen,
                     bool array_form, const std::string& struct_text) {
  for (std::size_t i = from; i < s.fields.size(); ++i) {
    if (seen[i]) continue;
    const Field& f = s.fields[i];
    bool needed = f.absence == Absence::required || (array_form && f.absence == Absence::optional);
    if (needed) {
      // Elements go by place, so the length given is the place of the missing field: two required
      // fields and one element give "invalid length 1".
      if (array_form) return fail(invalid_length(i, struct_with_elements(struct_text, s.fields.size())));
      return fail(missing_field(f.key));
    }
    if (f.on_absent) f.on_absent(f, t);
  }
  return ok();
}

// The record's member keys in declaration order.
std::vector<std::string_view> field_keys(const RecordState& s) {
  std::vector<std::string_view> keys;
  for (const Field& f : s.fields)
    if (!f.key.empty()) keys.push_back(f.key);
  return keys;
}

Status read_object(const RecordState& s, Object& o, void* t, const ReadContext& ctx,
                   const std::string& struct_text) {
  // A reading begun: what failed before was handed out, or passed over.
  failure_unwinding = false;
  SeenFields seen(s.fields.size());
  std::vector<Member> rest_members;
  IndexEntry from = s.index.begin();
  for (Member& m : o.members_for_move()) {
    auto i = classify(s, from, m.key);
    if (!i) {
      // With a flattened field the unmatched members are kept for it, and
      // unknown_fields_are_errors is not asked at this level.
      if (s.flatten) rest_members.push_back(Member{m.key, std::move(m.value)});
      else if (ctx.unknown_fields_are_errors) return fail(unknown_field(m.key, field_keys(s)));
      continue;
    }
    const Field& f = s.fields[*i];
    // Met when an object holds a field's key and also one of its aliases, since both lead to the
    // same index.
    if (seen[*i]) return fail(duplicate_field(f.key));
    seen[*i] = 1;
    if (auto r = f.read(f, m.value, t, ctx); !r) {
      note_failed_member(f.key);
      return r;
    }
    // A reader may have failed inside and recovered; clearing the flag keeps those names out of a
    // later failure's path.
    failure_unwinding = false;
  }
  if (s.flatten) {
    // The outer record's missing members are reported first.
    std::size_t fi = *s.flatten;
    // Marked as seen so that settle_absent does not take the flattened field itself for a missing
    // one.
    seen[fi] = 1;
    if (auto r = settle_absent(s, t, 0, seen, false, struct_text); !r) return r;
    Value inner(Object::from_members(std::move(rest_members)));
    const Field& f = s.fields[fi];
    // No name is noted for this field, since its members stand directly in the outer object and a
    // path to them has no step for it.
    return f.read(f, inner, t, ctx.as_buffered());
  }
  return settle_absent(s, t, 0, seen, false, struct_text);
}

Status read_array(const RecordState& s, Array& a, void* t, const ReadContext& ctx,
                  const std::string& struct_text) {
  failure_unwinding = false;
  // An array of the earlier length has one element moved to the end and those after it shifted
  // down: with from at 1, [a, b, c, d] becomes [a, c, d, b]. This has to come before elements are
  // matched to fields by place.
  if (s.earlier_array && a.size() == s.earlier_array->length && s.earlier_array->from < a.size())
    std::rotate(a.begin() + static_cast<std::ptrdiff_t>(s.earlier_array->from),
                a.begin() + static_cast<std::ptrdiff_t>(s.earlier_array->from) + 1, a.end());
  SeenFields seen(s.fields.size());
  std::size_t n = std::min(a.size(), s.fields.size());
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    if (i >= n) {
      if (auto r = settle_absent(s, t, i, seen, true, struct_text); !r) return r;
      break;
    }
    seen[i] = 1;
    const Field& f = s.fields[i];
    if (auto r = f.read(f, a[i], t, ctx); !r) {
      // The path names the field, not the element's index, so both forms of a record give the same
      // path.
      note_failed_member(f.key);
      return r;
    }
    failure_unwinding = false;
  }
  if (a.size() > s.fields.size()) return fail(surplus_elements(a.size(), s.fields.size(), ctx));
  return ok();
}

}  // namespace

// False comes without an error text, and t may be partly filled by then; the caller reads the tree
// instead to get the record or its error.
bool read_record_from(const RecordState& s, Cursor& c, void* t, const ReadContext& ctx) {
  return c.begin_object() && read_record_members_from(s, c, t, ctx, {});
}

// The cursor has to stand inside an object already opened. A member whose key is tag ends the
// reading with false; an empty tag turns that check off.
bool read_record_members_from(const RecordState& s, Cursor& c, void* t, const ReadContext& ctx,
                              std::string_view tag) {
  SeenFields seen(s.fields.size());
  // A record's members come in the order of its fields (as written): the
  // field after the last one read is tried before the index.
  std::size_t next = 0;
  for (std::string_view key; c.next_member(key);) {
    if (!tag.empty() && key == tag) return false;
    std::size_t i = next;
    // With fields x, y and z, an x followed by z makes the guess y fail; the index then finds z,
    // and next moves past it.
    if (i >= s.fields.size() || s.fields[i].key != key) {
      auto it = std::lower_bound(s.index.begin(), s.index.end(), key,
                                 [](const auto& e, std::string_view k) { return e.first < k; });
      if (it == s.index.end() || it->first != key) {
        // A strict reading gives up, leaving the tree reading to name the key. Otherwise the value
        // has to be skipped before the next member can be read; next stays, so the guess still
        // holds.
        if (ctx.unknown_fields_are_errors || !c.skip()) return false;
        continue;
      }
      i = it->second;
    }
    // A key given twice (or with its alias) is left to the tree, which
    // keeps the later one or refuses the pair.
    if (seen[i]) return false;
    seen[i] = 1;
    const Field& f = s.fields[i];
    if (!f.read_from(f, c, t, ctx)) return false;
    next = i + 1;
  }
  // next_member is false both at the closing brace and on a failure, so the two are told apart
  // before absent fields are settled.
  if (c.failed()) return false;
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    if (seen[i]) continue;
    const Field& f = s.fields[i];
    if (f.absence == Absence::required) return false;
    if (f.on_absent) f.on_absent(f, t);
  }
  return true;
}

void add_field(RecordState& s, Field f) {
  // The place the field is about to take. Its keys are entered first and push_back comes last, as
  // that moves f away.
  std::size_t i = s.fields.size();
  auto insert_key = [&](const std::string& k) {
    auto it = std::lower_bound(s.index.begin(), s.index.end(), k,
                               [](const auto& e, const std::string& key) { return e.first < key; });
    // Keys and aliases share one index, so an alias equal to another field's key is a fault too.
    if (it != s.index.end() && it->first == k)
      internal_fault("json: record " + s.name + " has the key " + k + " twice");
    s.index.insert(it, {k, i});
  };
  insert_key(f.key);
  for (const auto& a : f.aliases) insert_key(a);
  s.fields.push_back(std::move(f));
}

Status read_record(const RecordState& s, Value& v, void* t, const ReadContext& ctx,
                   const std::string& struct_text) {
  if (v.is_object()) return read_object(s, *v.as_object(), t, ctx, struct_text);
  if (v.is_array() && !s.objects_only) return read_array(s, *v.as_array(), t, ctx, struct_text);
  return fail(invalid_type(v, struct_text, ctx));
}

void write_record_fields(const RecordState& s, Writer& w, const void* t) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const Field& f = s.fields[i];
    // The flattened field gets no key, so its write has to put out whole members into the object
    // already open; should_write is not asked for it.
    if (s.flatten && *s.flatten == i) {
      f.write(f, w, t);
      continue;
    }
    if (f.should_write && !f.should_write(f, t)) continue;
    w.key(f.key);
    f.write(f, w, t);
  }
}

void record_fields_to_value(const RecordState& s, Object& o, const void* t) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const Field& f = s.fields[i];
    if (s.flatten && *s.flatten == i) {
      // The inner value's members are moved up into o beside the others; a value that is not an
      // object adds nothing.
      Value inner = f.to_value(f, t);
      if (auto* io = inner.as_object())
        for (Member& m : io->members_for_move()) o.set(std::move(m.key), std::move(m.value));
      continue;
    }
    if (f.should_write && !f.should_write(f, t)) continue;
    o.set(f.key, f.to_value(f, t));
  }
}

}  // namespace detail

}  // namespace qw::json
