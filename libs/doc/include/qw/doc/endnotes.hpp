#pragma once
// Story order and what follows it across stories: the page an item lies
// on, footnote numbers and numbered lists continued from story to story,
// and the endnote story regenerated from every story's endnotes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::doc {

// The absolute page index of an item on a document spread; none on a
// parent spread or when no spread holds it.
std::optional<std::size_t> item_page_index(const Document& doc, ItemId item);
// Stories ordered by the page of their first frame (unplaced last), then
// by id.
std::vector<const Story*> stories_in_story_order(const Document& doc);
std::uint32_t first_footnote_number(const Document& doc, StoryId story);
std::uint32_t list_number_before_story(const Document& doc, StoryId story,
                                       std::string_view list_name);
// What one story does to the count of a named list continued across
// stories: the count after it is `restart` (where one of its numbered
// paragraphs starts the count again, the last such) or the count before
// it, plus `added`.
struct ListCarry {
  std::optional<std::uint32_t> restart;
  std::uint32_t added = 0;
  bool operator==(const ListCarry&) const = default;
};
ListCarry list_carry(const Document& doc, const Story& story, std::string_view list_name);

// The stories holding endnotes, in story order.
std::vector<const Story*> endnote_stories_in_page_order(const Document& doc);
// The heading, then one numbered paragraph per endnote of the document.
Story build_endnote_story(const Document& doc, StoryId id);
// Rebuilds the endnote story; leaves the document untouched (no copy, no
// new rev) when nothing changed.
void refresh_endnote_story(Document& doc);

}  // namespace qw::doc
