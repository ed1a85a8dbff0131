// The JSON reader. Its messages and the positions it reports are part of the
// system's behaviour (they reach users behind "not a Quirewright document: "
// and in replies of the control connection), so each error is raised at the
// same place as the reference reader: "peek" errors point at the byte that
// could not be taken, the others at the last byte taken.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qw/base/ascii.hpp"
#include "qw/base/decimal_text.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_cursor.hpp"
#include "qw/base/json_taker.hpp"
#include "qw/base/utf8.hpp"
#include "json_keys.hpp"
#include "json_words.hpp"

namespace qw::json {

namespace {

constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kInvalidUnicode = "invalid unicode code point";
constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kUnexpectedEndOfHex = "unexpected end of hex escape";
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
// Strings up to this many bytes live inside the string object (libstdc++).
constexpr std::size_t kInlineStringBytes = 15;

// Thrown inside the parser only; caught by parse_text.
struct Failure {
  ParseError error;
};

// The objects read ahead start a line indented by four spaces: in the
// writer's layout, the elements of the lists of the top-level object. A
// line feed never stands inside a string, so such a '{' always starts a
// value; whether it is read at the depth it was read ahead at is known only
// when the reading in turn meets it.
constexpr std::string_view kAheadMark = "\n    {";
constexpr std::size_t kAheadDepth = 2;
// A member of the top-level object starts a line indented by two spaces.
// One whose value is an object this long (a document's stories, after its
// spreads) is read ahead too, beside the elements of the lists, instead of
// by the reading in turn once they are all read.
constexpr std::string_view kMemberMark = "\n  \"";
// A member of an object member of the top-level object starts a line
// indented by four spaces.
constexpr std::string_view kNestedMemberMark = "\n    \"";
// A list of the top-level object ends on a line of its own at two spaces.
constexpr std::string_view kListEndMark = "\n  ]";
constexpr std::size_t kMemberDepth = 1;
constexpr std::size_t kLongMemberBytes = 64 * 1024;
// Fewer objects than this are not worth the threads.
constexpr std::size_t kFewestAhead = 8;
// An object is read ahead only this far past the last one (the rest are
// read in turn), so the list of them stays small beside the text.
constexpr std::size_t kAheadSpacing = 1024;
// Each object read ahead keeps within the budget of its own bytes, plus
// this floor: the objects side by side then take no more memory than the
// budget of the whole text allows, whatever the text (the reading in turn
// reads one that needs more).
constexpr std::size_t kAheadFloor = 4096;
constexpr long long kNoCharge = std::numeric_limits<long long>::min();

// An object read ahead, on another thread.
struct ReadAhead {
  std::size_t start = 0;  // its '{'
  std::size_t depth = kAheadDepth;  // the reading's depth where it starts
  std::size_t end = 0;    // the byte after its '}'
  bool read = false;
  Value value;
  std::size_t tree_bytes = 0;
  // The most the tree read ahead went past the budget's share of the text
  // at any charge: the reading in turn, with `before` bytes in its tree,
  // goes past the budget inside this object when before + peak > floor.
  long long peak = kNoCharge;
};

using detail::kHighBits;
using detail::kSpaces;
using detail::load_word;
using detail::lowest_byte;
using detail::string_stops;

class Parser {
 public:
  explicit Parser(std::string_view text, ParseOptions options = {})
      : s_(text), options_(options) {}

  Value parse_document() {
    Value v = parse_value();
    if (skip_ws()) throw peek_error(kTrailingCharacters);
    return v;
  }

  // Reading in turn, taking the objects in `ahead` that were read.
  Value parse_document_with(std::vector<ReadAhead>& ahead) {
    ahead_ = &ahead;
    return parse_document();
  }

  // Reads the object at a.start as the reading in turn would at depth
  // kAheadDepth; gives up at `stop` (the next object read ahead), which an
  // object that ends there never reaches, so no two objects read ahead share
  // a byte and their trees together stay within the text's budget.
  void read_ahead(ReadAhead& a, std::size_t stop) {
    reading_ahead_ = true;
    start_ = pos_ = a.start;
    depth_ = a.depth;
    stop_ = stop;
    try {
      a.value = parse_value();
    } catch (Failure&) {
      return;
    }
    a.end = pos_;
    a.tree_bytes = tree_bytes_;
    a.peak = peak_;
    a.read = true;
  }

  // ---- reading piece by piece (json::Cursor) ----
  // A failure there carries no error: the caller reads the tree instead.

