#pragma once
// Setting up a story's composition: the empty composed frames, the order in
// which text fills each frame's columns, the numbers of named lists, and
// the character runs whose language is not English.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "composer_state.hpp"
#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::compose {

// The pages a jump line names from the frame `frame_id` of `story`: the
// next and the previous page number texts (U+E007, U+E008) of the thread
// the frame belongs to, or, for a frame of a one-frame story, of the
// threaded frame of another story it overlaps on its spread. None where
// that thread has no frame after (or before) it on a document page.
struct JumpPages {
  std::optional<std::string> next, previous;
};
JumpPages jump_page_numbers(const doc::Document& document, const doc::Story& story, std::uint64_t frame_id);

// The empty frames of the slots after those `frames` holds appended to it,
// as new_composed_frames makes them.
void add_new_composed_frames(std::vector<ComposedFrame>& frames, std::span<const FrameSlot> slots,
                             const std::shared_ptr<const std::vector<std::vector<Box>>>& columns);
// One empty frame per slot, with its columns (held in `columns`, entry i
// for slot i), frame id and vertical flag.
std::vector<ComposedFrame> new_composed_frames(std::span<const FrameSlot> slots,
                                               const std::shared_ptr<const std::vector<std::vector<Box>>>& columns);

// The columns of each frame in the order text fills them: left to right,
// reversed for a right-to-left story except in vertical frames.
std::vector<std::vector<Box>> frame_columns_in_order(std::span<const FrameSlot> slots, const doc::Story& story);

// Last number given per list name in one composition; the deeper levels of
// a list (a paragraph's level is the deepest its number expression names)
// count under the name followed by U+001F and the level's digit.
using ListCounters = std::map<std::string, std::uint32_t, std::less<>>;

// Per paragraph of [first, first + count): the paragraph's number in its
// named list, or none (not numbered, no list name, or empty text). The
// counters start from the number the list reached in earlier stories.
std::vector<std::optional<std::uint32_t>> paragraph_list_numbers(const doc::Document& document,
                                                                 const doc::Story& story, std::size_t first,
                                                                 std::size_t count, ListCounters& counters);

// The named-list numbers of every paragraph of the story.
std::vector<std::optional<std::uint32_t>> named_list_numbers(const doc::Document& document, const doc::Story& story);
// The same from the story's paragraph ranges and, per paragraph, whether
// its format is that of the paragraph before (a repeated format is
// resolved once). With `levels`, also per numbered paragraph the numbers
// of its list's levels down to its own (the deeper ones 0). Both lists end
// at the last numbered paragraph: the paragraphs past them have no number.
std::vector<std::optional<std::uint32_t>> named_list_numbers(const doc::Document& document, const doc::Story& story,
                                                             const std::vector<doc::ByteRange>& ranges,
                                                             const std::vector<bool>& same_format,
                                                             std::vector<std::optional<ListCounts>>* levels = nullptr);

struct LanguageSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string language;
  bool operator==(const LanguageSpan&) const = default;
};

// The character runs overlapping `range` of paragraph `paragraph` whose
// resolved language is not English, with their full extent, in text order.
std::vector<LanguageSpan> non_english_runs(const doc::Document& document, const doc::Story& story,
                                           std::size_t paragraph, doc::ByteRange range);

}  // namespace qw::compose
