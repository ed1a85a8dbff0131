#include "qw/render/page_renderer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "opaque_picture.hpp"
#include "qw/base/cores.hpp"
#include "qw/base/log.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/render/render_memo.hpp"
#include "qw/color/proof.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/text_outlines.hpp"
#include "qw/render/transparency.hpp"
#include "qw/render/spread_draw.hpp"

namespace qw::render {
namespace {

constexpr std::string_view kLogTarget = "quirewright_render";
// Items on the pasteboard up to this far from the pages are drawn.
constexpr double kPasteboardReach = 2000;

std::uint64_t now_us() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Whether the box seen through `unplace` (the inverse of a spread's
// placement) meets `area` in the spread's space. Asked of every spread of a
// document for each picture, a thousand for a small patch of a book: an
// unrotated placement (a pure move or scale) maps the box's two sides
// apart, where the general case maps and orders its four corners; the two
// differ at most in the sign of a zero, which no comparison sees.
bool seen_through(const Box& box, const Transform& unplace, const Box& area) {
  if (unplace.b == 0 && unplace.c == 0 && std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
      std::isfinite(box.y1)) {
    // Each corner's coordinate as Transform::apply works it out: the zero
    // term of the other axis moves nothing.
    const double xa = unplace.a * box.x0 + unplace.c * box.y0 + unplace.e;
    const double xb = unplace.a * box.x1 + unplace.c * box.y0 + unplace.e;
    const double ya = unplace.b * box.x0 + unplace.d * box.y0 + unplace.f;
    const double yb = unplace.b * box.x0 + unplace.d * box.y1 + unplace.f;
    return Box{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)}.intersects(area);
  }
  return box.transformed(unplace).intersects(area);
}

std::uint32_t clamp_side(std::uint32_t v) {
  if (v == 0) return 1;
  return std::min(v, kMaxRenderSide);
}

// Converts the page areas of spreads whose transparency plates cannot
// reproduce through the proof of the CMYK working space.
void soft_proof_spreads(const doc::Document& document, std::span<const RenderTarget> targets,
                        const Transform& transform, const RenderOptions& options, images::Pixmap& pixels) {
  color::ProofSetup proof;
  proof.target.value = color::ProofTarget::WorkingCmyk{};
  for (const RenderTarget& target : targets) {
    const doc::Spread* spread = doc::spread_by_ref(document, target.spread);
    if (spread == nullptr ||
        spread_transparency_class(document, target.spread, options) != TransparencyClass::CannotComposite)
      continue;
    const Box px = doc::spread_pages_bounds(*spread).transformed(target.placement.then(transform));
    if (!std::isfinite(px.x0) || !std::isfinite(px.y0) || !std::isfinite(px.x1) || !std::isfinite(px.y1)) continue;
    const auto clampi = [](double v, std::uint32_t hi) {
      return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    const std::uint32_t x0 = clampi(std::floor(px.x0), pixels.width), x1 = clampi(std::ceil(px.x1), pixels.width);
    const std::uint32_t y0 = clampi(std::floor(px.y0), pixels.height), y1 = clampi(std::ceil(px.y1), pixels.height);
    if (x1 <= x0) continue;
    for (std::uint32_t y = y0; y < y1; ++y) {
      std::uint8_t* row = pixels.pixels.data() + (std::size_t{y} * pixels.width + x0) * 4;
      images::soft_proof_image(std::span(row, std::size_t{x1 - x0} * 4), proof);
    }
  }
}

// The outlines of text are shared by the renderers alive at once: one made
// while another lives (a thumbnail, a page export or a second window beside
// the canvas) finds the frames the other outlined instead of outlining
// them again. They go with the last of those renderers.
std::shared_ptr<TextOutlineCache> shared_text_outlines() {
  static std::mutex mutex;
  static std::weak_ptr<TextOutlineCache> shared;
  std::lock_guard lock(mutex);
  std::shared_ptr<TextOutlineCache> cache = shared.lock();
  if (!cache) {
    cache = std::make_shared<TextOutlineCache>();
    shared = cache;
  }
  return cache;
}

}  // namespace

PageRenderer::PageRenderer() : PageRenderer(read_render_thread_count()) {}
PageRenderer::PageRenderer(std::uint16_t workers)
    : text_lines(shared_text_outlines()),
      worker_count(workers),
      workers_(std::make_unique<RasterWorkers>(worker_count)) {}
PageRenderer::~PageRenderer() = default;

std::unique_ptr<PageRenderer> create_page_renderer() { return std::make_unique<PageRenderer>(); }
std::unique_ptr<PageRenderer> create_page_renderer(std::uint16_t workers) {
  return std::make_unique<PageRenderer>(workers);
}

std::uint16_t parse_render_thread_count(std::optional<std::string_view> value,
                                        unsigned available_parallelism) {
  if (value) {
    std::string_view v = *value;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    bool digits = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
      std::uint32_t n = 0;
      for (char c : v) {
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
        if (n > 65535) break;
      }
      if (n <= 65535) return static_cast<std::uint16_t>(n);
    }
  }
  if (available_parallelism == 0) return 0;
  return static_cast<std::uint16_t>(std::min(available_parallelism - 1, 8u));
}

std::uint16_t read_render_thread_count() {
  const char* env = std::getenv("QUIREWRIGHT_RENDER_THREADS");
  std::optional<std::string_view> value;
  if (env != nullptr) value = std::string_view(env);
  return parse_render_thread_count(value, usable_cores());
}

void recycle_picture(PageRenderer& renderer, images::Pixmap&& picture) {
  if (picture.pixels.capacity() > renderer.spare_pixels.capacity()) renderer.spare_pixels = std::move(picture.pixels);
  picture = {};
}

StoryComposer cached_story_composer(compose::CompositionCache& cache) {
  return [&cache](const doc::Document& document, StoryId story, const ParentInstance& instance, std::uint64_t frame) {
    if (instance.parent) return compose::compose_story_cached(cache, document, story, instance.page_index);
    return compose::compose_story_through(cache, document, story, frame);
  };
}

StoryComposer uncached_story_composer() {
  return [](const doc::Document& document, StoryId story, const ParentInstance& instance, std::uint64_t) {
    compose::ComposeOptions options;
    options.page_given = instance.parent;
    options.page_index = instance.page_index;
    return std::make_shared<const compose::ComposedStory>(compose::compose_story(document, story, options));
  };
}

images::Pixmap rasterize_page(PageRenderer& renderer, const doc::Document& document,
                              const StoryComposer& composer, std::span<const RenderTarget> targets,
                              std::uint32_t width, std::uint32_t height, const Transform& transform,
                              const RenderOptions& options) {
  const std::uint64_t first_start = now_us();
  // Every story drawn is composed from this one snapshot.
  const doc::SnapshotScope still(document);
  // A request that repeats the last costly render is answered from its memo.
  if (renderer.last_frame && render_memo_matches(*renderer.last_frame, document, targets, options, width, height,
                                                 transform, renderer.worker_count)) {
    images::Pixmap copy = renderer.last_frame->pixels;
    renderer.items_drawn = renderer.last_frame->stats.items_drawn;
    renderer.glyphs_drawn = renderer.last_frame->stats.glyphs_drawn;
    renderer.last_time_us = now_us() - first_start;
    return copy;
  }
  renderer.last_frame.reset();
  renderer.keep_frame = false;
  const std::uint64_t start = now_us();

  width = clamp_side(width);
  height = clamp_side(height);

  // The recorded drawing of the last picture keeps its storage for this one.
  DisplayList list;
  if (renderer.kept_context && renderer.kept_context->width == width &&
      renderer.kept_context->height == height && renderer.kept_context->workers == renderer.worker_count) {
    list = std::move(renderer.kept_context->list);
    list.clear();
  }
  renderer.kept_context.reset();

  renderer.items_drawn = 0;
  renderer.glyphs_drawn = 0;
  renderer.last_time_us = 0;
  renderer.stories.clear();
  ++renderer.full_rasterisations;
  renderer.text_lines->next_generation();

  if (options.background) {
    const auto& bg = *options.background;
    list.fill_rect({0, 0, static_cast<double>(width), static_cast<double>(height)}, Transform{},
                   Paint::solid({bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, bg[3] / 255.0f}));
  }

  const Box image{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const std::optional<Transform> inverse = transform.invert();

  if (inverse) {
    const Box visible = image.transformed(*inverse);
    for (const RenderTarget& target : targets) {
      const doc::Spread* spread = doc::spread_by_ref(document, target.spread);
      if (spread == nullptr) continue;
      const std::optional<Transform> unplace = target.placement.invert();
      if (!unplace) continue;
      if (!seen_through(visible, *unplace, doc::spread_pages_bounds(*spread).expanded(kPasteboardReach))) continue;
      PageDrawParams params;
      params.paint = make_paint_params(document, options, target.placement.then(transform),
                                       static_cast<int>(width), static_cast<int>(height));
      params.composer = &composer;
      params.threaded = renderer.worker_count != 0;
      draw_spread(renderer, list, params, target.spread);
    }
  }
  while (list.open_layers() > 0) list.pop_layer();  // every layer is closed before rasterising

  // An opaque background is the first fill: it sets every byte (of a
  // picture that has any: an empty one is made a pixel large).
  const bool covered = options.background && (*options.background)[3] == 255 && width > 0 && height > 0;
  images::Pixmap pixels =
      covered ? rasterize_over_opaque_fill(list, width, height, renderer.workers(), &renderer.spare_pixels)
              : rasterize_display_list(list, width, height, renderer.workers(), &renderer.spare_pixels);

  if (!targets.empty() && options.cmyk_blend && document.settings.blend_space == doc::BlendSpace::kCmyk &&
      !options.plate_mode)
    soft_proof_spreads(document, targets, transform, options, pixels);

  // Made whole and moved in: clang takes the record as not default-made
  // while its enclosing class is being read, so emplace() does not build.
  renderer.kept_context = PageRenderer::KeptContext{std::move(list), width, height, renderer.worker_count};
  renderer.stories.clear();
  renderer.last_time_us = now_us() - start;
  if (render_memo_worth_keeping(width, height, renderer.keep_frame))
    renderer.last_frame = std::make_shared<const RenderMemo>(
        build_render_memo(document, targets, options, pixels, transform,
                          {renderer.items_drawn, renderer.glyphs_drawn, renderer.last_time_us}, renderer.worker_count));
  renderer.last_time_us = now_us() - first_start;
  return pixels;
}

std::optional<images::Pixmap> render_page_to_pixmap(PageRenderer& renderer, const doc::Document& document,
                                                    const StoryComposer& composer, std::size_t page_index,
                                                    bool with_bleed, double scale,
                                                    const RenderOptions& options) {
  std::size_t rest = page_index;
  std::optional<std::size_t> spread_index;
  const doc::Page* page = nullptr;
  for (std::size_t i = 0; i < document.spreads.size(); ++i) {
    const doc::Spread& s = *document.spreads[i];
    if (rest < s.pages.size()) {
      spread_index = i;
      page = &s.pages[rest];
      break;
    }
    rest -= s.pages.size();
  }
  if (!spread_index) return std::nullopt;

  double left = page->x, right = page->x + page->width, top = 0, bottom = page->height;
  if (with_bleed) {
    const doc::PageInsets& bleed = document.settings.bleed;
    top = -bleed.top;
    bottom = page->height + bleed.bottom;
    if (page->side == doc::PageSide::kLeft) {
      left -= bleed.outside;
      right += bleed.inside;
    } else {
      left -= bleed.inside;
      right += bleed.outside;
    }
  }
  auto pixels_of = [](double v) {
    double r = std::round(v);  // half away from zero
    if (!(r >= 1)) r = 1;      // NaN too
    return static_cast<std::uint64_t>(std::min(r, 4294967295.0));
  };
  const std::uint64_t width = pixels_of((right - left) * scale);
  const std::uint64_t height = pixels_of((bottom - top) * scale);
  if (width > kMaxRenderSide || height > kMaxRenderSide || width * height > kMaxPagePixels) {
    log::warn(kLogTarget, "page {} at {} px/pt would be {}×{} pixels: too large to render", page_index,
              scale, width, height);
    return std::nullopt;
  }
  const Transform transform{scale, 0, 0, scale, -scale * left, -scale * top};
  RenderOptions white = options;
  white.background = std::array<std::uint8_t, 4>{255, 255, 255, 255};
  const RenderTarget target{doc::SpreadRef::doc(*spread_index), Transform{}};
  return rasterize_page(renderer, document, composer, std::span(&target, 1), static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height), transform, white);
}

}  // namespace qw::render