  void cursor_start(std::size_t at, std::size_t depth) {
    quiet_ = true;
    pos_ = std::min(at, s_.size());
    depth_ = depth;
  }
  std::size_t cursor_position() const { return pos_; }
  char cursor_peek() { return skip_ws() ? static_cast<char>(peek_byte()) : '\0'; }

  void cursor_open(char open) {
    if (!skip_ws() || peek_byte() != static_cast<unsigned char>(open)) throw Failure{};
    enter();
    ++pos_;
    open_.push_back(Open{open == '[' ? ']' : '}', true});
  }

  // Past the separator before the next element or member, as parse_array
  // and parse_object take it: true when one follows, false when the
  // innermost list or object closed here.
  bool cursor_next(char close) {
    if (open_.empty() || open_.back().close != close || !skip_ws()) throw Failure{};
    unsigned char c = peek_byte();
    if (c == static_cast<unsigned char>(close)) {
      ++pos_;
      --depth_;
      open_.pop_back();
      return false;
    }
    if (!open_.back().first) {
      if (c != ',') throw Failure{};
      ++pos_;
      if (!skip_ws() || peek_byte() == static_cast<unsigned char>(close)) throw Failure{};
    }
    open_.back().first = false;
    return true;
  }

  // A member's key and its colon. A key without escapes is a view of the
  // text (checked as UTF-8 as parse_string checks it).
  std::string_view cursor_key() {
    if (peek_or_null() != '"') throw Failure{};
    const std::size_t start = ++pos_;
    while (s_.size() - pos_ >= 8) {
      const std::uint64_t stops = string_stops(load_word(s_.data() + pos_));
      if (stops != 0) {
        pos_ += lowest_byte(stops);
        break;
      }
      pos_ += 8;
    }
    while (!at_end() && peek_byte() != '"' && peek_byte() != '\\' && peek_byte() >= 0x20) ++pos_;
    std::string_view key;
    if (!at_end() && peek_byte() == '"') {
      key = s_.substr(start, pos_ - start);
      ++pos_;
      unsigned char high = 0;
      for (char k : key) high |= static_cast<unsigned char>(k);
      if (high >= 0x80 && !utf8::is_valid(key)) throw Failure{};
    } else {
      pos_ = start;
      key_ = parse_string();
      key = key_;
    }
    if (!skip_ws() || peek_byte() != ':') throw Failure{};
    ++pos_;
    return key;
  }

  Value cursor_value() { return parse_value(); }

  // A number as Value::get_f64 gives it.
  double cursor_number() {
    if (!skip_ws()) throw Failure{};
    const unsigned char c = peek_byte();
    Value v;
    if (c == '-') {
      ++pos_;
      v = parse_number(false);
    } else if (is_digit(c)) {
      v = parse_number(true);
    } else {
      throw Failure{};
    }
    return *v.get_f64();
  }

  bool cursor_null() {
    if (!skip_ws() || peek_byte() != 'n') return false;
    ++pos_;
    parse_ident("ull");
    return true;
  }

  Value parse_leading_number(std::size_t& end) {
    Value v;
    if (!at_end() && peek_byte() == '-') {
      ++pos_;
      v = parse_number(false);
    } else {
      v = parse_number(true);
    }
    end = pos_;
    return v;
  }

 private:
  // ---- positions ----

  ParseError at_index(std::string_view reason, std::size_t i) const {
    // An object read ahead that fails is read again in turn, for the error.
    if (reading_ahead_ || quiet_) return ParseError{};
    std::size_t start_of_line = 0;
    std::size_t line = 1;
    for (std::size_t k = 0; k < i; ++k) {
      if (s_[k] == '\n') {
        ++line;
        start_of_line = k + 1;
      }
    }
    return ParseError{std::string(reason), line, i - start_of_line};
  }
  // At the last byte taken.
  Failure error(std::string_view reason) const { return Failure{at_index(reason, pos_)}; }
  // At the byte looked at but not taken.
  Failure peek_error(std::string_view reason) const {
    return Failure{at_index(reason, std::min(pos_ + 1, s_.size()))};
  }

  // ---- bytes ----

  bool at_end() const { return pos_ >= s_.size(); }
  unsigned char peek_byte() const { return static_cast<unsigned char>(s_[pos_]); }
  // The next byte or 0 at the end.
  unsigned char peek_or_null() const { return at_end() ? 0 : peek_byte(); }

  // Skips white space; true when a byte follows.
  // The indentation of a written text is most of its bytes: runs of
  // spaces are skipped eight bytes a step.
  bool skip_ws() {
    const std::size_t n = s_.size();
    while (pos_ < n) {
      if (n - pos_ >= 8) {
        const std::uint64_t other = load_word(s_.data() + pos_) ^ kSpaces;
        if (other == 0) {
          pos_ += 8;
          continue;
        }
        pos_ += static_cast<std::size_t>(std::countr_zero(other)) / 8;
      }
      unsigned char c = peek_byte();
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return true;
      ++pos_;
    }
    return false;
  }

