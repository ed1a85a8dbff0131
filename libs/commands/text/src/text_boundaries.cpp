// Character and word boundaries shared by deleting and caret movement, and
// the typographer's quotes of typing.
#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::commands {
namespace {

// The word rules of UAX #29 as the standard gives them. The library's root
// rules are tailored: the colon is no letter joiner there (so "a:b" would
// split) and "@" counts as a letter; both tailorings are taken out again.
std::unique_ptr<icu::BreakIterator> make_word_iterator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> root(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  // A null result is allowed for: word_boundaries then returns no boundaries, and word_range_at
  // falls back to the whole paragraph.
  if (U_FAILURE(status)) return nullptr;
  auto* rules_based = dynamic_cast<icu::RuleBasedBreakIterator*>(root.get());
  if (!rules_based) return root;
  icu::UnicodeString rules = rules_based->getRules();
  // findAndReplace changes nothing when the exact rule text is absent, so a library that words
  // these rules differently keeps its tailoring without any error.
  rules.findAndReplace(u"$MidLetter=[\\p{Word_Break=MidLetter}-[\\:\\uFE55\\uFF1A]];",
                       u"$MidLetter=[\\p{Word_Break=MidLetter}];");
  rules.findAndReplace(u"$ALetter=[\\p{Word_Break=ALetter}@];", u"$ALetter=[\\p{Word_Break=ALetter}];");
  UParseError parse;
  status = U_ZERO_ERROR;
  auto standard = std::make_unique<icu::RuleBasedBreakIterator>(rules, parse, status);
  // Rules that do not compile leave the root iterator in use, so words can still be found, with
  // the library's own treatment of ":" and "@".
  if (U_FAILURE(status)) return root;
  return standard;
}

bool is_alphanumeric(char32_t c) {
  // ASCII is answered without a library lookup. Beyond it a numeric type is enough, so U+00BD (one
  // half) counts although it is no letter.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The character that ends at `offset` (which is a boundary above 0).
char32_t char_before(std::string_view text, std::size_t offset) {
  // Decoding only runs forward, so the character's start has to be found first. Nothing ends at
  // offset 0, which is why the callers test for an offset above 0 before they ask.
  std::size_t start = prev_char_boundary(text, offset);
  return utf8::decode(text, start);
}

}  // namespace

// Both apostrophes count, so "don't" is one word for the caret; a single quote that encloses a
// word counts as part of it too.
bool is_word_char(char32_t c) { return c == U'\'' || c == 0x2019 || is_alphanumeric(c); }

namespace {

// What a character is for word selection: part of a word, white space, or
// anything else (punctuation, symbols).
enum class WordCharClass : std::uint8_t { kWord, kSpace, kOther };

// The class of the text's first character; the empty text is kOther.
WordCharClass word_char_class(std::string_view text) {
  if (text.empty()) return WordCharClass::kOther;
  std::size_t at = 0;
  const char32_t c = utf8::decode(text, at);
  if (is_word_char(c)) return WordCharClass::kWord;
  return utf8::is_white_space(c) ? WordCharClass::kSpace : WordCharClass::kOther;
}

}  // namespace

// One step is one code point: "e" followed by U+0301 takes two steps. At or past the end the
// result stays at the text's size.
std::size_t next_char_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  if (at >= text.size()) return text.size();
  utf8::decode(text, at);
  return at;
}

