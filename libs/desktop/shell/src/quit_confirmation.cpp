/*
 * Holds back the closing of modified documents until the user has chosen to save or discard, for a
 * single document or for all of them at a quit. In a quit, next_unconfirmed_dirty_document finds
 * the next one to ask about, commit_close_document hands the dialog's answer to
 * answer_quit_confirmation, and close_documents_for_quit closes them once none is left to ask
 * about. state.quit_confirmation carries the stage and the answers between these calls. Documents
 * are remembered by uid and looked up again, since their positions can shift in between.
 */
#include "qw/desktop/shell/quit_confirmation.hpp"

#include "qw/engine/engine.hpp"

namespace qw::desktop {

namespace {

std::optional<std::size_t> index_of(const AppState& state, std::uint64_t uid) {
  for (std::size_t i = 0; i < state.engine.slots.size(); ++i)
    if (state.engine.slots[i].uid == uid) return i;
  return std::nullopt;
}

// An answer holds for one generation of the document: given at generation 7, it no longer counts
// at 8, and the document is asked about again if it is modified.
bool answered(const QuitConfirmation& q, const engine::DocumentSlot& slot) {
  auto it = q.answered.find(slot.uid);
  return it != q.answered.end() && it->second == slot.generation;
}

void record_answer(AppState& state, std::uint64_t uid, std::uint64_t generation) {
  if (!state.quit_confirmation) return;
  state.quit_confirmation->answered[uid] = generation;
  state.quit_confirmation->stage = QuitConfirmation::Stage::choose;
}

}  // namespace

std::optional<std::pair<std::size_t, std::uint64_t>> next_unconfirmed_dirty_document(const AppState& state) {
  if (!state.quit_confirmation) return std::nullopt;
  for (std::size_t i = 0; i < state.engine.slots.size(); ++i) {
    const engine::DocumentSlot& slot = state.engine.slots[i];
    if (slot.modified() && !answered(*state.quit_confirmation, slot)) return std::pair{i, slot.uid};
  }
  return std::nullopt;
}

CommandOutcome answer_quit_confirmation(AppState& state, std::uint64_t uid, bool discard) {
  QuitConfirmation* q = state.quit_confirmation ? &*state.quit_confirmation : nullptr;
  // An answer counts only while the quit waits for this very document; a late or mismatched one
  // fails and changes nothing.
  if (!q || q->stage != QuitConfirmation::Stage::waiting || q->asking != uid)
    return fail(std::string("Quit confirmation is no longer active"));
  std::optional<std::size_t> index = index_of(state, uid);
  // The document is already gone, so there is nothing to save and the quit moves on to the next.
  if (!index) {
    q->stage = QuitConfirmation::Stage::choose;
    return json::Value();
  }
  if (discard) {
    record_answer(state, uid, state.engine.slots[*index].generation);
    return json::Value();
  }
  // app.save is given no index, so the document has to be made the active one first.
  CommandOutcome activated = run_command_from_gui(state, "file.activate", json::Value::object({{"index", *index}}));
  CommandOutcome saved = activated ? run_command_from_gui(state, "app.save", json::Value::empty_object()) : activated;
  if (!saved) {
    end_quit_confirmation(state);
    return saved;
  }
  // The save may not have happened (its file chooser cancelled): the quit
  // stops there.
  index = index_of(state, uid);
  if (!index || state.engine.slots[*index].modified()) {
    end_quit_confirmation(state);
    return json::Value();
  }
  // The generation is read after the save, so the answer matches the document as it stands now.
  record_answer(state, uid, state.engine.slots[*index].generation);
  return json::Value();
}

// Gives text only when a close failed; nullopt means either that the quit is not ready yet or that
// every document is closed.
std::optional<std::string> close_documents_for_quit(AppState& state) {
  if (!state.quit_confirmation || state.quit_confirmation->stage != QuitConfirmation::Stage::choose || state.dialog ||
      next_unconfirmed_dirty_document(state))
    return std::nullopt;
  while (!state.engine.slots.empty()) {
    // Index 0 each time, as the remaining documents move down when the first is closed.
    CommandOutcome closed = run_command_from_gui(state, "file.close", json::Value::object({{"index", 0}}));
    if (!closed) return closed.error();
  }
  state.quit_confirmation.reset();
  return std::nullopt;
}

CommandOutcome request_close_document(AppState& state, std::optional<std::size_t> index) {
  const std::optional<std::size_t> i = index ? index : state.engine.active;
  if (!i || *i >= state.engine.slots.size()) return fail(std::string("no active document"));
  const engine::DocumentSlot& slot = state.engine.slots[*i];
  if (!slot.modified()) return run_command_from_gui(state, "file.close", json::Value::object({{"index", *i}}));
  // The uid goes along with the index because commit_close_document finds the document by it,
  // wherever it stands by then.
  state.dialog = new_dialog(state, "closeDocument", json::Value::object({{"discard", false},
                                                                   {"index", *i},
                                                                   {"title", engine::get_document_display_name(slot)},
                                                                   {"uid", slot.uid}}));
  return json::Value();
}

CommandOutcome commit_close_document(AppState& state, bool discard) {
  if (!state.dialog || state.dialog->id != "closeDocument") return fail(std::string("no document is being closed"));
  // Copied out, as the reset on the next line destroys the dialog and its fields.
  const json::Value fields = state.dialog->fields;
  state.dialog.reset();
  const std::optional<std::uint64_t> uid = fields["uid"].get_u64();
  if (!uid) return fail(std::string("no document is being closed"));
  if (fields["quitting"] == json::Value(true)) return answer_quit_confirmation(state, *uid, discard);
  std::optional<std::size_t> index = index_of(state, *uid);
  if (!index) return json::Value();
  if (!discard) {
    CommandOutcome activated = run_command_from_gui(state, "file.activate", json::Value::object({{"index", *index}}));
    if (!activated) return activated;
    if (CommandOutcome saved = run_command_from_gui(state, "app.save", json::Value::empty_object()); !saved)
      return saved;
    index = index_of(state, *uid);
    // A save whose file chooser was cancelled keeps the document open.
    if (!index || state.engine.slots[*index].modified()) return json::Value();
  }
  return run_command_from_gui(state, "file.close", json::Value::object({{"index", *index}}));
}

void end_quit_confirmation(AppState& state) {
  // Taken out of the state before file.activate runs, so that command finds no quit pending.
  // Moving from an optional leaves it engaged, hence the reset.
  std::optional<QuitConfirmation> ended = std::move(state.quit_confirmation);
  state.quit_confirmation.reset();
  if (!ended || !ended->return_to) return;
  if (std::optional<std::size_t> index = index_of(state, *ended->return_to))
    (void)run_command_from_gui(state, "file.activate", json::Value::object({{"index", *index}}));
}

}  // namespace qw::desktop
