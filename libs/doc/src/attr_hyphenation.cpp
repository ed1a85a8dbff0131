/*
 * Turns a list of words with `~` at their permitted breaks into a table from the lower-case word
 * to its break positions. Positions count characters of the lower-cased word, not bytes. For
 * example, "Co~op~" is filed as "coop" with the position 2.
 */
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/hyphenation.hpp"
#include "text_unicode.hpp"

namespace qw::doc {

namespace {

// Appends the lower case of c; full mapping from U+00C0 on (up to three
// characters).
void append_lower(std::u32string& word, char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    word += c + 32;
  } else if (c < 0xC0) {
    word += c;
  } else {
    icu::UnicodeString u(static_cast<UChar32>(c));
    // The root locale keeps the result independent of the system's language.
    u.toLower(icu::Locale::getRoot());
    for (std::int32_t i = 0; i < u.length();) {
      const UChar32 lc = u.char32At(i);
      word += static_cast<char32_t>(lc);
      i += U16_LENGTH(lc);
    }
  }
}

}  // namespace

HyphenationExceptions build_hyphenation_exceptions(const std::vector<std::string>& texts) {
  HyphenationExceptions table;
  table.reserve(texts.size());
  for (const std::string& text : texts) {
    std::u32string word;
    std::vector<std::size_t> positions;
    for (char32_t c : utf8::to_u32(unicode::trim_white(text))) {
      if (c == U'~') {
        // A leading `~` is ignored and a doubled one counts once.
        if (!word.empty() && (positions.empty() || positions.back() != word.size()))
          positions.push_back(word.size());
      } else {
        append_lower(word, c);
      }
    }
    // Drops a break at the end of the word, which can be told only when the whole word is read.
    std::erase_if(positions, [&](std::size_t p) { return p >= word.size(); });
    // A later text for the same word replaces the earlier one. A word without `~` keeps an empty
    // list.
    table.insert_or_assign(utf8::from_u32(word), std::move(positions));
  }
  return table;
}

}  // namespace qw::doc
