// The story check: the first broken invariant of a story, its footnotes'
// stories and its tables.
#include <set>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::doc {

namespace {

// The text anchor, cross-reference, anchored object, editorial note and
// index reference marks of the text against the story's lists of them.
Status check_marker_counts(const Story& story) {
  // Compares numbers only: each kind of mark must occur as often as its list has records. Three
  // cross-reference marks with two records fail, whatever the records hold.
  const std::string_view text = story.text;
  const std::uint64_t id = story.id;
  const std::size_t anchor_marks = count_marker_in(text, kTextAnchorMarker, 0, text.size());
  const std::size_t xref_marks = count_marker_in(text, kCrossRefMarker, 0, text.size());
  // Anchors and cross-references share one message, so a mismatch in either reports all four
  // counts.
  if (anchor_marks != story.extras->anchors.size() || xref_marks != story.extras->xrefs.size())
    return error(fmt::format("story {}: {} anchor / {} xref marks for {} anchors / {} xrefs", id,
                             anchor_marks, xref_marks, story.extras->anchors.size(), story.extras->xrefs.size()));
  std::size_t marks = count_marker_in(text, kAnchoredObjectMarker, 0, text.size());
  if (marks != story.extras->objects.size())
    return error(fmt::format("story {}: {} object marks for {} anchored objects", id, marks,
                             story.extras->objects.size()));
  marks = count_marker_in(text, kEditorialNoteMarker, 0, text.size());
  if (marks != story.extras->editorial.size())
    return error(fmt::format("story {}: {} note marks for {} notes", id, marks,
                             story.extras->editorial.size()));
  marks = count_marker_in(text, kIndexRefMarker, 0, text.size());
  if (marks != story.extras->index_refs.size())
    return error(fmt::format("story {}: {} index marks for {} references", id, marks,
                             story.extras->index_refs.size()));
  return {};
}

}  // namespace

// Returns the first broken rule it meets, so the order of the checks decides which message a story
// with several faults gives. Later steps also lean on earlier ones: the run boundaries need a
// total that fits the text, and the table loop needs one paragraph format for each paragraph
// range.
Status validate_story(const Story& story) {
  const std::string_view text = story.text;
  const std::uint64_t id = story.id;
  const std::size_t paragraphs = count_line_feeds(text) + 1;
  if (story.paras.size() != paragraphs)
    return error(fmt::format("story {}: {} paragraph formats for {} paragraphs", id,
                             story.paras.size(), paragraphs));
  // Even an empty story needs a run to carry its character format. The two messages tell an empty
  // text from one whose bytes are uncovered.
  if (story.chars.empty()) {
    if (text.empty()) return error("no char runs");
    return error(fmt::format("story {}: runs cover {} bytes, text has {}", id, 0, text.size()));
  }
  std::uint64_t covered = 0;
  bool overflow = false;
  for (const CharRun& run : story.chars) {
    // Compares with the room left before adding, since unsigned sums wrap. Lengths of UINT64_MAX
    // and 2 would add up to 1 and could pass for a one-byte text.
    if (run.len > UINT64_MAX - covered) overflow = true;
    covered += run.len;
  }
  if (overflow || covered != text.size())
    return error(fmt::format("story {}: runs cover {} bytes, text has {}", id, covered, text.size()));
  // Zero-length runs are allowed only in an empty text, where the total already forces every run
  // to be zero.
  if (!text.empty())
    for (const CharRun& run : story.chars)
      if (run.len == 0) return error("empty run in non-empty story");
  std::uint64_t sum = 0;
  for (const CharRun& run : story.chars) {
    sum += run.len;
    // A run may end only between whole UTF-8 characters. For a text of the two-byte "é", runs of 1
    // and 1 add up correctly but fail here at offset 1. The sum can't pass the end of the text, as
    // the total was checked above.
    if (sum != 0 && !utf8::is_boundary(text, sum))
      return error(fmt::format("run boundary {} splits a character", sum));
  }

  // The ranges are indexed by paragraph number alongside the formats.
  auto ranges = story_paragraph_ranges(story);
  std::set<std::uint64_t> anchored;
  std::size_t anchoring = 0;
  for (std::size_t i = 0; i < story.paras.size(); ++i) {
    if (!story.paras[i].table) continue;
    std::uint64_t table_id = *story.paras[i].table;
    ++anchoring;
    auto it = story.extras->tables.find(table_id);
    if (it == story.extras->tables.end())
      return error(fmt::format("story {}: paragraph {} points at missing table {}", id, i, table_id));
    // The table is stored under a key and also carries its own id, and both must agree.
    if (it->second->id != table_id)
      return error(fmt::format("story {}: table key {} != id {}", id, table_id, it->second->id));
    // The marker is counted within this paragraph's range only, so neither a missing marker nor a
    // second one gets through.
    if (count_marker_in(text, kTableMarker, ranges[i].first, ranges[i].second) != 1)
      return error(fmt::format("story {}: table {} paragraph must hold exactly one anchor", id,
                               table_id));
    if (!anchored.insert(table_id).second)
      return error(fmt::format("story {}: table {} anchored twice", id, table_id));
    if (auto bad = validate_table(*it->second); !bad) return bad;
  }
  // Every table counted here was found in the map and none was counted twice, so equal numbers
  // mean that no table lacks a paragraph. Two tables with one anchoring paragraph fail as 2
  // against 1.
  if (anchoring != story.extras->tables.size())
    return error(fmt::format("story {}: {} tables but {} anchored", id, story.extras->tables.size(),
                             anchoring));

  std::size_t marks = count_marker_in(text, kFootnoteMarker, 0, text.size());
  if (marks != story.extras->notes.size())
    return error(fmt::format("story {}: {} footnote references, {} footnotes", id, marks,
                             story.extras->notes.size()));
  std::set<std::uint64_t> note_ids;
  for (const auto& note : story.extras->notes) {
    // Ids must be unique within this story's list, but they need not be in order.
    if (!note_ids.insert(note->id).second)
      return error(fmt::format("story {}: footnote id {} used twice", id, note->id));
    // A footnote holds a story of its own, so the same full check runs on it, down through any
    // footnotes nested there.
    if (auto bad = validate_story(note->text); !bad) return bad;
  }

  marks = count_marker_in(text, kEndnoteMarker, 0, text.size());
  if (marks != story.extras->endnotes.size())
    return error(fmt::format("story {}: {} endnote references, {} endnotes", id, marks,
                             story.extras->endnotes.size()));

  return check_marker_counts(story);
}

}  // namespace qw::doc
