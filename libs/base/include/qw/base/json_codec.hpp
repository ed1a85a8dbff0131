#pragma once
// Record descriptions: each record type is described once (its name and its
// members in declaration order, each with key, kind, absence rule and write
// rule), and from that one description come
//   - the reader from a value tree (object form and array form),
//   - the same reader on a buffered copy (the members of a tagged record and
//     everything inside them; see ReadContext::buffered),
//   - the pretty writer of document.json and the compact writer,
//   - the JSON value of command results (keys in byte order, 32-bit floats
//     widened).
// The error texts are the system's own ("missing field `name`", "invalid
// length 2, expected struct Layer with 8 elements", ...), fixed once here.
//
// ---- Describing a record ----
//
// Declare a hook next to the record (any header of its library), found by
// argument-dependent lookup, and define it in a .cpp file:
//
//   // layer_json.hpp
//   const json::Record<Layer>& describe_json(json::Of<Layer>);
//
//   // layer_json.cpp
//   const json::Record<Layer>& describe_json(json::Of<Layer>) {
//     static const auto r = json::Record<Layer>("Layer")
//         .field("id", &Layer::id)                             // required
//         .field("name", &Layer::name)
//         .field("color", &Layer::color)                       // std::array<std::uint8_t, 3>
//         .field("visible", &Layer::visible, json::defaulted)  // absent: Layer{}.visible
//         .field("note", &Layer::note, json::omit_if_empty, json::defaulted)
//         .field("page", &Layer::page, json::as<json::Usize>);  // "usize" in messages
//     return r;
//   }
//
//   Res<Layer> l = json::read_from_value<Layer>(std::move(value));  // from a value tree
//   Res<Layer> k = json::decode_text<Layer>(text);  // parse errors carry a position
//   Res<std::string> pretty = json::encode_pretty(layer);  // document.json layout
//   Res<std::string> compact = json::encode_compact(layer);
//   json::Value v = json::to_value(layer);                  // command results
//   json::write(writer, layer);                             // inside a larger text
//
// Member options (any order):
//   absence:  json::required (default, except std::optional members),
//             json::optional (std::optional only: absent from an object gives
//               none; in the array form the element must be there, null
//               giving none), json::defaulted (absent in either form keeps
//               the value of a default-constructed record; for an optional
//               member, none), json::default_to(value)
//   writing:  json::always (default for non-optional members),
//             json::omit_if_none (default for std::optional members;
//               json::always writes null instead), json::omit_if_empty,
//             json::omit_if_false, json::omit_if_default (equal to the
//             default-constructed record's value), json::omit_if_equal(v),
//             json::omit_if(predicate)
//   kind:     json::as<K> with K one of json::Usize, json::FlexPoint,
//             json::Tuple, or a struct of your own with static read, write
//             and to_value for the member type (a hand-written hook)
//   keys:     json::alias("otherKey") (a second key for the same member)
//
// Member types understood without options: bool, the integer types (u8, i16,
// i32, u32, i64, u64 by their C++ type; std::size_t is u64 here, use
// json::as<json::Usize> for "usize"), float (f32), double (f64),
// std::string, json::Value (kept as it is), std::optional<T> (null is none),
// std::optional<std::optional<T>> (three states: absent = unset, null = set
// to none, value = set; written as omitted, null, value), std::vector<T>,
// std::array<T, N> ("an array of length N"), std::pair<A, B> ("a tuple of
// size 2"), std::map<std::uint64_t, T> (keys are decimal ids in quotes),
// std::map<std::string, T>, qw::Shared<T>, qw::SharedMember<T>, qw::SharedValue<T>, qw::SharedVector<T>, qw::SharedList<T> (equal
// elements read as one record, through the context's pools when it has
// them), qw::TypedId (u64), qw::Point
// ([x, y], "a tuple of size 2"), qw::Transform ("an array of length 6"),
// plain enumerations and every type with a describe_json hook.
//
// Reading builds a default-constructed record and fills it, so every
// described type must be default-constructible. The alternatives of a
// std::variant that have member defaults must be declared outside the class
// that holds the variant (and aliased inside it), or the variant is not
// default-constructible.
//
// ---- Enumerations ----
//
// A plain enumeration (variants without data, value = index) is described by
// its names in declaration order:
//   std::span<const std::string_view> describe_json(json::Of<Cap>);  // {"butt", "round", ...}
// It is written as the name and read from the name or {"name": null}.
// One template in the enumerations' namespace can serve a whole table of
// names at once:
//   template <class E> requires requires { EnumTraits<E>::names; }
//   std::span<const std::string_view> describe_json(json::Of<E>) { return EnumTraits<E>::names; }
// The engine's readers of command parameters pass
// json::ReadContext{.null_as_unit_value = true}, so that null is described
// as "unit value" in their messages.
//
// The hooks are found where read_from_value/encode/to_value are used, so
// the header that declares them must be included there.
//
// ---- Tagged records ----
//
// Internally tagged ({"kind": "tint", "base": "Red", "tint": 0.5} or
// ["tint", "Red", 0.5]): T is a std::variant or a struct whose member
// `value` is one; the variants are declared in alternative order:
//   const json::Tagged<SwatchValue>& describe_json(json::Of<SwatchValue>) {
//     static const auto t = json::Tagged<SwatchValue>("SwatchValue", "kind")
//         .unit("none")                                  // an empty alternative
//         .variant("tint", json::Record<SwatchValue::Tint>()
//                              .field("base", &SwatchValue::Tint::base)
//                              .field("tint", &SwatchValue::Tint::tint));
//     return t;
//   }
// A variant's record is named "SwatchValue::Tint" in messages unless it was
// given a name. The variant's members are read as a buffered copy.
//
// Adjacently tagged ({"kind": "manual", "value": 20}): json::Adjacent, made
// from a kind member (an enumeration with a describe_json hook) or from a
// std::variant; see the class below.
//
// A record that carries another record's or a tagged record's members in its
// own object: Record::flatten(&T::member) takes every key that is not the
// record's own and reads the member from them (object form only).
#include <algorithm>
#include <array>
#include <expected>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/fault.hpp"
#include "qw/base/json_failed_member.hpp"
#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_cursor.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/base/record_pool.hpp"
#include "qw/base/shared.hpp"
#include "qw/base/shared_list.hpp"
#include "qw/base/shared_vector.hpp"
#include "qw/base/small_vector.hpp"

namespace qw::json {

// How a value is being read.
struct ReadContext {
  // Inside the members of a tagged record (a buffered copy): surplus array
  // elements read "N elements in sequence", tags may be variant indexes and
  // a dataless enumeration value may be {"name": {}}.
  bool buffered = false;
  // The engine's enumeration readers describe null as "unit value".
  bool null_as_unit_value = false;
  // The memory the records read may take: texts, lists and shared records
  // charge what they keep, and the reading fails with the budget's refusal
  // once it is spent (the caller tells that failure by the budget).
  MemoryBudget* budget = nullptr;
  // Pools that give equal shared records of one reading one holder.
  RecordPools* pools = nullptr;
  // A key that is none of a record's members fails the reading ("unknown
  // field `alignment`, expected one of …"), where it is passed over: for
  // the records a command is given, so that a misspelt member is not taken
  // for one left out. Files are read with it off, keeping what later
  // versions add.
  bool unknown_fields_are_errors = false;

  ReadContext as_buffered() const {
    ReadContext c = *this;
    c.buffered = true;
    return c;
  }
};

// ---- error texts ----

// "invalid type: {found}, expected {expected}"
Error invalid_type(const Value& found, std::string_view expected, const ReadContext& ctx = {});
// "invalid value: {found}, expected {expected}"
Error invalid_value(const Value& found, std::string_view expected, const ReadContext& ctx = {});
// "invalid length {n}, expected {expected}"
Error invalid_length(std::size_t n, std::string_view expected);
// "missing field `{key}`"
Error missing_field(std::string_view key);
// "duplicate field `{key}`"
Error duplicate_field(std::string_view key);
// "unknown field `{key}`, expected `a`", "... `a` or `b`", "... one of `a`, `b`, `c`"
Error unknown_field(std::string_view key, std::span<const std::string_view> names);
// "unknown variant `{name}`, expected `a`", "... `a` or `b`", "... one of `a`, `b`, `c`"
Error unknown_variant(std::string_view name, std::span<const std::string_view> names);
// Elements left over after `used` of `length`: "fewer elements in array" on
// the tree, "{used} elements in sequence" on a buffered copy.
Error surplus_elements(std::size_t length, std::size_t used, const ReadContext& ctx);
// "struct {name} with {n} elements" ("with 1 element").
std::string struct_with_elements(std::string_view struct_text, std::size_t n);
// The value described for an error text (see json::describe).
std::string describe(const Value& v, const ReadContext& ctx);

// ---- shared reading steps ----

// The index of the name among names, or the unknown-variant error.
Result<std::size_t, Error> match_variant_name(std::string_view name,
                                              std::span<const std::string_view> names);
// A plain enumeration value: a name, or an object with one member named
// after the variant whose value is null (or {} on a buffered copy).
Result<std::size_t, Error> read_enumeration(const Value& v, std::span<const std::string_view> names,
                                            const ReadContext& ctx);
// The tag of a tagged record: a name, or on a buffered copy a variant index.
Result<std::size_t, Error> read_variant_tag(const Value& v, std::span<const std::string_view> names,
                                            const ReadContext& ctx);
// The key of a map keyed by ids: decimal digits of a u64 and nothing else.
Res<std::uint64_t> parse_integer_map_key(std::string_view key);

// ---- codecs ----

template <class T>
struct Of {
  using type = T;
};

template <class T, class Enable = void>
struct Codec;  // read(Value&, T&, const ReadContext&) -> Status, write(Writer&, const T&),
               // to_value(const T&) -> Value

template <class T>
class Record;
template <class T>
class Tagged;
template <class T>
class Adjacent;
template <class T>
class External;

// Reads a member of kind K (a codec, or the kind a member names with
// json::as) from a cursor; see the end of this header.
template <class K>
struct Streamed;

namespace detail {

template <class T>
concept HasDescription = requires { describe_json(Of<T>{}); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// A shared optional member is absent and written as the optional it holds.
template <class T>
struct IsOptional<SharedMember<std::optional<T>>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... A>
struct IsVariant<std::variant<A...>> : std::true_type {};

inline Status ok() { return Status(std::expected<void, Error>()); }

template <class I>
constexpr std::string_view int_word() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<I, std::int64_t> || std::is_same_v<I, long long>) return "i64";
  else return "u64";
}

// Reads an integer of type I; the word names the type in messages.
template <class I>
Status read_int(const Value& v, I& out, std::string_view word, const ReadContext& ctx) {
  if (auto* u = v.as_u64()) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
      return fail(invalid_value(v, word, ctx));
    out = static_cast<I>(*u);
    return ok();
  }
  if (auto* i = v.as_i64()) {
    if constexpr (std::is_unsigned_v<I>) {
      return fail(invalid_value(v, word, ctx));
    } else {
      if (*i < static_cast<std::int64_t>(std::numeric_limits<I>::min()))
        return fail(invalid_value(v, word, ctx));
      out = static_cast<I>(*i);
      return ok();
    }
  }
  return fail(invalid_type(v, word, ctx));
}

