#pragma once
// The contextual task bar: a small floating bar over the canvas next to
// the selection with the commonest actions for it (fitting, fill, stroke,
// arrangement and grouping for objects; font, size, fill and alignment for
// text). It follows the selection, or stays where its grip was dragged to
// (pinned, as an offset from the canvas's top-left corner).
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

inline constexpr float kTaskBarHeight = 36;

// The bar's top-left corner for a bar `width` wide: pinned at the offset
// (kept 8 inside the canvas), else centred under the selection, above it
// when there is no room below.
ImVec2 task_bar_position(const ImRect& selection, const ImRect& canvas, float width,
                         std::optional<std::array<float, 2>> pin);
// The pin a drag of the grip by (dx, dy) asks for, from the bar's
// position: kept 8 inside the canvas, as an offset from its corner.
std::array<float, 2> task_bar_drag_pin(ImVec2 position, ImVec2 delta, float width, const ImRect& canvas);

// The "Fit Text" split button, 21 high: 26 before its label (the icon at
// 5), 8 after it and the menu segment of 18 at the far end; right to left
// the whole is mirrored, the icon at the right and the segment at the left.
struct FitTextButtonLayout {
  ImVec2 min, max;
  float main_x0 = 0, main_x1 = 0;
  float segment_x0 = 0, segment_x1 = 0;
  ImVec2 icon_min;  // of the 16 × 16 icon
  float label_x = 0;
};
FitTextButtonLayout fit_text_button_layout(ImVec2 at, float label_width, bool rtl);

// The selection's bounds on screen in the active view, none without a
// selection, a view or a canvas rectangle; while text is edited with no
// object selected, the bounds of the frame holding the caret as the canvas
// drew it.
std::optional<ImRect> selection_screen_rect(const AppState& state);
// The bar for the view being drawn (the one in use), when the selection
// lies on its canvas; the split view calls it for each pane.
void show_task_bar_over_canvas(AppState& state, uikit::Window& window);

// Draws the bar for the view being drawn (`view` 0 or 1, `focused` whether
// it is the focused one, the only one that keeps the bar's offset), or
// nothing when it is hidden, a button is held on the bare canvas, or
// nothing is selected. Each native window and each view has a bar of its
// own; the second view's widgets are recorded with the prefix "second_".
void show_task_bar(AppState& state, uikit::Window& window, const ImRect& selection, const ImRect& canvas,
                   int view = 0, bool focused = true);

}  // namespace qw::desktop
