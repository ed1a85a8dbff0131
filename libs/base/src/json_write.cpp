// The JSON writers: string escapes, number spellings and the pretty and
// compact layouts. Saved documents are compared byte for byte (fingerprints,
// tests, version control), so every spelling here is fixed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "qw/base/ascii.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_non_finite.hpp"
#include "json_words.hpp"

namespace qw::json {

namespace {

// The escape of a byte that needs one.
void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\b': out.append("\\b"); return;
    case '\t': out.append("\\t"); return;
    case '\n': out.append("\\n"); return;
    case '\f': out.append("\\f"); return;
    case '\r': out.append("\\r"); return;
    default: {
      const char u[6] = {'\\', 'u', '0', '0', hex_digit(c >> 4), hex_digit(c)};
      out.append(u, 6);
    }
  }
}

bool needs_escape(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// The first byte from `i` on that needs an escape, or the text's size.
// Nearly every string of a document holds none: it is looked through
// eight bytes a step and put in with one append.
std::size_t next_escape(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  for (; n - i >= 8; i += 8)
    if (const std::uint64_t stops = detail::string_stops(detail::load_word(text.data() + i)); stops != 0)
      return i + detail::lowest_byte(stops);
  while (i < n && !needs_escape(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

void write_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = next_escape(text, 0); i < text.size(); i = next_escape(text, run)) {
    out.append(text.data() + run, i - run);
    append_escape(out, static_cast<unsigned char>(text[i]));
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

namespace {

// Lays out the shortest digits d1..dn with decimal exponent e: plain within
// [lo, hi], else d1[.d2..dn]e±|e|.
void lay_out(std::string& out, bool negative, std::string_view digits, int e, int lo, int hi) {
  if (negative) out.push_back('-');
  int n = static_cast<int>(digits.size());
  if (e >= lo && e <= hi) {
    if (e < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits);
    } else if (e < n - 1) {
      out.append(digits.substr(0, static_cast<std::size_t>(e + 1)));
      out.push_back('.');
      out.append(digits.substr(static_cast<std::size_t>(e + 1)));
    } else {
      out.append(digits);
      out.append(static_cast<std::size_t>(e - n + 1), '0');
      out.append(".0");
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits.substr(1));
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
  out.append(buf, r.ptr);
}

template <class F>
void append_float(std::string& out, F value, int lo, int hi) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  bool negative = std::signbit(value);
  if (value == 0) {
    out.append(negative ? "-0.0" : "0.0");
    return;
  }
  // A whole number below 2^53 (2^24 for 32 bits), the most of a document's
  // numbers (612.0, 36.0): each whole number there has a value of its own,
  // so its shortest digits are its own digits, which stand plain (below the
  // plain range's upper end), with ".0".
  constexpr F kWhole = std::is_same_v<F, float> ? F(16777216) : F(9007199254740992.0);
  if (const F magnitude = std::fabs(value); magnitude < kWhole && magnitude == std::trunc(magnitude)) {
    char buf[24];
    char* p = buf;
    if (negative) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, static_cast<std::uint64_t>(magnitude)).ptr;
    *p++ = '.';
    *p++ = '0';
    out.append(buf, p);
    return;
  }
  // The shortest round-trip digits, in the form d.ddde±XX.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t epos = sci.find('e');
  char digits[40];
  std::size_t n = 0;
  for (std::size_t i = 0; i < epos; ++i)
    if (sci[i] != '.') digits[n++] = sci[i];
  while (n > 1 && digits[n - 1] == '0') --n;
  int e = 0;
  std::string_view exp = sci.substr(epos + 1);
  bool eneg = exp.front() == '-';
  if (exp.front() == '+' || exp.front() == '-') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), e);
  if (eneg) e = -e;
  lay_out(out, negative, std::string_view(digits, n), e, lo, hi);
}

}  // namespace

void append_f64(std::string& out, double value) { append_float(out, value, -5, 15); }
void append_f32(std::string& out, float value) { append_float(out, value, -6, 12); }

std::string format_f32(float value) {
  std::string s;
  append_f32(s, value);
  return s;
}

// ---- Writer ----

namespace {

// The depth to which a style lays members and elements out on lines.
std::size_t lines_to(Style style) {
  switch (style) {
    case Style::pretty: return std::numeric_limits<std::size_t>::max();
    case Style::outline: return 2;
    case Style::compact: break;
  }
  return 0;
}

}  // namespace

Writer::Writer(Style style) : style_(style), lines_to_(lines_to(style)) { out_.reserve(128); }
Writer::Writer(Style style, std::size_t depth) : style_(style), base_(depth), lines_to_(lines_to(style)) {
  out_.reserve(128);
}

void Writer::stream_to(std::function<void(std::string_view)> sink, std::size_t every) {
  sink_ = std::move(sink);
  every_ = sink_ ? std::max<std::size_t>(every, 1) : 0;
}