  // ---- values ----

  Value parse_value() {
    if (!skip_ws()) throw peek_error(kEofValue);
    if (pos_ >= stop_) throw Failure{};
    if (ahead_ && (depth_ == kAheadDepth || depth_ == kMemberDepth) && peek_byte() == '{') {
      Value v;
      if (take_ahead(v)) return v;
    }
    switch (peek_byte()) {
      case 'n':
        ++pos_;
        parse_ident("ull");
        return Value();
      case 't':
        ++pos_;
        parse_ident("rue");
        return Value(true);
      case 'f':
        ++pos_;
        parse_ident("alse");
        return Value(false);
      case '-':
        ++pos_;
        return parse_number(false);
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return parse_number(true);
      case '"': {
        ++pos_;
        std::string text = parse_string();
        charge_string(text);
        return Value(std::move(text));
      }
      case '[':
        return parse_array();
      case '{':
        return parse_object();
      default:
        throw peek_error(kExpectedValue);
    }
  }

  // The object read ahead at this byte, when there is one that was read and
  // the budget holds for it with the tree read so far.
  bool take_ahead(Value& out) {
    std::vector<ReadAhead>& list = *ahead_;
    while (next_ahead_ < list.size() && list[next_ahead_].start < pos_) ++next_ahead_;
    if (next_ahead_ == list.size() || list[next_ahead_].start != pos_) return false;
    ReadAhead& a = list[next_ahead_++];
    if (!a.read || a.depth != depth_) return false;
    if (a.peak != kNoCharge &&
        static_cast<long long>(tree_bytes_) + a.peak > static_cast<long long>(options_.tree_bytes_floor))
      return false;
    tree_bytes_ += a.tree_bytes;
    pos_ = a.end;
    out = std::move(a.value);
    return true;
  }

  void parse_ident(std::string_view rest) {
    for (char expected : rest) {
      if (at_end()) throw error(kEofValue);
      char c = s_[pos_++];
      if (c != expected) throw error(kExpectedIdent);
    }
  }

  void enter() {
    if (++depth_ > kMaxDepth) throw peek_error(kRecursionLimit);
  }

  // Takes bytes of the tree's budget, or refuses the text before they are
  // allocated. The budget grows with the text read so far.
  void charge(std::size_t bytes) {
    tree_bytes_ += bytes;
    std::size_t k = options_.tree_bytes_per_text_byte;
    std::size_t allowed = options_.tree_bytes_floor + pos_ * k;
    if (reading_ahead_) {
      peak_ = std::max(peak_, static_cast<long long>(tree_bytes_) - static_cast<long long>(pos_ * k));
      if (tree_bytes_ > kAheadFloor + (pos_ - start_) * k) throw Failure{};
    }
    if (tree_bytes_ > allowed)
      throw error("too many values for the size of the text: holding its lists and objects would take more than " +
                  std::to_string(k) + " bytes of memory for each byte of text (as a long list of one-digit numbers would)");
  }
  void charge_string(const std::string& s) {
    if (s.size() > kInlineStringBytes) charge(s.capacity() + 1);
  }

  // The elements and members of the lists and objects being read are kept
  // on two stacks of the parser's own and moved into a list of their exact
  // size when the list ends: no list grows element by element, and an
  // object's members are not sorted through a buffer of their own. The
  // budget is charged as a list growing by doubling would take it, so it
  // refuses a text at the same byte.
  template <class V>
  struct GrowthCharge {
    std::size_t capacity = 0;
    void before_push(Parser& p, std::size_t size) {
      if (size < capacity) return;
      p.charge(std::max<std::size_t>(capacity, 1) * sizeof(V));
      capacity = std::max<std::size_t>(1, capacity * 2);
    }
  };
  // Cuts a stack back to where a list began, also when reading it failed.
  template <class V>
  struct StackMark {
    std::vector<V>& stack;
    std::size_t base;
    ~StackMark() { stack.resize(base); }
  };

