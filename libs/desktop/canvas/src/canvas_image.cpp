#include "qw/desktop/canvas/canvas_image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr double kSameZoom = 1e-9;

// The renderer's rule for a picture's side.
constexpr std::uint32_t kMaxPictureSide = 65024;

render::RenderOptions canvas_render_options(const AppState& state) {
  render::RenderOptions options;
  options.paper = true;
  options.rich_black = state.engine.prefs.rich_black_output;
  bool preview = state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  options.output = preview;
  return options;
}

std::vector<render::RenderTarget> targets_of(std::span<const engine::SpreadPlacement> placements) {
  std::vector<render::RenderTarget> targets;
  targets.reserve(placements.size());
  for (const engine::SpreadPlacement& p : placements) targets.push_back({p.spread, p.transform});
  return targets;
}

}  // namespace

RenderArea render_area(Point scroll, double zoom, ScreenPoint screen_origin, ScreenPoint view_size, float pixel_scale,
                       int max_texture_side) {
  double s = std::max(static_cast<double>(pixel_scale), 0.01);
  auto margin = [&](double v) { return std::max(0.0, std::min(0.25 * v, (max_texture_side / s - v) / 2)); };
  // Per axis: the image's first and last screen pixels.
  auto span = [&](double start, double v) {
    double m = margin(v);
    double first = std::ceil((start - m) * s - 1e-6) / s;
    double last = std::floor((start + v + m) * s + 1e-6) / s;
    if (last <= first) last = first + 1 / s;
    return std::pair{start - first, last - first};
  };
  auto [mx, wx] = span(screen_origin.x, view_size.x);
  auto [my, wy] = span(screen_origin.y, view_size.y);
  return {{scroll.x - mx / zoom, scroll.y - my / zoom}, {static_cast<float>(wx), static_cast<float>(wy)}};
}

bool stamp_covers(const RenderStamp& stamp, Point scroll, double zoom, ScreenPoint view_size) {
  // Everything in screen points at the stamp's zoom.
  double z = stamp.zoom;
  double left = (scroll.x - stamp.origin.x) * z, top = (scroll.y - stamp.origin.y) * z;
  double right = left + view_size.x * z / zoom, bottom = top + view_size.y * z / zoom;
  return left >= -0.5 && top >= -0.5 && right <= stamp.size.x + 0.5 && bottom <= stamp.size.y + 0.5;
}

