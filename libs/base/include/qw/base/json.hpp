#pragma once
// The one JSON module of the system: a value tree, a reader with exact error
// texts and positions, and the pretty and compact writers with the number
// and string spellings that every file and message of the system shares.
//
// Value tree. A value is null, a boolean, a number, a string, an array or an
// object. A number keeps the form it was written in: a non-negative integer
// (u64), a negative integer (i64) or a 64-bit float; "3.0" and "-0" are
// floats. An object holds each key once, in ascending byte order of the
// keys; a key written twice in a text keeps the value written last.
//
//   json::Value v = json::Value::object({{"name", "A"}, {"size", 12.0}});
//   v.set("tags", json::Value::array({"x", "y"}));
//   std::optional<double> size = v["size"].get_f64();     // 12.0
//   for (const json::Member& m : *v.as_object()) ...      // in key order
//   json::Res<std::string> text = json::to_compact(v);    // {"name":"A",...}
//
// Reading: json::parse(text) gives the tree or the reader's message followed
// by " at line L column C". Arrays and objects nest at most 127 levels.
//
// Writing never writes a number that is not finite: a writer that meets NaN
// or an infinity fails with a clear error instead of writing a text that
// cannot be read back.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::json {

using qw::Res;
using qw::Status;

class Value;
struct Member;
using Array = std::vector<Value>;

// Members sorted by key (byte order), each key once.
class Object {
 public:
  using const_iterator = std::vector<Member>::const_iterator;

  Object() = default;
  // A key given twice keeps the later value.
  Object(std::initializer_list<Member> members);

  std::size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Inserts or replaces; returns the stored value.
  Value& set(std::string key, Value value);
  // Removes the member and gives its value.
  std::optional<Value> take(std::string_view key);
  bool erase(std::string_view key);

  const std::vector<Member>& members() const { return members_; }
  // The members, for moving values out (keys unchanged) or in (in key order, each key once).
  std::vector<Member>& members_for_move() { return members_; }

