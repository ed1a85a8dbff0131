/*
 * Carries the edit that the note and endnote bodies share, and reads the members that name a note.
 * begin_document_edit clones the active document and copies the slot's selection, story_for_change
 * finds a story in that clone for changing, and commit_document_edit moves both into the slot they
 * came from. Nothing reaches the slot before the commit, so it has to be the last step of a body.
 */
#include "document_edit.hpp"

#include "qw/doc/doc_error.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands::services {

Result<DocumentEdit, engine::CommandError> begin_document_edit(engine::Engine& engine) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  return DocumentEdit{slot, engine::clone_document_snapshot(*slot->document), slot->selection};
}

void commit_document_edit(engine::Engine& engine, DocumentEdit edit) {
  // Document and selection are moved out of `edit`, so pointers into its stories must not be used
  // afterwards.
  engine::commit_document(engine, *edit.slot, std::move(edit.doc), std::move(edit.selection));
}

Result<doc::Story*, engine::CommandError> story_for_change(doc::Document& document, StoryId story) {
  doc::Story* s = doc::story_by_id_mut(document, story);
  if (!s) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(story)));
  return s;
}

std::optional<std::uint64_t> uint_param(const engine::DeclaredView& params, std::string_view key) {
  return engine::uint_member(params, key);
}

std::optional<std::string_view> string_param(const engine::DeclaredView& params, std::string_view key) {
  return engine::text_member(params, key);
}

Result<StoryNoteRef, engine::CommandError> read_story_note_ref(const engine::DeclaredView& params,
                                                               const RefMessages& messages) {
  // The story is tested first, so a call that lacks both members gets the `no_story` message. A
  // given 0 counts as present.
  auto story = uint_param(params, "story");
  if (!story) return fail(engine::invalid_params_error(messages.command, messages.no_story));
  auto id = uint_param(params, "id");
  if (!id) return fail(engine::invalid_params_error(messages.command, messages.no_id));
  return StoryNoteRef{StoryId{*story}, *id};
}

std::optional<std::uint64_t> caret_footnote(const engine::TextCaret& caret) {
  // A caret in an ordinary table cell has a cell too; only this table value marks a footnote.
  if (!caret.cell || caret.cell->table != engine::kFootnoteCellTable) return std::nullopt;
  return caret.cell->row;
}

}  // namespace qw::commands::services
