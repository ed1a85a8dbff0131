#pragma once
// Everything of the spreads that is not page content: the pasteboard, the
// spread boxes and outlines, and, outside the preview modes, the bleed box,
// the parent-page overlay, the baseline grid, margins, columns and ruler
// guides of every page, and the guide being dragged out of a ruler.
#include <span>

#include "qw/desktop/canvas/guide_drag.hpp"
#include "qw/desktop/canvas/painter.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/tool.hpp"

namespace qw::desktop {

// The canvas's colours (premultiplied).
struct CanvasColors {
  Rgba pasteboard{35, 35, 35, 255};
  Rgba scroll_track{40, 40, 40, 255};
  Rgba scroll_thumb{216, 216, 216, 255};
  Rgba ruler_background{46, 46, 46, 255};
  Rgba ruler_ticks{154, 154, 154, 255};
  Rgba ruler_numbers{216, 216, 216, 255};
  Rgba ruler_markers{163, 163, 163, 255};
  Rgba overlay_guides{0, 200, 83, 255};
  Rgba badge_background{63, 63, 63, 230};
  Rgba badge_lines{255, 255, 255, 255};
  bool operator==(const CanvasColors&) const = default;
};

struct UiPalette;
// The canvas's colours from the interface palette: the pasteboard entry 16,
// scroll-bar track 26 and thumb 25, ruler background 17, ticks 18, numbers
// 25 and pointer markers 8, the tools' guide lines 28, the badge's
// background 29 and lines 30 (premultiplied); the built-in colours without
// a palette.
CanvasColors canvas_colors(const UiPalette* palette);

inline constexpr Rgba kGuideColor{74, 227, 255, 255};
inline constexpr Rgba kSpreadOutline{74, 74, 74, 255};

// A spread's box on the screen (its bounds are canvas points).
ScreenRect spread_screen_box(const ViewTransform& t, const engine::SpreadPlacement& placement);

// The pasteboard over the canvas (black in the presentation mode) and each
// spread's box in black, which the page image covers.
void paint_pasteboard(CanvasPainter& p, const ScreenRect& canvas, ScreenMode mode, const CanvasColors& colors);
void paint_spread_boxes(CanvasPainter& p, const ViewTransform& t, std::span<const engine::SpreadPlacement> placements);

// The spread outlines, then (outside preview and presentation) the page
// decorations of every spread that meets the canvas. `parents` says the
// placements are of parent spreads.
void paint_page_decorations(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                            std::span<const engine::SpreadPlacement> placements, const UiState& ui,
                            const ScreenRect& canvas, bool parents);

// The guide being dragged, across the whole canvas at the pointer; dashed
// for a new guide of the page tool (it becomes a liquid guide).
void paint_dragged_guide(CanvasPainter& p, const ScreenRect& canvas, const GuideDrag& drag, bool page_tool);

}  // namespace qw::desktop
