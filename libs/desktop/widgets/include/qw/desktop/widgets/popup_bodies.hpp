#pragma once
// Rows that panels and bars draw in their popups: an option row with an
// icon. Each only arranges a few widgets around what its caller gives it
// and keeps no state.
#include <string_view>

#include <imgui.h>

#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// An option of a list with icons: a 22 × 16 cell with the named icon in
// `colour`, then a selectable with the translated label (Arabic through the
// right-to-left layout), shown selected when `current` equals `value` byte
// for byte. Its rectangle is recorded under `id` with "true" or "false"
// for selected; the caller acts on a click.
WidgetResponse icon_option_row(uikit::Window& window, std::string_view id, std::string_view icon, ImU32 colour,
                               std::string_view current, std::string_view value, std::string_view language,
                               std::string_view label);

}  // namespace qw::desktop
