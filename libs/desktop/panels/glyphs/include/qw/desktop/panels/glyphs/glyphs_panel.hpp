#pragma once
// The glyphs panel: the characters one font face can draw, in a grid
// drawn from one picture that is rendered again only when what it shows
// changes, narrowed by a search for a character or a "U+" code; a click
// inserts the character at the text cursor, and the last twelve inserted
// stay in a row above the grid.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// What the panel keeps while the program runs (one for every glyphs
// panel): the face shown, the search text and the characters inserted
// last, most recent first.
struct GlyphPanelState {
  std::string family;
  std::string style;
  std::string search;
  std::vector<char32_t> recent;
  bool operator==(const GlyphPanelState&) const = default;
};

inline constexpr std::size_t kRecentGlyphs = 12;
inline constexpr std::size_t kMostGlyphs = 1200;

// The search text trimmed, and the code it names ("U+" or "u+" and a
// hexadecimal number of 32 bits, one leading "+" allowed).
struct GlyphSearch {
  std::string trimmed;
  std::optional<std::uint32_t> code;
};
GlyphSearch read_glyph_search(std::string_view text);

// The code points shown: controls left out, ascending without repeats,
// matching a search that is not empty (`glyph_matches_search`), at most 1200 and at most `texture_limit`.
std::vector<char32_t> glyph_list(std::vector<char32_t> code_points, const GlyphSearch& search,
                                 std::size_t texture_limit);

// The character moved to the front of the recent list, which keeps 12.
void remember_recent_glyph(std::vector<char32_t>& recent, char32_t c);

// The grid's columns for the width it has (at least one).
std::uint32_t glyph_grid_columns(float available_width, float scroll_bar_room);

void show_glyphs_panel(AppState& state, uikit::Window& window);

// Installs the panel's body in the dock.
void install_glyphs_panel_family(AppState& state);

}  // namespace qw::desktop
