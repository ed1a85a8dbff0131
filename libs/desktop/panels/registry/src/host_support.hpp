#pragma once
// What the panel hosts share: the palette of the frame and the toolkit ids
// of their windows.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/theme.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

// Palette entries the hosts use that the theme has no name for.
inline constexpr std::size_t kPaletteTitleBar = 2;
using docking::kPaletteHeader;
using docking::kPaletteSeparator;

UiPalette host_palette(uikit::Window& window);
// The toolkit window name of a panel's floating window.
std::string floating_window_name(std::string_view panel);
// The width the dock column was last given, none before it was laid out.
std::optional<float> remembered_dock_width(uikit::Window& window);
void remember_dock_width(uikit::Window& window, float width);

}  // namespace qw::desktop::panels
