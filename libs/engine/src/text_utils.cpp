/*
 * Small text helpers that each build a new string and leave their input alone. Escaping and line
 * ends work on single bytes, which suits UTF-8 because an ASCII byte never occurs inside a longer
 * character; the word, length and marker helpers decode whole characters.
 */
#include "qw/engine/text_utils.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <unicode/uchar.h>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {
namespace {

bool is_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
template <class Keep>
std::string filter_chars(std::string_view text, Keep&& keep) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // decode moves i past the character, so start to i spans its original bytes, which are copied
    // without being encoded again.
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (keep(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string escape_mecard_text(std::string_view text) {
  std::string doubled;
  for (char c : text) {
    // Backslashes are doubled before the separators get theirs, or the added ones would be doubled
    // too: a\;b becomes a\\;b, then a\\\;b.
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  std::string out;
  for (char c : doubled) {
    if (c == ';' || c == ':' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

std::string first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    // Text that begins with white space gives an empty word, as nothing is trimmed first.
    if (is_space(utf8::decode(text, i))) return std::string(text.substr(0, start));
  }
  return std::string(text);
}

std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t taken = 0; i < text.size() && taken < n; ++taken) utf8::decode(text, i);
  return std::string(text.substr(0, i));
}

std::string replace_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a \r directly before \n is dropped; a lone one stays, so \r\r\n becomes \r\n.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string strip_private_markers(std::string_view text) {
  return filter_chars(text, [](char32_t c) { return !doc::is_story_marker(c); });
}

}  // namespace qw::engine
