#pragma once
// How wide a dialog's drop-down must be to show a value whole.
#include <string_view>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// Its text (Arabic as laid out, as it is painted), the frame's padding on
// both sides and the arrow's square.
float combo_width_holding(DialogFrame& frame, std::string_view face);

}  // namespace qw::desktop