  Value parse_array() {
    enter();
    ++pos_;  // '['
    const StackMark<Value> mark{element_stack_, element_stack_.size()};
    GrowthCharge<Value> growth;
    bool first = true;
    for (;;) {
      if (!skip_ws()) throw peek_error(kEofList);
      unsigned char c = peek_byte();
      if (c == ']') break;
      if (!first) {
        if (c != ',') throw peek_error(kExpectedListCommaOrEnd);
        ++pos_;
        if (!skip_ws()) throw peek_error(kEofValue);
        if (peek_byte() == ']') throw peek_error(kTrailingComma);
      }
      first = false;
      Value v = parse_value();
      growth.before_push(*this, element_stack_.size() - mark.base);
      element_stack_.push_back(std::move(v));
    }
    ++pos_;  // ']'
    --depth_;
    Array elements(std::make_move_iterator(element_stack_.begin() + static_cast<std::ptrdiff_t>(mark.base)),
                   std::make_move_iterator(element_stack_.end()));
    return Value(std::move(elements));
  }

  Value parse_object() {
    enter();
    ++pos_;  // '{'
    const StackMark<Member> mark{member_stack_, member_stack_.size()};
    GrowthCharge<Member> growth;
    std::unordered_set<std::string> seen;  // keys so far, in strict mode only
    bool first = true;
    for (;;) {
      if (!skip_ws()) throw peek_error(kEofObject);
      unsigned char c = peek_byte();
      if (c == '}') break;
      if (!first) {
        if (c != ',') throw peek_error(kExpectedObjectCommaOrEnd);
        ++pos_;
        if (!skip_ws()) throw peek_error(kEofValue);
        c = peek_byte();
      }
      first = false;
      if (c == '}') throw peek_error(kTrailingComma);
      if (c != '"') throw peek_error(kKeyMustBeString);
      ++pos_;
      std::string key = parse_string();
      charge_string(key);
      if (options_.duplicate_keys_are_errors && !seen.insert(key).second)
        throw error("duplicate field `" + key + "`");
      if (!skip_ws()) throw peek_error(kEofObject);
      if (peek_byte() != ':') throw peek_error(kExpectedColon);
      ++pos_;
      Value v = parse_value();
      growth.before_push(*this, member_stack_.size() - mark.base);
      member_stack_.emplace_back(std::move(key), std::move(v));
    }
    ++pos_;  // '}'
    --depth_;
    return Value(key_orders_.make(member_stack_.data() + mark.base, member_stack_.size() - mark.base));
  }

  // ---- strings ----

  std::string parse_string() {
    std::string out;
    std::size_t start = pos_;
    for (;;) {
      // Eight bytes a step up to the first quote, backslash or control byte.
      while (s_.size() - pos_ >= 8) {
        const std::uint64_t w = load_word(s_.data() + pos_);
        const std::uint64_t stops = string_stops(w);
        if (stops != 0) {
          pos_ += lowest_byte(stops);
          break;
        }
        pos_ += 8;
      }
      while (!at_end()) {
        unsigned char c = peek_byte();
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++pos_;
      }
      if (at_end()) throw error(kEofString);
      unsigned char c = peek_byte();
      if (c == '"') {
        out.append(s_.data() + start, pos_ - start);
        ++pos_;
        if (!utf8::is_valid(out)) throw error(kInvalidUnicode);
        return out;
      }
      if (c == '\\') {
        out.append(s_.data() + start, pos_ - start);
        ++pos_;
        parse_escape(out);
        start = pos_;
        continue;
      }
      ++pos_;
      throw error(kControlCharacter);
    }
  }

  void parse_escape(std::string& out) {
    if (at_end()) throw error(kEofString);
    char c = s_[pos_++];
    switch (c) {
      case '"':
        out.push_back('"');
        return;
      case '\\':
        out.push_back('\\');
        return;
      case '/':
        out.push_back('/');
        return;
      case 'b':
        out.push_back('\b');
        return;
      case 'f':
        out.push_back('\f');
        return;
      case 'n':
        out.push_back('\n');
        return;
      case 'r':
        out.push_back('\r');
        return;
      case 't':
        out.push_back('\t');
        return;
      case 'u':
        parse_unicode_escape(out);
        return;
      default:
        throw error(kInvalidEscape);
    }
  }

  std::uint32_t decode_hex_escape() {
    if (s_.size() - pos_ < 4) {
      pos_ = s_.size();
      throw error(kEofString);
    }
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hex_digit_value(s_[pos_ + static_cast<std::size_t>(k)]);
      if (h < 0) {
        pos_ += 4;
        throw error(kInvalidEscape);
      }
      n = (n << 4) | static_cast<std::uint32_t>(h);
    }
    pos_ += 4;
    return n;
  }

