#pragma once
// The page image of the canvas: the spreads in view (and a margin of up to
// a quarter view on each side) drawn into one texture, redrawn where an
// edit changed them when the zoom stays, drawn again when the view leaves
// it or the zoom changes, and shown stretched at its true place meanwhile.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/tool.hpp"
#include "qw/render/changed_regions.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

inline constexpr const char* kCanvasTexture = "canvas";
// The largest texture side every OpenGL 3.3 driver takes.
inline constexpr int kLargestTextureSide = 8192;

// What a page image shows.
struct RenderStamp {
  Point origin;        // document point at the image's top left
  double zoom = 1;
  ScreenPoint size;    // screen points, before the pixel scale
  std::uint64_t document = 0;
  const void* snapshot = nullptr;  // identity of the document record drawn
  std::uint64_t generation = 0;
  bool preview = false;
  bool parents = false;
  bool operator==(const RenderStamp&) const = default;
};

// The area an image of the view covers: the view and up to a quarter of it
// on each side, never more than the largest texture side allows. Its edges
// fall on whole screen pixels (the view's top left is at `screen_origin`),
// so the image is shown pixel for pixel.
struct RenderArea {
  Point origin;      // document points
  ScreenPoint size;  // screen points
  bool operator==(const RenderArea&) const = default;
};
RenderArea render_area(Point scroll, double zoom, ScreenPoint screen_origin, ScreenPoint view_size, float pixel_scale,
                       int max_texture_side);

// Whether the image holds the whole view (to half a screen point).
bool stamp_covers(const RenderStamp& stamp, Point scroll, double zoom, ScreenPoint view_size);

// The texture pixels that changed regions touch (each widened by a pixel),
// clamped to the texture; none when nothing inside it changed.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelBox&) const = default;
};
std::optional<PixelBox> changed_pixel_box(std::span<const render::ChangedRegion> regions,
                                          std::span<const engine::SpreadPlacement> placements,
                                          const RenderStamp& stamp, float pixel_scale, int texture_width,
                                          int texture_height);

// What the frame does with the image.
enum class ImageAction : std::uint8_t { kUpToDate, kPartial, kFull };
ImageAction decide_image_action(const std::optional<RenderStamp>& displayed, const RenderStamp& current,
                                Point scroll, ScreenPoint view_size, bool have_texture);

// The canvas's record of the image on screen.
struct CanvasImage {
  std::optional<RenderStamp> displayed;
  std::shared_ptr<const doc::Document> displayed_snapshot;
  int texture_width = 0, texture_height = 0;
  float pixel_scale = 1;  // image pixels per screen point (lower when the view outgrows the texture)
};

// Brings the image up to date for the active view (on this thread) and
// counts partial redraws and the render time into the state.
void update_canvas_image(AppState& state, uikit::Window& window, CanvasImage& image,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& view_frame);

}  // namespace qw::desktop
