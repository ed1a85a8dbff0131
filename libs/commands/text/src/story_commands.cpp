// The story commands: reading a story, and replacing its whole text or a
// byte range of it without going through the text selection.
#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_text.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/text_offsets.hpp"
#include "text_edit.hpp"

namespace qw::commands {

namespace {

// An unknown id and an item whose content is not text both come back as nullopt, so callers cannot
// tell the two apart and report them alike.
std::optional<StoryId> story_of_frame(const doc::Document& document, std::uint64_t id) {
  std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, ItemId{id});
  const doc::Item* item = loc ? doc::item_at(document, *loc) : nullptr;
  const auto* text = item ? item->content.text() : nullptr;
  if (!text) return std::nullopt;
  return text->story;
}

}  // namespace

// Looks in a fixed order: `story`, then `frame`, then the selected items, then the text caret. A
// key that is present but unreadable ends the search with nullopt instead of falling back to the
// selection. An id taken from `story` is not checked against the document here, so the caller
// still has to handle a story that does not exist.
std::optional<StoryId> story_from_params_or_selection(const Engine& engine, const engine::DeclaredView& params) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  if (params.has("story")) {
    const std::optional<std::uint64_t> n = engine::uint_member(params, "story");
    return n ? std::optional<StoryId>(StoryId{*n}) : std::nullopt;
  }
  if (params.has("frame")) {
    const std::optional<std::uint64_t> n = engine::uint_member(params, "frame");
    return n ? story_of_frame(*slot->document, *n) : std::nullopt;
  }
  // The caret counts only while no item is selected.
  if (slot->selection.items.empty()) {
    if (slot->selection.text) return slot->selection.text->story;
    return std::nullopt;
  }
  // With several items selected the first alone decides: if it holds no text the result is
  // nullopt, even when a later one does.
  return story_of_frame(*slot->document, slot->selection.items.front());
}

namespace {

using engine::CommandError;
using engine::DocumentSlot;

}  // namespace

// Call this on a copy of the selection after the story's text has changed and before the commit,
// because it measures the caret against the text in `document`. A caret in another story is left
// as it was. `fallback` is a byte offset in the new text.
void keep_caret_in_story(engine::SelectionState& selection, const doc::Document& document, StoryId id,
                         std::size_t fallback) {
  if (!selection.text || selection.text->story != id) return;
  const doc::Story* story = doc::story_by_id(document, id);
  if (!story) return;
  engine::TextCaret& caret = *selection.text;
  // A cell or footnote that is still there keeps its own offsets.
  if (!engine::bring_caret_into_story(caret, document, fallback)) return;
  // The offsets were set against the old text, so both ends are fitted to the new one, each on its
  // own.
  caret.anchor = doc::normalize_offset(story->text, caret.anchor);
  caret.focus = doc::normalize_offset(story->text, caret.focus);
}

CommandResult cmd_story_get(Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::optional<StoryId> id = story_from_params_or_selection(engine, params);
  // This error means that no story was named or selected; an id that names nothing in the document
  // is reported below, once the summary comes back empty.
  if (!id) return fail(engine::invalid_params_error("story.get", "no story"));
  const doc::Document& document = *(*slot)->document;
  std::optional<json::Value> summary = doc::story_summary(document, *id);
  if (!summary) return fail(no_such_story(*id));
  // Where the text stops fitting its frames (null when it all fits), and
  // how many lines the composition set.
  auto tell = [&](const compose::ComposedStory& composed) {
    std::uint64_t lines = 0;
    // Sums over the story's frames: two frames of 30 and 12 lines give 42.
    for (const compose::ComposedFrame& frame : composed.frames) lines += frame.lines.size();
    summary->set("overset", composed.overset ? json::Value(*composed.overset) : json::Value(nullptr));
    summary->set("lines", lines);
  };
  // The engine may have no composition cache; the story is then composed afresh, and `tell` reads
  // either result the same way.
  if (compose::CompositionCache* cache = engine::composition_cache_of(engine))
    tell(*compose::compose_story_cached(*cache, document, *id));
  else
    tell(compose::compose_story(document, *id, {}));
  return std::move(*summary);
}

namespace {

// The story's column direction set, in a copy of the document.
CommandResult apply_story_set_direction(Engine& engine, StoryId id, doc::TextDirection direction) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::Story* story = doc::story_by_id_mut(edited, id);
  if (!story) return fail(no_such_story(id));
  story->direction = direction;
  // Linked copies compare this counter with the one they recorded, so without the raise they would
  // not show as out of date after a change of direction.
  doc::bump_rev(*story);
  // No selection is passed, since the text and so the caret's offsets have not moved.
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value(nullptr);
}