Status read_f64(const Value& v, double& out, const ReadContext& ctx);
Status read_f32(const Value& v, float& out, const ReadContext& ctx);

// Charges what a record read keeps to the context's budget; the failure
// carries the budget's refusal.
inline Status charge(const ReadContext& ctx, std::uint64_t bytes) {
  if (!ctx.budget || ctx.budget->charge(bytes)) return ok();
  return fail(Error{ctx.budget->refusal()});
}

// The heap a shared record takes beside its own bytes (its reference counts).
inline constexpr std::uint64_t kSharedRecordOverhead = 16;
// The heap a node of a map takes beside its element.
inline constexpr std::uint64_t kMapNodeOverhead = 32;

// Reserve room for a list, but for no more than 1 MiB of elements.
template <class T>
void reserve_list(std::vector<T>& out, std::size_t n) {
  constexpr std::size_t kMaxBytes = 1u << 20;
  out.reserve(std::min(n, kMaxBytes / sizeof(T) + 1));
}

template <class V, class Alt, std::size_t I = 0>
constexpr std::size_t index_of_alternative() {
  static_assert(I < std::variant_size_v<V>, "not an alternative of the variant");
  if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, Alt>) return I;
  else return index_of_alternative<V, Alt, I + 1>();
}

// The variant of a tagged record: T itself, or T::value.
template <class T>
constexpr auto& variant_of(T& t) {
  if constexpr (IsVariant<std::remove_const_t<T>>::value) return t;
  else return t.value;
}
template <class T>
using VariantOf = std::remove_cvref_t<decltype(variant_of(std::declval<T&>()))>;

std::string capitalised(std::string_view name);

// " at line L column C" of the last byte of a text's value (trailing white
// space left out).
std::string end_of_value_position(std::string_view text);

}  // namespace detail

// The description of T, through its describe_json hook.
template <detail::HasDescription T>
decltype(auto) description() {
  return describe_json(Of<T>{});
}

// ---- codecs of the plain types ----

template <>
struct Codec<Value> {
  static Status read(Value& v, Value& out, const ReadContext&) {
    out = std::move(v);
    return detail::ok();
  }
  static void write(Writer& w, const Value& x) { w.value(x); }
  static Value to_value(const Value& x) { return x; }
};

template <>
struct Codec<bool> {
  static Status read(Value& v, bool& out, const ReadContext& ctx) {
    auto b = v.get_bool();
    if (!b) return fail(invalid_type(v, "a boolean", ctx));
    out = *b;
    return detail::ok();
  }
  static void write(Writer& w, bool x) { w.boolean(x); }
  static Value to_value(bool x) { return Value(x); }
};

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static Status read(Value& v, I& out, const ReadContext& ctx) {
    return detail::read_int(v, out, detail::int_word<I>(), ctx);
  }
  static void write(Writer& w, I x) {
    if constexpr (std::is_signed_v<I>) w.i64(x);
    else w.u64(x);
  }
  static Value to_value(I x) { return Value(x); }
};

template <>
struct Codec<double> {
  static Status read(Value& v, double& out, const ReadContext& ctx) {
    return detail::read_f64(v, out, ctx);
  }
  static void write(Writer& w, double x) { w.f64(x); }
  static Value to_value(double x) { return Value(x); }
};

template <>
struct Codec<float> {
  static Status read(Value& v, float& out, const ReadContext& ctx) {
    return detail::read_f32(v, out, ctx);
  }
  static void write(Writer& w, float x) { w.f32(x); }
  // Command results widen: 0.1f is 0.10000000149011612 there.
  static Value to_value(float x) { return Value(x); }
};

template <>
struct Codec<std::string> {
  static Status read(Value& v, std::string& out, const ReadContext& ctx) {
    auto* s = v.as_string();
    if (!s) return fail(invalid_type(v, "a string", ctx));
    if (auto c = detail::charge(ctx, text_heap_bytes(s->size())); !c) return c;
    out = std::move(*s);
    return detail::ok();
  }
  static void write(Writer& w, const std::string& x) { w.string(x); }
  static Value to_value(const std::string& x) { return Value(x); }
};

template <char P, class Tag>
struct Codec<TypedId<P, Tag>> {
  static Status read(Value& v, TypedId<P, Tag>& out, const ReadContext& ctx) {
    return detail::read_int(v, out.value, "u64", ctx);
  }
  static void write(Writer& w, const TypedId<P, Tag>& x) { w.u64(x.value); }
  static Value to_value(const TypedId<P, Tag>& x) { return Value(x.value); }
};

// Optional: null is none.
template <class T>
struct Codec<std::optional<T>> {
  static Status read(Value& v, std::optional<T>& out, const ReadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return detail::ok();
    }
    T inner{};
    if (auto s = Codec<T>::read(v, inner, ctx); !s) return s;
    out = std::move(inner);
    return detail::ok();
  }
  static void write(Writer& w, const std::optional<T>& x) {
    if (x) Codec<T>::write(w, *x);
    else w.null();
  }
  static Value to_value(const std::optional<T>& x) { return x ? Codec<T>::to_value(*x) : Value(); }
};

// Three states: none (unset; the member is left out), set to none (null)
// and set. Null reads as "set to none" so that an explicit override
// survives a save and a reload.
template <class T>
struct Codec<std::optional<std::optional<T>>> {
  static Status read(Value& v, std::optional<std::optional<T>>& out, const ReadContext& ctx) {
    if (v.is_null()) {
      out.emplace(std::nullopt);
      return detail::ok();
    }
    T inner{};
    if (auto s = Codec<T>::read(v, inner, ctx); !s) return s;
    out.emplace(std::move(inner));
    return detail::ok();
  }
  static void write(Writer& w, const std::optional<std::optional<T>>& x) {
    if (x && *x) Codec<T>::write(w, **x);
    else w.null();
  }
  static Value to_value(const std::optional<std::optional<T>>& x) {
    return x && *x ? Codec<T>::to_value(**x) : Value();
  }
};

// Long arrays of T are read and written several elements at a time on
// other threads: set for records whose reading and writing depend on
// nothing but their own value (a document's spreads). The first element
// that fails gives the error, as when they are read or written in turn, and
// the text written is the same.
// A record asks for it with a member `static constexpr bool
// kReadElementsOnThreads = true`; it holds for shared records of it too.
template <class T>
inline constexpr bool kReadElementsOnThreads = requires { requires T::kReadElementsOnThreads; };
template <class T>
inline constexpr bool kReadElementsOnThreads<Shared<T>> = kReadElementsOnThreads<T>;
inline constexpr std::size_t kElementsOnThreads = 16;
// The most elements a streaming writer writes side by side before it puts
// them in.
inline constexpr std::size_t kElementsWrittenAtOnce = 256;

