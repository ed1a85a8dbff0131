/*
 * Collects records from a document for callers: links whose status is "modified", text frames with
 * their tags, JSON rows for structure elements and spot inks, and story text without its markers.
 * Link status and the text of structure rows come from callbacks passed in, so the queries do no
 * file access of their own. Ids that name no item are skipped, so a result can be shorter than the
 * list of ids.
 */
#include "qw/engine/queries_records.hpp"

#include <algorithm>

#include "qw/base/utf8.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::engine {
namespace {

template <class Style>
bool has_name(const std::vector<Style>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const Style& s) { return s.name == name; });
}

}  // namespace

std::vector<std::pair<doc::AssetId, std::string>> modified_asset_links(const doc::Document& doc,
                                                                       const LinkFilter& filter,
                                                                       const AssetLinkStatus& status) {
  std::vector<std::pair<doc::AssetId, std::string>> out;
  for (const auto& [id, asset] : doc.assets) {
    // Once any part of the filter is set, only the asset it names passes.
    if (filter.any() && filter.asset != id) continue;
    // Without a status callback nothing is reported; the test must come before the call below.
    if (!asset->link || !status) continue;
    if (status(*asset) == "modified") out.emplace_back(id, *asset->link);
  }
  return out;
}

std::vector<std::pair<StoryId, std::string>> modified_text_file_links(const doc::Document& doc,
                                                                      const LinkFilter& filter,
                                                                      const TextFileLinkStatus& status) {
  std::vector<std::pair<StoryId, std::string>> out;
  for (const auto& [id, story] : doc.stories) {
    if (filter.any() && filter.story != id) continue;
    if (!story->extras->file_link || !status) continue;
    if (status(*story->extras->file_link) == "modified") out.emplace_back(id, story->extras->file_link->path);
  }
  return out;
}

namespace {

// Marker characters dropped; a forced line break (and, on one line, a tab)
// written as `line_break` (`tab`).
void append_text_without_markers(std::string_view text, std::string& out, char line_break, bool tab_as_space) {
  std::size_t i = 0;
  while (i < text.size()) {
    // decode moves `i` past the character, so `start` to `i` spans its bytes and they can be
    // copied unchanged.
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (doc::is_story_marker(c)) continue;
    // For "a", U+2028, tab, "b", append_plain_text gives a newline and keeps the tab, while
    // append_single_line_text gives two spaces.
    if (c == 0x2028) {
      out.push_back(line_break);
      continue;
    }
    if (c == U'\t' && tab_as_space) {
      out.push_back(' ');
      continue;
    }
    out.append(text.substr(start, i - start));
  }
}

}  // namespace

// The order of `ids` is kept and a repeated id gives a repeated row. Items that are not text
// frames drop out.
std::vector<TaggedFrame> tagged_text_frames(const doc::Document& doc, const std::vector<ItemId>& ids) {
  std::vector<TaggedFrame> out;
  for (ItemId id : ids)
    if (std::optional<doc::ItemRef> item = doc::item_by_id(doc, id))
      if (const doc::TextFrame* tf = (*item)->content.text())
        out.push_back({(*item)->extras->xml_tag, tf->story, false});
  return out;
}

// Each item found must carry an xml_tag, because the tag is read without a test. Items that are
// neither text nor graphic get the kind "object".
std::vector<json::Value> structure_element_rows(const doc::Document& doc, const std::vector<ItemId>& ids,
                                                const PlainText& plain_text) {
  std::vector<json::Value> rows;
  for (ItemId id : ids) {
    auto item = doc::item_by_id(doc, id);
    if (!item) continue;
    json::Value text;
    std::string kind = "object";
    if (const doc::TextFrame* tf = (*item)->content.text()) {
      kind = "text";
      // A frame whose story is not in the document still gets its "text" row, with null as the
      // text.
      if (auto story = doc.stories.find(tf->story); story != doc.stories.end()) {
        std::string plain;
        plain_text(story->second->text, plain);
        text = json::Value(std::move(plain));
      }
    } else if ((*item)->content.graphic()) {
      kind = "graphic";
    }
    // Every row names its text: null where there is none to show.
    rows.push_back(json::Value::object(
        {{"tag", *(*item)->extras->xml_tag}, {"id", id.value}, {"kind", kind}, {"text", std::move(text)}}));
  }
  return rows;
}

void append_plain_text(std::string_view text, std::string& out) {
  append_text_without_markers(text, out, '\n', false);
}

void append_single_line_text(std::string_view text, std::string& out) {
  append_text_without_markers(text, out, ' ', true);
}

std::vector<json::Value> spot_ink_rows(const doc::Document& doc) {
  std::vector<json::Value> out;
  for (const auto& swatch : doc.swatches) {
    const auto* color = std::get_if<doc::SwatchColor>(&swatch.value.value);
    if (!color || color->color_type != doc::ColorType::kSpot) continue;
    bool process = doc::resolve_ink_alias(doc.inks, swatch.name).second;
    json::Value alias;
    const auto& aliases = doc.inks.aliases;
    // Only the first entry under the swatch's own name is shown, without following a chain of
    // aliases; with no entry the alias stays null. The process flag above comes from the resolved
    // alias instead.
    auto pair = std::find_if(aliases.begin(), aliases.end(), [&](const auto& p) { return p.first == swatch.name; });
    if (pair != aliases.end()) alias = json::Value(pair->second);
    out.push_back(json::Value::object({{"name", swatch.name}, {"process", process}, {"alias", std::move(alias)}}));
  }
  return out;
}

}  // namespace qw::engine