std::optional<PixelBox> changed_pixel_box(std::span<const render::ChangedRegion> regions,
                                          std::span<const engine::SpreadPlacement> placements,
                                          const RenderStamp& stamp, float pixel_scale, int texture_width,
                                          int texture_height) {
  double k = stamp.zoom * pixel_scale;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const render::ChangedRegion& r : regions) {
    auto placement = std::find_if(placements.begin(), placements.end(), [&](const engine::SpreadPlacement& p) {
      return p.spread.kind == r.kind && p.spread.index == r.index;
    });
    if (placement == placements.end()) continue;  // a spread not shown
    Box canvas = Box{r.x0, r.y0, r.x1, r.y1}.transformed(placement->transform);
    double a = std::floor((canvas.x0 - stamp.origin.x) * k) - 1, b = std::floor((canvas.y0 - stamp.origin.y) * k) - 1;
    double c = std::ceil((canvas.x1 - stamp.origin.x) * k) + 1, d = std::ceil((canvas.y1 - stamp.origin.y) * k) + 1;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return PixelBox{0, 0, texture_width, texture_height};
    x0 = std::min(x0, a);
    y0 = std::min(y0, b);
    x1 = std::max(x1, c);
    y1 = std::max(y1, d);
  }
  x0 = std::max(x0, 0.0);
  y0 = std::max(y0, 0.0);
  x1 = std::min(x1, static_cast<double>(texture_width));
  y1 = std::min(y1, static_cast<double>(texture_height));
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return PixelBox{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

ImageAction decide_image_action(const std::optional<RenderStamp>& displayed, const RenderStamp& current,
                                Point scroll, ScreenPoint view_size, bool have_texture) {
  if (!displayed || !have_texture || displayed->parents != current.parents) return ImageAction::kFull;
  bool same_zoom = std::abs(displayed->zoom - current.zoom) <= kSameZoom;
  bool same_content = displayed->document == current.document && displayed->snapshot == current.snapshot &&
                      displayed->generation == current.generation && displayed->preview == current.preview;
  bool covers = stamp_covers(*displayed, scroll, current.zoom, view_size);
  if (same_zoom && same_content && covers) return ImageAction::kUpToDate;
  if (same_zoom && !same_content && covers && displayed->document == current.document &&
      displayed->preview == current.preview)
    return ImageAction::kPartial;
  return ImageAction::kFull;
}

void update_canvas_image(AppState& state, uikit::Window& window, CanvasImage& image,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& view_frame) {
  const engine::DocumentSlot* shown = active_document_slot(state);
  if (!shown) return;
  const engine::DocumentSlot& slot = *shown;
  const CanvasView* view = active_view(state);
  if (!view) return;
  float s = std::max(window.pixels_per_point(), 0.01f);
  ScreenPoint view_size{view_frame.width(), view_frame.height()};
  bool preview = state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  RenderStamp current{view->origin, view->zoom, view_size, slot.uid, slot.document.get(), slot.generation, preview,
                      slot.show_parents};
  bool have_texture = window.textures().contains(kCanvasTexture);
  ImageAction action = decide_image_action(image.displayed, current, view->origin, view_size, have_texture);
  if (action == ImageAction::kUpToDate) return;
  if (!state.renderer) state.renderer = render::create_page_renderer();
  compose::CompositionCache* cache = engine::composition_cache_of(state.engine);
  render::StoryComposer composer = cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  render::RenderOptions options = canvas_render_options(state);
  std::vector<render::RenderTarget> targets = targets_of(placements);
  auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  };

  if (action == ImageAction::kPartial && image.displayed_snapshot) {
    std::optional<std::vector<render::ChangedRegion>> changed =
        render::compute_changed_regions(*image.displayed_snapshot, *slot.document, cache);
    if (changed) {
      RenderStamp& shown = *image.displayed;
      std::optional<PixelBox> box =
          changed_pixel_box(*changed, placements, shown, image.pixel_scale, image.texture_width, image.texture_height);
      auto record = [&] {
        shown.document = current.document;
        shown.snapshot = current.snapshot;
        shown.generation = current.generation;
        shown.preview = current.preview;
        image.displayed_snapshot = slot.document;
      };
      if (!box) {
        record();
        return;
      }
      double texture_pixels = static_cast<double>(image.texture_width) * image.texture_height;
      if (static_cast<double>(box->width) * box->height <= texture_pixels / 2) {
        double k = shown.zoom * image.pixel_scale;
        Transform to_pixels = Transform::translate(-shown.origin.x, -shown.origin.y)
                                  .then(Transform::scale(k, k))
                                  .then(Transform::translate(-box->x, -box->y));
        images::Pixmap patch = render::rasterize_page(*state.renderer, *slot.document, composer, targets,
                                                      static_cast<std::uint32_t>(box->width),
                                                      static_cast<std::uint32_t>(box->height), to_pixels, options);
        if (patch.width == static_cast<std::uint32_t>(box->width) &&
            patch.height == static_cast<std::uint32_t>(box->height) &&
            window.textures().update(kCanvasTexture, box->x, box->y, box->width, box->height, patch.pixels.data())) {
          record();
          ++state.canvas_patches;
          state.render_ms = elapsed();
          return;
        }
      }
    }
  }

  RenderArea area = render_area(view->origin, view->zoom, {view_frame.x0, view_frame.y0}, view_size, s, kLargestTextureSide);
  // A view larger than the largest texture is drawn at fewer pixels.
  float largest = std::max(area.size.x, area.size.y) * s;
  float scale = largest > kLargestTextureSide ? s * kLargestTextureSide / largest : s;
  auto side = [&](float points) {
    float limit = static_cast<float>(std::min<std::uint32_t>(kMaxPictureSide, kLargestTextureSide));
    return static_cast<std::uint32_t>(std::clamp(std::round(points * scale), 1.0f, limit));
  };
  std::uint32_t w = side(area.size.x), h = side(area.size.y);
  double k = view->zoom * scale;
  Transform to_pixels = Transform::translate(-area.origin.x, -area.origin.y).then(Transform::scale(k, k));
  images::Pixmap picture =
      render::rasterize_page(*state.renderer, *slot.document, composer, targets, w, h, to_pixels, options);
  if (!window.textures().set(kCanvasTexture, static_cast<int>(picture.width), static_cast<int>(picture.height),
                             picture.pixels.data()))
    return;
  image.texture_width = static_cast<int>(picture.width);
  image.texture_height = static_cast<int>(picture.height);
  image.pixel_scale = scale;
  image.displayed = RenderStamp{area.origin, view->zoom, area.size, current.document, current.snapshot,
                                current.generation, current.preview, current.parents};
  image.displayed_snapshot = slot.document;
  state.render_ms = elapsed();
}

}  // namespace qw::desktop