template <class T>
struct Codec<std::vector<T>> {
  static Status read(Value& v, std::vector<T>& out, const ReadContext& ctx) {
    auto* a = v.as_array();
    if (!a) return fail(invalid_type(v, "a sequence", ctx));
    if (auto c = detail::charge(ctx, a->size() * sizeof(T)); !c) return c;
    if constexpr (kReadElementsOnThreads<T>) {
      if (a->size() >= kElementsOnThreads) {
        std::vector<T> list(a->size());
        std::vector<std::optional<Error>> failed(a->size());
        std::vector<std::vector<std::string>> failed_members(a->size());
        // The values are let go of on this thread, later: the memory the
        // parser took is handed back most cheaply by the thread that took it.
        run_on_threads(a->size(), [&](std::size_t i) {
          if (auto s = Codec<T>::read((*a)[i], list[i], ctx); !s) {
            failed[i] = s.error();
            failed_members[i] = take_failed_members();
          }
        });
        for (std::size_t i = 0; i < failed.size(); ++i)
          if (failed[i]) {
            hand_on_failed_members(std::move(failed_members[i]));
            return std::unexpected(std::move(*failed[i]));
          }
        out = std::move(list);
        return detail::ok();
      }
    }
    std::vector<T> list;
    detail::reserve_list(list, a->size());
    for (Value& e : *a) {
      T item{};
      if (auto s = Codec<T>::read(e, item, ctx); !s) return s;
      list.push_back(std::move(item));
    }
    out = std::move(list);
    return detail::ok();
  }
  static void write(Writer& w, const std::vector<T>& x) {
    w.begin_array();
    if constexpr (kReadElementsOnThreads<T>) {
      if (x.size() >= kElementsOnThreads) {
        // Each element written apart at the depth it stands, then put in
        // in order; a failure is the first in order. The other threads
        // write a number that is not finite as this one does. A writer
        // that hands its text over as it goes takes the elements a batch at
        // a time, so that their texts are never all held at once.
        const std::size_t batch = w.streaming() ? kElementsWrittenAtOnce : x.size();
        const std::size_t depth = w.depth();
        const bool null_for_non_finite = NullForNonFinite::active();
        for (std::size_t first = 0; first < x.size(); first += batch) {
          const std::size_t count = std::min(batch, x.size() - first);
          std::vector<Res<std::string>> parts(count, std::string());
          run_on_threads(count, [&](std::size_t i) {
            std::optional<NullForNonFinite> nulls;
            if (null_for_non_finite) nulls.emplace();
            Writer part(w.style(), depth);
            Codec<T>::write(part, x[first + i]);
            parts[i] = std::move(part).finish();
          });
          // Room for as much again after the list (a document's stories
          // and styles follow its spreads): a text that outgrows its room
          // is copied whole into a new one twice its size, and room that is
          // never written takes no memory.
          if (!w.streaming()) {
            std::size_t bytes = 0;
            for (const Res<std::string>& part : parts) bytes += part ? part->size() + 2 * depth + 2 : 8;
            w.reserve_more(2 * bytes);
          }
          for (Res<std::string>& part : parts) {
            if (!part) {
              w.fail(part.error().message);
              w.null();
              continue;
            }
            w.raw(*part);
            std::string().swap(*part);
          }
        }
        w.end_array();
        return;
      }
    }
    for (const T& e : x) Codec<T>::write(w, e);
    w.end_array();
  }
  static Value to_value(const std::vector<T>& x) {
    Array a;
    a.reserve(x.size());
    for (const T& e : x) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
};

template <class T>
struct Codec<SharedVector<T>> {
  static Status read(Value& v, SharedVector<T>& out, const ReadContext& ctx) {
    std::vector<T> list;
    if (auto s = Codec<std::vector<T>>::read(v, list, ctx); !s) return s;
    out = SharedVector<T>(std::move(list));
    return detail::ok();
  }
  static void write(Writer& w, const SharedVector<T>& x) { Codec<std::vector<T>>::write(w, x.vec()); }
  static Value to_value(const SharedVector<T>& x) { return Codec<std::vector<T>>::to_value(x.vec()); }
};

template <class T, std::size_t N>
struct Codec<SmallVector<T, N>> {
  static Status read(Value& v, SmallVector<T, N>& out, const ReadContext& ctx) {
    std::vector<T> list;
    if (auto s = Codec<std::vector<T>>::read(v, list, ctx); !s) return s;
    out = SmallVector<T, N>(list.begin(), list.end());
    return detail::ok();
  }
  static void write(Writer& w, const SmallVector<T, N>& x) {
    w.begin_array();
    for (const T& e : x) Codec<T>::write(w, e);
    w.end_array();
  }
  static Value to_value(const SmallVector<T, N>& x) {
    Array a;
    a.reserve(x.size());
    for (const T& e : x) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
};

// Each element is read and handed to the pool of its type (the context's,
// or one of this list's own), so equal elements share one record; only the
// records made are charged in full, the others a reference.
template <class T>
struct Codec<SharedList<T>> {
  static Status read(Value& v, SharedList<T>& out, const ReadContext& ctx) {
    auto* a = v.as_array();
    if (!a) return fail(invalid_type(v, "a sequence", ctx));
    if (auto c = detail::charge(ctx, a->size() * sizeof(Shared<T>)); !c) return c;
    RecordPool<T> own;
    RecordPool<T>& pool = ctx.pools ? ctx.pools->template of<T>() : own;
    std::vector<Shared<T>> refs;
    detail::reserve_list(refs, a->size());
    for (Value& e : *a) {
      const std::uint64_t before = ctx.budget ? ctx.budget->used() : 0;
      T item{};
      if (auto s = Codec<T>::read(e, item, ctx); !s) return s;
      bool made = false;
      refs.push_back(pool.share(std::move(item), &made));
      if (made) {
        if (auto c = detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead); !c) return c;
      } else if (ctx.budget && ctx.budget->used() > before) {
        // What the element's own texts and lists charged went with it.
        ctx.budget->refund(ctx.budget->used() - before);
      }
    }
    out = SharedList<T>(std::move(refs));
    return detail::ok();
  }
  static void write(Writer& w, const SharedList<T>& x) {
    w.begin_array();
    for (const T& e : x) Codec<T>::write(w, e);
    w.end_array();
  }
  static Value to_value(const SharedList<T>& x) {
    Array a;
    a.reserve(x.size());
    for (const T& e : x) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
};

namespace detail {

// Reads exactly N elements; `expected` names the shape in messages.
template <class T, std::size_t N>
Status read_fixed(Value& v, std::array<T, N>& out, std::string_view expected,
                  const ReadContext& ctx) {
  auto* a = v.as_array();
  if (!a) return fail(invalid_type(v, expected, ctx));
  std::array<T, N> tmp{};
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= a->size()) return fail(invalid_length(i, expected));
    if (auto s = Codec<T>::read((*a)[i], tmp[i], ctx); !s) return s;
  }
  if (a->size() > N) return fail(surplus_elements(a->size(), N, ctx));
  out = std::move(tmp);
  return ok();
}

}  // namespace detail

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static Status read(Value& v, std::array<T, N>& out, const ReadContext& ctx) {
    return detail::read_fixed(v, out, "an array of length " + std::to_string(N), ctx);
  }
  static void write(Writer& w, const std::array<T, N>& x) {
    w.begin_array();
    for (const T& e : x) Codec<T>::write(w, e);
    w.end_array();
  }
  static Value to_value(const std::array<T, N>& x) {
    Array a;
    for (const T& e : x) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static Status read(Value& v, std::pair<A, B>& out, const ReadContext& ctx) {
    constexpr std::string_view kExpected = "a tuple of size 2";
    auto* a = v.as_array();
    if (!a) return fail(invalid_type(v, kExpected, ctx));
    std::pair<A, B> tmp{};
    if (a->empty()) return fail(invalid_length(0, kExpected));
    if (auto s = Codec<A>::read((*a)[0], tmp.first, ctx); !s) return s;
    if (a->size() < 2) return fail(invalid_length(1, kExpected));
    if (auto s = Codec<B>::read((*a)[1], tmp.second, ctx); !s) return s;
    if (a->size() > 2) return fail(surplus_elements(a->size(), 2, ctx));
    out = std::move(tmp);
    return detail::ok();
  }
  static void write(Writer& w, const std::pair<A, B>& x) {
    w.begin_array();
    Codec<A>::write(w, x.first);
    Codec<B>::write(w, x.second);
    w.end_array();
  }
  static Value to_value(const std::pair<A, B>& x) {
    return Value::array({Codec<A>::to_value(x.first), Codec<B>::to_value(x.second)});
  }
};

// A point as [x, y].
template <>
struct Codec<Point> {
  static Status read(Value& v, Point& out, const ReadContext& ctx);
  static void write(Writer& w, const Point& p) {
    w.begin_array();
    w.f64(p.x);
    w.f64(p.y);
    w.end_array();
  }
  static Value to_value(const Point& p) { return Value::array({p.x, p.y}); }
};

// A transform as its six numbers [a, b, c, d, e, f].
template <>
struct Codec<Transform> {
  static Status read(Value& v, Transform& out, const ReadContext& ctx) {
    std::array<double, 6> n{};
    if (auto s = Codec<std::array<double, 6>>::read(v, n, ctx); !s) return s;
    out = Transform{n[0], n[1], n[2], n[3], n[4], n[5]};
    return detail::ok();
  }
  static void write(Writer& w, const Transform& t) {
    Codec<std::array<double, 6>>::write(w, {t.a, t.b, t.c, t.d, t.e, t.f});
  }
  static Value to_value(const Transform& t) {
    return Codec<std::array<double, 6>>::to_value({t.a, t.b, t.c, t.d, t.e, t.f});
  }
};

// A map keyed by ids: {"12": ...}, written in ascending id order.
template <class T>
struct Codec<std::map<std::uint64_t, T>> {
  static Status read(Value& v, std::map<std::uint64_t, T>& out, const ReadContext& ctx) {
    auto* o = v.as_object();
    if (!o) return fail(invalid_type(v, "a map", ctx));
    if (auto c = detail::charge(ctx, o->size() * (sizeof(std::pair<const std::uint64_t, T>) + detail::kMapNodeOverhead));
        !c)
      return c;
    std::map<std::uint64_t, T> m;
    for (Member& mem : o->members_for_move()) {
      auto id = parse_integer_map_key(mem.key);
      if (!id) return fail(std::move(id.error()));
      T item{};
      if (auto s = Codec<T>::read(mem.value, item, ctx); !s) return s;
      m.insert_or_assign(*id, std::move(item));
    }
    out = std::move(m);
    return detail::ok();
  }
  static void write(Writer& w, const std::map<std::uint64_t, T>& x) {
    w.begin_object();
    for (const auto& [id, item] : x) {
      w.key(std::to_string(id));
      Codec<T>::write(w, item);
    }
    w.end_object();
  }
  static Value to_value(const std::map<std::uint64_t, T>& x) {
    Object o;
    for (const auto& [id, item] : x) o.set(std::to_string(id), Codec<T>::to_value(item));
    return Value(std::move(o));
  }
};

// A map keyed by text, in byte order of the keys.
template <class T>
struct Codec<std::map<std::string, T>> {
  static Status read(Value& v, std::map<std::string, T>& out, const ReadContext& ctx) {
    auto* o = v.as_object();
    if (!o) return fail(invalid_type(v, "a map", ctx));
    if (auto c = detail::charge(ctx, o->size() * (sizeof(std::pair<const std::string, T>) + detail::kMapNodeOverhead));
        !c)
      return c;
    std::map<std::string, T> m;
    for (Member& mem : o->members_for_move()) {
      T item{};
      if (auto s = Codec<T>::read(mem.value, item, ctx); !s) return s;
      m.insert_or_assign(mem.key, std::move(item));
    }
    out = std::move(m);
    return detail::ok();
  }
  static void write(Writer& w, const std::map<std::string, T>& x) {
    w.begin_object();
    for (const auto& [k, item] : x) {
      w.key(k);
      Codec<T>::write(w, item);
    }
    w.end_object();
  }
  static Value to_value(const std::map<std::string, T>& x) {
    Object o;
    for (const auto& [k, item] : x) o.set(k, Codec<T>::to_value(item));
    return Value(std::move(o));
  }
};

// A shared record is read into a new holder with one owner and written as
// the record it holds.
template <class T>
struct Codec<Shared<T>> {
  static Status read(Value& v, Shared<T>& out, const ReadContext& ctx) {
    if (auto c = detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead); !c) return c;
    T item{};
    if (auto s = Codec<T>::read(v, item, ctx); !s) return s;
    out = Shared<T>(std::move(item));
    return detail::ok();
  }
  static void write(Writer& w, const Shared<T>& x) { Codec<T>::write(w, *x); }
  static Value to_value(const Shared<T>& x) { return Codec<T>::to_value(*x); }
};

// A shared member is read as the record it holds; a record equal to the
// default shares the default one, so only the others are charged.
template <class T>
struct Codec<SharedMember<T>> {
  static Status read(Value& v, SharedMember<T>& out, const ReadContext& ctx) {
    T item{};
    if (auto s = Codec<T>::read(v, item, ctx); !s) return s;
    out = SharedMember<T>(std::move(item));
    if (!out.is_default())
      if (auto c = detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead); !c) return c;
    return detail::ok();
  }
  static void write(Writer& w, const SharedMember<T>& x) { Codec<T>::write(w, *x); }
  static Value to_value(const SharedMember<T>& x) { return Codec<T>::to_value(*x); }
};