  // Sorts members by key; of equal keys the last one stays.
  static Object from_members(std::vector<Member> members);

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Member> members_;
};

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Value {
 public:
  // The constructors are defined after Member: they destroy the variant
  // when a later step throws, which needs Member whole (clang instantiates
  // that where the body is).
  Value() noexcept = default;
  Value(std::nullptr_t) noexcept;
  Value(bool b);
  // Integers; a char is not taken for a number.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I i);
  Value(double d);
  // A 32-bit float is widened: 0.1f becomes 0.10000000149011612.
  Value(float f);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(Array a);
  Value(Object o);

  static Value array(std::initializer_list<Value> elements);
  static Value object(std::initializer_list<Member> members);
  static Value empty_array();
  static Value empty_object();

  Kind kind() const;
  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  bool is_number() const { return is_u64() || is_i64() || is_f64(); }
  bool is_string() const { return std::holds_alternative<std::string>(v_); }
  bool is_array() const { return std::holds_alternative<Array>(v_); }
  bool is_object() const { return std::holds_alternative<Object>(v_); }
  // The three number forms.
  bool is_u64() const { return std::holds_alternative<std::uint64_t>(v_); }
  bool is_i64() const { return std::holds_alternative<std::int64_t>(v_); }
  bool is_f64() const { return std::holds_alternative<double>(v_); }
  bool is_integer() const { return is_u64() || is_i64(); }

  // Typed getters: nothing when the value is of another kind or out of range.
  std::optional<bool> get_bool() const;
  std::optional<std::int64_t> get_i64() const;   // integer forms within i64
  std::optional<std::uint64_t> get_u64() const;  // integer forms within u64
  std::optional<double> get_f64() const;         // every number form
  std::optional<std::string_view> get_string() const;

  const std::string* as_string() const { return std::get_if<std::string>(&v_); }
  std::string* as_string() { return std::get_if<std::string>(&v_); }
  const Array* as_array() const { return std::get_if<Array>(&v_); }
  Array* as_array() { return std::get_if<Array>(&v_); }
  const Object* as_object() const { return std::get_if<Object>(&v_); }
  Object* as_object() { return std::get_if<Object>(&v_); }

  // Raw number forms (for the record readers and error texts).
  const std::uint64_t* as_u64() const { return std::get_if<std::uint64_t>(&v_); }
  const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&v_); }
  const double* as_f64() const { return std::get_if<double>(&v_); }

  // Member of an object; nullptr when missing or not an object.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Member or element; a null value when missing.
  const Value& operator[](std::string_view key) const;
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  const Value& operator[](I index) const {
    if constexpr (std::is_signed_v<I>) {
      if (index < 0) return at_index(static_cast<std::size_t>(-1));
    }
    return at_index(static_cast<std::size_t>(index));
  }
  const Value& at_index(std::size_t index) const;

  // Sets a member; a null value becomes an empty object first. Setting a
  // member of any other kind of value is a broken invariant.
  Value& set(std::string key, Value value);
  // Appends an element; a null value becomes an empty array first.
  Value& push(Value value);

  // Elements of an array or members of an object; 0 for other kinds.
  std::size_t size() const;

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array,
               Object>
      v_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(bool b) : v_(b) {}
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
Value::Value(I i) {
  if constexpr (std::is_signed_v<I>) {
    if (i < 0)
      v_ = static_cast<std::int64_t>(i);
    else
      v_ = static_cast<std::uint64_t>(i);
  } else {
    v_ = static_cast<std::uint64_t>(i);
  }
}
inline Value::Value(double d) : v_(d) {}
inline Value::Value(float f) : v_(static_cast<double>(f)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(Array a) : v_(std::move(a)) {}
inline Value::Value(Object o) : v_(std::move(o)) {}
inline Value Value::array(std::initializer_list<Value> elements) { return Value(Array(elements)); }
inline Value Value::object(std::initializer_list<Member> members) { return Value(Object(members)); }
inline Value Value::empty_array() { return Value(Array{}); }
inline Value Value::empty_object() { return Value(Object{}); }

// ---- reading ----

// Arrays and objects nest at most this deep; the 128th level is refused.
inline constexpr std::size_t kMaxDepth = 127;

// A reading error of the text: the reader's message and its position, both
// counted from 1, the column in bytes from the start of the line (0 when the
// text ends right after a line feed).
struct ParseError {
  std::string reason;  // "EOF while parsing a list", "trailing characters", ...
  std::size_t line = 0;
  std::size_t column = 0;
  // "<reason> at line <l> column <c>"
  std::string message() const;
  bool operator==(const ParseError&) const = default;
};

// Parses a whole text: one value, surrounded only by spaces, tabs, line feeds
// and carriage returns. Strings must be UTF-8. Linear in the text's length.
Result<Value, ParseError> parse_text(std::string_view text);

// The memory a value tree may take grows with the text read: at every point
// of the reading, the tree's containers and strings may hold at most
// tree_bytes_per_text_byte bytes for each byte of text read so far, plus
// tree_bytes_floor. A text that needs more (a run of tiny values such as
// "0,0,0,...", which costs a 40-byte value and its share of the array's
// spare capacity for every 2 bytes) is refused with "too many values for
// the size of the text: holding its lists and objects would take more than
// K bytes of memory for each byte of text (…)" at the value that went past it, before
// that memory is taken, so a hostile text fails early and small. Written
// documents need about 3 (indented) to 7 (compact) bytes per byte.
inline constexpr std::size_t kTreeBytesPerTextByte = 16;
inline constexpr std::size_t kTreeBytesFloor = std::size_t{1} << 20;

// Texts this long or longer are read on several threads where their layout
// allows it: the objects that start a line indented by four spaces (the
// elements of a top-level list, as the writer indents them) are read ahead,
// side by side, and taken where the reading in turn meets them at that
// depth. The value, the error and its position are those of the reading in
// turn: an object read ahead that failed, or that would have gone past the
// memory budget, is read again in turn.
inline constexpr std::size_t kThreadsFromBytes = std::size_t{1} << 20;

struct ParseOptions {
  // A key given twice in one object is the error "duplicate field `key`" at
  // the closing quote of its second occurrence, instead of the later value
  // replacing the earlier one (files read in text order: libraries, books).
  bool duplicate_keys_are_errors = false;
  // The tree's memory budget (see kTreeBytesPerTextByte).
  std::size_t tree_bytes_per_text_byte = kTreeBytesPerTextByte;
  std::size_t tree_bytes_floor = kTreeBytesFloor;
  // See kThreadsFromBytes.
  std::size_t threads_from_bytes = kThreadsFromBytes;
};
Result<Value, ParseError> parse_text(std::string_view text, const ParseOptions& options);
// The same, with the error as one line of text.
Res<Value> parse(std::string_view text);
// Parses one number at the start of the text (which begins with '-' or a
// digit) and sets `end` to the bytes it took; the rest is not looked at.
Result<Value, ParseError> parse_number_prefix(std::string_view text, std::size_t& end);

// ---- writing ----

// Appends a JSON string: quotes; \" \\ \b \t \n \f \r; \u00xx for the other
// bytes below 0x20; every other byte unchanged.
void write_json_string(std::string& out, std::string_view text);
// Number spellings. Finite values only; a non-finite value gives "null".
// 64-bit: plain notation for decimal exponents -5..15 ("0.00001",
// "1000000000000000.0"), else "1e+16", "1e-6". 32-bit: the shortest digits
// of the 32-bit value, plain for exponents -6..12.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);
std::string format_f32(float value);

enum class Style : std::uint8_t { pretty, compact, outline };

// A streaming writer. Pretty: two-space indentation, every member and element
// on a line of its own, ": " after keys, "{}" and "[]" for empty containers,
// no line feed after the last bracket. Compact: no white space at all.
// Outline: the members and elements that stand one or two levels deep laid
// out as pretty has them (a document's members, and the elements of its
// lists and maps, each on a line of its own), each of those written compact
// within: the lines a reader finds a long text's parts by, at a fraction of
// the pretty text's size.
//
//   json::Writer w;
//   w.begin_object();
//   w.key("a"); w.u64(1);
//   w.key("b"); w.begin_array(); w.f64(2.5); w.end_array();
//   w.end_object();
//   json::Res<std::string> text = std::move(w).finish();
//
// A non-finite number is written as null and makes finish() fail with an
// error naming the member it was met in; the first failure is kept.
class Writer {
 public:
  explicit Writer(Style style = Style::pretty);
  // A writer of one value that stands `depth` levels deep in a larger text
  // (its lines indented from there), to be put into it with `raw`: long
  // lists are written an element a thread.
  Writer(Style style, std::size_t depth);

  void begin_object();
  void key(std::string_view key);
  void end_object();
  void begin_array();
  void end_array();

  void null();
  void boolean(bool b);
  void u64(std::uint64_t n);
  void i64(std::int64_t n);
  void f64(double d);
  void f32(float f);
  void string(std::string_view s);
  void value(const Value& v);
  // A value written apart by a writer of this style at this depth.
  void raw(std::string_view text);
  // Room for that many more bytes of text (values about to be put in).
  void reserve_more(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
  // How deep the next member or element stands.
  std::size_t depth() const { return base_ + open_.size(); }

  // Hands the text over to `sink` whenever it holds `every` bytes or more
  // (between two values) and keeps none of it, so that a long text is never
  // held whole; finish() hands over the rest and gives an empty text.
  void stream_to(std::function<void(std::string_view)> sink, std::size_t every);
  bool streaming() const { return every_ != 0; }

  // Records a failure; the first one is what finish() reports.
  void fail(std::string message);
  bool failed() const { return error_.has_value(); }
  // Checks the nesting is closed and gives the text or the first failure.
  Res<std::string> finish() &&;
  // The text so far (what was not handed over yet, when streaming).
  const std::string& text() const { return out_; }
  Style style() const { return style_; }

 private:
  void separate();
  void before_value();
  void check_depth();
  void close(bool array);
  void newline_indent(std::size_t depth);
  void non_finite();
  void hand_over();

  struct Open {
    bool array = false;
    bool first = true;
  };
  Style style_;
  std::size_t base_ = 0;
  // Members and elements this deep or less start a line.
  std::size_t lines_to_ = 0;
  std::string out_;
  std::function<void(std::string_view)> sink_;
  std::size_t every_ = 0;
  std::vector<Open> open_;
  std::string last_key_;
  std::optional<std::string> error_;
};

Res<std::string> to_pretty(const Value& v);
Res<std::string> to_compact(const Value& v);

// ---- describing values in error texts ----

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"A4\"", "sequence", "map".
std::string describe(const Value& v);

// ---- hashing ----

// 64-bit FNV-1a of the bytes, and its 16 lowercase hexadecimal digits.
std::uint64_t fnv1a_64(std::string_view bytes);
std::string fnv1a_64_hex(std::string_view bytes);

}  // namespace qw::json
