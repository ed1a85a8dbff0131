#pragma once
// The dialog kinds the interface itself knows, each a file of its own
// family; the registry starts with these.
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

std::vector<DialogKind> builtin_dialog_kinds();

// The families' kinds.
std::vector<DialogKind> small_dialog_kinds();

// Fills the frame's dialog slot.
void install_dialog_window(AppState& state);

}  // namespace qw::desktop
