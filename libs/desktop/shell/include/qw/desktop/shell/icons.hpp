#pragma once
// The interface's icons: every icon is a vector drawing made from its name
// in a 20 × 20 design box scaled into the target rectangle, so icons scale
// with the interface and take any colour. Also the square icon button
// built on them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {
class WidgetStore;
class Window;
}

namespace qw::desktop {

// The drawing context of one icon: where it draws, into which rectangle, in
// which colour and with which stroke width (design box units).
struct IconPen {
  ImDrawList* painter = nullptr;
  ImVec2 min{0, 0}, max{0, 0};
  ImU32 color = 0;
  float width = 1.3f;
  // Set by paint_icon: the semibold font of the interface when it is
  // installed, else the toolkit's current font.
  ImFont* font = nullptr;
};

// The box's scale and its mapping onto the pen's rectangle: the box is
// scaled by min(width, height) / 20 and centred on the rectangle.
float icon_scale(const IconPen& pen);
ImVec2 icon_point(const IconPen& pen, ImVec2 box);

// The drawing primitives, in box units. Strokes use the pen's colour and
// width × scale and are left out when that width is not above 0 or the
// colour is fully transparent.
void icon_polyline(const IconPen& pen, std::span<const ImVec2> points);
void icon_polyline(const IconPen& pen, std::initializer_list<ImVec2> points);
void icon_polygon(const IconPen& pen, std::span<const ImVec2> points);
void icon_polygon(const IconPen& pen, std::initializer_list<ImVec2> points);
void icon_fill_triangle(const IconPen& pen, ImVec2 a, ImVec2 b, ImVec2 c);
void icon_rect(const IconPen& pen, ImVec2 a, ImVec2 b);
void icon_fill_rect(const IconPen& pen, ImVec2 a, ImVec2 b);
void icon_circle(const IconPen& pen, ImVec2 centre, float radius);
void icon_fill_circle(const IconPen& pen, ImVec2 centre, float radius);
// 32 segments about the box centre.
void icon_ellipse(const IconPen& pen, float rx, float ry);
// Text in the semibold interface font, centred on `at`, `size` box units
// high.
void icon_text(const IconPen& pen, ImVec2 at, float size, std::string_view text);
// A filled outline, convex or not, without stroke.
void icon_fill_path(const IconPen& pen, std::span<const ImVec2> points);
void icon_fill_path(const IconPen& pen, std::initializer_list<ImVec2> points);

// Draws the icon `name` into the rectangle; an unknown name (matched
// exactly) draws the fallback, an outlined square (4, 4)–(16, 16).
void paint_icon(ImDrawList* painter, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color);

// The pointer arrow of the selection tools: filled, or outlined.
void paint_selection_arrow(const IconPen& pen, bool outlined);

// The names that have a drawing of their own, in byte order.
std::span<const std::string_view> icon_names();
bool icon_has_drawing(std::string_view name);

// ---- Points of the icons' curves (design box units) ----

// The points i = first..=last of an arc about (cx, cy) of radius r that
// starts at angle a and sweeps s in six steps.
std::vector<ImVec2> icon_arc_points(ImVec2 centre, float r, float start, float sweep, int first, int last);
// A ring of radius 6.5 about (10, 10.5) with a gap of angle `gap` centred on
// its top, in `steps` steps; the points first..=last.
std::vector<ImVec2> icon_ring_points(float gap, int steps, int first, int last);
// The rotate tool's open arc: the points first..last (last excluded).
std::vector<ImVec2> icon_open_arc_points(int first, int last);
// The half circle over the top of the rotate commands, left to right, and
// mirrored for "rotate-ccw": the points first..last (last excluded).
std::vector<ImVec2> icon_rotate_arc_points(std::string_view icon, int first, int last);
// The swap arrow's arc of radius 8 about (cx, cy) from angle a to b in
// twelve steps: the points first..=last.
std::vector<ImVec2> swap_arrow_arc_points(ImVec2 centre, float a, float b, int first, int last);
// Premultiplied floating-point pixels (r, g, b, a per pixel) as straight
// 8-bit RGBA, between the leading and the trailing bytes.
std::vector<std::uint8_t> unpremultiply_to_rgba8(std::span<const std::array<float, 4>> pixels,
                                                 std::span<const std::uint8_t> leading = {},
                                                 std::span<const std::uint8_t> trailing = {});

// ---- The icon button ----

struct IconButtonColors {
  ImU32 icon = IM_COL32(0xC8, 0xC8, 0xC8, 0xFF);
  ImU32 selected_icon = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
  ImU32 hover_background = IM_COL32(0x42, 0x42, 0x42, 0xFF);
  ImU32 selected_background = IM_COL32(0x1B, 0x1B, 0x1B, 0xFF);
};
// From the stored palette; the built-in greys before the theme ran.
IconButtonColors icon_button_colors(uikit::WidgetStore& store);

struct IconButtonResponse {
  bool clicked = false;
  bool hovered = false;
  ImVec2 min{0, 0}, max{0, 0};
  ImGuiID item = 0;  // the toolkit item that senses it; 0 when it was not made
};

// The icon rectangle of a button: 16 % of the side in from every edge.
std::pair<ImVec2, ImVec2> icon_button_icon_rect(ImVec2 min, float side);

// A square button of side `size` at the cursor of the current window,
// showing the icon, with a rounded highlight when selected or hovered and
// the tooltip on hover. Its id is the icon name within the current id
// scope.
IconButtonResponse icon_button(uikit::WidgetStore& store, std::string_view name, bool selected,
                               std::optional<std::string_view> tooltip, float size);
// The same with the tooltip shaped when it holds Arabic or Hebrew.
IconButtonResponse icon_button(uikit::Window& window, std::string_view name, bool selected,
                               std::optional<std::string_view> tooltip, float size);
// The same under the id `id` (within the current id scope), showing the
// icon `icon`: recorded under the id where it was drawn, with the tooltip
// as its accessible name.
IconButtonResponse named_icon_button(uikit::Window& window, std::string_view id, std::string_view icon, bool selected,
                                     std::optional<std::string_view> tooltip, float size);

}  // namespace qw::desktop
