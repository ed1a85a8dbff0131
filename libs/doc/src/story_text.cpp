#include "qw/doc/story_text.hpp"

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::doc {

DocStatus set_story_text(Document& doc, StoryId id, std::string_view text) {
  Story* story = story_by_id_mut(doc, id);
  if (!story) return doc_fail(DocError::no_such_story(id));
  ParaFormat para = story->paras.empty() ? default_para_format() : story->paras.front();
  para.table.reset();
  CharFormat run = story->chars.empty() ? default_char_format() : char_format_of(story->chars.front());
  const std::size_t paragraphs = count_line_feeds(text) + 1;
  story->text.assign(text);
  story->paras.assign(paragraphs, para);
  story->chars.assign(1, CharRun{text.size(), run.style, run.over});
  story->tables.clear();
  story->notes.clear();
  story->endnotes.clear();
  sync_footnotes_to_markers(*story);
  // Endnote markers of the new text get blank endnotes, so the story keeps
  // its invariants.
  std::size_t endnote_marks = count_marker_in(story->text, kEndnoteMarker, 0, story->text.size());
  for (std::size_t k = 0; k < endnote_marks; ++k)
    story->endnotes.push_back(Shared<Footnote>(Footnote{k + 1, new_story(0)}));
  story->anchors.clear();
  story->xrefs.clear();
  story->index_refs.clear();
  story->objects.clear();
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
  v.set("text", json::Value(story->text));
  return v;
}

}  // namespace qw::doc