std::size_t prev_char_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = std::min(offset, text.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && utf8::is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

// Skips what is not a word first, then the word itself: in "ab, cd" offset 2 passes ", " to 4 and
// ends at 6. With no word left the result is the text's size.
std::size_t next_word_end(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  while (at < text.size()) {
    std::size_t next = at;
    if (is_word_char(utf8::decode(text, next))) break;
    at = next;
  }
  while (at < text.size()) {
    std::size_t next = at;
    if (!is_word_char(utf8::decode(text, next))) break;
    at = next;
  }
  return at;
}

// The mirror of next_word_end: in "ab, cd" offset 4 goes back over ", " to 2 and then over "ab" to
// 0.
std::size_t prev_word_start(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  while (at > 0 && !is_word_char(char_before(text, at))) at = prev_char_boundary(text, at);
  while (at > 0 && is_word_char(char_before(text, at))) at = prev_char_boundary(text, at);
  return at;
}

std::pair<std::size_t, std::size_t> widen_deletion_for_breaks(std::string_view text, std::size_t start,
                                                              std::size_t end) {
  // Only a deletion of exactly one whole character is widened; empty, reversed, out of range or
  // longer ranges come back as they were given.
  if (start >= end || end > text.size() || !utf8::is_boundary(text, start) || !utf8::is_boundary(text, end) ||
      next_char_boundary(text, start) != end)
    return {start, end};
  std::size_t at = start;
  const char32_t c = utf8::decode(text, at);
  // A break character and the newline after it go together, whichever of the two is deleted. With
  // a 3-byte break at 1 and its newline at 4, both {1, 4} and {4, 5} become {1, 5}.
  if (doc::is_break_char(c) && end < text.size() && text[end] == '\n') return {start, end + 1};
  if (c == U'\n' && start > 0 && doc::is_break_char(char_before(text, start)))
    return {prev_char_boundary(text, start), end};
  return {start, end};
}

// The newline is left out of the range, and a position on it belongs to the paragraph it ends: in
// "ab\ncd" position 2 gives {0, 2} and position 3 gives {3, 5}.
std::pair<std::size_t, std::size_t> paragraph_bounds_at(std::string_view text, std::size_t pos) {
  const std::size_t q = std::min(pos, text.size());
  // A position inside a character names no paragraph, so the whole text is returned.
  if (q < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[q]))) return {0, text.size()};
  // The search starts one byte before the position so that a newline at the position itself is not
  // taken for the paragraph's start; at 0 that subtraction would wrap.
  const std::size_t before = q == 0 ? std::string_view::npos : text.rfind('\n', q - 1);
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  const std::size_t end = std::min(text.find('\n', q), text.size());
  return {start, end};
}

// Walks the paragraph from its start, with `c` as the start of the current sentence, until a
// sentence reaches past `pos`. In "Hi. Go." position 5 passes the first sentence, which ends at 4,
// and gives {4, 7}.
std::pair<std::size_t, std::size_t> sentence_bounds_at(std::string_view text, std::size_t pos) {
  const auto [ps, pe] = paragraph_bounds_at(text, pos);
  const std::string_view para = text.substr(ps, pe - ps);
  auto latin = [](char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == 0x2026; };
  auto ideographic = [](char32_t c) { return c == 0x3002 || c == 0xFF01 || c == 0xFF1F; };
  auto closing = [](char32_t c) {
    switch (c) {
      case U'!': case U'"': case U'\'': case U')': case U'.': case U'?': case U']': case 0xBB: case 0x2019:
      case 0x201D: case 0x2026: case 0x203A: case 0x3002: case 0x300D: case 0x300F: case 0xFF01: case 0xFF09:
      case 0xFF1F: return true;
      default: return false;
    }
  };
  std::size_t c = 0;
  std::size_t at = 0;
  while (at < para.size()) {
    const char32_t ch = utf8::decode(para, at);
    if (!latin(ch) && !ideographic(ch)) continue;
    std::size_t after = at;
    // Closing marks and further terminators stay with the sentence, so "?!" or a full stop with a
    // closing quote ends it once.
    while (after < para.size()) {
      std::size_t next = after;
      if (!closing(utf8::decode(para, next))) break;
      after = next;
    }
    if (after >= para.size()) return {ps + c, pe};
    std::size_t next = after;
    const char32_t x = utf8::decode(para, next);
    // A Latin terminator ends a sentence only before white space, so "3.5" is not split; the
    // ideographic ones need no space after them.
    if (latin(ch) && !utf8::is_white_space(x)) {
      at = after;
      continue;
    }
    std::size_t s = after;
    if (utf8::is_white_space(x)) {
      // The spaces after a sentence belong to it, so the next one starts at its first visible
      // character.
      s = next;
      while (s < para.size()) {
        std::size_t n = s;
        if (!utf8::is_white_space(utf8::decode(para, n))) break;
        s = n;
      }
    }
    if (pos < ps + s || s == para.size()) return {ps + c, ps + s};
    c = s;
    at = s;
  }
  return {ps + c, pe};
}

std::vector<std::size_t> word_boundaries(std::string_view text) {
  // One iterator per thread: building it compiles the rules.
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = make_word_iterator();
  std::vector<std::size_t> bounds;
  if (!iterator || text.empty()) return bounds;
  UErrorCode status = U_ZERO_ERROR;
  // Opened as UTF-8, the text gives boundaries in bytes, ready for use as string offsets: "ab cd"
  // gives 0, 2, 3, 5.
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) iterator->setText(ut, status);
  if (U_SUCCESS(status))
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
      bounds.push_back(static_cast<std::size_t>(b));
  utext_close(ut);
  return bounds;
}

