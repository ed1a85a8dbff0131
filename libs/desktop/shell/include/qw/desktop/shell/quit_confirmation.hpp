#pragma once
// Quitting with unsaved work: the documents with unsaved changes are asked
// about one at a time ("closeDocument" with "quitting" true), each answer
// saves or discards, and once every one is answered all documents are
// closed and the window may close. Cancelling a question ends the
// confirmation and makes the document that was active before active again.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

// The first open document, in list order, with unsaved changes that was not
// answered at its present generation (one changed again after "don't
// save" is asked about again): its position and uid. Nothing without a
// confirmation in progress.
std::optional<std::pair<std::size_t, std::uint64_t>> next_unconfirmed_dirty_document(const AppState& state);

// The answer about the document asked about: discard, or save (through
// "app.save"). Fails with "Quit confirmation is no longer active" for an
// answer nobody waits for.
CommandOutcome answer_quit_confirmation(AppState& state, std::uint64_t uid, bool discard);

// Once everything is answered (stage 0, no dialog, nothing left to ask):
// closes every document, first position first, and ends the confirmation.
// The first failing close's text, the confirmation kept.
std::optional<std::string> close_documents_for_quit(AppState& state);

// Ends the confirmation and makes the document active at its start active
// again, when it is still open.
void end_quit_confirmation(AppState& state);

// Closing one document (the active one without an index): one with unsaved
// changes opens the "closeDocument" question ("index", "title", "discard"
// false, "uid"); any other is closed with "file.close".
CommandOutcome request_close_document(AppState& state, std::optional<std::size_t> index);

// The answer to the open "closeDocument" question, which it closes: while
// quitting ("quitting" true) it goes to the confirmation; otherwise the
// document is saved ("app.save") unless discarded, then closed.
CommandOutcome commit_close_document(AppState& state, bool discard);

}  // namespace qw::desktop
