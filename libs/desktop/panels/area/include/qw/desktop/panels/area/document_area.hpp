#pragma once
// The central area's canvas: one canvas, or with the split view on (and
// outside presentation) two side by side, the right one the interface's
// second view of the document with its own scroll and zoom for every
// document. The view last pressed in keeps the keyboard: after the panes
// its canvas state is the live one.
#include <optional>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/canvas_view.hpp"
#include "qw/desktop/shell/draw_slots.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::area {

// The two panes of the split area with the 2-point gap between them, the
// edges rounded to 1/32 point; none when the area cannot be divided.
struct SplitPanes {
  ScreenRect left, gap, right;
};
std::optional<SplitPanes> split_document_area(ScreenRect area);

// Makes the second view of the active document from its main view when
// it has none yet (a view shown in the second view for the first time
// starts where the main view is). The live view is the second one after.
void ensure_second_view(AppState& state);

// The area's canvas with `canvas` drawing one pane (the slot the program
// filled before).
void show_document_area(AppState& state, uikit::Window& window, UiRegion& region, const RegionSlot& canvas);

// Puts the split view into the interface's drawing, around its canvas, and
// the same canvas into the second document window.
void install_document_area(AppState& state);

}  // namespace qw::desktop::area