// A shared value member is read and written as the value it holds.
template <class T, class D>
struct Codec<SharedValue<T, D>> {
  static Status read(Value& v, SharedValue<T, D>& out, const ReadContext& ctx) {
    T item{};
    if (auto s = Codec<T>::read(v, item, ctx); !s) return s;
    out = SharedValue<T, D>(std::move(item));
    if (!out.is_default())
      if (auto c = detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead); !c) return c;
    return detail::ok();
  }
  static void write(Writer& w, const SharedValue<T, D>& x) { Codec<T>::write(w, *x); }
  static Value to_value(const SharedValue<T, D>& x) { return Codec<T>::to_value(*x); }
};

// ---- kinds that override a member's codec ----

// An unsigned 64-bit position or length, named "usize" in messages.
struct Usize {
  static Status read(Value& v, std::uint64_t& out, const ReadContext& ctx) {
    return detail::read_int(v, out, "usize", ctx);
  }
  static void write(Writer& w, std::uint64_t x) { w.u64(x); }
  static Value to_value(std::uint64_t x) { return Value(x); }
};

// A point read from [x, y] or {"x": x, "y": y} (path anchors); written [x, y].
struct FlexPoint {
  static Status read(Value& v, Point& out, const ReadContext& ctx);
  static void write(Writer& w, const Point& p) { Codec<Point>::write(w, p); }
  static Value to_value(const Point& p) { return Codec<Point>::to_value(p); }
};

// A two-element std::array read as "a tuple of size 2".
struct Tuple {
  template <class T>
  static Status read(Value& v, std::array<T, 2>& out, const ReadContext& ctx) {
    return detail::read_fixed(v, out, "a tuple of size 2", ctx);
  }
  template <class T>
  static void write(Writer& w, const std::array<T, 2>& x) {
    Codec<std::array<T, 2>>::write(w, x);
  }
  template <class T>
  static Value to_value(const std::array<T, 2>& x) {
    return Codec<std::array<T, 2>>::to_value(x);
  }
};

// ---- enumerations ----

namespace detail {
template <class E>
concept EnumDescribed =
    std::is_enum_v<E> && requires { std::span<const std::string_view>(describe_json(Of<E>{})); };
}  // namespace detail

template <class E>
std::span<const std::string_view> enum_names() {
  return std::span<const std::string_view>(describe_json(Of<E>{}));
}

template <class E>
struct Codec<E, std::enable_if_t<detail::EnumDescribed<E>>> {
  static Status read(Value& v, E& out, const ReadContext& ctx) {
    auto i = read_enumeration(v, enum_names<E>(), ctx);
    if (!i) return fail(std::move(i.error()));
    out = static_cast<E>(*i);
    return detail::ok();
  }
  static std::string_view name(E x) {
    auto names = enum_names<E>();
    auto i = static_cast<std::size_t>(x);
    if (i >= names.size()) internal_fault("json: enumeration value out of range");
    return names[i];
  }
  static void write(Writer& w, E x) { w.string(name(x)); }
  static Value to_value(E x) { return Value(name(x)); }
};

// ---- records ----

enum class Absence : std::uint8_t { required, optional, defaulted };

struct RequiredOpt {};
struct OptionalOpt {};
struct DefaultedOpt {};
template <class V>
struct DefaultToOpt {
  V value;
};
struct AlwaysOpt {};
struct OmitIfNoneOpt {};
struct OmitIfEmptyOpt {};
struct OmitIfFalseOpt {};
struct OmitIfDefaultOpt {};
template <class V>
struct OmitIfEqualOpt {
  V value;
};
template <class F>
struct OmitIfOpt {
  F pred;
};
template <class K>
struct AsOpt {};
struct AliasOpt {
  std::string key;
};

inline constexpr RequiredOpt required{};
inline constexpr OptionalOpt optional{};
inline constexpr DefaultedOpt defaulted{};
template <class V>
DefaultToOpt<V> default_to(V v) {
  return {std::move(v)};
}
inline constexpr AlwaysOpt always{};
inline constexpr OmitIfNoneOpt omit_if_none{};
inline constexpr OmitIfEmptyOpt omit_if_empty{};
inline constexpr OmitIfFalseOpt omit_if_false{};
inline constexpr OmitIfDefaultOpt omit_if_default{};
template <class V>
OmitIfEqualOpt<V> omit_if_equal(V v) {
  return {std::move(v)};
}
template <class F>
OmitIfOpt<F> omit_if(F pred) {
  return {std::move(pred)};
}
template <class K>
inline constexpr AsOpt<K> as{};
inline AliasOpt alias(std::string key) { return {std::move(key)}; }

// A member of a record that its holder reaches through another one (a
// member of a record the holder's copies share): `get` reads it in place,
// `mut` makes it the holder's own to change. Reading sets it only when the
// value read differs, so a holder read with the defaults keeps sharing them.
template <class T, class M>
struct Via {
  const M& (*get)(const T&) = nullptr;
  M& (*mut)(T&) = nullptr;
};

namespace detail {

// The record readers and writers work on one member table per record that is
// not a template: every member is a row of plain function pointers and the
// member pointer kept as bytes. Only the small functions that touch one
// member of one type are made per record type, so a record's description is
// compiled once, in the file that describes it, and using a record elsewhere
// costs a call.

// A pointer to a data member of any record, kept as its bytes.
struct MemberSlot {
  struct Probe {
    int x;
  };
  alignas(int Probe::*) unsigned char bytes[sizeof(int Probe::*)] = {};
};

template <class T, class M>
MemberSlot member_slot(M T::*ptr) {
  static_assert(sizeof(ptr) == sizeof(MemberSlot::bytes), "a data member pointer of unusual size");
  MemberSlot s;
  std::memcpy(s.bytes, &ptr, sizeof(ptr));
  return s;
}

struct Field;
template <class T, class M>
M& member_of(const Field& f, void* t);
template <class T, class M>
const M& member_of(const Field& f, const void* t);

// One member of a record.
struct Field {
  std::string key;
  std::vector<std::string> aliases;
  Absence absence = Absence::required;
  MemberSlot member;
  // A member reached through another record: the Via<T, M> that reaches it
  // (null: the member pointer above).
  std::shared_ptr<const void> via;
  Status (*read)(const Field&, Value&, void*, const ReadContext&) = nullptr;
  // The same reading from a cursor: true when it read the member (see
  // Streamed below).
  bool (*read_from)(const Field&, Cursor&, void*, const ReadContext&) = nullptr;
  void (*write)(const Field&, Writer&, const void*) = nullptr;
  Value (*to_value)(const Field&, const void*) = nullptr;
  // When absent: null keeps the default-constructed value.
  void (*on_absent)(const Field&, void*) = nullptr;
  // Whether it is written: null writes it always.
  bool (*should_write)(const Field&, const void*) = nullptr;
  // What on_absent and should_write use beyond the member (a default value,
  // a value to compare with, a predicate).
  std::shared_ptr<const void> absent_data;
  std::shared_ptr<const void> write_data;
};

template <class T, class M>
M& member_of(const Field& f, void* t) {
  if (f.via) return static_cast<const Via<T, M>*>(f.via.get())->mut(*static_cast<T*>(t));
  M T::*p;
  std::memcpy(&p, f.member.bytes, sizeof(p));
  return static_cast<T*>(t)->*p;
}
template <class T, class M>
const M& member_of(const Field& f, const void* t) {
  if (f.via) return static_cast<const Via<T, M>*>(f.via.get())->get(*static_cast<const T*>(t));
  M T::*p;
  std::memcpy(&p, f.member.bytes, sizeof(p));
  return static_cast<const T*>(t)->*p;
}

// The member functions of a row, one per record type, member type and kind.
template <class T, class M, class K>
Status read_member(const Field& f, Value& v, void* t, const ReadContext& ctx) {
  return K::read(v, member_of<T, M>(f, t), ctx);
}
template <class T, class M, class K>
bool read_member_from(const Field& f, Cursor& c, void* t, const ReadContext& ctx) {
  return Streamed<K>::read(c, member_of<T, M>(f, t), ctx);
}
template <class T, class M, class K>
void write_member(const Field& f, Writer& w, const void* t) {
  K::write(w, member_of<T, M>(f, t));
}
template <class T, class M, class K>
Value member_to_value(const Field& f, const void* t) {
  return K::to_value(member_of<T, M>(f, t));
}
template <class T, class M>
void reset_member(const Field& f, void* t) {
  member_of<T, M>(f, t).reset();
}
template <class T, class M>
void assign_member(const Field& f, void* t) {
  member_of<T, M>(f, t) = *static_cast<const M*>(f.absent_data.get());
}
// The same for a member reached through another record: it is made the
// holder's own only when the value differs.
template <class T, class M>
void set_via(const Field& f, void* t, M&& m) {
  if (!(member_of<T, M>(f, static_cast<const void*>(t)) == m)) member_of<T, M>(f, t) = std::move(m);
}
template <class T, class M, class K>
Status read_via(const Field& f, Value& v, void* t, const ReadContext& ctx) {
  M m = member_of<T, M>(f, static_cast<const void*>(t));
  if (auto s = K::read(v, m, ctx); !s) return s;
  set_via<T, M>(f, t, std::move(m));
  return ok();
}
template <class T, class M, class K>
bool read_via_from(const Field& f, Cursor& c, void* t, const ReadContext& ctx) {
  M m = member_of<T, M>(f, static_cast<const void*>(t));
  if (!Streamed<K>::read(c, m, ctx)) return false;
  set_via<T, M>(f, t, std::move(m));
  return true;
}
template <class T, class M>
void reset_via(const Field& f, void* t) {
  if (member_of<T, M>(f, static_cast<const void*>(t)).has_value()) member_of<T, M>(f, t).reset();
}
template <class T, class M>
void assign_via(const Field& f, void* t) {
  set_via<T, M>(f, t, M(*static_cast<const M*>(f.absent_data.get())));
}
template <class T, class M>
bool member_has_value(const Field& f, const void* t) {
  return member_of<T, M>(f, t).has_value();
}
template <class T, class M>
bool member_not_empty(const Field& f, const void* t) {
  return !member_of<T, M>(f, t).empty();
}
template <class T>
bool member_true(const Field& f, const void* t) {
  return member_of<T, bool>(f, t);
}
template <class T, class M>
bool member_differs(const Field& f, const void* t) {
  return !(member_of<T, M>(f, t) == *static_cast<const M*>(f.write_data.get()));
}
template <class T, class M, class F>
bool member_fails(const Field& f, const void* t) {
  return !(*static_cast<const F*>(f.write_data.get()))(member_of<T, M>(f, t));
}

template <class T, class M>
struct FieldBuilder {
  Field& f;