std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  const auto [ps, pe] = paragraph_bounds_at(text, pos);
  const std::string_view para = text.substr(ps, pe - ps);
  if (para.empty()) return {pos, pos};
  // The segment starts.
  const std::vector<std::size_t> bounds = word_boundaries(para);
  if (bounds.size() < 2) return {ps, pe};
  auto class_of = [&](std::size_t i) { return word_char_class(para.substr(bounds[i])); };
  const std::size_t rel = pos - ps;
  std::size_t seg = 0;
  // The last boundary is an end and starts no segment, so it is left out; a position at the
  // paragraph's end therefore takes the last segment.
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    if (bounds[i] <= rel) seg = i;
  const WordCharClass kind = class_of(seg);
  std::size_t first = seg, last = seg;
  // Neighbouring segments of the same class are joined into one word or one run of spaces, while
  // punctuation and symbols are selected a single segment at a time.
  if (kind != WordCharClass::kOther) {
    while (first > 0 && class_of(first - 1) == kind) --first;
    while (last + 2 < bounds.size() && class_of(last + 1) == kind) ++last;
  }
  return {ps + bounds[first], ps + bounds[last + 1]};
}

QuoteSet typographer_quotes_for_language(std::string_view language) {
  static constexpr QuoteSet kEnglish{"\u201C", "\u201D", "\u2018", "\u2019"};
  static constexpr QuoteSet kGuillemets{"\u00AB", "\u00BB", "\u2039", "\u203A"};
  static constexpr QuoteSet kCorner{"\u300C", "\u300D", "\u300E", "\u300F"};
  const std::optional<std::string_view> parsed = doc::parse_language(language);
  if (!parsed) return kEnglish;
  const std::string_view tag = *parsed;
  // The Swiss region is tested before the language, so "de-CH" gets guillemets and not the German
  // marks.
  if (tag.ends_with("-CH")) return kGuillemets;
  if (tag == "zh" || tag == "zh-Hant") return kCorner;
  if (tag == "zh-Hans") return kEnglish;
  const std::string_view primary = tag.substr(0, tag.find('-'));
  if (primary.size() != 2) return kEnglish;
  auto among = [&](std::initializer_list<std::string_view> tags) {
    for (std::string_view t : tags)
      if (primary == t) return true;
    return false;
  };
  if (among({"de", "cs", "sk", "bg", "lt"})) return {"\u201E", "\u201C", "\u201A", "\u2018"};
  if (among({"fr", "ru", "uk", "no", "nb", "nn", "el"})) return kGuillemets;
  if (among({"es", "it", "pt", "ca"})) return {"\u00AB", "\u00BB", "\u201C", "\u201D"};
  if (among({"nl", "pl", "ro", "hu", "hr"})) return {"\u201E", "\u201D", "\u201A", "\u2019"};
  if (among({"sv", "fi"})) return {"\u201D", "\u201D", "\u2019", "\u2019"};
  if (primary == "da") return {"\u00BB", "\u00AB", "\u203A", "\u2039"};
  if (primary == "ja") return kCorner;
  return kEnglish;
}

// `previous` is the character in front of the inserted text; it decides whether a quote at the
// very start opens or closes.
std::string convert_quotes(std::string_view text, char32_t previous, const QuoteSet& quotes) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t at = 0;
  while (at < text.size()) {
    const char32_t c = utf8::decode(text, at);
    const bool opening = utf8::is_white_space(previous) || previous == U'(' || previous == U'[' || previous == U'{' ||
                         previous == 0x2013 || previous == 0x2014;
    if (c == U'"') {
      out += opening ? quotes.open_double : quotes.close_double;
    } else if (c == U'\'') {
      // After a letter or digit a single quote is an apostrophe and becomes U+2019 in every
      // language, so German "geht's" does not get its closing mark U+2018.
      if (opening)
        out += quotes.open_single;
      else
        out += is_alphanumeric(previous) ? std::string_view("\u2019") : quotes.close_single;
    } else {
      utf8::append(out, c);
    }
    previous = c;
  }
  return out;
}

}  // namespace qw::commands
