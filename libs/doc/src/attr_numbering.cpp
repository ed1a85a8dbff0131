/*
 * Builds the text of list numbers and bullets, and turns language names into language tags. A
 * number is formatted by format_number_in_style, and the result can serve as the insertion that
 * expand_caret_codes puts in place of ^# in a numbering expression. Language text is split into
 * lower-case words by named_tag, which yields either a constant tag or a newly made one. Made tags
 * are interned, so the views parse_language returns outlive the text they came from. The interned
 * tags are shared by all threads under a lock, while the last answer is cached per thread.
 */
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <vector>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "text_unicode.hpp"

namespace qw::doc {

// Subtracts greedily down a descending table, so 1994 gives M, CM, XC, IV. The order matters: if V
// came before IX, 9 would take the V first. There is no upper limit here; a larger number just
// gains more Ms, and 5000 gives five.
std::string roman_numeral(std::uint32_t n) {
  if (n == 0) return "0";
  static constexpr std::pair<std::uint32_t, std::string_view> kPairs[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  for (auto [value, letters] : kPairs) {
    while (n >= value) {
      out += letters;
      n -= value;
    }
  }
  return out;
}

namespace {

std::string padded(std::uint32_t n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

// The zero-padded styles are settled first, so the limit of 4000 below does not touch them.
// Padding does not shorten: at width 2, 7 gives 07 and 123 stays 123.
std::string format_number_in_style(NumberStyle style, std::uint32_t n) {
  switch (style) {
    case NumberStyle::kArabicLeadingZero: return padded(n, 2);
    case NumberStyle::kArabicThreeDigits: return padded(n, 3);
    case NumberStyle::kArabicFourDigits: return padded(n, 4);
    default: break;
  }
  // From 4000 on, the Roman, letter and symbol styles fall back to plain digits. This also bounds
  // the length of the repeated letters: 3999 gives 154 of them.
  if (n >= 4000 || style == NumberStyle::kArabic) return std::to_string(n);
  switch (style) {
    case NumberStyle::kUpperRoman: return roman_numeral(n);
    case NumberStyle::kLowerRoman: return lower_ascii(roman_numeral(n));
    case NumberStyle::kUpperLetters:
    case NumberStyle::kLowerLetters: {
      // Letters repeat instead of counting in base 26: 26 is Z, 27 is AA, and 28 is BB, since 27 %
      // 26 = 1 picks B and 27 / 26 + 1 = 2 is its length. Zero has no letter, and leaving here
      // keeps n - 1 from wrapping.
      if (n == 0) return {};
      const char base = style == NumberStyle::kUpperLetters ? 'A' : 'a';
      const char letter = static_cast<char>(base + (n - 1) % 26);
      return std::string((n - 1) / 26 + 1, letter);
    }
    case NumberStyle::kSymbols: {
      static constexpr std::string_view kSymbols[] = {"*", "\u2020", "\u2021",
                                                      "\u00A7", "\u00B6", "\u2016"};
      // Zero is treated as 1, which avoids the wrap of n - 1. For 8, k is 7: 7 % 6 picks the
      // second symbol and 7 / 6 + 1 prints it twice.
      const std::uint32_t k = n == 0 ? 0 : n - 1;
      return repeated(kSymbols[k % 6], k / 6 + 1);
    }
    default: return std::to_string(n);
  }
}

// The result is the highest digit code in the text, and at least 1: "^1.^3" gives 3. The character
// after a caret is consumed with it, so in "^^3" the 3 is plain text and the level stays 1.
std::uint32_t list_level_of_expression(std::string_view text) {
  std::uint32_t level = 1;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '^') continue;
    const char code = text[++i];
    if (code >= '1' && code <= '9') level = std::max<std::uint32_t>(level, static_cast<std::uint32_t>(code - '0'));
  }
  return level;
}

// Rewrites ^# to the digit of the level: "^#.^t" at level 2 becomes "^2.^t". Codes are copied in
// pairs, so the # in "^^#" stays literal. A level outside 2 to 9 returns the text unchanged.
std::string expression_at_level(std::string_view text, std::uint32_t level) {
  if (level < 2 || level > 9) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '^' || i + 1 >= text.size()) continue;
    ++i;
    out += text[i] == '#' ? static_cast<char>('0' + level) : text[i];
  }
  return out;
}