  void apply(RequiredOpt) { f.absence = Absence::required; }
  void apply(OptionalOpt) {
    static_assert(IsOptional<M>::value, "json::optional applies to std::optional members");
    f.absence = Absence::optional;
  }
  void apply(DefaultedOpt) { f.absence = Absence::defaulted; }
  template <class V>
  void apply(DefaultToOpt<V> o) {
    f.absence = Absence::defaulted;
    f.absent_data = std::make_shared<const M>(M(std::move(o.value)));
    f.on_absent = &assign_member<T, M>;
  }
  void apply(AlwaysOpt) {
    f.should_write = nullptr;
  }
  void apply(OmitIfNoneOpt) {
    static_assert(IsOptional<M>::value, "json::omit_if_none applies to std::optional members");
    f.should_write = &member_has_value<T, M>;
  }
  void apply(OmitIfEmptyOpt) {
    f.should_write = &member_not_empty<T, M>;
  }
  void apply(OmitIfFalseOpt) {
    static_assert(std::is_same_v<M, bool>, "json::omit_if_false applies to bool members");
    f.should_write = &member_true<T>;
  }
  void apply(OmitIfDefaultOpt) {
    const T fresh{};
    f.write_data = std::make_shared<const M>(member_of<T, M>(f, static_cast<const void*>(&fresh)));
    f.should_write = &member_differs<T, M>;
  }
  template <class V>
  void apply(OmitIfEqualOpt<V> o) {
    f.write_data = std::make_shared<const M>(M(std::move(o.value)));
    f.should_write = &member_differs<T, M>;
  }
  template <class F>
  void apply(OmitIfOpt<F> o) {
    f.write_data = std::make_shared<const F>(std::move(o.pred));
    f.should_write = &member_fails<T, M, F>;
  }
  template <class K>
  void apply(AsOpt<K>) {}
  void apply(AliasOpt a) { f.aliases.push_back(std::move(a.key)); }
};

template <class K, class... Opts>
struct KindOf {
  using type = K;
};
template <class K, class Opt, class... Opts>
struct KindOf<K, Opt, Opts...> : KindOf<K, Opts...> {};
template <class K, class K2, class... Opts>
struct KindOf<K, AsOpt<K2>, Opts...> {
  using type = K2;
};

struct RecordState {
  std::string name;  // "Layer"; messages say "struct Layer"
  std::vector<Field> fields;
  std::vector<std::pair<std::string, std::size_t>> index;  // key -> field, sorted by key
  std::optional<std::size_t> flatten;                      // field read from the other keys
  bool objects_only = false;
  // An array form of this many elements held the last member at `from`.
  struct EarlierArray {
    std::size_t length = 0, from = 0;
  };
  std::optional<EarlierArray> earlier_array;
};

// The steps of every record, in json_codec.cpp. `t` is a default-constructed
// record that the readers fill.
void add_field(RecordState& s, Field f);
Status read_record(const RecordState& s, Value& v, void* t, const ReadContext& ctx,
                   const std::string& struct_text);
// The object form from a cursor standing at its '{': false when the text
// or the record would not read (the tree then gives the reason).
bool read_record_from(const RecordState& s, Cursor& c, void* t, const ReadContext& ctx);
// The rest of an object the cursor opened; a member keyed `tag` (one the
// caller took already) is left to the tree.
bool read_record_members_from(const RecordState& s, Cursor& c, void* t, const ReadContext& ctx,
                              std::string_view tag);
void write_record_fields(const RecordState& s, Writer& w, const void* t);
void record_fields_to_value(const RecordState& s, Object& o, const void* t);

template <class T, class M>
Status read_flattened(const Field& f, Value& v, void* t, const ReadContext& ctx);
template <class T, class M>
void write_flattened(const Field& f, Writer& w, const void* t);

}  // namespace detail

template <class T>
class Record {
 public:
  explicit Record(std::string name = {}) : s_(std::make_shared<detail::RecordState>()) {
    s_->name = std::move(name);
  }

  const std::string& name() const { return s_->name; }
  Record& set_name(std::string name) {
    s_->name = std::move(name);
    return *this;
  }

  // Adds the next member in declaration order.
  template <class M, class... Opts>
  Record& field(std::string key, M T::*ptr, Opts... opts) {
    detail::Field f;
    f.member = detail::member_slot(ptr);
    return add<M, false>(std::move(key), std::move(f), std::move(opts)...);
  }
  // A member reached through another record of the holder (see Via).
  template <class M, class... Opts>
  Record& field(std::string key, Via<T, M> via, Opts... opts) {
    detail::Field f;
    f.via = std::make_shared<const Via<T, M>>(via);
    return add<M, true>(std::move(key), std::move(f), std::move(opts)...);
  }

  // The member whose members stand in this record's own object: every key
  // that is not one of this record's is kept and the member is read from
  // those keys (as a buffered copy) once the object is done. Written inline.
  // A record with a flattened member has no array form.
  template <class M>
  Record& flatten(M T::*ptr) {
    detail::Field f;
    f.member = detail::member_slot(ptr);
    f.absence = Absence::required;
    f.read = &detail::read_flattened<T, M>;
    f.write = &detail::write_flattened<T, M>;
    f.to_value = &detail::member_to_value<T, M, Codec<M>>;
    s_->flatten = s_->fields.size();
    s_->fields.push_back(std::move(f));
    s_->objects_only = true;
    return *this;
  }

  // An array form of exactly `length` elements is an earlier layout in
  // which the last member stood at position `from` (the later ones one
  // further on): it is read in that layout.
  Record& earlier_array_layout(std::size_t length, std::size_t from) {
    s_->earlier_array = detail::RecordState::EarlierArray{length, from};
    return *this;
  }

  // Only the object form is read ("struct N" for an array too).
  Record& objects_only() {
    s_->objects_only = true;
    return *this;
  }

  std::size_t size() const { return s_->fields.size(); }

  // Reads the record; `struct_text` names it in messages ("struct Layer",
  // "struct variant SwatchValue::Tint").
  Status read(Value& v, T& out, const ReadContext& ctx) const {
    return read_as(v, out, ctx, "struct " + s_->name);
  }

  // The record read from a cursor (see Streamed): an object member by
  // member, any other form through its value.
  bool read_from(Cursor& c, T& out, const ReadContext& ctx) const {
    if (s_->flatten || c.peek() != '{') {
      Value v;
      return c.value(v) && read(v, out, ctx).has_value();
    }
    T t{};
    if (!detail::read_record_from(*s_, c, &t, ctx)) return false;
    out = std::move(t);
    return true;
  }
  // The members that follow in an object the cursor has opened (a tagged
  // record's, after its tag).
  bool read_members_from(Cursor& c, T& out, const ReadContext& ctx, std::string_view tag) const {
    T t{};
    if (s_->flatten || !detail::read_record_members_from(*s_, c, &t, ctx, tag)) return false;
    out = std::move(t);
    return true;
  }

  Status read_as(Value& v, T& out, const ReadContext& ctx, const std::string& struct_text) const {
    T t{};
    if (auto s = detail::read_record(*s_, v, &t, ctx, struct_text); !s) return s;
    out = std::move(t);
    return detail::ok();
  }

  // The object form with every member that the write rules keep.
  void write(Writer& w, const T& x) const {
    w.begin_object();
    write_fields(w, x);
    w.end_object();
  }
  // The members only, into an object the caller has opened.
  void write_fields(Writer& w, const T& x) const { detail::write_record_fields(*s_, w, &x); }

  Value to_value(const T& x) const {
    Object o;
    to_value_fields(o, x);
    return Value(std::move(o));
  }
  void to_value_fields(Object& o, const T& x) const { detail::record_fields_to_value(*s_, o, &x); }

 private:
  template <class M, bool kVia, class... Opts>
  Record& add(std::string key, detail::Field f, Opts... opts) {
    using K = typename detail::KindOf<Codec<M>, std::remove_cvref_t<Opts>...>::type;
    f.key = std::move(key);
    f.absence = detail::IsOptional<M>::value ? Absence::optional : Absence::required;
    if constexpr (detail::IsOptional<M>::value) {
      if constexpr (kVia) f.on_absent = &detail::reset_via<T, M>;
      else f.on_absent = &detail::reset_member<T, M>;
      f.should_write = &detail::member_has_value<T, M>;
    }
    [[maybe_unused]] detail::FieldBuilder<T, M> b{f};
    (b.apply(std::move(opts)), ...);
    if constexpr (kVia) {
      if (f.on_absent == &detail::assign_member<T, M>) f.on_absent = &detail::assign_via<T, M>;
      f.read = &detail::read_via<T, M, K>;
      f.read_from = &detail::read_via_from<T, M, K>;
    } else {
      f.read = &detail::read_member<T, M, K>;
      f.read_from = &detail::read_member_from<T, M, K>;
    }
    f.write = &detail::write_member<T, M, K>;
    f.to_value = &detail::member_to_value<T, M, K>;
    detail::add_field(*s_, std::move(f));
    return *this;
  }

  std::shared_ptr<detail::RecordState> s_;
};

// ---- internally tagged records ----

namespace detail {

template <class T>
struct TaggedState {
  using V = VariantOf<T>;
  static constexpr std::size_t N = std::variant_size_v<V>;
  std::string name;  // "SwatchValue"
  std::string tag;   // "kind"
  std::vector<std::string> names;
  std::vector<std::string_view> name_views;
  // One record per alternative (empty alternatives have none).
  std::array<std::shared_ptr<void>, N> records;
  // Per alternative, made where the description is made so that users of
  // the record do not compile them again.
  std::array<Status (*)(const TaggedState&, Value&, T&, const ReadContext&), N> read_alt{};
  std::array<void (*)(const TaggedState&, Writer&, const T&), N> write_alt{};
  std::array<void (*)(const TaggedState&, Object&, const T&), N> value_alt{};
};

}  // namespace detail

