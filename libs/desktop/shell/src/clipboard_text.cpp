/*
 * Builds the plain text that goes with copied objects: it gathers the stories of the text frames
 * on the clipboard document's first spread, nested groups included, and joins their text with line
 * breaks.
 */
#include "qw/desktop/shell/clipboard_text.hpp"

#include <set>

#include "qw/doc/lookup.hpp"
#include "qw/engine/queries_records.hpp"

namespace qw::desktop {

namespace {

void collect_story_ids(const std::vector<doc::ItemRef>& items, std::vector<StoryId>& out, std::set<StoryId>& seen) {
  for (const doc::ItemRef& item : items) {
    if (const doc::TextFrame* frame = item->content.text()) {
      // Several frames can show one story; the set lets its text in once, at the place of the
      // first frame met.
      if (seen.insert(frame->story).second) out.push_back(frame->story);
    } else if (const doc::Content::Group* group = item->content.group()) {
      collect_story_ids(group->items, out, seen);
    }
  }
}

}  // namespace

std::string engine_clipboard_text(const engine::Engine& engine) {
  std::string text;
  const doc::Document* clip = engine.clipboard_document.get();
  if (clip && !clip->spreads.empty()) {
    std::vector<StoryId> stories;
    std::set<StoryId> seen;
    collect_story_ids(clip->spreads.front()->items, stories, seen);
    // Every story on a line of its own, an empty one too.
    bool first = true;
    for (StoryId id : stories) {
      const doc::Story* story = doc::story_by_id(*clip, id);
      if (!story) continue;
      if (!first) text += '\n';
      first = false;
      engine::append_plain_text(story->text, text);
    }
  }
  // With no text at all a fixed non-empty string is returned, so the result is never empty.
  return text.empty() ? std::string("\xEF\xBF\xBC") : text;
}

}  // namespace qw::desktop