// With no level texts, the codes ^1 to ^9 expand to nothing.
std::string expand_caret_codes(std::string_view text, std::string_view insertion) {
  return expand_caret_codes(text, insertion, {});
}

std::string expand_caret_codes(std::string_view text, std::string_view insertion,
                               std::span<const std::string> levels) {
  // One pass over the text. The insertion and the level texts are appended as they are, so carets
  // or newlines inside them are not interpreted again.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c == U'\n' || c == U'\r') continue;
    if (c != U'^') {
      utf8::append(out, c);
      continue;
    }
    // A caret at the very end has no code to read and is kept as a literal caret.
    if (i >= text.size()) {
      out += '^';
      break;
    }
    const char32_t code = utf8::decode(text, i);
    switch (code) {
      case U'#': out += insertion; break;
      case U'"': out += '"'; break;
      case U'\'': out += '\''; break;
      case U'^': out += '^'; break;
      case U't': out += '\t'; break;
      // A forced line break is written as U+2028, which is distinct from the raw newlines dropped
      // above.
      case U'n': utf8::append(out, 0x2028); break;
      case U'm': utf8::append(out, 0x2003); break;
      case U'>': utf8::append(out, 0x2002); break;
      case U'f': utf8::append(out, 0x2001); break;
      case U'<': utf8::append(out, 0x2009); break;
      case U'|': utf8::append(out, 0x200A); break;
      case U'.': utf8::append(out, 0x2008); break;
      case U'/': utf8::append(out, 0x2007); break;
      case U's': utf8::append(out, 0x00A0); break;
      case U'S': utf8::append(out, 0x202F); break;
      case U'=': utf8::append(out, 0x2013); break;
      case U'_': utf8::append(out, 0x2014); break;
      case U'~': utf8::append(out, 0x2011); break;
      case U'[': utf8::append(out, 0x2018); break;
      case U']': utf8::append(out, 0x2019); break;
      case U'{': utf8::append(out, 0x201C); break;
      case U'}': utf8::append(out, 0x201D); break;
      case U'i': utf8::append(out, 0xE005); break;
      case U'y': utf8::append(out, 0xE006); break;
      default:
        // ^1 takes levels[0]. A digit past the given levels leaves nothing behind, like an unknown
        // code.
        if (code >= U'1' && code <= U'9') {
          if (const std::size_t k = code - U'1'; k < levels.size()) out += levels[k];
        }
        break;  // an unknown code vanishes with its caret
    }
  }
  return out;
}

// The bullet is copied literally except for line ends, so a caret in it stays a caret; caret codes
// are expanded in the separator alone. Filtering byte by byte cannot split a character, as these
// two bytes do not occur inside a UTF-8 sequence.
std::string bullet_label_text(const ParaProps& props) {
  std::string out;
  for (char c : props.bullet_char)
    if (c != '\n' && c != '\r') out += c;
  out += expand_caret_codes(props.list_separator, "");
  return out;
}

// "pt-BR" gives "pt". Without a hyphen, find returns npos and the whole tag comes back. The view
// points into the argument.
std::string_view primary_language_subtag(std::string_view tag) {
  return tag.substr(0, tag.find('-'));
}