  void parse_unicode_escape(std::string& out) {
    std::uint32_t n = decode_hex_escape();
    // A trailing surrogate cannot start a pair.
    if (n >= 0xDC00 && n <= 0xDFFF) throw error(kLoneSurrogate);
    if (n < 0xD800 || n > 0xDBFF) {
      utf8::append(out, n);
      return;
    }
    // A leading surrogate must be followed by \u and a trailing one.
    if (at_end()) throw error(kEofString);
    if (peek_byte() != '\\') {
      ++pos_;
      throw error(kUnexpectedEndOfHex);
    }
    ++pos_;
    if (at_end()) throw error(kEofString);
    if (peek_byte() != 'u') {
      ++pos_;
      throw error(kUnexpectedEndOfHex);
    }
    ++pos_;
    std::uint32_t n2 = decode_hex_escape();
    if (n2 < 0xDC00 || n2 > 0xDFFF) throw error(kLoneSurrogate);
    utf8::append(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  }

  // ---- numbers ----

  static bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

  // After the optional '-'. An integer without fraction or exponent that fits
  // is held as u64 (non-negative) or i64 (negative); "-0" and every other
  // number is a 64-bit float.
  Value parse_number(bool positive) {
    std::size_t start = positive ? pos_ : pos_ - 1;
    if (at_end()) throw error(kEofValue);
    unsigned char c = s_[pos_++];
    std::uint64_t significand = 0;
    bool overflow = false;
    if (c == '0') {
      if (is_digit(peek_or_null())) throw peek_error(kInvalidNumber);
    } else if (c >= '1' && c <= '9') {
      significand = c - '0';
      while (is_digit(peek_or_null())) {
        std::uint64_t digit = peek_byte() - '0';
        if (!overflow && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
          overflow = true;
        if (!overflow) significand = significand * 10 + digit;
        ++pos_;
      }
    } else {
      throw error(kInvalidNumber);
    }

    bool is_float = overflow;
    // The digits after the point, kept with the integer ones while they fit
    // the exact range of a double (see below).
    std::uint64_t scaled = significand;
    std::size_t fraction_digits = 0;
    bool exact = !overflow;
    if (peek_or_null() == '.') {
      is_float = true;
      ++pos_;
      std::size_t digits = 0;
      while (is_digit(peek_or_null())) {
        if (exact && scaled < kExactSignificands / 10) {
          scaled = scaled * 10 + (peek_byte() - '0');
          ++fraction_digits;
        } else {
          exact = false;
        }
        ++pos_;
        ++digits;
      }
      if (digits == 0) {
        if (!at_end()) throw peek_error(kInvalidNumber);
        throw peek_error(kEofValue);
      }
    }
    unsigned char e = peek_or_null();
    if (e == 'e' || e == 'E') {
      is_float = true;
      exact = false;
      ++pos_;
      unsigned char sign = peek_or_null();
      if (sign == '+' || sign == '-') ++pos_;
      if (at_end()) throw error(kEofValue);
      if (!is_digit(static_cast<unsigned char>(s_[pos_++]))) throw error(kInvalidNumber);
      while (is_digit(peek_or_null())) ++pos_;
    }

    if (!is_float) {
      if (positive) return Value(significand);
      if (significand == 0) return Value(-0.0);
      if (significand <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return Value(static_cast<std::int64_t>(0 - significand));
      // Below the i64 range: a float.
    }
    // Digits that make an integer below 2^53 with at most 22 of them after
    // the point: that integer and the power of ten are both exact doubles,
    // so their quotient is the double nearest the literal, as the full
    // conversion finds it ("36.0", "0.75": nearly every number written).
    if (exact && scaled <= kExactSignificands && fraction_digits <= 22) {
      const double d = static_cast<double>(scaled) / kPowersOfTen[fraction_digits];
      return Value(positive ? d : -d);
    }
    return Value(to_float(s_.substr(start, pos_ - start)));
  }

  static constexpr std::uint64_t kExactSignificands = std::uint64_t{1} << 53;
  static constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

  double to_float(std::string_view lit) {
    double d = 0;
    auto [ptr, ec] = std::from_chars(lit.data(), lit.data() + lit.size(), d);
    if (ec == std::errc() && ptr == lit.data() + lit.size()) return d;
    // Too large for a double is an error; too small, zero with the
    // literal's sign.
    const double rounded = out_of_range_decimal(lit);
    if (rounded != 0) throw error(kNumberOutOfRange);
    return rounded;
  }

  std::string_view s_;
  ParseOptions options_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::size_t tree_bytes_ = 0;
  // Reading ahead: where to give up, and the budget's peak.
  bool reading_ahead_ = false;
  std::size_t start_ = 0;
  std::size_t stop_ = std::numeric_limits<std::size_t>::max();
  long long peak_ = kNoCharge;
  // Read by a cursor: no error texts, and the lists and objects it opened.
  bool quiet_ = false;
  struct Open {
    char close = 0;
    bool first = true;
  };
  std::vector<Open> open_;
  std::string key_;
  // Reading in turn: the objects read ahead, and the next one to meet.
  std::vector<ReadAhead>* ahead_ = nullptr;
  std::size_t next_ahead_ = 0;
  // The elements and members read so far of the open lists and objects.
  std::vector<Value> element_stack_;
  std::vector<Member> member_stack_;
  detail::KeyOrders key_orders_;
};

// A long text is looked through in this many parts side by side: looking
// through a book's tens of megabytes for its line starts took a tenth of
// reading it.
constexpr std::size_t kScanParts = 8;

// Runs look(p, window, begin, end) for each part p, [begin, end), of
// [from, size): it finds what starts there, in a window of the text that
// ends where a match of `reach` bytes starting before `end` ends.
template <class Look>
void look_in_parts(std::string_view text, std::size_t from, std::size_t reach, const Look& look) {
  from = std::min(from, text.size());
  const std::size_t part = (text.size() - from + kScanParts - 1) / kScanParts;
  run_on_threads(kScanParts, [&](std::size_t p) {
    const std::size_t begin = std::min(text.size(), from + p * part), end = std::min(text.size(), begin + part);
    if (begin < end) look(p, text.substr(0, std::min(text.size(), end + reach - 1)), begin, end);
  });
}

// Runs at_line(at) for each line feed `at` in [begin, end) of the text, in
// order. A written text's lines are a few dozen bytes: the feeds of sixteen
// (or eight) bytes are found in one step, where a call to find for each
// line was most of looking through the text.
template <class AtLine>
void for_each_line_feed(std::string_view text, std::size_t begin, std::size_t end, const AtLine& at_line) {
  end = std::min(end, text.size());
  std::size_t at = begin;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; at < end && text.size() - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed))); feeds != 0;
         feeds &= feeds - 1) {
      const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(feeds));
      if (i >= end) return;
      at_line(i);
    }
  }
