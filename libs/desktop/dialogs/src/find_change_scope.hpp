#pragma once
// The search scope of a find/change dialog's query: what a change of its
// scope, story or object mode is compared by.
#include <optional>
#include <string>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/engine/engine.hpp"

namespace qw::desktop {


// The query every find/change command of the dialog is given.
json::Value build_find_change_query(const DialogState& dialog);
engine::SearchScope find_change_scope(const DialogState& dialog);

}  // namespace qw::desktop
