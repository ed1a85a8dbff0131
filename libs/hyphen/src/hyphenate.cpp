/*
 * Finds where words in UTF-8 text may be broken, then filters those places by the caller's limits.
 * A position counts characters from the start of the text, so a break at p falls between
 * characters p - 1 and p. The text is split into words, and each is normalised and sent either
 * through dictionary, suffix stripping, patterns and syllable rule in turn, or to libhyphen. The
 * limits are a second pass that reads the same text again. Loaded libhyphen dictionaries are
 * shared between calls behind a mutex.
 */
#include "qw/hyphen/hyphenate.hpp"

#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"
#include "qw/hyphen/dictionary.hpp"
#include "qw/hyphen/patterns.hpp"

namespace qw::hyphen {

namespace {

using Positions = std::vector<std::uint32_t>;

bool is_letter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_apostrophe(char32_t c) { return c == 0x27 || c == 0x2BC || c == 0x2019; }
bool is_word_char(char32_t c) { return is_letter(c) || is_apostrophe(c); }

// Folds case and the apostrophe forms, so that both spellings of ha'penny meet one dictionary
// entry. One character always gives one character, which keeps indices in the normalised word
// equal to offsets in the text.
char32_t normalise(char32_t c) {
  if (is_apostrophe(c)) return U'\'';
  if (c < 0xC0) return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

bool is_vowel(char32_t c) {
  char32_t l = (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
  return l == U'a' || l == U'e' || l == U'i' || l == U'o' || l == U'u' || l == U'y' || (c > 0x7F && is_letter(c));
}

bool is_kept_cluster(char32_t a, char32_t b) {
  static const char* const kClusters[] = {"ch", "gh", "ph", "sh", "th", "wh", "bl", "cl", "fl", "gl", "kl", "pl", "sl",
                                          "br", "cr", "dr", "fr", "gr", "kr", "pr", "tr", "sc", "sk", "sp", "st"};
  auto lower = [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); };
  a = lower(a);
  b = lower(b);
  for (const char* k : kClusters)
    if (a == static_cast<char32_t>(k[0]) && b == static_cast<char32_t>(k[1])) return true;
  return false;
}

// Bit p stands for a break after p characters. Bit 0 and bits from n on are ignored: mask
// 0b1000100 with n = 11 gives {2, 6}. The cap at 64 keeps the shift defined.
Positions mask_positions(std::uint64_t mask, std::size_t n) {
  Positions out;
  for (std::size_t p = 1; p < std::min<std::size_t>(n, 64); ++p)
    if ((mask >> p) & 1) out.push_back(static_cast<std::uint32_t>(p));
  return out;
}

bool has_vowel(std::u32string_view s) { return std::any_of(s.begin(), s.end(), is_vowel); }

// The syllable rule for words no other source knows.
Positions fallback_positions(const std::u32string& w) {
  const std::size_t n = w.size();
  Positions out;
  if (n < 4 || !std::all_of(w.begin(), w.end(), is_letter)) return out;
  std::vector<bool> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = is_vowel(w[i]);
  for (std::size_t p = 1; p <= n - 1; ++p) {
    bool candidate = false;
    // Vowel, consonant, vowel: the break goes before the consonant, so xöxaxo gives 2 and 4.
    if (v[p - 1] && !v[p] && p + 1 < n && v[p + 1]) candidate = true;
    // A kept pair between vowels moves over whole: xösta breaks at 2, before st.
    if (v[p - 1] && !v[p] && p + 1 < n && !v[p + 1] && p + 2 < n && is_kept_cluster(w[p], w[p + 1]) && v[p + 2])
      candidate = true;
    // Two consonants after a vowel are parted when a vowel follows and they are no kept pair; a
    // doubled one is parted whatever follows. In xöttaxe this gives 3.
    if (!v[p - 1] && !v[p] && p >= 2 && v[p - 2] &&
        ((p + 1 < n && v[p + 1] && !is_kept_cluster(w[p - 1], w[p])) || w[p - 1] == w[p]))
      candidate = true;
    if (!candidate) continue;
    if (!has_vowel(std::u32string_view(w).substr(0, p))) continue;
    std::string rest = utf8::from_u32(std::u32string_view(w).substr(p));
    // A final e, ed or es does not count as a syllable. For xöttaxe at 5 the rest xe shrinks to x,
    // and the break is refused.
    if (rest.ends_with("ed") || rest.ends_with("es")) rest.resize(rest.size() - 2);
    else if (rest.ends_with("e")) rest.resize(rest.size() - 1);
    if (rest.size() <= 1 || !has_vowel(utf8::to_u32(rest))) continue;
    out.push_back(static_cast<std::uint32_t>(p));
  }
  return out;
}

// The first source that knows the word decides, even if it allows no break: a dictionary mask of 0
// returns an empty list and ends the search.
Positions builtin_positions(const std::u32string& w) {
  const std::size_t n = w.size();
  const auto& dict = hyphenation_dictionary();
  std::string bytes = utf8::from_u32(w);
  if (auto mask = find_dictionary_word(dict, bytes)) return mask_positions(*mask, n);
  for (std::string_view suffix : {"'s", "s", "es", "ed", "d"}) {
    if (!bytes.ends_with(suffix)) continue;
    std::string stem = bytes.substr(0, bytes.size() - suffix.size());
    std::size_t stem_chars = utf8::count_chars(stem);
    if (stem_chars < 2) continue;
    // Passing the stem's length, not the word's, rules out a break right before the suffix: tables
    // finds table, whose bit 2 gives {2}.
    if (auto mask = find_dictionary_word(dict, stem)) return mask_positions(*mask, stem_chars);
  }
  const auto& patterns = pattern_set();
  if (!patterns.patterns.empty()) {
    // No levels means that the word has a character outside the pattern alphabet, as in café; it
    // then falls through to the syllable rule.
    if (auto levels = pattern_levels(patterns, w)) {
      Positions out;
      // Odd levels permit a break, even ones forbid it; index p is the gap before character p.
      for (std::size_t p = 1; p < n; ++p)
        if ((*levels)[p] % 2 == 1) out.push_back(static_cast<std::uint32_t>(p));
      return out;
    }
  }
  return fallback_positions(w);
}

struct HyphenDictFree {
  void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};

// libhyphen dictionaries, loaded once per language and then only read; freed
// when the program ends.
HyphenDict* other_language_dict(HyphenationLanguage language) {
  static std::mutex lock;
  static std::map<HyphenationLanguage, std::unique_ptr<HyphenDict, HyphenDictFree>> loaded;
  std::lock_guard guard(lock);
  auto it = loaded.find(language);
  if (it != loaded.end()) return it->second.get();
  const char* file = language == HyphenationLanguage::norwegian    ? "hyph_nb_NO.dic"
                     : language == HyphenationLanguage::portuguese ? "hyph_pt_PT.dic"
                                                                   : "hyph_es_ES.dic";
  std::string path = std::string(kHyphenPatternFolder) + "/" + file;
  HyphenDict* dict = hnj_hyphen_load(path.c_str());
  // A failed load is stored as null too, so each language's file is tried only once. Entries are
  // never erased, so the pointer stays valid after the lock is released.
  loaded[language].reset(dict);
  return dict;
}

Positions other_language_positions(const std::u32string& w, HyphenationLanguage language) {
  Positions out;
  if (std::any_of(w.begin(), w.end(), [](char32_t c) { return c == U'\''; })) return out;
  HyphenDict* dict = other_language_dict(language);
  if (!dict) return out;
  std::u32string lower;
  for (char32_t c : w) lower.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  std::string word = utf8::from_u32(lower);
  // libhyphen works on words of at most MAX_CHARS bytes; longer ones are
  // not words of these languages anyway.
  if (word.size() > MAX_CHARS) return out;
  std::vector<char> hyphens(word.size() + 5, 0);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  // The four trailing ones are libhyphen's own minimum distances from the word's ends, kept
  // minimal because the caller's limits are applied later.
  int failed = hnj_hyphen_hyphenate3(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr, &rep,
                                     &pos, &cut, 1, 1, 1, 1);
  // libhyphen allocates these arrays and leaves them to the caller, with one rep slot per byte of
  // the word. Freeing them before the failure check covers both outcomes.
  if (rep) {
    for (std::size_t i = 0; i < word.size(); ++i) std::free(rep[i]);
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  if (failed) return out;
  // A break after byte i counts the characters up to and including it.
  std::uint32_t chars = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!utf8::is_continuation(static_cast<unsigned char>(word[i]))) ++chars;
    bool char_ends = i + 1 == word.size() || !utf8::is_continuation(static_cast<unsigned char>(word[i + 1]));
    if (char_ends && (hyphens[i] & 1) && i + 1 < word.size()) out.push_back(chars);
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> find_hyphenation_points(std::string_view text, HyphenationLanguage language) {
  Positions out;
  if (language == HyphenationLanguage::none) return out;
  std::u32string chars = utf8::to_u32(text);
  std::size_t i = 0;
  while (i < chars.size()) {
    while (i < chars.size() && !is_word_char(chars[i])) ++i;
    std::size_t start = i;
    while (i < chars.size() && is_word_char(chars[i])) ++i;
    // Trimming apostrophes moves start and end but not i, so the scan resumes after the whole run.
    // For 'table' in quotes start becomes 1, and break 2 in the word is returned as 3.
    std::size_t end = i;
    while (start < end && is_apostrophe(chars[start])) ++start;
    while (end > start && is_apostrophe(chars[end - 1])) --end;
    if (end - start < 2) continue;
    std::u32string word;
    for (std::size_t k = start; k < end; ++k) word.push_back(normalise(chars[k]));
    Positions found = language == HyphenationLanguage::builtin ? builtin_positions(word)
                                                               : other_language_positions(word, language);
    for (auto p : found) {
      if (p == 0 || p >= word.size()) continue;
      // The dictionary gives ha'penny breaks at 3 and 6; the first touches the apostrophe and is
      // dropped.
      if (word[p - 1] == U'\'' || word[p] == U'\'') continue;
      out.push_back(static_cast<std::uint32_t>(start + p));
    }
  }
  return out;
}

// Works out the word around each position afresh, so positions must be character offsets into this
// same text. Those at a word's edge or outside a word are dropped; the rest keep their order.
std::vector<std::uint32_t> apply_hyphenation_limits(std::string_view text, const std::vector<std::uint32_t>& positions,
                                                    const HyphenationLimits& limits) {
  Positions out;
  std::u32string chars = utf8::to_u32(text);
  // Limits of 0 are raised so that a letter stays on each side: aa with all limits 0 still breaks
  // at 1.
  const std::uint32_t min_word = std::max<std::uint32_t>(limits.hyph_min_word, 2);
  const std::uint32_t after_first = std::max<std::uint32_t>(limits.hyph_after_first, 1);
  const std::uint32_t before_last = std::max<std::uint32_t>(limits.hyph_before_last, 1);
  for (auto p : positions) {
    if (p == 0 || p >= chars.size()) continue;
    std::size_t start = p, end = p;
    while (start > 0 && is_word_char(chars[start - 1])) --start;
    while (end < chars.size() && is_word_char(chars[end])) ++end;
    while (start < end && is_apostrophe(chars[start])) ++start;
    while (end > start && is_apostrophe(chars[end - 1])) --end;
    if (p <= start || p >= end) continue;
    // Apostrophes are not counted: ha'penny has 7 letters, and its break at 6 leaves 5 before and
    // 2 after.
    auto letters = [&](std::size_t a, std::size_t b) {
      return static_cast<std::uint32_t>(std::count_if(chars.begin() + a, chars.begin() + b, is_letter));
    };
    if (letters(start, end) < min_word) continue;
    if (!limits.hyph_capitalized && u_hasBinaryProperty(static_cast<UChar32>(chars[start]), UCHAR_UPPERCASE)) continue;
    if (letters(start, p) >= after_first && letters(p, end) >= before_last) out.push_back(p);
  }
  return out;
}

std::vector<std::uint32_t> hyphenate_word(std::string_view text, const HyphenationLimits& limits,
                                          HyphenationLanguage language) {
  auto found = find_hyphenation_points(text, language);
  if (found.empty()) return found;
  return apply_hyphenation_limits(text, found, limits);
}

// Names starting with "English" need no parser. Anything else must yield a tag, so an empty parser
// or a failed parse gives none.
HyphenationLanguage hyphenation_language_of(std::string_view language, const LanguageParser& parse_language) {
  if (language.starts_with("English")) return HyphenationLanguage::builtin;
  auto tag = parse_language ? parse_language(language) : std::nullopt;
  if (!tag) return HyphenationLanguage::none;
  std::string_view primary = std::string_view(*tag).substr(0, tag->find('-'));
  auto is_ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (primary.size() != 2 || !is_ascii_letter(primary[0]) || !is_ascii_letter(primary[1]))
    return HyphenationLanguage::none;
  if (primary == "en") return HyphenationLanguage::builtin;
  if (primary == "nb" || primary == "nn" || primary == "no") return HyphenationLanguage::norwegian;
  if (primary == "pt") return HyphenationLanguage::portuguese;
  if (primary == "es") return HyphenationLanguage::spanish;
  return HyphenationLanguage::none;
}

}  // namespace qw::hyphen