// The story's whole text replaced, its paragraphs and runs rebuilt, in a
// copy of the document.
CommandResult apply_story_set_text(Engine& engine, StoryId id, const std::string& text) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // The edit is made on a clone, so a failure returned before the commit leaves the active
  // document as it was.
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::SelectionState selection = (*slot)->selection;
  if (auto done = doc::set_story_text(edited, id, text); !done)
    return fail(engine::command_error_from_doc_error(done.error()));
  // The old offsets mean nothing in a wholly new text, so the fallback is its beginning.
  keep_caret_in_story(selection, edited, id, 0);
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return json::Value(nullptr);
}

// Bytes [start, end) of the story's text replaced, the new text taking the
// format found there, in a copy of the document; the story's new length.
CommandResult apply_story_replace_range(Engine& engine, StoryId id, std::uint64_t start_param, std::uint64_t end_param,
                                        const std::string& text) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::SelectionState selection = (*slot)->selection;
  doc::Story* story = doc::story_by_id_mut(edited, id);
  if (!story) return fail(no_such_story(id));
  // An end before the start inserts. The text cannot be cut inside a
  // character: such an offset is refused, not guessed at.
  const std::size_t start = std::min<std::uint64_t>(start_param, story->text.size());
  // Both offsets are clamped to the text, then the end is raised to the start. In a text of 10
  // bytes, 3 and 1 become 3 and 3, an insertion; 12 and 4 become 10 and 10, an append.
  const std::size_t end = std::max<std::size_t>(std::min<std::uint64_t>(end_param, story->text.size()), start);
  // Must come before the replacement, while the offsets still refer to the old text. In "é", two
  // bytes in UTF-8, offset 1 is refused. When both offsets are bad, only the start is reported.
  std::optional<std::string> inside = engine::offset_inside_a_character("start", id.value, story->text, start);
  if (!inside) inside = engine::offset_inside_a_character("end", id.value, story->text, end);
  if (inside) return fail(engine::invalid_params_error_owned("story.replaceRange", std::move(*inside)));
  doc::replace_range_with_text(*story, start, end, text);
  // Read before the commit, because `story` points into `edited`, which is moved away there.
  const std::size_t length = story->text.size();
  // The fallback is just past the new text: 5 bytes put in at 3 give 8.
  keep_caret_in_story(selection, edited, id, start + text.size());
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return json::Value::object({{"length", length}});
}

}  // namespace

CommandResult cmd_story_set_direction(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "story.setDirection";
  // Fetched only for its error: without this check a missing document would be reported as "no
  // story", since the lookup below returns nullopt for both.
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::optional<StoryId> id = story_from_params_or_selection(engine, view);
  if (!id) return fail(engine::invalid_params_error(kId, "no story"));
  const json::Value* given = view.value("direction");
  if (!given) return fail(engine::invalid_params_error(kId, "missing direction"));
  auto direction = doc::read_enum<doc::TextDirection>(*given);
  if (!direction) return fail(engine::invalid_params_error_owned(kId, direction.error().message));
  return apply_story_set_direction(engine, *id, *direction);
}

// Unlike the direction command, this one needs `story` in the parameters and does not turn to the
// selection.
CommandResult cmd_story_set_text(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::uint64_t> id = engine::uint_member(view, "story");
  if (!id) return fail(engine::invalid_params_error("story.setText", "missing story"));
  return apply_story_set_text(engine, StoryId{*id}, engine::read_text_param_normalized(view, "text"));
}

CommandResult cmd_story_replace_range(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::uint64_t> id = engine::uint_member(view, "story");
  if (!id) return fail(engine::invalid_params_error("story.replaceRange", "missing story"));
  // An offset that is left out is not an error; one that cannot be read is, and its error is
  // passed on.
  auto start_given = offset_param(view, "start", "story.replaceRange");
  if (!start_given) return fail(std::move(start_given.error()));
  auto end_given = offset_param(view, "end", "story.replaceRange");
  if (!end_given) return fail(std::move(end_given.error()));
  // A missing start is 0 and a missing end equals the start. Only `start` 4 inserts at 4, only
  // `end` 6 replaces the first six bytes, and neither inserts at the beginning.
  const std::uint64_t start = start_given->value_or(0);
  return apply_story_replace_range(engine, StoryId{*id}, start, end_given->value_or(start),
                                   engine::read_text_param_normalized(view, "text"));
}

}  // namespace qw::commands