#endif
  for (; at < end; ++at)
    if (text[at] == '\n') at_line(at);
}

// A line that starts a member of the top-level object: its start, and the
// '{' of its value when the value is an object (0 when not, or when its key
// holds an escape).
struct MemberLine {
  std::size_t at = 0;
  std::size_t object = 0;
};

MemberLine member_line(std::string_view window, std::size_t at) {
  MemberLine line{.at = at};
  const std::size_t key = at + kMemberMark.size();
  const std::size_t quote = window.find_first_of("\"\\\n", key);
  if (quote == std::string_view::npos || window[quote] != '"') return line;
  if (window.substr(quote + 1, 3) == ": {") line.object = quote + 3;
  return line;
}

// The '{' of the value of the member whose line starts at `at` (at four
// spaces), or 0 when its value is not an object or its key holds an escape.
std::size_t nested_member_object(std::string_view text, std::size_t at) {
  const std::size_t key = at + kNestedMemberMark.size();
  const std::size_t quote = text.find_first_of("\"\\\n", key);
  if (quote == std::string_view::npos || text[quote] != '"' || text.substr(quote + 1, 3) != ": {") return 0;
  return quote + 3;
}

// The objects worth reading ahead, in text order; none in a short text.
// `list_ends`, when given, gets the starts of the lines that end a list of
// the top-level object, in text order (none in a short text). The values of
// the members between members_from and members_to that are objects are read
// ahead too, as the elements of the lists are.
std::vector<ReadAhead> objects_to_read_ahead(std::string_view text, const ParseOptions& options,
                                             std::vector<std::size_t>* list_ends = nullptr,
                                             std::size_t members_from = 0, std::size_t members_to = 0) {
  std::vector<ReadAhead> list;
  if (text.size() < options.threads_from_bytes) return list;
  auto spaced = [&](std::vector<ReadAhead>& to, ReadAhead a) {
    if (to.empty() || a.start - to.back().start >= kAheadSpacing) {
      to.push_back(a);
      return;
    }
    // The first member read ahead stands in for an object just before the
    // object that holds it (the last element of a short list): a
    // document's first story is often its longest.
    if (a.start > members_from && a.start < members_to && to.back().start < members_from) to.back() = a;
  };
  std::vector<std::vector<ReadAhead>> parts(kScanParts);
  std::vector<std::vector<MemberLine>> members(kScanParts);
  std::vector<std::vector<std::size_t>> ends(kScanParts);
  // Each line feed is looked at once for every mark.
  look_in_parts(text, 0, kAheadMark.size(), [&](std::size_t p, std::string_view window, std::size_t begin, std::size_t end) {
    std::vector<ReadAhead>& found = parts[p];
    for_each_line_feed(window, begin, end, [&](std::size_t at) {
      // Most lines stand deeper than any mark (each has a byte other than a
      // space at its fourth or sixth place).
      if (at + 5 < window.size() && window[at + 3] == ' ' && window[at + 5] == ' ') return;
      const std::string_view line = window.substr(at, kAheadMark.size());
      if (line == kAheadMark)
        spaced(found, ReadAhead{.start = at + kAheadMark.size() - 1});
      else if (at > members_from && at < members_to && line == kNestedMemberMark) {
        if (const std::size_t object = nested_member_object(text, at)) spaced(found, ReadAhead{.start = object});
      } else if (line.starts_with(kMemberMark))
        members[p].push_back(member_line(text, at));
      else if (list_ends && line.starts_with(kListEndMark))
        ends[p].push_back(at);
    });
  });
  if (list_ends)
    for (const std::vector<std::size_t>& found : ends) list_ends->insert(list_ends->end(), found.begin(), found.end());
  // A long object member stands in the list where its '{' does; the
  // elements of lists inside it (none in the writer's layout) are read in
  // turn.
  std::vector<MemberLine> lines;
  for (const std::vector<MemberLine>& found : members) lines.insert(lines.end(), found.begin(), found.end());
  std::vector<std::size_t> long_members;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t next = i + 1 < lines.size() ? lines[i + 1].at : text.size();
    // The object whose members are read ahead is read in turn around them.
    if (lines[i].object != 0 && lines[i].object != members_from && next - lines[i].object >= kLongMemberBytes)
      long_members.push_back(lines[i].object);
  }
  auto member = long_members.begin();
  for (const std::vector<ReadAhead>& found : parts)
    for (const ReadAhead& a : found) {
      for (; member != long_members.end() && *member < a.start; ++member)
        spaced(list, ReadAhead{.start = *member, .depth = kMemberDepth});
      spaced(list, a);
    }
  for (; member != long_members.end(); ++member) spaced(list, ReadAhead{.start = *member, .depth = kMemberDepth});
  if (list.size() < kFewestAhead) list.clear();
  return list;
}

