#pragma once
// The canvas of the main window, for now a stand-in: the active spread of
// the active document at zoom 1, its top left 40 points in from the canvas
// corner, the pages drawn by the page renderer. Pointer input over it goes
// to the active canvas tool.
#include <cstddef>
#include <optional>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

inline constexpr float kCanvasInset = 40;

// The spread the canvas shows: the one holding the selection's page, else
// the first.
std::optional<std::size_t> active_spread_index(const AppState& state);

// Lays the canvas out over the whole window, keeps its rectangle in the
// state, sets the view the stand-in shows and draws it.
void show_canvas(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
