#pragma once
// Drawing beyond Dear ImGui's own shapes: rectangles with a radius per
// corner, dashed lines, coloured meshes, and laid-out text from the glyph
// atlas.
#include <array>
#include <cstdint>
#include <span>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {

class Window;

// Radii in points: top left, top right, bottom right, bottom left.
void fill_rounded_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::array<float, 4> radii, ImU32 color);
void dashed_line(ImDrawList* dl, ImVec2 a, ImVec2 b, float dash, float gap, ImU32 color, float thickness);

struct MeshVertex {
  ImVec2 pos;
  ImU32 color;
};
// Fills a simple polygon, convex or not (Dear ImGui fills only convex
// ones), with the same anti-aliased edge as the toolkit's own fills. A
// concave outline of more than 4096 points is not drawn: cutting it into
// triangles takes time that grows with the square of its points.
void fill_polygon(ImDrawList* dl, std::span<const ImVec2> points, ImU32 color);

// Triangles given by index triples into `vertices`.
Status draw_mesh(ImDrawList* dl, std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices);

// Draws a layout with its top left at `origin`.
Status draw_text(Window& window, ImDrawList* dl, const TextLayout& layout, ImVec2 origin, ImU32 color,
                 float size_px);

// Lays out and draws in one step; gives the layout's size.
Res<ImVec2> draw_text(Window& window, ImDrawList* dl, const LayoutJob& job, ImVec2 origin, ImU32 color);

}  // namespace qw::uikit
