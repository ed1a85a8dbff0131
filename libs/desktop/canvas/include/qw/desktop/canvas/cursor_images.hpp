#pragma once
// The pointer shapes over the canvas. Some tools' shapes (the arrows, the
// rotation arrow, the pens) are the program's own small vector drawings,
// rendered at the screen's real pixel density into colour cursors; every
// other kind, and every kind on a screen the drawing cannot serve, shows
// the nearest system cursor.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

#include "qw/uikit/window.hpp"

namespace qw::desktop {

// The cursor kinds the tools report, 0 to 26.
using CursorKind = std::uint8_t;
inline constexpr CursorKind kCursorKindCount = 27;

// A rendered cursor (the toolkit's colour cursor image).
using CursorImage = uikit::CursorImage;

// Rendered cursors by kind and scale; emptied when it reaches 128 entries.
struct CursorCache {
  struct Entry {
    float scale = 0;
    CursorKind kind = 0;
    CursorImage image;
  };
  std::vector<Entry> entries;
};
inline constexpr std::size_t kCursorCacheLimit = 128;

// The system cursor that stands for a kind (also behind a custom image).
uikit::Cursor system_cursor_for_kind(CursorKind kind);

// The kind's image at `scale` pixels per point: from the cache when the
// same kind and exactly the same scale were rendered before, else drawn
// now and added. None for a kind without a drawing, a scale that is not a
// normal positive number, or a drawing wider or taller than 256 pixels.
std::optional<CursorImage> render_cursor_image(CursorCache& cache, CursorKind kind, float scale);

// The pixels per point of the screen itself, independent of the
// interface's zoom: the window's pixels per point over its zoom factor,
// the divisor at least 0.01.
float cursor_scale(float pixels_per_point, float zoom_factor);

// Gives the window this frame's custom cursor for the kind (its image, or
// none) and returns the kind's system cursor.
uikit::Cursor set_canvas_cursor(uikit::Window& window, CursorCache& cache, CursorKind kind);

// ---- The rasteriser under the images, for tests ----

// A vertex of the tessellated drawing: position in pixels and a straight
// 8-bit RGBA colour.
struct RasterVertex {
  ImVec2 pos;
  ImU32 color = 0;
};

// Composites the triangles (index triples), in order, over a zeroed
// premultiplied float buffer of width × height: each pixel whose centre
// lies inside a triangle gets the barycentric blend of its vertices'
// premultiplied colours laid over it. A centre exactly on an edge belongs
// to one side only, by the edge's direction, so a centre on the edge two
// triangles share is drawn once; triangles of (nearly) no area are skipped.
// `on_pixel`, when given, is told of every pixel a triangle draws.
std::vector<std::array<float, 4>> rasterize_triangles(std::span<const RasterVertex> vertices,
                                                      std::span<const std::uint32_t> indices, int width, int height,
                                                      void (*on_pixel)(void*, int x, int y) = nullptr,
                                                      void* context = nullptr);

}  // namespace qw::desktop
