#include "qw/engine/list_edits.hpp"

#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

void remove_string_from_list(std::vector<std::string>& list, std::string_view text) {
  remove_matching(list, [&](const std::string& e) { return e == text; });
}

void remove_sections_at_page(std::vector<doc::Section>& sections, std::uint64_t page) {
  remove_matching(sections, [&](const doc::Section& s) { return s.start == page; });
}

std::string remove_tildes(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (char c : word)
    if (c != '~') out += c;
  return out;
}

void remove_word_from_list(std::vector<std::string>& words, std::string_view key) {
  remove_matching(words, [&](const std::string& w) { return to_lower_full(remove_tildes(w)) == key; });
}

}  // namespace qw::engine
