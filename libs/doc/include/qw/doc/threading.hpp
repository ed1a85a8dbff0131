#pragma once
// Threading text frames: a story's `frames` is its thread, and each text
// frame's content names its story. Threading a frame after another one
// merges the two stories when both hold text; breaking a thread or taking
// a frame out of it gives the frames left behind a new empty story.
#include <cstdint>
#include <optional>

#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// The checks of the thread command before it threads `from` to `to`.
DocStatus check_thread_frames(const Document& doc, ItemId from, ItemId to);
DocStatus check_link_merge(const Document& doc, ItemId from, ItemId to, bool prepend);
DocStatus thread_frames(Document& doc, ItemId from, ItemId to);
// Text overflowing `from` continues in `to`; the story of `to` is appended
// to the story of `from`.
DocStatus thread_text_frames(Document& doc, ItemId from, ItemId to);
DocResult<StoryId> make_empty_frame_text_frame(Document& doc, ItemId frame);
// Links, hyperlinks, data-merge placeholders and the primary story that
// name `old_story` now name `new_story`; text offsets move by `shift`.
void retarget_story_references(Document& doc, StoryId old_story, StoryId new_story,
                               std::uint64_t shift);
DocStatus break_thread_after(Document& doc, ItemId frame);
DocStatus remove_frame_from_thread(Document& doc, ItemId frame);
std::optional<ItemId> next_frame_in_thread(const Document& doc, ItemId frame);
std::optional<ItemId> previous_frame_in_thread(const Document& doc, ItemId frame);

}  // namespace qw::doc
