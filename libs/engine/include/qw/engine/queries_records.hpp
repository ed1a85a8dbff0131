#pragma once
// Walks over one table of the document (stories, styles, assets, swatches,
// data-merge placeholders) that pick the records a command works on. Each
// reads the document or an incoming list and returns a new list.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"

namespace qw::engine {

// The link status of an asset or of a story's text-file link ("ok",
// "modified", "missing", ...); only "modified" is picked.
using AssetLinkStatus = std::function<std::string(const doc::Asset&)>;
using TextFileLinkStatus = std::function<std::string(const doc::TextFileLink&)>;
// A command that names an asset or a story limits the walk to it.
struct LinkFilter {
  std::optional<doc::AssetId> asset;
  std::optional<StoryId> story;
  bool any() const { return asset || story; }
};
std::vector<std::pair<doc::AssetId, std::string>> modified_asset_links(const doc::Document& doc,
                                                                       const LinkFilter& filter,
                                                                       const AssetLinkStatus& status);
std::vector<std::pair<StoryId, std::string>> modified_text_file_links(const doc::Document& doc,
                                                                      const LinkFilter& filter,
                                                                      const TextFileLinkStatus& status);
// One pending text replacement of a data record.
struct TextFill {
  std::string text;
  StoryId story;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct TaggedFrame {
  std::string tag;
  StoryId story;
  bool used = false;
  bool operator==(const TaggedFrame&) const = default;
};
// The text frames among the ids, in the order of the ids, each with its
// XML tag (empty when it has none) and the story it shows, none used yet.
std::vector<TaggedFrame> tagged_text_frames(const doc::Document& doc, const std::vector<ItemId>& ids);
// {"id", "kind", "tag", "text"} per id that names an item; `plain_text`
// writes a story's text as plain text.
using PlainText = std::function<void(std::string_view story_text, std::string& out)>;
std::vector<json::Value> structure_element_rows(const doc::Document& doc, const std::vector<ItemId>& ids,
                                                const PlainText& plain_text);
// The default plain-text writer: marker characters U+E000..U+E1FF dropped,
// a forced line break written as a line feed.
void append_plain_text(std::string_view story_text, std::string& out);
// The same on one line: a forced line break and a tab both written as a
// space (for text given a paragraph at a time).
void append_single_line_text(std::string_view story_text, std::string& out);
// {"alias", "name", "process"} per spot colour swatch.
std::vector<json::Value> spot_ink_rows(const doc::Document& doc);

}  // namespace qw::engine
