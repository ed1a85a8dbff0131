/*
 * Removes words from a list by their lower-case form without tildes.
 */
#include "qw/engine/list_edits.hpp"

#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

std::string remove_tildes(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (char c : word)
    if (c != '~') out += c;
  return out;
}

// The key must already have that form: "cooperate" removes both "Co~operate" and "cooperate".
void remove_word_from_list(std::vector<std::string>& words, std::string_view key) {
  remove_matching(words, [&](const std::string& w) { return to_lower_full(remove_tildes(w)) == key; });
}

}  // namespace qw::engine
