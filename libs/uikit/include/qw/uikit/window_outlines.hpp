#pragma once
// Windows outlined in a colour of their own. The toolkit outlines windows
// (panels, popups, menus, drop-down lists, tooltips, child areas with a
// border) and framed widgets in its one border colour; the interface gives
// its windows another. Once all windows of a frame have ended, the outline
// each window drew as it began in the toolkit's border colour is given the
// window outline colour, so that nothing that opens a window has to know.
#include <optional>

#include <imgui.h>

#include "qw/uikit/widget_store.hpp"

namespace qw::uikit {

// The colour windows are outlined in from now on; none leaves them in the
// toolkit's border colour.
void set_window_outline(WidgetStore& store, std::optional<ImU32> color);
std::optional<ImU32> window_outline(WidgetStore& store);
// The window being drawn (between its Begin and End) keeps the outline it
// was given in this frame, the toolkit's border colour included.
void keep_window_outline(WidgetStore& store);
// Gives this frame's window outlines the window outline colour: called once
// all windows of the frame have ended, before the toolkit renders them.
void outline_windows(WidgetStore& store);

}  // namespace qw::uikit