template <class T>
class Tagged {
 public:
  using V = detail::VariantOf<T>;
  static constexpr std::size_t N = std::variant_size_v<V>;

  Tagged(std::string name, std::string tag) : s_(std::make_shared<detail::TaggedState<T>>()) {
    s_->name = std::move(name);
    s_->tag = std::move(tag);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((s_->read_alt[I] = &read_alt_i<I>, s_->write_alt[I] = &write_alt_i<I>,
        s_->value_alt[I] = &alt_to_value_i<I>),
       ...);
    }(std::make_index_sequence<N>{});
  }

  const std::string& name() const { return s_->name; }
  const std::string& tag() const { return s_->tag; }
  std::span<const std::string_view> names() const { return s_->name_views; }

  // The next alternative, which has no members.
  Tagged& unit(std::string variant_name) {
    std::size_t i = s_->names.size();
    if (i >= N || !kEmpty[i]) internal_fault("json: " + s_->name + "::" + variant_name + " is not an empty alternative");
    push_name(std::move(variant_name));
    return *this;
  }

  // The next alternative, with its members.
  template <class Alt>
  Tagged& variant(std::string variant_name, Record<Alt> record) {
    constexpr std::size_t I = detail::index_of_alternative<V, Alt>();
    if (I != s_->names.size()) internal_fault("json: " + s_->name + " variants out of order at " + variant_name);
    if (record.name().empty()) record.set_name(s_->name + "::" + detail::capitalised(variant_name));
    s_->records[I] = std::make_shared<Record<Alt>>(std::move(record));
    push_name(std::move(variant_name));
    return *this;
  }

  Status read(Value& v, T& out, const ReadContext& ctx) const {
    check_complete();
    const std::string& tag = s_->tag;
    if (auto* o = v.as_object()) {
      Value* tv = o->find(tag);
      std::vector<Member> rest;
      rest.reserve(o->size());
      for (Member& m : o->members_for_move())
        if (m.key != tag) rest.push_back(std::move(m));
      if (!tv) return fail(missing_field(tag));
      auto i = read_variant_tag(*tv, s_->name_views, ctx);
      if (!i) return fail(std::move(i.error()));
      Value body(Object::from_members(std::move(rest)));
      return s_->read_alt[*i](*s_, body, out, ctx.as_buffered());
    }
    if (auto* a = v.as_array()) {
      if (a->empty()) return fail(missing_field(tag));
      auto i = read_variant_tag((*a)[0], s_->name_views, ctx);
      if (!i) return fail(std::move(i.error()));
      Value body(Array(std::make_move_iterator(a->begin() + 1), std::make_move_iterator(a->end())));
      return s_->read_alt[*i](*s_, body, out, ctx.as_buffered());
    }
    return fail(invalid_type(v, "internally tagged enum " + s_->name, ctx));
  }

  void write(Writer& w, const T& x) const {
    w.begin_object();
    write_fields(w, x);
    w.end_object();
  }
  void write_fields(Writer& w, const T& x) const {
    check_complete();
    const V& var = detail::variant_of(x);
    w.key(s_->tag);
    w.string(s_->names[var.index()]);
    s_->write_alt[var.index()](*s_, w, x);
  }
  Value to_value(const T& x) const {
    Object o;
    to_value_fields(o, x);
    return Value(std::move(o));
  }
  void to_value_fields(Object& o, const T& x) const {
    check_complete();
    const V& var = detail::variant_of(x);
    o.set(s_->tag, Value(s_->names[var.index()]));
    s_->value_alt[var.index()](*s_, o, x);
  }

 private:
  static constexpr std::array<bool, N> kEmpty = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool, N>{std::is_empty_v<std::variant_alternative_t<I, V>>...};
  }(std::make_index_sequence<N>{});

  void push_name(std::string n) {
    s_->names.push_back(std::move(n));
    s_->name_views.clear();
    for (const auto& s : s_->names) s_->name_views.emplace_back(s);
  }

  void check_complete() const {
    if (s_->names.size() != N) internal_fault("json: " + s_->name + " does not describe every variant");
  }

  using State = detail::TaggedState<T>;

  template <std::size_t I>
  static Status read_alt_i(const State& s, Value& body, T& out, const ReadContext& ctx) {
    using Alt = std::variant_alternative_t<I, V>;
    Alt alt{};
    if (auto* rec = static_cast<const Record<Alt>*>(s.records[I].get())) {
      if (auto r = rec->read_as(body, alt, ctx, "struct variant " + rec->name()); !r) return r;
    } else if (auto* a = body.as_array(); a && !a->empty()) {
      // A variant without members takes no further elements.
      return fail(invalid_length(a->size(), "0 elements in sequence"));
    }
    detail::variant_of(out).template emplace<I>(std::move(alt));
    return detail::ok();
  }

  template <std::size_t I>
  static void write_alt_i(const State& s, Writer& w, const T& x) {
    using Alt = std::variant_alternative_t<I, V>;
    if (auto* rec = static_cast<const Record<Alt>*>(s.records[I].get()))
      rec->write_fields(w, std::get<I>(detail::variant_of(x)));
  }
  template <std::size_t I>
  static void alt_to_value_i(const State& s, Object& o, const T& x) {
    using Alt = std::variant_alternative_t<I, V>;
    if (auto* rec = static_cast<const Record<Alt>*>(s.records[I].get()))
      rec->to_value_fields(o, std::get<I>(detail::variant_of(x)));
  }

  std::shared_ptr<detail::TaggedState<T>> s_;
};

// ---- adjacently tagged records ----

// {"kind": "manual", "value": 20}: a tag key naming the variant and a
// content key holding its data; variants without data have no content key.
// Made from a kind member whose enumeration has a describe_json hook:
//   json::Adjacent<Kerning>::by_kind("Kerning", "kind", "value", &Kerning::kind)
//       .content(Kerning::Kind::kManual, &Kerning::value);
// or from the std::variant of T (T itself or T::value), declaring each
// variant in order; a variant with data names the member of its alternative
// that holds the data:
//   json::Adjacent<HyperlinkDest>("HyperlinkDest", "kind", "value")
//       .variant("url", &HyperlinkDest::Url::value)
//       .variant("email", &HyperlinkDest::Email::value)
//       .variant("page", &HyperlinkDest::Page::value, json::as<json::Usize>);
template <class T>
class Adjacent {
 public:
  struct Variant {
    std::string name;
    // Reads the content (nullptr when absent) and sets the variant.
    std::function<Status(Value*, T&, const ReadContext&)> read;
    std::function<void(Writer&, const T&)> write_content;  // null: no data
    std::function<Value(const T&)> content_value;
  };

  Adjacent(std::string name, std::string tag, std::string content)
      : s_(std::make_shared<State>()) {
    s_->name = std::move(name);
    s_->tag = std::move(tag);
    s_->content = std::move(content);
    // Only a std::variant (T itself or T::value) gives the variant's index;
    // a record with a kind member sets index_of in by_kind.
    if constexpr (detail::IsVariant<T>::value ||
                  requires(const T& t) { requires detail::IsVariant<std::remove_cvref_t<decltype(t.value)>>::value; }) {
      s_->index_of = [](const T& t) { return detail::variant_of(t).index(); };
    }
  }

  template <class E>
  static Adjacent by_kind(std::string name, std::string tag, std::string content, E T::*kind) {
    Adjacent a(std::move(name), std::move(tag), std::move(content));
    a.s_->index_of = [kind](const T& t) { return static_cast<std::size_t>(t.*kind); };
    auto names = enum_names<E>();
    for (std::size_t i = 0; i < names.size(); ++i) {
      Variant v;
      v.name = std::string(names[i]);
      v.read = unit_reader(a.s_, i, [kind, i](T& t) { t.*kind = static_cast<E>(i); });
      a.push(std::move(v));
    }
    a.s_->set_kind = [kind](T& t, std::size_t i) { t.*kind = static_cast<E>(i); };
    return a;
  }

  // By kind: the variant `which` carries its data in `member`.
  template <class E, class M, class... Opts>
  Adjacent& content(E which, M T::*member, Opts...) {
    using K = typename detail::KindOf<Codec<M>, std::remove_cvref_t<Opts>...>::type;
    std::size_t i = static_cast<std::size_t>(which);
    if (i >= s_->variants.size()) internal_fault("json: " + s_->name + " has no variant " + std::to_string(i));
    Variant& v = s_->variants[i];
    auto state = s_.get();
    v.read = [state, i, member](Value* c, T& t, const ReadContext& ctx) -> Status {
      if (!c) return fail(missing_field(state->content));
      if (auto s = K::read(*c, t.*member, ctx); !s) return s;
      state->set_kind(t, i);
      return detail::ok();
    };
    v.write_content = [member](Writer& w, const T& t) { K::write(w, t.*member); };
    v.content_value = [member](const T& t) { return K::to_value(t.*member); };
    return *this;
  }

  // By variant: the next alternative, which carries no data.
  Adjacent& unit(std::string variant_name) {
    std::size_t i = s_->variants.size();
    Variant v;
    v.name = std::move(variant_name);
    v.read = unit_reader(s_, i, emplacer(i));
    push(std::move(v));
    return *this;
  }

  // By variant: the next alternative, whose data is its member `member`.
  template <class Alt, class M, class... Opts>
  Adjacent& variant(std::string variant_name, M Alt::*member, Opts...) {
    using K = typename detail::KindOf<Codec<M>, std::remove_cvref_t<Opts>...>::type;
    using V = detail::VariantOf<T>;
    constexpr std::size_t I = detail::index_of_alternative<V, Alt>();
    if (I != s_->variants.size()) internal_fault("json: " + s_->name + " variants out of order at " + variant_name);
    Variant v;
    v.name = std::move(variant_name);
    auto state = s_.get();
    v.read = [state, member](Value* c, T& t, const ReadContext& ctx) -> Status {
      if (!c) return fail(missing_field(state->content));
      Alt alt{};
      if (auto s = K::read(*c, alt.*member, ctx); !s) return s;
      detail::variant_of(t).template emplace<I>(std::move(alt));
      return detail::ok();
    };
    v.write_content = [member](Writer& w, const T& t) {
      K::write(w, std::get<I>(detail::variant_of(t)).*member);
    };
    v.content_value = [member](const T& t) {
      return K::to_value(std::get<I>(detail::variant_of(t)).*member);
    };
    push(std::move(v));
    return *this;
  }

