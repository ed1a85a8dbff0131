/*
 * Closes the open documents at exit, front one first, unless some document is unsaved; the first
 * failure stops it and is returned.
 */
#include "qw/desktop/shell/closing.hpp"

#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

std::optional<std::string> close_documents_at_exit(AppState& state) {
  if (state.documents_closed_at_exit || any_unsaved_document(state.engine)) return std::nullopt;
  // Set before closing starts, so a later call returns at once, even after a failure.
  state.documents_closed_at_exit = true;
  while (!state.engine.slots.empty()) {
    CommandOutcome closed = run_command_from_gui(state, "file.close", json::Value::object({{"index", 0}}));
    if (!closed) return closed.error();
  }
  return std::nullopt;
}

}  // namespace qw::desktop
