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

// Every story in id order, or only the given one (none when it is missing).
std::vector<StoryId> story_ids_all_or_given(const doc::Document& doc, std::optional<StoryId> given);
// Full copies of the incoming styles whose name no document style of the
// same kind has (byte-wise, case-sensitive).
std::vector<doc::ParagraphStyle> paragraph_styles_not_in_document(const doc::Document& doc,
                                                                  const std::vector<doc::ParagraphStyle>& incoming);
std::vector<doc::CharacterStyle> character_styles_not_in_document(const doc::Document& doc,
                                                                  const std::vector<doc::CharacterStyle>& incoming);
// Paragraph conflicts first, then character conflicts, each in incoming order.
std::vector<std::string_view> conflicting_style_names(const doc::Document& doc,
                                                      const std::vector<doc::ParagraphStyle>& paragraph,
                                                      const std::vector<doc::CharacterStyle>& character);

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
// (story, parent story) of linked stories whose parent changed since.
std::vector<std::pair<StoryId, StoryId>> out_of_date_linked_stories(const doc::Document& doc,
                                                                    std::optional<StoryId> given);
std::vector<std::pair<std::uint64_t, std::uint64_t>> text_placeholder_ranges_of_story(const doc::Document& doc,
                                                                                      StoryId story);
// One pending text replacement of a data record.
struct TextFill {
  std::string text;
  StoryId story;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
std::vector<const TextFill*> text_placeholder_fills_of_story(const std::vector<TextFill>& fills, StoryId story);

struct TaggedFrame {
  std::string tag;
  StoryId story;
  bool used = false;
  bool operator==(const TaggedFrame&) const = default;
};
// The text frames among the ids that carry an XML tag, in the order of the
// ids, each with the story it shows.
std::vector<TaggedFrame> tagged_text_frames(const doc::Document& doc, const std::vector<std::uint64_t>& ids);
// {"id", "kind", "tag", "text"} per id that names an item; `plain_text`
// writes a story's text as plain text.
using PlainText = std::function<void(std::string_view story_text, std::string& out)>;
std::vector<json::Value> structure_element_rows(const doc::Document& doc, const std::vector<std::uint64_t>& ids,
                                                const PlainText& plain_text);
// The default plain-text writer: marker characters U+E000..U+E1FF dropped,
// a forced line break written as a line feed.
void append_plain_text(std::string_view story_text, std::string& out);
// One paragraph as one line: as above, with the forced line break and the
// tab both written as a space.
void append_single_line_text(std::string_view paragraph_text, std::string& out);
// {"alias", "name", "process"} per spot colour swatch.
std::vector<json::Value> spot_ink_rows(const doc::Document& doc);

}  // namespace qw::engine
