#pragma once
// The page renderer: turns spreads of a document into premultiplied RGBA.
// A `PageRenderer` is long-lived (the canvas keeps one for its whole life)
// and owns what outlives one rasterisation: the worker threads, the recorded
// drawing reused between pictures of the same size, the text drawing's line
// map and the counters of the last picture.
//
// Drawing records the spreads into a display list on the calling thread and
// then rasterises it in tiles on the worker threads; the picture is the same
// byte for byte whatever the number of workers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/render/display_list.hpp"
#include "qw/render/paint_params.hpp"
#include "qw/render/rasterizer.hpp"
#include "qw/render/render_options.hpp"

namespace qw::render {

// Pictures larger than this a side are drawn at this size.
inline constexpr std::uint32_t kMaxRenderSide = 65024;
// `render_page_to_pixmap` refuses pictures above this many pixels.
inline constexpr std::uint64_t kMaxPagePixels = 536870912;
// Frames composed through CMYK plates are kept only up to this size.
inline constexpr std::uint64_t kMaxKeptFramePixels = 16777216;

// One spread of a rasterisation and where it goes: `placement` maps the
// spread's own coordinates (points, y downwards) into the drawing space of
// the call.
struct RenderTarget {
  doc::SpreadRef spread;
  Transform placement;
  bool operator==(const RenderTarget&) const = default;
};

// Whether an item is drawn as a parent-page item and, if so, on which page
// (absolute index among the pages of the document spreads).
struct ParentInstance {
  bool parent = false;
  std::uint64_t page_index = 0;
  bool operator==(const ParentInstance&) const = default;
};

// Composes a story for drawing, as the composition cache does; the
// parent-page instance gives the page whose numbers the text shows, and
// `frame` the frame item to be drawn: a composition that stops after that
// frame (ComposedStory::partial) serves the drawing.
using StoryComposer = std::function<compose::ComposedStoryRef(
    const doc::Document& document, StoryId story, const ParentInstance& instance, std::uint64_t frame)>;

// Composition afresh, without a cache.
StoryComposer uncached_story_composer();
// Composition through `cache`, which must outlive the composer.
StoryComposer cached_story_composer(compose::CompositionCache& cache);

// The parameters of drawing one spread, built by `rasterize_page`: what
// every drawing routine is given (document, options, drawing modes, spread
// to pixel transform, visible box, device pixel, picture size), the story
// composer and whether the rasteriser uses worker threads.
struct PageDrawParams {
  PaintParams paint;
  const StoryComposer* composer = nullptr;
  bool threaded = false;

  const doc::Document& document() const { return *paint.doc; }
  const RenderOptions& options() const { return *paint.options; }
};

// The kept pixels of the last costly render (render_memo.hpp).
struct RenderMemo;
class TextOutlineCache;

class PageRenderer {
 public:
  struct StoryKey {
    StoryId story;
    bool parent = false;
    std::uint64_t page_index = 0;  // 0 unless `parent`
    auto operator<=>(const StoryKey&) const = default;
  };

  PageRenderer();
  // With that many worker threads (0: drawing on the calling thread alone).
  explicit PageRenderer(std::uint16_t workers);
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // The last costly render with all its inputs, answered again unchanged.
  std::shared_ptr<const RenderMemo> last_frame;
  // The display list of the previous rasterisation, reused (its storage
  // kept) while size and worker count stay the same.
  struct KeptContext {
    DisplayList list;
    std::uint32_t width = 0, height = 0;
    std::uint16_t workers = 0;
  };
  std::optional<KeptContext> kept_context;
  // The outlines of composed text, kept from one rasterisation to the next.
  std::shared_ptr<TextOutlineCache> text_lines;
  // The stories composed during the current rasterisation.
  std::map<StoryKey, compose::ComposedStoryRef> stories;

  std::uint64_t full_rasterisations = 0;
  std::uint64_t items_drawn = 0;
  std::uint64_t glyphs_drawn = 0;
  std::uint64_t last_time_us = 0;
  std::uint16_t worker_count = 0;
  // Set by spread drawing when it composed a spread through CMYK plates.
  bool keep_frame = false;
  // The storage of a picture its caller is done with (`recycle_picture`),
  // taken by the next picture that fits in it.
  images::PixelBytes spare_pixels;

  RasterWorkers& workers() { return *workers_; }

 private:
  std::unique_ptr<RasterWorkers> workers_;
};

// Gives the renderer back the storage of a picture it drew, once the caller
// has shown or copied it: the next picture as large or smaller is drawn
// into it instead of into fresh memory. The renderer keeps the larger of
// that and the storage it holds already.
void recycle_picture(PageRenderer& renderer, images::Pixmap&& picture);

// A renderer with nothing kept and the worker count of
// `read_render_thread_count`.
std::unique_ptr<PageRenderer> create_page_renderer();
// A renderer with `workers` worker threads: several pictures drawn side by
// side each take a renderer drawing on its own thread.
std::unique_ptr<PageRenderer> create_page_renderer(std::uint16_t workers);

// QUIREWRIGHT_RENDER_THREADS when it holds an unsigned 16-bit decimal number
// (one leading "+" allowed), else min(processors − 1, 8), else 0, where the
// processors are those the process may run on (usable_cores).
std::uint16_t read_render_thread_count();
// The rule above on the variable's value (none when unset).
std::uint16_t parse_render_thread_count(std::optional<std::string_view> value,
                                        unsigned available_parallelism);

// Draws `targets` into a width × height picture (each side raised to 1 and
// lowered to 65024); `transform` maps the drawing space into pixels.
// Never fails: targets out of range are skipped.
images::Pixmap rasterize_page(PageRenderer& renderer, const doc::Document& document,
                              const StoryComposer& composer, std::span<const RenderTarget> targets,
                              std::uint32_t width, std::uint32_t height, const Transform& transform,
                              const RenderOptions& options);

// Draws page `page_index` (counted over the document spreads from 0), with
// its bleed when asked, at `scale` pixels per point on white. None for a
// page that does not exist or a picture over the size limits (logged).
std::optional<images::Pixmap> render_page_to_pixmap(PageRenderer& renderer,
                                                    const doc::Document& document,
                                                    const StoryComposer& composer,
                                                    std::size_t page_index, bool with_bleed,
                                                    double scale, const RenderOptions& options);

}  // namespace qw::render