  const std::string& name() const { return s_->name; }
  std::span<const std::string_view> names() const { return s_->name_views; }

  Status read(Value& v, T& out, const ReadContext& ctx) const {
    const State& s = *s_;
    T t{};
    if (auto* o = v.as_object()) {
      std::optional<std::size_t> which;
      Value* content = nullptr;
      bool content_first = false;
      for (Member& m : o->members_for_move()) {
        if (m.key == s.tag) {
          // On a buffered copy the tag may also be the variant's index.
          auto i = ctx.buffered && m.value.is_u64() ? read_variant_tag(m.value, s.name_views, ctx)
                                                    : read_enumeration(m.value, s.name_views, ctx);
          if (!i) {
            note_failed_member(s.tag);
            return fail(std::move(i.error()));
          }
          which = *i;
        } else if (m.key == s.content) {
          content = &m.value;
          content_first = !which;
        }
      }
      if (!which) return fail(missing_field(s.tag));
      // Content met before the tag was held as a buffered copy.
      ReadContext cctx = content_first ? ctx.as_buffered() : ctx;
      if (auto r = s.variants[*which].read(content, t, cctx); !r) {
        // The content's own failure stood in the content member; a missing
        // content is the record's own.
        if (content) note_failed_member(s.content);
        return r;
      }
      out = std::move(t);
      return detail::ok();
    }
    if (auto* a = v.as_array()) {
      std::string expected = "adjacently tagged enum " + s.name;
      if (a->size() < 2) return fail(invalid_length(a->size(), expected));
      auto i = read_variant_tag((*a)[0], s.name_views, ctx);
      if (!i) return fail(std::move(i.error()));
      if (auto r = s.variants[*i].read(&(*a)[1], t, ctx); !r) return r;
      if (a->size() > 2) return fail(surplus_elements(a->size(), 2, ctx));
      out = std::move(t);
      return detail::ok();
    }
    return fail(invalid_type(v, "adjacently tagged enum " + s.name, ctx));
  }

  void write(Writer& w, const T& x) const {
    const Variant& v = current(x);
    w.begin_object();
    w.key(s_->tag);
    w.string(v.name);
    if (v.write_content) {
      w.key(s_->content);
      v.write_content(w, x);
    }
    w.end_object();
  }

  Value to_value(const T& x) const {
    const Variant& v = current(x);
    Object o;
    o.set(s_->tag, Value(v.name));
    if (v.content_value) o.set(s_->content, v.content_value(x));
    return Value(std::move(o));
  }

 private:
  struct State {
    std::string name, tag, content;
    std::vector<Variant> variants;
    std::vector<std::string_view> name_views;
    std::function<std::size_t(const T&)> index_of;
    std::function<void(T&, std::size_t)> set_kind;
  };

  void push(Variant v) {
    s_->variants.push_back(std::move(v));
    s_->name_views.clear();
    for (const auto& x : s_->variants) s_->name_views.emplace_back(x.name);
  }

  const Variant& current(const T& x) const {
    std::size_t i = s_->index_of(x);
    if (i >= s_->variants.size()) internal_fault("json: " + s_->name + " variant out of range");
    return s_->variants[i];
  }

  static std::function<void(T&)> emplacer(std::size_t i) {
    using V = detail::VariantOf<T>;
    return [i](T& t) {
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        // Stops at the alternative numbered i; the fold's value says only
        // whether it was found.
        (void)((i == I ? (emplace_if_empty<I>(t), true) : false) || ...);
      }(std::make_index_sequence<std::variant_size_v<V>>{});
    };
  }
  template <std::size_t I>
  static void emplace_if_empty(T& t) {
    using Alt = std::variant_alternative_t<I, detail::VariantOf<T>>;
    if constexpr (std::is_default_constructible_v<Alt>) detail::variant_of(t).template emplace<I>();
  }

  // A variant without data: the content may be absent or null.
  static std::function<Status(Value*, T&, const ReadContext&)> unit_reader(
      const std::shared_ptr<State>& s, std::size_t i, std::function<void(T&)> set) {
    State* state = s.get();
    return [state, i, set = std::move(set)](Value* c, T& t, const ReadContext& ctx) -> Status {
      if (c && !c->is_null())
        return fail(invalid_type(*c, "unit variant " + state->name + "::" +
                                         detail::capitalised(state->variants[i].name),
                                 ctx));
      set(t);
      return detail::ok();
    };
  }

  std::shared_ptr<State> s_;
};

// ---- externally tagged records ----

// A variant named by its own key: "none" for a variant without data,
// {"size": 12} for one holding a single value, {"box": {...}} for one with
// members. Described from the std::variant of T (T itself or T::value),
// declaring each alternative in order:
//   json::External<Shape>("Shape")
//       .unit("none")
//       .newtype("size", &Shape::Size::value)
//       .variant("box", json::Record<Shape::Box>("").field("w", &Shape::Box::w));
template <class T>
class External {
 public:
  using V = detail::VariantOf<T>;
  static constexpr std::size_t N = std::variant_size_v<V>;

  explicit External(std::string name) : s_(std::make_shared<State>()) { s_->name = std::move(name); }

  const std::string& name() const { return s_->name; }

  External& unit(std::string variant_name) {
    std::size_t i = s_->alts.size();
    if (i >= N) internal_fault("json: " + s_->name + " has no alternative for " + variant_name);
    push({std::move(variant_name), Kind::unit, nullptr, nullptr, nullptr});
    return *this;
  }

  // An alternative holding one value in `member`.
  template <class Alt, class M>
  External& newtype(std::string variant_name, M Alt::*member) {
    constexpr std::size_t I = detail::index_of_alternative<V, Alt>();
    check_order(I, variant_name);
    push({std::move(variant_name), Kind::newtype,
          [member](Value& v, T& out, const ReadContext& ctx) -> Status {
            Alt alt{};
            if (auto st = Codec<M>::read(v, alt.*member, ctx); !st) return st;
            detail::variant_of(out).template emplace<I>(std::move(alt));
            return detail::ok();
          },
          [member](Writer& w, const T& x) { Codec<M>::write(w, std::get<I>(detail::variant_of(x)).*member); },
          [member](const T& x) { return Codec<M>::to_value(std::get<I>(detail::variant_of(x)).*member); }});
    return *this;
  }

  // An alternative with members.
  template <class Alt>
  External& variant(std::string variant_name, Record<Alt> record) {
    constexpr std::size_t I = detail::index_of_alternative<V, Alt>();
    check_order(I, variant_name);
    if (record.name().empty()) record.set_name(s_->name + "::" + detail::capitalised(variant_name));
    auto rec = std::make_shared<Record<Alt>>(std::move(record));
    push({std::move(variant_name), Kind::record,
          [rec](Value& v, T& out, const ReadContext& ctx) -> Status {
            if (!v.is_object() && !v.is_array()) return fail(invalid_type(v, "struct variant", ctx));
            Alt alt{};
            if (auto st = rec->read_as(v, alt, ctx, "struct variant " + rec->name()); !st) return st;
            detail::variant_of(out).template emplace<I>(std::move(alt));
            return detail::ok();
          },
          [rec](Writer& w, const T& x) { rec->write(w, std::get<I>(detail::variant_of(x))); },
          [rec](const T& x) { return rec->to_value(std::get<I>(detail::variant_of(x))); }});
    return *this;
  }

  Status read(Value& v, T& out, const ReadContext& ctx) const {
    check_complete();
    if (const std::string* text = v.as_string()) {
      auto i = match_variant_name(*text, s_->name_views);
      if (!i) return fail(std::move(i.error()));
      const Alt& a = s_->alts[*i];
      if (a.kind == Kind::newtype) return fail(Error{"invalid type: unit variant, expected newtype variant"});
      if (a.kind == Kind::record) return fail(Error{"invalid type: unit variant, expected struct variant"});
      emplace_unit(out, *i);
      return detail::ok();
    }
    if (Object* o = v.as_object()) {
      if (o->size() != 1) return fail(invalid_value(v, "map with a single key", ctx));
      Member& m = o->members_for_move().front();
      auto i = match_variant_name(m.key, s_->name_views);
      if (!i) return fail(std::move(i.error()));
      const Alt& a = s_->alts[*i];
      if (a.kind == Kind::unit) {
        if (!m.value.is_null()) return fail(invalid_type(m.value, "unit", ctx));
        emplace_unit(out, *i);
        return detail::ok();
      }
      return a.read(m.value, out, ctx);
    }
    return fail(invalid_type(v, "string or map", ctx));
  }

  void write(Writer& w, const T& x) const {
    check_complete();
    const Alt& a = s_->alts[detail::variant_of(x).index()];
    if (a.kind == Kind::unit) {
      w.string(a.name);
      return;
    }
    w.begin_object();
    w.key(a.name);
    a.write(w, x);
    w.end_object();
  }

  Value to_value(const T& x) const {
    check_complete();
    const Alt& a = s_->alts[detail::variant_of(x).index()];
    if (a.kind == Kind::unit) return Value(a.name);
    Object o;
    o.set(a.name, a.to_value(x));
    return Value(std::move(o));
  }

 private:
  enum class Kind { unit, newtype, record };
  struct Alt {
    std::string name;
    Kind kind;
    std::function<Status(Value&, T&, const ReadContext&)> read;
    std::function<void(Writer&, const T&)> write;
    std::function<Value(const T&)> to_value;
  };
  struct State {
    std::string name;
    std::vector<Alt> alts;
    std::vector<std::string_view> name_views;
  };

  void push(Alt a) {
    s_->alts.push_back(std::move(a));
    s_->name_views.clear();
    for (const auto& x : s_->alts) s_->name_views.emplace_back(x.name);
  }
  void check_order(std::size_t index, const std::string& variant_name) const {
    if (index != s_->alts.size()) internal_fault("json: " + s_->name + " variants out of order at " + variant_name);
  }
  void check_complete() const {
    if (s_->alts.size() != N) internal_fault("json: " + s_->name + " does not describe every variant");
  }
  static void emplace_unit(T& out, std::size_t i) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((i == I ? (emplace_default<I>(out), true) : false) || ...);
    }(std::make_index_sequence<N>{});
  }
  template <std::size_t I>
  static void emplace_default(T& out) {
    if constexpr (std::is_default_constructible_v<std::variant_alternative_t<I, V>>)
      detail::variant_of(out).template emplace<I>();
  }

  std::shared_ptr<State> s_;
};

