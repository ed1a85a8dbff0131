#include "qw/desktop/widgets/panel_colors.hpp"

#include "qw/desktop/shell/theme.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

PanelColors panel_colors(uikit::Window& window) {
  const UiPalette p = load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark));
  return PanelColors{p[kPaletteSelectedRow], p[kPaletteHover],   p[kPaletteText],   p[kPaletteStrongText],
                     p[kPaletteWeakText],    p[kPaletteDisabled], p[kPaletteIcon],   p[kPaletteBorder],
                     p[kPaletteDivider],     p[kPalettePopup],    p[kPaletteWidgetOutline], p[kPaletteLink]};
}

}  // namespace qw::desktop
