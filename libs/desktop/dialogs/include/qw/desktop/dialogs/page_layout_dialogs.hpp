#pragma once
// Margins and Columns, and Create Guides: opened for the page at the centre
// of the canvas view, previewed live while open, and kept open with the
// reason shown when OK fails.
#include <string>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {


// "page 3", "parent A-Parent": how the dialog names the page it sets.
std::string page_scope_label(const AppState& state, bool parent, std::size_t spread, std::size_t page);

// With "link" on, the first margin that changed since the last frame is
// copied into the other three; "_margins" keeps the texts seen.
void sync_linked_margins(DialogState& dialog);

// The parameters of "layout.marginsAndColumns" or "layout.createGuides"
// (by the dialog's kind), or the message naming the first length that is
// no valid value.
Result<json::Value, std::string> build_page_layout_params(const DialogState& dialog);

std::vector<DialogKind> page_layout_dialog_kinds();

// Open Margins and Columns or Create Guides for the page under the centre
// of the view (the pre-fill reads it), replacing any open dialog.
void open_margins_and_columns_dialog(AppState& state);
void open_create_guides_dialog(AppState& state);

}  // namespace qw::desktop
