/*
 * Cuts a byte range out of a story as a story of its own, inserts such a slice at an offset, and
 * appends one story to another. Text, paragraph formats, character runs and the record lists must
 * stay in step: one paragraph format more than there are line feeds, run lengths that add up to
 * the text, and records in the order of their markers. Extraction keeps table ids as they are;
 * inserting and appending give tables new ids, so they cannot replace those of the receiving
 * story.
 */
#include "qw/doc/story_slice.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "marker_lists.hpp"
#include "story_ids.hpp"

namespace qw::doc {
namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

// Adds handles to the same records for indices i up to but not including j, stopping early if the
// list is shorter than the markers suggest.
template <class T>
void share_range(const std::vector<Shared<T>>& from, std::vector<Shared<T>>& to, std::size_t i,
                 std::size_t j) {
  for (std::size_t k = i; k < j && k < from.size(); ++k) to.push_back(from[k]);
}

// The next table id of a story: largest key + 1, 1 when it has none.
std::uint64_t next_table_id(const Story& story) {
  if (story.extras->tables.empty()) return 1;
  std::uint64_t largest = story.extras->tables.rbegin()->first;
  if (largest < kMaxId) return largest + 1;
  std::uint64_t id = 1;
  while (story.extras->tables.contains(id)) ++id;
  return id;
}

}  // namespace

StorySlice extract_story_slice(const Story& story, std::size_t start, std::size_t end) {
  const std::string_view text = story.text;
  const std::size_t s = normalize_offset(text, start);
  // A reversed range becomes an empty slice at s.
  const std::size_t e = std::max(s, normalize_offset(text, end));
  StorySlice slice = new_story(0);
  slice.direction = story.direction;
  slice.text.assign(text.substr(s, e - s));

  const std::size_t g = count_line_feeds(text.substr(0, s));
  // In "a\nb\nc", cutting "b\nc" gives g = 1 and h = 2, so formats 1 and 2 are taken. A cut
  // without a line feed still takes one format.
  const std::size_t h = g + count_line_feeds(text.substr(s, e - s));
  if (h >= story.paras.size()) internal_fault("story paragraph formats out of step");
  slice.paras.assign(story.paras.begin() + static_cast<std::ptrdiff_t>(g),
                     story.paras.begin() + static_cast<std::ptrdiff_t>(h + 1));

  slice.chars.clear();
  std::uint64_t pos = 0;
  for (const CharRun& run : story.chars) {
    std::uint64_t a = pos, b = pos + run.len;
    pos = b;
    // Each run is trimmed to its overlap with the range: runs of 4 and 6 bytes cut from 2 to 7
    // give 2 and 3.
    std::uint64_t lo = std::max<std::uint64_t>(a, s), hi = std::min<std::uint64_t>(b, e);
    if (hi > lo) slice.chars.push_back(CharRun{hi - lo, run.format});
  }
  // An empty slice still keeps one run of length 0, which carries the format in effect at s.
  if (slice.chars.empty()) slice.chars.push_back(CharRun{0, run_format_record_at(story, s)});

  for_each_marker_list([&](char32_t marker, auto StoryExtras::*list) {
    // Markers before the range tell where its records start: 2 before and 3 inside select records
    // 2, 3 and 4.
    std::size_t i = count_marker_in(text, marker, 0, s);
    std::size_t j = i + count_marker_in(text, marker, s, e);
    if (j > i) share_range(*((*story.extras).*list), (slice.extras.mut().*list).mut(), i, j);
  });

  if (find_marker_in(slice.text, kTableMarker, 0, slice.text.size())) {
    // A paragraph format may name a table whose marker lies outside the cut. The reconcile step
    // below clears such links and drops tables left without a marker.
    for (const ParaFormat& f : slice.paras) {
      if (!f.table) continue;
      auto it = story.extras->tables.find(*f.table);
      if (it != story.extras->tables.end()) slice.extras.mut().tables.mut().emplace(it->first, it->second);
    }
  }
  // The slice's tables set in step with its paragraphs; no offset into the slice is kept yet.
  (void)reconcile_story_tables(slice, {});
  return slice;
}

