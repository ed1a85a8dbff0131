#pragma once
// The welcome screen the central area shows while no document is active:
// a heading and tagline, the start buttons (new file, open, the sample
// magazine), a card inviting the user to the maker's community (the mark,
// two links and the support button), and one card per print preset. Every
// text is translated into the interface language and laid out through the
// shaped text, so right-to-left languages read correctly; the rows run
// right to left for them.
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/draw_slots.hpp"
#include "qw/desktop/shell/theme.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

inline constexpr float kWelcomeInset = 48;

// Fills the region with the palette's faint background and lays the
// welcome screen out 48 points inside every edge.
void show_welcome_host(AppState& state, uikit::Window& window, UiRegion& region, const UiPalette& palette);

// The screen's content, top to bottom, inside `area`.
void show_welcome_screen(AppState& state, uikit::Window& window, const UiRegion& area, const UiPalette& palette);

// A preset card's size text: its width and height each written in the
// preset's own unit with up to three decimals, "51p0 × 66p0",
// "210 mm × 297 mm".
std::string preset_size_label(double width_points, double height_points, geom::Unit unit);
// A preset card's page picture: the preset's proportions with the longer
// side 80 points (nothing for a size that is not positive and finite).
ImVec2 preset_thumbnail(double width_points, double height_points);

// The left edges of a row of items `widths` wide with `gap` between them,
// from `min_x` rightwards, or from `max_x` leftwards for a right-to-left row.
std::vector<float> row_positions(const std::vector<float>& widths, float gap, float min_x, float max_x,
                                 bool right_to_left);

// The font family for an interface text: the Arabic families for text that
// holds right-to-left script, else `family` ("proportional" or "semibold").
std::string interface_family(std::string_view family, std::string_view text);

}  // namespace qw::desktop