// The order to read the objects ahead in: the longest first, so that no
// long one is left to end alone after the others.
std::vector<std::size_t> longest_first(const std::vector<ReadAhead>& ahead, std::size_t text_bytes) {
  auto span = [&](std::size_t i) { return (i + 1 < ahead.size() ? ahead[i + 1].start : text_bytes) - ahead[i].start; };
  std::vector<std::size_t> order(ahead.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return span(a) > span(b); });
  return order;
}

// The bytes before a taken object's number in its mark: not UTF-8, so no
// string read from a text equals a mark.
constexpr std::string_view kTakenMark = "\xff\xfetaken ";

constexpr std::size_t kNotTaken = std::numeric_limits<std::size_t>::max();

Value parse_whole(std::string_view text, const ParseOptions& options, ObjectTaker* taker = nullptr) {
  std::vector<std::size_t> list_ends;
  std::vector<ReadAhead> ahead =
      objects_to_read_ahead(text, options, taker && taker->to_end_of_list ? &list_ends : nullptr,
                            taker ? taker->members_from : 0, taker ? taker->members_to : 0);
  // The number each object offered to the taker has: the elements of lists
  // whose '{' stands in [from, to), in text order.
  std::vector<std::size_t> taken_as(ahead.size(), kNotTaken);
  if (taker && taker->to_end_of_list) {
    const auto end = std::lower_bound(list_ends.begin(), list_ends.end(), taker->from);
    taker->to = end == list_ends.end() ? taker->from : *end;
  }
  if (taker) {
    std::size_t offered = 0;
    for (std::size_t i = 0; i < ahead.size(); ++i)
      if (ahead[i].depth == kAheadDepth && ahead[i].start >= taker->from && ahead[i].start < taker->to)
        taken_as[i] = offered++;
    taker->expect(offered);
    const std::size_t listed = offered;
    for (std::size_t i = 0; i < ahead.size(); ++i)
      if (taken_as[i] == kNotTaken && ahead[i].depth == kAheadDepth && ahead[i].start > taker->members_from &&
          ahead[i].start < taker->members_to)
        taken_as[i] = offered++;
    taker->expect_members(offered - listed);
  }
  if (ahead.empty()) return Parser(text, options).parse_document();
  const std::vector<std::size_t> order = longest_first(ahead, text.size());
  run_on_threads(ahead.size(), [&](std::size_t k) {
    const std::size_t i = order[k];
    std::size_t stop = i + 1 < ahead.size() ? ahead[i + 1].start : std::numeric_limits<std::size_t>::max();
    ReadAhead& a = ahead[i];
    if (taken_as[i] != kNotTaken) {
      if (const std::optional<std::size_t> end = taker->take_text(taken_as[i], text, a.start, stop);
          end && *end > a.start && *end <= stop) {
        a.read = true;
        a.end = *end;
        a.value = taken_object_mark(taken_as[i]);
        return;
      }
    }
    Parser(text, options).read_ahead(a, stop);
    if (a.read && taken_as[i] != kNotTaken) {
      taker->take(taken_as[i], std::move(a.value));
      a.value = taken_object_mark(taken_as[i]);
    }
  });
  return Parser(text, options).parse_document_with(ahead);
}

}  // namespace