// Returns the offset just after the inserted content, including line feeds that the table step
// added inside it. The order matters: text first, which opens the list slots, then paragraph
// formats and records, and the table links last.
std::size_t insert_story_slice(Story& story, std::size_t offset, const StorySlice& slice) {
  const std::size_t p = normalize_offset(story.text, offset);
  if (slice.text.empty()) return p;

  const std::size_t v = paragraph_index_at(story, p);
  std::vector<TableReattach> reattach;
  // Remembers the marker of the table that paragraph v already holds. Without this, reconciling
  // would give that table to the first free marker in the paragraph, which could be one that came
  // with the slice.
  std::optional<std::pair<std::size_t, std::uint64_t>> held;
  if (v < story.paras.size() && story.paras[v].table) {
    const auto ranges = story_paragraph_ranges(story);
    const auto range = at(ranges, v);
    if (auto a = find_marker_in(story.text, kTableMarker, range.first, range.second))
      held = std::make_pair(*a, *story.paras[v].table);
  }

  // Counts of each marker kind before p, on the text before the insertion.
  auto before = [&](char32_t marker) { return count_markers_before(story, marker, p); };
  const std::size_t c_notes = before(kFootnoteMarker), c_end = before(kEndnoteMarker),
                    c_edit = before(kEditorialNoteMarker), c_anchor = before(kTextAnchorMarker),
                    c_xref = before(kCrossRefMarker), c_index = before(kIndexRefMarker),
                    c_object = before(kAnchoredObjectMarker);

  std::size_t pos = p, taken = 0;
  for (const CharRun& run : slice.chars) {
    // Each run goes in with its own format, and pos moves on so that the pieces follow one
    // another.
    if (run.len == 0) continue;
    if (taken + run.len > slice.text.size()) internal_fault("slice runs beyond its text");
    insert_text_with_format(story, pos, std::string_view(slice.text).substr(taken, run.len), run.format);
    pos += run.len;
    taken += run.len;
  }
  const std::size_t inserted = taken;
  // A marker before p stays where it is; one at or after p has moved right by the inserted length.
  if (held) reattach.emplace_back(held->first < p ? held->first : held->first + inserted, held->second);

  // The slice's first paragraph joins paragraph v, which keeps its own format. Inserting "x\ny"
  // into "ab" at 1 gives "ax\nyb", where the second line takes the slice's second format. Table
  // ids of the slice mean nothing here, so those links are left out.
  for (std::size_t k = 1; k < slice.paras.size() && v + k < story.paras.size(); ++k)
    story.paras.set(v + k, without_table(slice.paras.ref(k)));

  // Slots of the story's own list take the slice's records from c on.
  auto place_shared = [&](auto StoryExtras::*list, std::size_t c) {
    const auto& from = (*slice.extras).*list;
    for (std::size_t k = 0; k < from.size(); ++k)
      if (c + k < ((*story.extras).*list).size()) (story.extras.mut().*list).mut()[c + k] = from[k];
  };
  place_shared(&StoryExtras::objects, c_object);
  place_shared(&StoryExtras::xrefs, c_xref);
  place_shared(&StoryExtras::index_refs, c_index);
  // The note already in the slot keeps its id and takes just the text from the slice. With c = 2,
  // two notes fill slots 2 and 3.
  auto place_notes = [&](auto StoryExtras::*list, std::size_t c, std::size_t limit) {
    const auto& from = (*slice.extras).*list;
    for (std::size_t k = 0; k < from.size() && k < limit; ++k) {
      if (c + k >= ((*story.extras).*list).size()) continue;
      auto& to = (story.extras.mut().*list).mut();
      to[c + k] = Shared<Footnote>(Footnote{to[c + k]->id, from[k]->text});
    }
  };
  const std::size_t all = std::numeric_limits<std::size_t>::max();
  place_notes(&StoryExtras::notes, c_notes, all);
  // The limit stops at the number of markers inserted; slots beyond it belong to notes that the
  // story already had.
  place_notes(&StoryExtras::endnotes, c_end, count_marker_in(slice.text, kEndnoteMarker, 0, slice.text.size()));
  std::size_t edit_limit = count_marker_in(slice.text, kEditorialNoteMarker, 0, slice.text.size());
  for (std::size_t k = 0; k < slice.extras->editorial.size() && k < edit_limit; ++k)
    if (c_edit + k < story.extras->editorial.size())
      story.extras.mut().editorial.mut()[c_edit + k] = Shared<EditorialNote>(EditorialNote{
          story.extras->editorial[c_edit + k]->id, slice.extras->editorial[k]->author, slice.extras->editorial[k]->text});
  for (std::size_t k = 0; k < slice.extras->anchors.size(); ++k)
    if (c_anchor + k < story.extras->anchors.size())
      story.extras.mut().anchors.mut()[c_anchor + k] =
          Shared<TextAnchor>(TextAnchor{story.extras->anchors[c_anchor + k]->id, slice.extras->anchors[k]->name});

  if (!slice.extras->tables.empty()) {
    // Each table is copied under an id unused in this story, so a slice can go back into the story
    // it was cut from. With tables 1 and 4 present, the first copy gets 5.
    std::uint64_t next = next_table_id(story);
    auto ranges = story_paragraph_ranges(slice);
    for (std::size_t i = 0; i < slice.paras.size() && i < ranges.size(); ++i) {
      const auto& table = slice.paras[i].table;
      if (!table) continue;
      auto it = slice.extras->tables.find(*table);
      if (it == slice.extras->tables.end()) continue;
      auto a = find_marker_in(slice.text, kTableMarker, ranges[i].first, ranges[i].second);
      if (!a) continue;
      Table copy = *it->second;
      while (story.extras->tables.contains(next)) next = next == kMaxId ? 1 : next + 1;
      copy.id = next;
      story.extras.mut().tables.mut().insert_or_assign(next, Shared<Table>(std::move(copy)));
      // The offset within the slice becomes an offset in the story: with p = 10, a marker at 4 is
      // now at 14. The paragraphs lost their links above, so this entry is what ties the copy to
      // its marker.
      reattach.emplace_back(p + *a, next);
      next = next == kMaxId ? 1 : next + 1;
    }
  }

  auto splits = reconcile_story_tables(story, reattach);
  bump_rev(story);
  std::size_t e = p + inserted;
  // Splits are offsets from before the line feeds went in. With e = 10 and a split at 7 the result
  // is 11; a split at e itself puts its line feed after the end and is not counted.
  return e + static_cast<std::size_t>(
                 std::count_if(splits.begin(), splits.end(), [&](std::size_t o) { return o < e; }));
}

