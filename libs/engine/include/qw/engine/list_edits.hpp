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

inline void remove_color_group_by_name(std::vector<doc::ColorGroup>& l, std::string_view n) { remove_named_entries(l, n); }
inline void remove_article_by_name(std::vector<doc::Article>& l, std::string_view n) { remove_named_entries(l, n); }
inline void remove_swatch_by_name(std::vector<doc::Swatch>& l, std::string_view n) { remove_named_entries(l, n); }
inline void remove_stroke_style_by_name(std::vector<doc::StrokeStyleDef>& l, std::string_view n) {
  remove_named_entries(l, n);
}

void remove_string_from_list(std::vector<std::string>& list, std::string_view text);
inline void remove_swatch_from_group_members(std::vector<std::string>& members, std::string_view swatch) {
  remove_string_from_list(members, swatch);
}
inline void remove_condition_from_run_list(std::vector<std::string>& conditions, std::string_view name) {
  remove_string_from_list(conditions, name);
}
// An empty second list removes nothing.
void remove_names_in_list(std::vector<std::string>& list, const std::vector<std::string>& names);

template <class T>
void remove_styles_named_in_set(std::vector<T>& list, const std::unordered_set<std::string>& names) {
  if (names.empty()) return;
  remove_matching(list, [&](const T& e) { return names.contains(e.name); });
}

using StringPairs = std::vector<std::pair<std::string, std::string>>;
// (style name, tag name) pairs of the XML style map.
void remove_style_map_entries_for_tag(StringPairs& style_map, std::string_view tag);
void remove_style_map_entries_for_style(StringPairs& style_map, std::string_view style);
// (ink, alias) pairs.
void remove_ink_alias(StringPairs& aliases, std::string_view ink);

// An empty set removes every layer.
void keep_layers_in_use(std::vector<doc::Layer>& layers, const std::unordered_set<std::uint64_t>& used);
// An empty set removes every id.
void keep_ids_in_set(std::vector<std::uint64_t>& ids, const std::unordered_set<std::uint64_t>& keep);
void remove_id_from_list(std::vector<std::uint64_t>& ids, std::uint64_t id);
void remove_hyperlink_by_id(std::vector<doc::Hyperlink>& links, std::uint64_t id);
void remove_sections_at_page(std::vector<doc::Section>& sections, std::uint64_t page);
void remove_sections_at_optional_page(std::vector<doc::Section>& sections, std::optional<std::uint64_t> page);
void drop_fonts_already_listed(std::vector<std::uint32_t>& faces, const std::vector<std::uint32_t>& listed);
// Keys cleared by an attribute edit: named in `clear`, or given a value
// other than null in `params` when it is an object.
void drop_keys_named_by_edit(std::vector<std::string>& keys, const std::vector<std::string>& clear,
                             const json::Value& params);

// Hyphenation exception words compare with their "~" marks removed and
// lower-cased; `key` is already in that form.
void remove_word_from_list(std::vector<std::string>& words, std::string_view key);
std::string remove_tildes(std::string_view word);
// Keeps the first of each run of equal neighbours.
void dedup_adjacent_texts(std::vector<std::string>& words);

// Appends each given name that names an unlocked swatch (duplicates too).
void append_unlocked_swatch_names(const std::vector<std::string>& names, const std::vector<doc::Swatch>& swatches,
                                  std::vector<std::string>& group_members);

struct PathPointRef {
  std::uint64_t item = 0;
  std::uint64_t subpath = 0;
  std::uint64_t anchor = 0;
  bool operator==(const PathPointRef&) const = default;
};
void collect_path_point_refs(std::uint64_t item, const doc::PathData& path, std::vector<PathPointRef>& out);

}  // namespace qw::engine