void Writer::hand_over() {
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

// A line feed and the indentation: the spaces are put in as a run of one
// byte (a fill), where a copy from a line of spaces was made a string move
// whose start-up cost was most of writing a long document's indentation.
void Writer::newline_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

// The separator and indentation before a member or an element.
void Writer::separate() {
  Open& top = open_.back();
  if (every_ && out_.size() >= every_) hand_over();
  if (!top.first) out_.push_back(',');
  if (depth() <= lines_to_) newline_indent(depth());
  top.first = false;
}

void Writer::before_value() {
  if (!open_.empty() && open_.back().array) separate();
}

// A text nested deeper than the reader accepts could never be read back:
// refuse to write it rather than hand out an unreadable file.
void Writer::check_depth() {
  if (depth() == kMaxDepth)
    fail("the value is nested deeper than " + std::to_string(kMaxDepth) + " levels and could not be read back");
}

void Writer::begin_object() {
  before_value();
  check_depth();
  out_.push_back('{');
  open_.push_back(Open{false, true});
}

void Writer::key(std::string_view k) {
  if (open_.empty() || open_.back().array) internal_fault("json writer: a key outside an object");
  separate();
  write_json_string(out_, k);
  out_.append(depth() <= lines_to_ ? ": " : ":");
  last_key_.assign(k);
}

// A non-empty object or array closes on a line of its own.
void Writer::close(bool array) {
  if (open_.empty() || open_.back().array != array) internal_fault("json writer: unbalanced close");
  bool had = !open_.back().first;
  open_.pop_back();
  if (had && depth() < lines_to_) newline_indent(depth());
  out_.push_back(array ? ']' : '}');
}

void Writer::end_object() { close(false); }

void Writer::begin_array() {
  before_value();
  check_depth();
  out_.push_back('[');
  open_.push_back(Open{true, true});
}

void Writer::end_array() { close(true); }

void Writer::null() {
  before_value();
  out_.append("null");
}

void Writer::boolean(bool b) {
  before_value();
  out_.append(b ? "true" : "false");
}

void Writer::u64(std::uint64_t n) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, r.ptr);
}

void Writer::i64(std::int64_t n) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, r.ptr);
}

Value with_null_for_non_finite(Value v) {
  if (const double* d = v.as_f64(); d && !std::isfinite(*d)) return Value();
  if (Array* a = v.as_array())
    for (Value& e : *a) e = with_null_for_non_finite(std::move(e));
  if (Object* o = v.as_object())
    for (Member& m : o->members_for_move()) m.value = with_null_for_non_finite(std::move(m.value));
  return v;
}

namespace {

thread_local bool t_null_for_non_finite = false;

}  // namespace

NullForNonFinite::NullForNonFinite() : outer_(t_null_for_non_finite) { t_null_for_non_finite = true; }
NullForNonFinite::~NullForNonFinite() { t_null_for_non_finite = outer_; }
bool NullForNonFinite::active() { return t_null_for_non_finite; }

void Writer::non_finite() {
  if (t_null_for_non_finite) return;
  if (last_key_.empty())
    fail("a number that is not finite (NaN or infinity) cannot be written as JSON");
  else
    fail("the number in `" + last_key_ +
         "` is not finite (NaN or infinity) and cannot be written as JSON");
}

void Writer::f64(double d) {
  before_value();
  if (!std::isfinite(d)) non_finite();
  append_f64(out_, d);
}

void Writer::f32(float f) {
  before_value();
  if (!std::isfinite(f)) non_finite();
  append_f32(out_, f);
}

void Writer::string(std::string_view s) {
  before_value();
  write_json_string(out_, s);
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      null();
      return;
    case Kind::Bool:
      boolean(*v.get_bool());
      return;
    case Kind::Number:
      if (auto* u = v.as_u64())
        u64(*u);
      else if (auto* i = v.as_i64())
        i64(*i);
      else
        f64(*v.as_f64());
      return;
    case Kind::String:
      string(*v.as_string());
      return;
    case Kind::Array:
      begin_array();
      for (const Value& e : *v.as_array()) value(e);
      end_array();
      return;
    case Kind::Object:
      begin_object();
      for (const Member& m : *v.as_object()) {
        key(m.key);
        value(m.value);
      }
      end_object();
      return;
  }
}

void Writer::raw(std::string_view text) {
  before_value();
  out_.append(text);
}

void Writer::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

Res<std::string> Writer::finish() && {
  if (error_) return error(std::move(*error_));
  if (!open_.empty()) internal_fault("json writer: finished with an open object or array");
  if (every_) {
    hand_over();
    return std::string();
  }
  return std::move(out_);
}

Res<std::string> to_pretty(const Value& v) {
  Writer w(Style::pretty);
  w.value(v);
  return std::move(w).finish();
}

Res<std::string> to_compact(const Value& v) {
  Writer w(Style::compact);
  w.value(v);
  return std::move(w).finish();
}

std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return *v.get_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Number: {
      if (auto* u = v.as_u64()) return "integer `" + std::to_string(*u) + "`";
      if (auto* i = v.as_i64()) return "integer `" + std::to_string(*i) + "`";
      double d = *v.as_f64();
      std::string s = "floating point `";
      if (std::isnan(d))
        s += "NaN";
      else if (std::isinf(d))
        s += d < 0 ? "-inf" : "inf";
      else
        append_f64(s, d);
      return s + "`";
    }
    case Kind::String: {
      std::string s = "string ";
      write_json_string(s, *v.as_string());
      return s;
    }
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return {};
}

}  // namespace qw::json
