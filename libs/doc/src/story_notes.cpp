/*
 * Inserts footnotes and endnotes, finds them by id and hands out their stories for editing. Both
 * kinds run through the same helpers, which take a pointer to the list member to work on. As note
 * k belongs to marker k of its kind in the text, a note's place comes from counting markers, and
 * the text must be changed before the list slot is looked up.
 */
#include "qw/doc/story_notes.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "story_ids.hpp"

namespace qw::doc {
namespace {

// The caller has to pass a marker and a list of the same kind, since the marker count is used
// directly as an index into that list.
std::uint64_t insert_note(Story& story, std::size_t offset, std::string_view note_text,
                          ParaFormat format, char32_t marker,
                          decltype(StoryExtras::notes) StoryExtras::*list) {
  const std::size_t p = normalize_offset(story.text, offset);
  // Read before the insertion, so the marker takes the format in effect at p.
  CharFormat run = run_format_at(story, p);
  insert_text_with_format(story, p, marker_text(marker), run);
  // A note's marker is no table anchor, so no line feed is added: `p` stays the marker's offset.
  (void)reconcile_story_tables(story, {});
  std::size_t k = count_markers_before(story, marker, p);
  Footnote& note = note_make_mut(at((story.extras.mut().*list).mut(), k));
  note.text = note_text_in_one_paragraph(note_text, std::move(format));
  return note.id;
}

// Returns null for an unknown id and leaves the revision alone. Otherwise the revision goes up
// before the caller has made its edit through the pointer.
Story* note_story_mut(Story& story, decltype(StoryExtras::notes) StoryExtras::*member, std::uint64_t id) {
  const auto& list = (*story.extras).*member;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n->id == id; });
  if (it == list.end()) return nullptr;
  // The position is kept as an index because mut() may copy a shared list, and the iterator would
  // then still point into the old one.
  const auto at_index = it - list.begin();
  bump_rev(story);
  return &note_make_mut((story.extras.mut().*member).mut()[static_cast<std::size_t>(at_index)]).text;
}

}  // namespace

// Each line feed becomes U+2028, a line separator, so "a\nb" shows two lines but needs just the
// one paragraph format passed in.
Story note_text_in_one_paragraph(std::string_view text, ParaFormat format) {
  std::string joined;
  joined.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      joined += "\u2028";
    else
      joined += c;
  }
  return new_story_with_text(0, joined, std::move(format));
}

// Looks only at the list given, so a footnote and an endnote may have the same id.
std::uint64_t new_note_id(const std::vector<Shared<Footnote>>& notes) {
  return next_record_id(notes, [](const auto& n) { return n->id; });
}

std::uint64_t insert_footnote(Story& story, std::size_t offset, std::string_view note_text,
                              ParaFormat format) {
  return insert_note(story, offset, note_text, std::move(format), kFootnoteMarker, &StoryExtras::notes);
}

std::uint64_t insert_endnote(Story& story, std::size_t offset, std::string_view note_text,
                             ParaFormat format) {
  return insert_note(story, offset, note_text, std::move(format), kEndnoteMarker,
                     &StoryExtras::endnotes);
}

std::optional<std::size_t> footnote_position(const Story& story, std::uint64_t id) {
  auto it = std::find_if(story.extras->notes.begin(), story.extras->notes.end(),
                         [&](const auto& n) { return n->id == id; });
  if (it == story.extras->notes.end()) return std::nullopt;
  std::size_t i = static_cast<std::size_t>(it - story.extras->notes.begin());
  auto offsets = marker_offsets_in(story.text, kFootnoteMarker, 0, story.text.size());
  // Fewer markers than records means that this note has no place in the text.
  if (i >= offsets.size()) return std::nullopt;
  return offsets[i];
}

std::size_t count_note_markers_before(const Story& story, std::size_t offset) {
  return count_markers_before(story, kFootnoteMarker, offset);
}

std::size_t count_endnote_markers_before(const Story& story, std::size_t offset) {
  return count_markers_before(story, kEndnoteMarker, offset);
}

// Adds records only and leaves the text as it is; the caller must see to the matching markers.
void insert_blank_footnotes(Story& story, std::size_t index, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    // The id is worked out anew in each round, with the notes of earlier rounds already in the
    // list.
    Footnote note{new_note_id(story.extras->notes), new_story(0)};
    // An index past the end is held to the end: with 3 notes, index 5 and count 2, the new notes
    // land at 3 and 4.
    std::size_t at_index = std::min(index + k, story.extras->notes.size());
    auto& notes = story.extras.mut().notes.mut();
    notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(at_index), Shared<Footnote>(std::move(note)));
  }
}

Story* footnote_story_mut(Story& story, std::uint64_t id) {
  return note_story_mut(story, &StoryExtras::notes, id);
}

Story* endnote_story_mut(Story& story, std::uint64_t id) {
  return note_story_mut(story, &StoryExtras::endnotes, id);
}

Footnote& note_make_mut(Shared<Footnote>& slot) { return slot.mut(); }

}  // namespace qw::doc