// ---- codecs of described records ----

namespace detail {
template <class T>
concept RecordDescribed = requires(Writer& w, const T& t, Value& v, T& o, const ReadContext& c) {
  describe_json(Of<T>{}).write(w, t);
  describe_json(Of<T>{}).read(v, o, c);
  describe_json(Of<T>{}).to_value(t);
};
}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<!std::is_enum_v<T> && detail::RecordDescribed<T>>> {
  static Status read(Value& v, T& out, const ReadContext& ctx) {
    return describe_json(Of<T>{}).read(v, out, ctx);
  }
  static void write(Writer& w, const T& x) { describe_json(Of<T>{}).write(w, x); }
  static Value to_value(const T& x) { return describe_json(Of<T>{}).to_value(x); }
};

namespace detail {

template <class T, class M>
Status read_flattened(const Field& f, Value& v, void* t, const ReadContext& ctx) {
  return Codec<M>::read(v, member_of<T, M>(f, t), ctx);
}

template <class T, class M>
void write_flattened(const Field& f, Writer& w, const void* t) {
  describe_json(Of<M>{}).write_fields(w, member_of<T, M>(f, t));
}

}  // namespace detail

// ---- reading from a cursor ----
//
// A member is read from the bytes as they come: records, lists, maps,
// optional and shared values, points and fixed arrays opened in the text,
// every other kind (numbers, strings, enumerations, tagged records,
// hand-written kinds) read through the small value it is. A reading that
// gives up (a syntax error, a member that would not read, the budget spent)
// says only false: the caller reads the tree then, for the document or the
// error that reading gives. What is charged to the budget is what the tree
// reading charges.

template <class K>
struct Streamed {
  template <class M>
  static bool read(Cursor& c, M& out, const ReadContext& ctx) {
    Value v;
    return c.value(v) && K::read(v, out, ctx).has_value();
  }
};

namespace detail {
template <class T>
concept ReadFromCursor = requires(Cursor& c, T& o, const ReadContext& ctx) {
  { describe_json(Of<T>{}).read_from(c, o, ctx) } -> std::same_as<bool>;
};
}  // namespace detail

template <class T>
  requires(!std::is_enum_v<T> && detail::ReadFromCursor<T>)
struct Streamed<Codec<T>> {
  static bool read(Cursor& c, T& out, const ReadContext& ctx) { return describe_json(Of<T>{}).read_from(c, out, ctx); }
};

// Numbers as read_f64 and read_f32 take them.
template <>
struct Streamed<Codec<double>> {
  static bool read(Cursor& c, double& out, const ReadContext&) {
    double d = 0;
    if (!c.number(d) || !std::isfinite(d)) return false;
    out = d;
    return true;
  }
};

template <>
struct Streamed<Codec<float>> {
  static bool read(Cursor& c, float& out, const ReadContext&) {
    double d = 0;
    if (!c.number(d)) return false;
    const std::optional<float> f = finite_f32(d);
    if (!f) return false;
    out = *f;
    return true;
  }
};

template <class T>
struct Streamed<Codec<std::optional<T>>> {
  static bool read(Cursor& c, std::optional<T>& out, const ReadContext& ctx) {
    if (c.null()) {
      out.reset();
      return true;
    }
    T inner{};
    if (c.failed() || !Streamed<Codec<T>>::read(c, inner, ctx)) return false;
    out = std::move(inner);
    return true;
  }
};

template <class T>
struct Streamed<Codec<std::vector<T>>> {
  static bool read(Cursor& c, std::vector<T>& out, const ReadContext& ctx) {
    if (!c.begin_array()) return false;
    std::vector<T> list;
    while (c.next_element()) {
      if (!detail::charge(ctx, sizeof(T))) return false;
      T item{};
      if (!Streamed<Codec<T>>::read(c, item, ctx)) return false;
      list.push_back(std::move(item));
    }
    if (c.failed()) return false;
    out = std::move(list);
    return true;
  }
};

template <class T, std::size_t N>
struct Streamed<Codec<SmallVector<T, N>>> {
  static bool read(Cursor& c, SmallVector<T, N>& out, const ReadContext& ctx) {
    if (!c.begin_array()) return false;
    SmallVector<T, N> list;
    while (c.next_element()) {
      if (!detail::charge(ctx, sizeof(T))) return false;
      T item{};
      if (!Streamed<Codec<T>>::read(c, item, ctx)) return false;
      list.push_back(item);
    }
    if (c.failed()) return false;
    out = std::move(list);
    return true;
  }
};

template <class T>
struct Streamed<Codec<SharedVector<T>>> {
  static bool read(Cursor& c, SharedVector<T>& out, const ReadContext& ctx) {
    std::vector<T> list;
    if (!Streamed<Codec<std::vector<T>>>::read(c, list, ctx)) return false;
    out = SharedVector<T>(std::move(list));
    return true;
  }
};

namespace detail {

// Exactly N elements of a list.
template <class T, std::size_t N>
bool read_fixed_from(Cursor& c, std::array<T, N>& out, const ReadContext& ctx) {
  if (!c.begin_array()) return false;
  std::array<T, N> tmp{};
  for (std::size_t i = 0; i < N; ++i)
    if (!c.next_element() || !Streamed<Codec<T>>::read(c, tmp[i], ctx)) return false;
  if (c.next_element() || c.failed()) return false;
  out = std::move(tmp);
  return true;
}

}  // namespace detail

template <class T, std::size_t N>
struct Streamed<Codec<std::array<T, N>>> {
  static bool read(Cursor& c, std::array<T, N>& out, const ReadContext& ctx) {
    return detail::read_fixed_from(c, out, ctx);
  }
};

template <>
struct Streamed<Tuple> {
  template <class T>
  static bool read(Cursor& c, std::array<T, 2>& out, const ReadContext& ctx) {
    return detail::read_fixed_from(c, out, ctx);
  }
};

template <>
struct Streamed<Codec<Point>> {
  static bool read(Cursor& c, Point& out, const ReadContext& ctx) {
    std::array<double, 2> n{};
    if (!detail::read_fixed_from(c, n, ctx)) return false;
    out = Point{n[0], n[1]};
    return true;
  }
};

// [x, y] opened in the text; the object form through its value.
template <>
struct Streamed<FlexPoint> {
  static bool read(Cursor& c, Point& out, const ReadContext& ctx) {
    if (c.peek() != '[') return Streamed<FlexPoint>::read_value(c, out, ctx);
    return Streamed<Codec<Point>>::read(c, out, ctx);
  }
  static bool read_value(Cursor& c, Point& out, const ReadContext& ctx) {
    Value v;
    return c.value(v) && FlexPoint::read(v, out, ctx).has_value();
  }
};

template <>
struct Streamed<Codec<Transform>> {
  static bool read(Cursor& c, Transform& out, const ReadContext& ctx) {
    std::array<double, 6> n{};
    if (!detail::read_fixed_from(c, n, ctx)) return false;
    out = Transform{n[0], n[1], n[2], n[3], n[4], n[5]};
    return true;
  }
};

template <class T>
struct Streamed<Codec<Shared<T>>> {
  static bool read(Cursor& c, Shared<T>& out, const ReadContext& ctx) {
    if (!detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead)) return false;
    T item{};
    if (!Streamed<Codec<T>>::read(c, item, ctx)) return false;
    out = Shared<T>(std::move(item));
    return true;
  }
};

template <class T>
struct Streamed<Codec<SharedMember<T>>> {
  static bool read(Cursor& c, SharedMember<T>& out, const ReadContext& ctx) {
    T item{};
    if (!Streamed<Codec<T>>::read(c, item, ctx)) return false;
    out = SharedMember<T>(std::move(item));
    return out.is_default() || detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead).has_value();
  }
};

template <class T, class D>
struct Streamed<Codec<SharedValue<T, D>>> {
  static bool read(Cursor& c, SharedValue<T, D>& out, const ReadContext& ctx) {
    T item{};
    if (!Streamed<Codec<T>>::read(c, item, ctx)) return false;
    out = SharedValue<T, D>(std::move(item));
    return out.is_default() || detail::charge(ctx, sizeof(T) + detail::kSharedRecordOverhead).has_value();
  }
};

// ---- entry points ----

// Reads T from a value tree (consumed).
template <class T>
Res<T> read_from_value(Value v, const ReadContext& ctx = {}) {
  T out{};
  if (auto s = Codec<T>::read(v, out, ctx); !s) return fail(std::move(s.error()));
  return out;
}

// Reads T into `out` from a value that may be consumed; `out` is unchanged on failure.
template <class T>
Status decode_into(Value& v, T& out, const ReadContext& ctx = {}) {
  T tmp{};
  if (auto s = Codec<T>::read(v, tmp, ctx); !s) return s;
  out = std::move(tmp);
  return detail::ok();
}

// Parses the text and reads T; a syntax error carries its line and column,
// a reading error none.
template <class T>
Res<T> decode_text(std::string_view text, const ReadContext& ctx = {}) {
  auto v = parse(text);
  if (!v) return fail(std::move(v.error()));
  return read_from_value<T>(std::move(*v), ctx);
}

// Text order (the library and book files): a key given twice in one object
// is "duplicate field `key`" at its position, and a reading error carries
// the position where the value ends, where the reader stopped.
template <class T>
Res<T> decode_text_strict(std::string_view text, const ReadContext& ctx = {}) {
  auto v = parse_text(text, ParseOptions{.duplicate_keys_are_errors = true});
  if (!v) return fail(Error{v.error().message()});
  auto r = read_from_value<T>(std::move(*v), ctx);
  if (!r) return fail(Error{r.error().message + detail::end_of_value_position(text)});
  return r;
}

template <class T>
void write(Writer& w, const T& x) {
  Codec<T>::write(w, x);
}

// document.json layout; fails on a number that is not finite.
template <class T>
Res<std::string> encode_pretty(const T& x) {
  Writer w(Style::pretty);
  Codec<T>::write(w, x);
  return std::move(w).finish();
}

// No white space; fails on a number that is not finite.
template <class T>
Res<std::string> encode_compact(const T& x) {
  Writer w(Style::compact);
  Codec<T>::write(w, x);
  return std::move(w).finish();
}

// The value of a command result: keys in byte order, 32-bit floats widened.
template <class T>
Value to_value(const T& x) {
  return Codec<T>::to_value(x);
}

}  // namespace qw::json
