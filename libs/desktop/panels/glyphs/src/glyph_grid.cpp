/*
 * Draws the character grid in immediate mode and turns a pointer position into a cell. One
 * invisible button covers the whole grid, and the background, picture and lines are painted over
 * its area. glyph_cell_at then finds the cell under the mouse, which gives the outline, the
 * tooltip and the picked code point. The caller owns the glyph list and the texture and reads
 * `picked` after the call.
 */
#include "qw/desktop/panels/glyphs/glyph_grid.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

std::string code_point_label(char32_t c) { return fmt::format("U+{:04X}", static_cast<std::uint32_t>(c)); }

std::optional<std::size_t> glyph_cell_at(std::uint32_t columns, std::size_t glyph_count, float x, float y) {
  if (columns == 0 || x < 0 || y < 0) return std::nullopt;
  // The test for zero columns has to come first, since `columns - 1` would wrap. With 10 columns x
  // = 310 gives column 10, which is held to 9.
  const auto column = std::min<std::size_t>(static_cast<std::size_t>(x / kGlyphCellSide), columns - 1);
  const auto row = static_cast<std::size_t>(y / kGlyphCellSide);
  const std::size_t index = row * columns + column;
  // The last row may be partly filled: with 25 glyphs in 10 columns, column 4 of row 2 is index
  // 24, and column 5 gives 25, which is no cell.
  if (index >= glyph_count) return std::nullopt;
  return index;
}

void show_glyph_grid(uikit::Window& window, GlyphGrid& grid) {
  const std::size_t count = grid.glyphs ? grid.glyphs->size() : 0;
  const ImVec2 size(grid.columns * kGlyphCellSide, grid.rows * kGlyphCellSide);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  // An empty list has no rows and so no height; the button still gets one point each way.
  const bool clicked = uikit::invisible_button({.name = "glyph_grid"}, uikit::AccessibleName::shown(grid.label),
                                               "glyph_grid", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(min, max, grid.background);
  if (grid.texture) dl->AddImage(grid.texture, min, max, ImVec2(0, 0), ImVec2(1, 1));
  for (std::uint32_t i = 1; i < grid.columns; ++i) {
    const float x = min.x + kGlyphCellSide * i;
    dl->AddLine(ImVec2(x, min.y), ImVec2(x, max.y), grid.lines, 1);
  }
  for (std::uint32_t i = 1; i < grid.rows; ++i) {
    const float y = min.y + kGlyphCellSide * i;
    dl->AddLine(ImVec2(min.x, y), ImVec2(max.x, y), grid.lines, 1);
  }

  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const std::optional<std::size_t> cell =
      hovered || clicked ? glyph_cell_at(grid.columns, count, mouse.x - min.x, mouse.y - min.y) : std::nullopt;
  // A cell is found only when there are glyphs and columns, so below here the list is not null and
  // the division by `columns` holds.
  if (!cell) return;
  const float cx = min.x + kGlyphCellSide * static_cast<float>(*cell % grid.columns);
  const float cy = min.y + kGlyphCellSide * static_cast<float>(*cell / grid.columns);
  if (hovered) {
    dl->AddRect(ImVec2(cx, cy), ImVec2(cx + kGlyphCellSide, cy + kGlyphCellSide), grid.hover, 0, 0, 1.5f);
    show_tooltip(window, code_point_label((*grid.glyphs)[*cell]));
  }
  if (clicked) grid.picked = (*grid.glyphs)[*cell];
}

}  // namespace qw::desktop
