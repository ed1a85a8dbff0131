#pragma once
// How wide a dialog's drop-down must be to show a value whole.
#include <string_view>

namespace qw::desktop {

// Its text, the frame's padding on both sides and the arrow's square.
float combo_width_holding(std::string_view face);

}  // namespace qw::desktop