Value taken_object_mark(std::size_t n) {
  std::string mark(kTakenMark);
  mark += std::to_string(n);
  return Value(std::move(mark));
}

std::optional<std::size_t> taken_object_number(const Value& v) {
  const std::string* s = v.as_string();
  if (!s || !s->starts_with(kTakenMark)) return std::nullopt;
  std::size_t n = 0;
  const char* digits = s->data() + kTakenMark.size();
  auto [end, ec] = std::from_chars(digits, s->data() + s->size(), n);
  if (ec != std::errc() || end != s->data() + s->size()) return std::nullopt;
  return n;
}

std::string ParseError::message() const {
  return reason + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

// The parser's failures as the error they carry.
Result<Value, ParseError> parse_guarded(std::string_view text, const ParseOptions& options, ObjectTaker* taker) {
  try {
    return parse_whole(text, options, taker);
  } catch (Failure& f) {
    return fail(std::move(f.error));
  }
}

}  // namespace

Result<Value, ParseError> parse_text(std::string_view text) { return parse_guarded(text, ParseOptions{}, nullptr); }

Result<Value, ParseError> parse_text(std::string_view text, const ParseOptions& options) {
  return parse_guarded(text, options, nullptr);
}

Result<Value, ParseError> parse_text_taking(std::string_view text, const ParseOptions& options, ObjectTaker& taker) {
  return parse_guarded(text, options, &taker);
}

Result<Value, ParseError> parse_number_prefix(std::string_view text, std::size_t& end) {
  try {
    return Parser(text).parse_leading_number(end);
  } catch (Failure& f) {
    return fail(std::move(f.error));
  }
}

Res<Value> parse(std::string_view text) {
  auto r = parse_text(text);
  if (!r) return error(r.error().message());
  return std::move(*r);
}

struct Cursor::Reader {
  explicit Reader(std::string_view text) : parser(text) {}
  Parser parser;
};

namespace {

// Runs one step of a cursor; a failure marks it failed for good.
template <class Step>
bool cursor_step(bool& failed, Step&& step) {
  if (failed) return false;
  try {
    if (step()) return true;
  } catch (Failure&) {
    failed = true;
  }
  return false;
}

}  // namespace

Cursor::Cursor(std::string_view text, std::size_t at, std::size_t depth) : reader_(std::make_unique<Reader>(text)) {
  reader_->parser.cursor_start(at, depth);
}
Cursor::~Cursor() = default;

std::size_t Cursor::position() const { return reader_->parser.cursor_position(); }

char Cursor::peek() {
  char c = 0;
  cursor_step(failed_, [&] {
    c = reader_->parser.cursor_peek();
    return true;
  });
  return c;
}

bool Cursor::begin_object() {
  return cursor_step(failed_, [&] {
    reader_->parser.cursor_open('{');
    return true;
  });
}

bool Cursor::begin_array() {
  return cursor_step(failed_, [&] {
    reader_->parser.cursor_open('[');
    return true;
  });
}

bool Cursor::next_member(std::string_view& key) {
  return cursor_step(failed_, [&] {
    if (!reader_->parser.cursor_next('}')) return false;
    key = reader_->parser.cursor_key();
    return true;
  });
}

bool Cursor::next_element() {
  return cursor_step(failed_, [&] { return reader_->parser.cursor_next(']'); });
}

bool Cursor::value(Value& out) {
  return cursor_step(failed_, [&] {
    out = reader_->parser.cursor_value();
    return true;
  });
}

bool Cursor::number(double& out) {
  return cursor_step(failed_, [&] {
    out = reader_->parser.cursor_number();
    return true;
  });
}

bool Cursor::null() {
  return cursor_step(failed_, [&] { return reader_->parser.cursor_null(); });
}

bool Cursor::skip() {
  Value passed;
  return value(passed);
}

}  // namespace qw::json
