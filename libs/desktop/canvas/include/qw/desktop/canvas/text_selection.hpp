#pragma once
// Where text editing happens on the canvas: a selected rectangle of table
// cells as translucent cell fills, or the selected text of a cell or a note
// as translucent quads with its caret, or, for the story's own text, the
// outline of every frame of the story, the selection as one pixel-aligned
// picture of its boxes in the selection's tint (the text under them shows
// through on any background, dark ones too), translucent quads for text on
// a path, and the blinking caret. Text being composed by an input method is
// shown the same ways on opaque light yellow boxes, its glyphs drawn again
// in their own colours.
#include <cstdint>
#include <optional>
#include <span>

#include "qw/compose/path_text.hpp"
#include "qw/desktop/canvas/overlays.hpp"
#include "qw/desktop/canvas/painter.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/images/image.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::desktop {

inline constexpr const char* kInverseSelectionTexture = "inverse_selection";
// The picture's sides are kept to this many pixels.
inline constexpr std::uint32_t kInverseSelectionMaxSide = 8192;
// A quad along a path is cut into at most this many pieces.
inline constexpr std::size_t kMaxPathPieces = 2000;

inline constexpr Rgba kSelectionQuad{35, 60, 110, 110};
inline constexpr Rgba kCompositionPathQuad{179, 173, 107, 179};
inline constexpr Rgba kCompositionInnerQuad{153, 148, 92, 153};
inline constexpr Rgba kSelectedCells{28, 49, 90, 90};
inline constexpr Rgba kCaretColor{0, 0, 0, 255};

// A point of a type-on-path frame's composed line space bent onto the path
// (moved off it along the normal by its distance from the line that lies on
// the path), through the frame's transform onto the canvas and then onto the
// screen. A path without segments leaves the point as composed.
ScreenPoint path_text_point_to_screen(const ViewTransform& t, const Transform& frame,
                                      const compose::TypeOnPathGeometry& path, Point p);

// The number of pieces a quad of `width` points along a path is cut into:
// one per two points, 1 to 2000.
std::size_t path_piece_count(double width);

// The affine mapping of canvas points onto screen points the view makes
// (its quarter turn included).
Transform canvas_to_screen_transform(const ViewTransform& t);

// What the overlay reads besides the document: the text selection or the
// cell selection of the active tab, the length of the text an input method
// is composing at the caret (0 for none), the identity of the tab's
// document snapshot and its generation (for the picture's key), and the
// interface clock.
struct TextSelectionInput {
  std::optional<engine::TextCaret> text;
  std::optional<engine::CellSelection> cells;
  std::size_t composition = 0;
  std::uint64_t document = 0;
  const void* snapshot = nullptr;
  std::uint64_t generation = 0;
  double time_seconds = 0;
};

// The inverse-video picture: premultiplied RGBA `pixels` (empty when the
// picture of `key` is the one already kept) for the pixel-aligned screen
// rectangle `rect`.
struct InverseVideo {
  std::uint64_t key = 0;
  images::Pixmap pixels;
  ScreenRect rect;
};

struct TextSelectionPaint {
  // The caret's two screen points, also while it blinks off; the input
  // method's window is placed by them.
  std::optional<CaretLine> caret;
  // The screen bounds of the frame that holds the caret, or the focus of
  // a selected range.
  std::optional<ScreenRect> caret_frame;
  std::optional<InverseVideo> inverse;
};

// Draws the overlay; `kept_key` is the key of the inverse-video picture
// kept from an earlier frame, whose pixels are then not made again.
TextSelectionPaint paint_text_selection(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                        std::span<const engine::SpreadPlacement> placements,
                                        compose::CompositionCache* cache, const TextSelectionInput& input,
                                        std::optional<std::uint64_t> kept_key);

}  // namespace qw::desktop