namespace {

bool all_of_class(std::string_view w, bool letters) {
  // An empty word passes, so callers test the size as well. Letters must already be lower case.
  for (char c : w) {
    if (letters ? !(c >= 'a' && c <= 'z') : !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Tags made from codes are kept for the life of the process, at most 512.
struct TagTable {
  std::mutex lock;
  std::deque<std::string> tags;
};

// Returned views point into the deque, whose push_back leaves existing elements where they are. A
// vector would move its strings on growth and break views of short ones. Once 512 tags are held, a
// new one gets nullopt, while tags already held are still found.
std::optional<std::string_view> intern_tag(std::string tag) {
  static TagTable table;
  std::lock_guard guard(table.lock);
  for (const std::string& t : table.tags)
    if (t == tag) return std::string_view(t);
  if (table.tags.size() >= 512) return std::nullopt;
  table.tags.push_back(std::move(tag));
  return std::string_view(table.tags.back());
}

// What a language text names before a tag made from a code is kept: that
// tag (`made`), or one of the constant tags.
struct NamedTag {
  // A non-empty `made` takes precedence; `constant` views a literal and needs no interning.
  std::string made;
  std::string_view constant;
};

std::string_view without_id_prefix(std::string_view text) {
  std::string_view s = unicode::trim_white(text);
  if (s.size() >= 4 && s.starts_with("$ID/")) s.remove_prefix(4);
  return s;
}

std::optional<NamedTag> named_tag(std::string_view text) {
  const std::string_view s = without_id_prefix(text);
  const std::string lower = unicode::full_lower(s);

  std::vector<std::string> words;
  std::string word;
  // Words are runs of alphanumeric or alphabetic characters, so colons, spaces, hyphens and
  // underscores all separate: "English: USA" gives "english" and "usa", and "en_US" gives "en" and
  // "us".
  for (std::size_t i = 0; i < lower.size();) {
    const std::size_t start = i;
    const char32_t c = utf8::decode(lower, i);
    if (u_isalnum(static_cast<UChar32>(c)) ||
        u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) {
      word.append(lower, start, i - start);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  if (words.empty()) return std::nullopt;

  auto has = [&](std::string_view w) {
    for (const std::string& x : words)
      if (x == w) return true;
    return false;
  };
  // Chinese is settled before the general code rule, which would turn "zh-tw" into zh-TW instead
  // of zh-Hant. A script word outranks a region, so "zh-Hant-CN" stays zh-Hant.
  if (words[0] == "zh" || has("chinese")) {
    if (has("hans")) return NamedTag{{}, "zh-Hans"};
    if (has("hant")) return NamedTag{{}, "zh-Hant"};
    if (has("cn") || has("sg") || has("simplified")) return NamedTag{{}, "zh-Hans"};
    if (has("tw") || has("hk") || has("mo") || has("traditional")) return NamedTag{{}, "zh-Hant"};
    return NamedTag{{}, "zh"};
  }

  auto is_code = [](const std::string& w) {
    return (w.size() == 2 || w.size() == 3) && all_of_class(w, true);
  };
  // A lone word of two or three letters is taken as a code by its shape; no list of known codes is
  // consulted.
  if (words.size() == 1 && is_code(words[0])) return NamedTag{words[0], {}};
  if ((words.size() == 2 || words.size() == 3) && is_code(words[0])) {
    const std::string& region = words[1];
    const bool region_ok = (region.size() == 2 && all_of_class(region, true)) ||
                           (region.size() == 3 && all_of_class(region, false));
    // A third word of four digits is accepted but left out of the tag: "de-CH-2006" gives de-CH.
    const bool third_ok =
        words.size() == 2 || (words[2].size() == 4 && all_of_class(words[2], false));
    if (region_ok && third_ok) {
      std::string tag = words[0] + "-";
      for (char c : region) tag += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      return NamedTag{std::move(tag), {}};
    }
  }

  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  // Whole names are tried before first words, otherwise "german swiss" would stop at de. A name
  // with no entry here, such as "German: 2006 Reform", falls through to its first word and gives
  // de.
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"english uk", "en-GB"},         {"english usa", "en-US"},
      {"english canadian", "en-CA"},   {"german swiss", "de-CH"},
      {"german swiss 2006 reform", "de-CH"}, {"french swiss", "fr-CH"},
      {"french canadian", "fr-CA"},    {"italian swiss", "it-CH"},
      {"spanish castilian", "es-ES"},  {"portuguese brazilian", "pt-BR"},
      {"norwegian bokmal", "nb"},      {"norwegian bokm\u00E5l", "nb"},
      {"norwegian nynorsk", "nn"},
  };
  for (auto [name, tag] : kNames)
    if (joined == name) return NamedTag{{}, tag};
  static constexpr std::pair<std::string_view, std::string_view> kFirstWords[] = {
      {"english", "en"},   {"german", "de"},     {"french", "fr"},    {"spanish", "es"},
      {"catalan", "ca"},   {"italian", "it"},    {"portuguese", "pt"}, {"romanian", "ro"},
      {"hungarian", "hu"}, {"lithuanian", "lt"}, {"korean", "ko"},    {"urdu", "ur"},
      {"dutch", "nl"},     {"danish", "da"},     {"swedish", "sv"},   {"norwegian", "no"},
      {"finnish", "fi"},   {"polish", "pl"},     {"czech", "cs"},     {"slovak", "sk"},
      {"croatian", "hr"},  {"japanese", "ja"},   {"farsi", "fa"},     {"russian", "ru"},
      {"ukrainian", "uk"}, {"bulgarian", "bg"},  {"serbian", "sr"},   {"macedonian", "mk"},
      {"greek", "el"},     {"turkish", "tr"},    {"georgian", "ka"},  {"hebrew", "he"},
      {"arabic", "ar"},    {"persian", "fa"},
  };
  for (auto [name, tag] : kFirstWords)
    if (words[0] == name) return NamedTag{{}, tag};
  return std::nullopt;
}

std::optional<std::string_view> parse_language_text(std::string_view text) {
  std::optional<NamedTag> named = named_tag(text);
  if (!named) return std::nullopt;
  if (!named->made.empty()) return intern_tag(std::move(named->made));
  return named->constant;
}

}  // namespace

std::optional<std::string_view> parse_language(std::string_view text) {
  // Composition asks for the same language over and over, a run at a time:
  // the answer to the last text is kept (every answer is a name that lives
  // as long as the process).
  thread_local std::string last_text;
  thread_local std::optional<std::string_view> last_answer;
  thread_local bool known = false;
  // `known` keeps the first call on a thread from matching the initially empty text. A hit skips
  // both the word splitting and the lock of the tag table. Failed answers are cached too.
  if (known && text == last_text) return last_answer;
  last_answer = parse_language_text(text);
  last_text.assign(text);
  known = true;
  return last_answer;
}

// Asks named_tag directly, so checking a text does not use up a place in the tag table.
bool names_a_language(std::string_view text) {
  return without_id_prefix(text) == kNoLanguage || named_tag(text).has_value();
}

std::span<const std::string_view> language_choices() {
  // Each text after kNoLanguage resolves in named_tag to a constant tag; a new choice needs a
  // matching name or first word there.
  static constexpr std::string_view kChoices[] = {
      kNoLanguage,            "English: USA",          "English: UK",          "English: Canadian",
      "German: 2006 Reform",  "German: Swiss 2006 Reform", "French",       "French: Canadian",
      "Spanish",              "Italian",               "Portuguese",           "Portuguese: Brazilian",
      "Dutch: 2005 Reform",   "Danish",                "Swedish",              "Norwegian: Bokm\u00E5l",
      "Finnish",              "Polish",                "Czech",                "Hungarian",
      "Greek",                "Russian",               "Ukrainian",            "Georgian",
      "Turkish",              "Japanese",              "Chinese",              "Chinese: Simplified",
      "Chinese: Traditional", "Korean",                "Arabic",               "Hebrew",
  };
  return kChoices;
}

}  // namespace qw::doc
