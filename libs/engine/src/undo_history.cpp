#include "qw/engine/undo_history.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qw/doc/lookup.hpp"
#include "qw/doc/text_compare.hpp"
#include "qw/engine/execute.hpp"

namespace qw::engine {
namespace {

// The bytes where `was` differs from `now`, when they are few enough to be
// worth keeping instead of the whole text.
std::optional<TextLeftOut> text_difference(StoryId story, const doc::PieceText& was, const doc::PieceText& now) {
  const std::size_t common = std::min(was.size(), now.size());
  const std::size_t start = doc::same_bytes(was, now, common, false);
  const std::size_t end = doc::same_bytes(was, now, common - start, true);
  const std::size_t differing = was.size() - start - end;
  if (differing > was.size() / 4) return std::nullopt;
  return TextLeftOut{story, start, now.size() - start - end, now.size(), was.substr(start, differing)};
}

// The same difference as the edit that led from `was` to `now` tells it:
// no byte of either text is read but those it replaced.
std::optional<TextLeftOut> told_difference(const TextEditNote& edit, const doc::PieceText& was,
                                           const doc::PieceText& now) {
  if (edit.at > was.size() || edit.removed > was.size() - edit.at ||
      now.size() != was.size() - edit.removed + edit.inserted)
    return std::nullopt;
  if (edit.removed > was.size() / 4) return std::nullopt;
  return TextLeftOut{edit.story, edit.at, edit.inserted, now.size(), was.substr(edit.at, edit.removed)};
}

// The entry below a newly pushed one leaves out the long texts it differs
// from `above` in by little: its document keeps each such story with an
// empty text and everything else it had, and the entry the bytes of its
// text that differ. Where the entry's own edit led to `above`, the story it
// edited differs where that edit says.
void leave_out_long_texts(UndoList& list, std::size_t at, const DocumentRef& above_record,
                          const std::optional<TextEditNote>& told) {
  const UndoEntry& below = list[at];
  if (!below.document || !below.left_out.empty()) return;
  const doc::Document& was = *below.document;
  const doc::Document& above = *above_record;
  const TextEditNote* edit =
      told && is_record(told->before, below.document) && is_record(told->after, above_record) ? &*told : nullptr;
  std::vector<TextLeftOut> left_out;
  auto b = above.stories.begin();
  for (const auto& [id, story] : was.stories) {
    while (b != above.stories.end() && b->first < id) ++b;
    if (b == above.stories.end()) break;
    if (b->first != id || b->second.same_as(story) || story->text.size() < kLeftOutTextMin) continue;
    std::optional<TextLeftOut> difference = edit && edit->story == id
                                                ? told_difference(*edit, story->text, b->second->text)
                                                : text_difference(id, story->text, b->second->text);
    if (difference) left_out.push_back(std::move(*difference));
  }
  if (left_out.empty()) return;
  doc::Document thin = was;
  for (const TextLeftOut& text : left_out) {
    doc::StoryRef& slot = thin.stories.at(text.story);
    slot = doc::StoryRef(doc::story_with_text(*slot, doc::PieceText()));
  }
  UndoEntry& edited = list.edit(at);
  edited.document = std::make_shared<const doc::Document>(std::move(thin));
  edited.left_out = std::move(left_out);
}

void make_whole(UndoList& list, const doc::Document& above) {
  if (list.back().left_out.empty()) return;
  DocumentRef whole = whole_document(list.back(), above);
  UndoEntry& entry = list.edit_back();
  entry.document = std::move(whole);
  entry.left_out.clear();
}

}  // namespace

DocumentRef whole_document(const UndoEntry& entry, const doc::Document& above) {
  if (entry.left_out.empty()) return entry.document;
  doc::Document whole = *entry.document;
  for (const TextLeftOut& text : entry.left_out) {
    auto now = above.stories.find(text.story);
    auto thin = whole.stories.find(text.story);
    if (now == above.stories.end() || thin == whole.stories.end() || now->second->text.size() != text.above_size ||
        text.at + text.above_length > text.above_size)
      located_fault("an undo step's text no longer fits the step above it");
    // The text above with its differing bytes put back: it shares every
    // piece the step did not touch.
    doc::PieceText restored = now->second->text;
    restored.replace(text.at, text.above_length, text.bytes);
    thin->second = doc::StoryRef(doc::story_with_text(*thin->second, std::move(restored)));
  }
  return std::make_shared<const doc::Document>(std::move(whole));
}

void push_history_entry(UndoList& list, UndoEntry entry, const DocumentRef& keep_whole) {
  list.push_back(std::move(entry));
  if (list.size() < 2 || !list.back().document) return;
  const std::size_t below = list.size() - 2;
  // The entry's edit is read once, here, and let go with the documents it
  // names.
  std::optional<TextEditNote> told;
  if (list[below].edit_after) told = std::exchange(list.edit(below).edit_after, std::nullopt);
  if (list[below].document != keep_whole) leave_out_long_texts(list, below, list.back().document, told);
}

UndoEntry pop_history_entry(UndoList& list) {
  UndoEntry top = list.take_back();
  if (!list.empty() && top.document) make_whole(list, *top.document);
  return top;
}

void cut_history(UndoList& list, std::size_t size) {
  // The entries past the limit are dropped; the one taken is not needed.
  while (list.size() > size) (void)pop_history_entry(list);
}

}  // namespace qw::engine
