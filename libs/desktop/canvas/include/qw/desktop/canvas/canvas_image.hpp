#pragma once
#include <string>
// The page image of the canvas: the spreads in view (and a margin of up to
// a quarter view on each side) drawn into one texture, redrawn where an
// edit changed them when the zoom stays, drawn again when the view leaves
// it or the zoom changes, and shown stretched at its true place meanwhile.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "qw/color/proof.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/render_worker.hpp"
#include "qw/images/image.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/tool.hpp"
#include "qw/render/changed_regions.hpp"
#include "qw/render/drawing_caches.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

inline constexpr const char* kCanvasTexture = "canvas";
// The page image's texture of the view in use: the main view's is
// kCanvasTexture, the second view's (the split view's right pane) another,
// so the two panes never draw each other's picture.
inline std::string canvas_texture_name(std::uint8_t view) {
  return view == 0 ? std::string(kCanvasTexture) : std::string(kCanvasTexture) + ":second";
}
// The largest texture side every OpenGL 3.3 driver takes: used when the
// driver does not say.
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

// What the frame does with the image: nothing, a redraw of what an edit
// changed, a whole new image drawn on this thread, or one asked of the
// render worker while the old one is shown stretched.
enum class ImageAction : std::uint8_t { kUpToDate, kPartial, kFull, kWorker };
// `have_worker` says a render worker runs; without one every new image is
// drawn on this thread. Content changes, a switch between the document and
// the parent spreads and the first image are drawn on this thread, so an
// edit shows in the frame it was made; zooming and scrolling go to the
// worker.
ImageAction decide_image_action(const std::optional<RenderStamp>& displayed, const RenderStamp& current,
                                Point scroll, ScreenPoint view_size, bool have_texture, bool have_worker = false);

// A picture asked of the render worker and not answered yet.
struct PendingRender {
  RenderStamp stamp;
  std::shared_ptr<const doc::Document> snapshot;
  std::uint64_t sequence = 0;
  float pixel_scale = 1;
  render::DrawingCachesMark caches_mark;  // taken before it was asked for
};
// The pending picture will show the current content at the current zoom
// and hold the whole view: nothing more is asked.
bool pending_serves(const PendingRender& pending, const RenderStamp& current, Point scroll, ScreenPoint view_size);

// The canvas's record of the image on screen and of its render worker.
struct CanvasImage {
  std::optional<RenderStamp> displayed;
  std::shared_ptr<const doc::Document> displayed_snapshot;
  int texture_width = 0, texture_height = 0;
  float pixel_scale = 1;  // image pixels per screen point (lower when the view outgrows the texture)
  bool worker_started = false;  // tried once: a failed start leaves the canvas drawing here
  std::shared_ptr<RenderWorkerChannels> worker;  // shared: the record is kept in the widget store, which copies
  std::optional<PendingRender> pending;
  std::uint64_t requests = 0;           // pictures asked of the worker
  std::uint64_t interface_renders = 0;  // whole images drawn on the interface thread
  int largest_texture_side = 0;         // from the driver, asked once
  std::uint64_t redraw_seen = 0;        // the interface's redraw requests the image follows
  // The storage of the last picture uploaded, for the next to be drawn
  // into (by the worker or here) instead of fresh memory: kept while
  // pictures follow one another (see kSpareKept).
  images::PixelBytes spare;
  // The storage whose pixels the texture holds as the worker drew them,
  // kept as the spare (none once anything else went into the texture): a
  // picture the worker draws next from its rows is the texture moved.
  const std::uint8_t* texture_pixels = nullptr;
  std::optional<std::chrono::steady_clock::time_point> last_upload;
  // The drawing caches' mark taken before the image on screen was drawn
  // whole, and when what no drawing used since goes, once the view has
  // stood still (kCachesReleaseDelay after that image came).
  render::DrawingCachesMark caches_mark;
  std::optional<std::chrono::steady_clock::time_point> caches_release_due;
  std::uint64_t caches_releases = 0;
};
// A picture uploaded within this time of the one before keeps its storage
// for the next; storage kept this long after the last upload is let go.
// Zooming and scrolling draw pictures one after another, each a window's
// worth of memory (7.7 MB at 1600 × 1000) that a picture alone, the
// first of a document or one after a pause, never uses again.
inline constexpr std::chrono::milliseconds kSpareKept{1000};

// How long the view stands still before the drawing caches let go of what
// it does not show.
inline constexpr std::chrono::seconds kCachesReleaseDelay{4};

// What the upload does to a picture before it becomes the texture: the
// soft proof of the proof setup, and the red of pixels past an ink limit
// (none while a single plate is previewed).
struct UploadOptions {
  std::optional<color::ProofSetup> proof;
  std::optional<double> ink_limit;  // total ink, 4 = every ink at 100 %
  bool single_plate = false;
};
// The picture made ready for the texture: proofed, marked and scaled down
// (never up) so that its longer side is at most `largest_side`.
images::Pixmap prepare_canvas_upload(images::Pixmap picture, const UploadOptions& options, int largest_side);

// How the canvas's page image is drawn: pages on paper, the interface's
// display quality and tag markers, the preview screen modes for output,
// rich black, overprint and the separation plate previewed.
render::RenderOptions canvas_render_options(const AppState& state);

// The environment asks for every page image to be drawn on the interface
// thread (QUIREWRIGHT_SYNC_RENDER set, to any value).
bool synchronous_render_asked();

// Brings the image up to date for the active view: takes the worker's
// answer, redraws changed regions here, draws here or asks the worker for
// a new image; counts partial redraws and the render time into the state.
// With no document open, lets go of the image as let_go_of_canvas_image.
void update_canvas_image(AppState& state, uikit::Window& window, CanvasImage& image,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& view_frame);

// No document is shown (the last one was closed): the image of view
// `view` goes with everything it held (its texture, the document it
// showed, the storage kept for a next picture, an answer of the worker no
// one waits for), and the drawing caches let go at once of what no drawing
// uses now. Nothing more is done until an image is shown again.
void let_go_of_canvas_image(uikit::Window& window, CanvasImage& image, std::uint8_t view);

}  // namespace qw::desktop
