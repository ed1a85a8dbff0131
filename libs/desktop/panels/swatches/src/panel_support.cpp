/*
 * Thin adapters over the shell and widget layers that hold no state: the palette is read from the
 * window on each call, and a chip finds its swatch by name in the document.
 */
#include "panel_support.hpp"

#include <algorithm>
#include <cmath>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::panels {

UiPalette panel_palette(uikit::Window& window) { return bar_colors(window).palette; }

ImU32 rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return IM_COL32(r, g, b, 255); }

void paint_swatch_chip(ImDrawList* painter, const doc::Document& document, std::string_view swatch, ImVec2 min,
                       ImVec2 max) {
  const std::vector<Rgb8> colors = swatch_preview_colors(document, swatch, 1);
  bool gradient = false;
  // The preview needs the kind beside the colours. The first swatch of that name decides, and a
  // name not in the list counts as no gradient.
  for (const color::Swatch& s : document.swatches)
    if (s.name == swatch) {
      gradient = s.value.kind() == color::SwatchKind::kGradient;
      break;
    }
  paint_fill_chip(painter, min, max, fill_preview_of(colors, gradient));
}

void run_panel_command(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}


}  // namespace qw::desktop::panels
