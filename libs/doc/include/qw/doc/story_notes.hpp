#pragma once
// Footnotes and endnotes of a story: each tied to its marker (U+E00A or
// U+E00F), the k-th marker owning the k-th note of its list, each with a
// whole story as its text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/doc/story.hpp"

namespace qw::doc {

// One more than the largest id of the list, 1 for an empty list; after the
// largest possible id, the smallest unused one.
std::uint64_t new_note_id(const std::vector<Shared<Footnote>>& notes);

// A note's text as one paragraph in `format`: each line feed in `text`
// becomes a forced line break (U+2028), so its lines stay and no second
// paragraph is made.
Story note_text_in_one_paragraph(std::string_view text, ParaFormat format);
// Puts a marker at the offset (in the run format in effect there) and gives
// the new note the text in one paragraph of `format`. Returns its id.
std::uint64_t insert_footnote(Story& story, std::size_t offset, std::string_view note_text,
                              ParaFormat format);
std::uint64_t insert_endnote(Story& story, std::size_t offset, std::string_view note_text,
                             ParaFormat format);
std::optional<std::size_t> footnote_position(const Story& story, std::uint64_t id);
std::size_t count_note_markers_before(const Story& story, std::size_t offset);
std::size_t count_endnote_markers_before(const Story& story, std::size_t offset);
// `count` blank footnotes at min(index, length), each with a new id.
void insert_blank_footnotes(Story& story, std::size_t index, std::size_t count);
// The note's text made the story's own; rev + 1 when found.
Story* footnote_story_mut(Story& story, std::uint64_t id);
Story* endnote_story_mut(Story& story, std::uint64_t id);
Footnote& note_make_mut(Shared<Footnote>& slot);

}  // namespace qw::doc
