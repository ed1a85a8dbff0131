/*
 * Replaces the whole text of a story while keeping its other lists in step with it, and builds a
 * JSON summary of a story for readers. The setter first rebuilds the paragraph formats and the
 * character runs, then trims the extras, and then lets the marker syncs work on the new text. The
 * revision is bumped at the end, so a failed lookup changes nothing.
 */
#include "qw/doc/story_text.hpp"

#include <utility>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::doc {

DocStatus set_story_text(Document& doc, StoryId id, std::string_view text) {
  Story* story = story_by_id_mut(doc, id);
  if (!story) return doc_fail(DocError::no_such_story(id));
  // The first paragraph's format serves every new paragraph and is read before the list is
  // replaced. Its table link goes, because validate_story lets a table be anchored by one
  // paragraph only.
  const Shared<ParaFormat> para =
      story->paras.empty() ? basic_para_format_record() : without_table(story->paras.ref(0));
  const Shared<CharFormat> run =
      story->chars.empty() ? plain_char_format_record() : std::as_const(story->chars).front().format;
  // "a\nb" counts as two paragraphs, and empty text still counts as one.
  const std::size_t paragraphs = count_line_feeds(text) + 1;
  story->text.assign(text);
  story->paras = SharedList<ParaFormat>(std::vector<Shared<ParaFormat>>(paragraphs, para));
  // A single run covers all the bytes. For empty text its length is 0, which keeps the list from
  // being empty as validate_story demands.
  story->chars.assign(1, CharRun{text.size(), run});
  // The new text's markers get records of their own below; the links and
  // the editorial notes stay (those are matched to the markers there).
  StoryExtras kept;
  kept.editorial = story->extras->editorial;
  kept.link = story->extras->link;
  kept.file_link = story->extras->file_link;
  story->extras = std::move(kept);
  sync_footnotes_to_markers(*story);
  // Endnote markers of the new text get blank endnotes, so the story keeps
  // its invariants.
  std::size_t endnote_marks = count_marker_in(story->text, kEndnoteMarker, 0, story->text.size());
  // Endnote ids count from 1 in the order of the markers.
  for (std::size_t k = 0; k < endnote_marks; ++k)
    story->extras.mut().endnotes.mut().push_back(Shared<Footnote>(Footnote{k + 1, new_story(0)}));
  sync_marker_records(*story);
  bump_rev(*story);
  return {};
}

std::optional<json::Value> story_summary(const Document& doc, StoryId id) {
  const Story* story = story_by_id(doc, id);
  if (!story) return std::nullopt;
  json::Array frames;
  for (std::uint64_t f : story->frames) frames.emplace_back(f);
  json::Value v = json::Value::empty_object();
  v.set("id", json::Value(story->id));
  v.set("length", json::Value(static_cast<std::uint64_t>(story->text.size())));
  v.set("direction", json::Value(story->direction == TextDirection::kRightToLeft ? "rightToLeft"
                                                                                 : "leftToRight"));
  v.set("paragraphs", json::Value(static_cast<std::uint64_t>(story->paras.size())));
  v.set("frames", json::Value(std::move(frames)));
  v.set("vertical", json::Value(story->vertical));
  v.set("text", json::Value(story->text.flat()));
  return v;
}

}  // namespace qw::doc