// Joins the second story on as new paragraphs. An empty second story changes nothing, and an empty
// first one takes over the content without a line feed, which would leave a blank paragraph in
// front.
void append_story(Story& story, Story second) {
  if (second.text.empty()) return;
  if (story.text.empty()) {
    story.text = std::move(second.text);
    story.paras = std::move(second.paras);
    story.chars = std::move(second.chars);
    // Everything of the second story's but its link to a parent story.
    std::optional<StoryLink> link = story.extras->link;
    story.extras = std::move(second.extras);
    if (story.extras->link != link) story.extras.mut().link = std::move(link);
    story.direction = second.direction;
    story.vertical = second.vertical;
    bump_rev(story);
    return;
  }

  // Tables of the second story take new ids in this one.
  std::map<std::uint64_t, std::uint64_t> renamed;
  // With tables 1 and 2 here and 1 and 3 in the second story, the second's become 3 and 4.
  std::uint64_t next = next_table_id(story);
  for (auto& [old_id, table] : second.extras.mut().tables.mut()) {
    while (story.extras->tables.contains(next)) next = next == kMaxId ? 1 : next + 1;
    Table& own = table.mut();  // moved when held only here, copied when shared
    own.id = next;
    story.extras.mut().tables.mut().emplace(next, std::move(table));
    renamed[old_id] = next;
    next = next == kMaxId ? 1 : next + 1;
  }
  // Must run before the formats are appended below. Each link is looked up once by its old id, so
  // a link changed from 1 to 3 is not changed again to 4. A link to a table without a record is
  // cleared.
  second.paras.edit_each([&](ParaFormat& f) {
    if (!f.table) return;
    auto it = renamed.find(*f.table);
    if (it == renamed.end()) f.table.reset();
    else f.table = it->second;
  });

  story.text.push_back('\n');
  story.text += second.text;
  if (story.chars.empty()) story.chars.push_back(CharRun{});
  // The joining line feed is added to the last run, so the run lengths still add up to the text.
  story.chars.back().len += 1;
  story.chars.insert(story.chars.end(), second.chars.begin(), second.chars.end());
  story.paras.insert(story.paras.end(), second.paras.begin(), second.paras.end());

  // The second story's markers all come after this one's, so its records go at the end of the
  // lists. Notes become new records because their ids change.
  for (const auto& note : second.extras->notes)
    story.extras.mut().notes.mut().push_back(Shared<Footnote>(Footnote{new_note_id(story.extras->notes), note->text}));
  for (const auto& note : second.extras->endnotes)
    story.extras.mut().endnotes.mut().push_back(Shared<Footnote>(Footnote{new_note_id(story.extras->endnotes), note->text}));
  for (const auto& note : second.extras->editorial) {
    std::uint64_t id = next_record_id(story.extras->editorial, [](const auto& n) { return n->id; });
    story.extras.mut().editorial.mut().push_back(Shared<EditorialNote>(EditorialNote{id, note->author, note->text}));
  }
  auto append = [&](auto StoryExtras::*list, const auto& from) {
    if (from.empty()) return;
    auto& to = (story.extras.mut().*list).mut();
    to.insert(to.end(), from.begin(), from.end());
  };
  append(&StoryExtras::anchors, second.extras->anchors);
  append(&StoryExtras::xrefs, second.extras->xrefs);
  append(&StoryExtras::index_refs, second.extras->index_refs);
  append(&StoryExtras::objects, second.extras->objects);
  bump_rev(story);
}

}  // namespace qw::doc
