#pragma once
// The edit transaction of the note, anchor, cross-reference and variable
// bodies: a snapshot of the active document and a copy of the slot's
// selection are changed together and committed as one step; a body that
// fails drops both, so nothing of it survives.
#include <cstdint>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::services {

struct DocumentEdit {
  engine::DocumentSlot* slot = nullptr;
  doc::Document doc;
  engine::SelectionState selection;
};

// "no active document" without one.
Result<DocumentEdit, engine::CommandError> begin_document_edit(engine::Engine& engine);
// The after-edit refreshes, the new record and selection, one more generation.
void commit_document_edit(engine::Engine& engine, DocumentEdit edit);

// The snapshot's story made its own; the plain "no such story s{}" otherwise.
Result<doc::Story*, engine::CommandError> story_for_change(doc::Document& document, StoryId story);

// A member the declaration leaves to the handler, read from the checked
// call: a non-negative integer (null is none, another type refuses the
// command), or a string.
std::optional<std::uint64_t> uint_param(const engine::DeclaredView& params, std::string_view key);
std::optional<std::string_view> string_param(const engine::DeclaredView& params, std::string_view key);

// "story", then "id", each a non-negative integer; each missing one is the
// invalid-parameters error of `command` with its message.
struct StoryNoteRef {
  StoryId story;
  std::uint64_t id = 0;
};
struct RefMessages {
  std::string_view command;
  std::string_view no_story;
  std::string_view no_id;
};
Result<StoryNoteRef, engine::CommandError> read_story_note_ref(const engine::DeclaredView& params,
                                                               const RefMessages& messages);

// A snapshot changed by `change` and committed; null as the result.
template <class Change>
engine::CommandResult commit_change(engine::Engine& engine, Change&& change) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  change(edit->doc);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

// The footnote a caret narrowed to one names (its id rides in the row).
std::optional<std::uint64_t> caret_footnote(const engine::TextCaret& caret);

}  // namespace qw::commands::services
