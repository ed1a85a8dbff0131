#include "qw/engine/list_edits.hpp"

#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

void remove_string_from_list(std::vector<std::string>& list, std::string_view text) {
  remove_matching(list, [&](const std::string& e) { return e == text; });
}

void remove_names_in_list(std::vector<std::string>& list, const std::vector<std::string>& names) {
  if (names.empty()) return;
  remove_matching(list, [&](const std::string& e) { return std::find(names.begin(), names.end(), e) != names.end(); });
}

void remove_style_map_entries_for_tag(StringPairs& style_map, std::string_view tag) {
  remove_matching(style_map, [&](const auto& p) { return p.second == tag; });
}

void remove_style_map_entries_for_style(StringPairs& style_map, std::string_view style) {
  remove_matching(style_map, [&](const auto& p) { return p.first == style; });
}

void remove_ink_alias(StringPairs& aliases, std::string_view ink) {
  remove_matching(aliases, [&](const auto& p) { return p.first == ink; });
}

void keep_layers_in_use(std::vector<doc::Layer>& layers, const std::unordered_set<std::uint64_t>& used) {
  remove_matching(layers, [&](const doc::Layer& l) { return !used.contains(l.id.value); });
}

void keep_ids_in_set(std::vector<std::uint64_t>& ids, const std::unordered_set<std::uint64_t>& keep) {
  remove_matching(ids, [&](std::uint64_t id) { return !keep.contains(id); });
}

void remove_id_from_list(std::vector<std::uint64_t>& ids, std::uint64_t id) {
  remove_matching(ids, [&](std::uint64_t e) { return e == id; });
}

void remove_hyperlink_by_id(std::vector<doc::Hyperlink>& links, std::uint64_t id) {
  remove_matching(links, [&](const doc::Hyperlink& h) { return h.id == id; });
}

void remove_sections_at_page(std::vector<doc::Section>& sections, std::uint64_t page) {
  remove_matching(sections, [&](const doc::Section& s) { return s.start == page; });
}

void remove_sections_at_optional_page(std::vector<doc::Section>& sections, std::optional<std::uint64_t> page) {
  if (page) remove_sections_at_page(sections, *page);
}

void drop_fonts_already_listed(std::vector<std::uint32_t>& faces, const std::vector<std::uint32_t>& listed) {
  remove_matching(faces, [&](std::uint32_t f) { return std::find(listed.begin(), listed.end(), f) != listed.end(); });
}

void drop_keys_named_by_edit(std::vector<std::string>& keys, const std::vector<std::string>& clear,
                             const json::Value& params) {
  const json::Object* obj = params.as_object();
  remove_matching(keys, [&](const std::string& k) {
    if (std::find(clear.begin(), clear.end(), k) != clear.end()) return true;
    if (!obj) return false;
    const json::Value* v = obj->find(k);
    return v && !v->is_null();
  });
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

void dedup_adjacent_texts(std::vector<std::string>& words) {
  if (words.size() < 2) return;
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

void append_unlocked_swatch_names(const std::vector<std::string>& names, const std::vector<doc::Swatch>& swatches,
                                  std::vector<std::string>& group_members) {
  for (const auto& name : names) {
    auto it = std::find_if(swatches.begin(), swatches.end(), [&](const doc::Swatch& s) { return s.name == name; });
    if (it != swatches.end() && !it->locked) group_members.push_back(name);
  }
}

void collect_path_point_refs(std::uint64_t item, const doc::PathData& path, std::vector<PathPointRef>& out) {
  for (std::size_t s = 0; s < path.subpaths.size(); ++s)
    for (std::size_t a = 0; a < path.subpaths[s].anchors.size(); ++a) out.push_back({item, s, a});
}

}  // namespace qw::engine
