#pragma once
// Closing the documents when the program ends.
#include <optional>
#include <string>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// When no open document has unsaved changes, closes them one by one with
// "file.close" {"index": 0} and gives the first failure's text; with
// unsaved changes it closes nothing (the caller preserves them). Acts once
// per state.
std::optional<std::string> close_documents_at_exit(AppState& state);

}  // namespace qw::desktop
