#pragma once
// The overlays over the page image: frame edges (with the cross of an empty
// graphics frame), the selection's outlines, text-frame ports, placed
// content box, path anchors, selection box with its handles, the power-zoom
// frame, and the active tool's feedback shapes.
#include <optional>
#include <span>
#include <string_view>

#include "qw/desktop/canvas/decorations.hpp"
#include "qw/desktop/canvas/painter.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::desktop {

// Where an item's geometry lives on the canvas: its spread's placement
// after the groups that hold it (its own transform not included). The
// document spreads are searched before the parent spreads; none when no
// spread holds the id.
std::optional<Transform> item_canvas_transform(const doc::Document& d,
                                               std::span<const engine::SpreadPlacement> placements,
                                               std::uint64_t id);

// An item found through the document's item index, with where its geometry
// lives on the canvas: what the loops over a story's frames read, each
// frame found without a walk over the spreads.
struct CanvasItem {
  doc::ItemRef item;
  Transform canvas;
};
std::optional<CanvasItem> canvas_item(const doc::Document& d, const doc::ItemIndex& index,
                                      std::span<const engine::SpreadPlacement> placements, std::uint64_t id);

// The screen box of the finite points given; empty (min above max) for none.
ScreenRect screen_bounds(std::span<const ScreenPoint> points);

// The layer colour an overlay uses (opaque), (79, 153, 255) for an unknown
// layer; the frame edges' colour at 75 %.
Rgba layer_color(const doc::Document& d, LayerId layer);
Rgba frame_edge_color(const doc::Document& d, LayerId layer);

// One item's edges (a group's members, recursively), one physical pixel
// wide; `transform` maps the item's parent space onto the canvas.
void paint_frame_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d, const doc::Item& item,
                       const Transform& transform);
// The edges of every top-level item of every spread that meets the canvas.
void paint_all_frame_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                           std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas);

// The selection's overlays; gives the selection box on screen when there
// is one. The composition cache tells an overset story, whose last frame
// shows a red plus in its out-port.
inline constexpr Rgba kOversetPlus{230, 20, 20, 255};
std::optional<ScreenRect> paint_selection_overlays(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                                   std::span<const engine::SpreadPlacement> placements,
                                                   const engine::SelectionState& selection,
                                                   std::string_view tool_id,
                                                   compose::CompositionCache* cache = nullptr);

// The two screen points of a text caret.
struct CaretLine {
  ScreenPoint top, bottom;
  bool operator==(const CaretLine&) const = default;
};

// While a power zoom runs: the box of the canvas at the zoom it returns to,
// centred on its point.
void paint_power_zoom_frame(CanvasPainter& p, const ViewTransform& t, const ScreenRect& canvas, double zoom,
                            Point at);

// The active tool's shapes, in list order; label texts of tooltips and
// captions are translated into `language`.
void paint_tool_overlay(CanvasPainter& p, const ViewTransform& t, std::span<const engine::OverlayShape> shapes,
                        std::string_view language, const CanvasColors& colors);

// The badge beside the pointer while it carries text to thread: a box
// 20 × 16 points whose top-left corner is 12 points right of and below the
// pointer, holding three lines for loaded text, two chain links to link,
// and the links crossed by a bar to unlink. Other kinds draw nothing.
void paint_pointer_badge(CanvasPainter& p, ScreenPoint pointer, engine::CursorKind kind, const CanvasColors& colors);

}  // namespace qw::desktop
