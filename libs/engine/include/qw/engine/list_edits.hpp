#pragma once
// In-place edits of the document's named lists, all on one contract: every
// element that matches goes (not only the first), the others keep their
// order, the predicate runs once per element front to back, and a list in
// which nothing matches is left exactly as it was. Callers that must report
// "not found" compare the length before and after.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"

namespace qw::engine {

template <class T, class Pred>
void remove_matching(std::vector<T>& list, Pred&& goes) {
  auto first = std::find_if(list.begin(), list.end(), goes);
  if (first == list.end()) return;
  auto out = first;
  for (auto it = std::next(first); it != list.end(); ++it)
    if (!goes(*it)) *out++ = std::move(*it);
  list.erase(out, list.end());
}

// Records with a `name`: conditions, XML tags, lists, colour groups,
// articles, swatches, stroke styles, paragraph and character styles.
template <class T>
void remove_named_entries(std::vector<T>& list, std::string_view name) {
  remove_matching(list, [&](const T& e) { return e.name == name; });
}

// Lists of texts (a run's conditions, the inks printed as process): every
// copy of `text` goes.
inline void remove_string_from_list(std::vector<std::string>& list, std::string_view text) { std::erase(list, text); }

inline void remove_stroke_style_by_name(std::vector<doc::StrokeStyleDef>& l, std::string_view n) {
  remove_named_entries(l, n);
}

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// Hyphenation exception words compare with their "~" marks removed and
// lower-cased; `key` is already in that form.
void remove_word_from_list(std::vector<std::string>& words, std::string_view key);
std::string remove_tildes(std::string_view word);

struct PathPointRef {
  std::uint64_t item = 0;
  std::uint64_t subpath = 0;
  std::uint64_t anchor = 0;
  bool operator==(const PathPointRef&) const = default;
};

}  // namespace qw::engine
