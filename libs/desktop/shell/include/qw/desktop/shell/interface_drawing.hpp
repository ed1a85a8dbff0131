#pragma once
// The whole interface, drawn once a frame in a fixed order: the bars round
// the edges, the tools panel and the docked panels, the central area (the
// welcome screen, or the document tabs and the canvas), then what floats above (panel flyout, floating panels, story
// editor, dialog, About box, command palette). The shell fixes the order;
// the higher libraries fill the slots at start-up, and an empty slot draws
// nothing (the central area falls back to the welcome screen).
#include <functional>
#include <string>

#include <imgui.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/draw_slots.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// The toolkit's debug form of a region, corners rounded to 1/32 point.
std::string debug_region_text(const UiRegion& region);

// Draws the interface; nothing on the very first frame.
void draw_interface(AppState& state, uikit::Window& window);

// What the second document window keeps between its frames: the fonts it
// was last set up with and the palette its theme was made from.
struct SecondWindowLook {
  InterfaceFontsState fonts;
  std::optional<UiPalette> palette;
};

// A frame of the second document window, drawn in that native window after
// the main window's frame: the main window's interface scale, fonts and
// theme, its title, then the second-window slot over the whole window.
// Afterwards the live canvas state is that of the view holding the focus.
void draw_second_window_interface(AppState& state, uikit::Window& second, SecondWindowLook& look);

// The second window's title: the active document's name and " — 2", as the
// window manager lists it.
std::string second_window_title(const AppState& state);

// Whether the frame draws in presentation (no bars and no panels), and
// what "hiddenPanels" hides: 0 nothing, 1 the control bar, tools panel and
// docked panels, anything else the control bar and docked panels.
bool presentation_mode(const AppState& state);

// Queues a web address for the next drawn frame (the welcome card's links).
void queue_web_address(AppState& state, std::string url);

}  // namespace qw::desktop
