#pragma once
// A grid of 30-point square cells showing characters from one picture,
// with grid lines, the hovered cell outlined and its code point as a
// tooltip; a click picks the cell's code point. It runs no command.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

inline constexpr float kGlyphCellSide = 30;

struct GlyphGrid {
  std::uint32_t columns = 1;
  std::uint32_t rows = 0;
  const std::vector<char32_t>* glyphs = nullptr;  // cell i: column i mod columns, row i div columns
  ImTextureID texture = nullptr;
  ImU32 background = IM_COL32(0x1F, 0x1F, 0x1F, 0xFF);
  ImU32 lines = IM_COL32(0x1E, 0x1E, 0x1E, 0xFF);
  ImU32 hover = IM_COL32(0x37, 0x8E, 0xF0, 0xFF);
  std::optional<char32_t> picked;  // set by a click on a cell
  std::string_view label = "Glyph Grid";  // what a screen reader calls it
};

// "U+" and the code point in upper-case hexadecimal, at least four digits.
std::string code_point_label(char32_t c);

// The cell under a point `x`, `y` points from the grid's top left: the
// column held to the last one; none past the last glyph.
std::optional<std::size_t> glyph_cell_at(std::uint32_t columns, std::size_t glyph_count, float x, float y);

// Draws the grid at the cursor, recorded as "glyph_grid": a button named
// by `label`.
void show_glyph_grid(uikit::Window& window, GlyphGrid& grid);

}  // namespace qw::desktop
