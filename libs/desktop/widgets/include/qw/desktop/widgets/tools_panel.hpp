#pragma once
// The tools panel at the window's left edge: the tool buttons in one or two
// columns, and below them the footer with the default and swap buttons, the
// fill and stroke proxy, the formatting buttons, the apply buttons, the
// View Options button and the screen mode buttons.
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// How many columns the panel shows and how wide it is: two when the
// setting asks for them, or when the last one-column content was taller
// than the height available (it comes back to one only when that content
// fits again).
struct ToolsColumns {
  int columns = 1;
  float width = 40;
  bool does_not_fit = false;
  bool operator==(const ToolsColumns&) const = default;
};
ToolsColumns tools_columns(bool double_column, std::optional<float> single_column_height, float available_height);

// The square tool button, 24 × 24 with a 28 × 20 highlight.
WidgetResponse tool_button(uikit::Window& window, std::string_view id, std::string_view icon, bool selected,
                           std::string_view tooltip);

// The side the proxy brings to the front after a click: `on_fill` and
// `on_stroke` say which square took the click, `in_fill` whether the point
// lies in the fill square (where the two overlap, the one drawn on top).
bool stroke_front_after_click(bool stroke_front, bool on_fill, bool on_stroke, bool in_fill);
// The apply entry the front swatch stands for: 2 for "[None]", 1 for a
// gradient of the document, else 0 (0 without a document).
int active_apply_entry(const doc::Document* document, std::string_view front);
// The swatch's display colour as "#rrggbb" (black when it does not
// resolve), for the colour picker.
std::string swatch_hex(const doc::Document* document, std::string_view swatch);
// What a chip of the swatch shows (nothing without a document).
FillPreview swatch_fill_preview(const doc::Document* document, std::string_view swatch);

// The View Options button: a tool button with a mark in its corner whose
// click opens the view options popup (the bar services' body), and a
// click while it is open closes it.
void view_options_button(AppState& state, uikit::Window& window, ImU32 icon_colour);

void show_tools_footer(AppState& state, uikit::Window& window, int columns, float width);
void show_tools_panel(AppState& state, uikit::Window& window, ImRect& region);

}  // namespace qw::desktop
