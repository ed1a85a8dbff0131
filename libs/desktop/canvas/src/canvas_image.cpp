#include "qw/desktop/canvas/canvas_image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <malloc.h>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr double kSameZoom = 1e-9;

// The renderer's rule for a picture's side.
constexpr std::uint32_t kMaxPictureSide = 65024;

render::DisplayQuality render_quality(DisplayQuality quality) {
  switch (quality) {
    case DisplayQuality::fast: return render::DisplayQuality::kFast;
    case DisplayQuality::typical: return render::DisplayQuality::kTypical;
    case DisplayQuality::high: return render::DisplayQuality::kHigh;
  }
  return render::DisplayQuality::kHigh;
}

}  // namespace

render::RenderOptions canvas_render_options(const AppState& state) {
  render::RenderOptions options;
  options.paper = true;
  // Fast shows placed graphics as grey boxes without effects, typical at
  // most one image pixel per screen pixel, high at full resolution.
  options.quality = render_quality(state.ui.display_quality);
  options.show_tag_markers = state.ui.tag_markers;
  options.rich_black = state.engine.prefs.rich_black_output;
  bool preview = state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  options.output = preview;
  options.overprint_preview = state.ui.overprint_preview;
  if (state.transients.separation_plate) {
    options.plate_mode = true;
    options.plate = *state.transients.separation_plate;
  }
  return options;
}

namespace {

// Stories composed through the engine's composition cache, which the
// composer keeps alive: the worker may still draw after the interface has
// gone.
render::StoryComposer canvas_story_composer(const AppState& state) {
  compose::CompositionCacheRef cache = state.engine.composition_cache;
  if (!cache) return render::uncached_story_composer();
  return [cache, composer = render::cached_story_composer(*cache)](const doc::Document& document, StoryId story,
                                                                   const render::ParentInstance& instance,
                                                                   std::uint64_t frame) {
    return composer(document, story, instance, frame);
  };
}

// What the drawing caches hold that no drawing used since `mark` goes, and
// the memory the allocator kept of it (the pools of small records masks
// and conversions leave) goes back to the system.
void release_drawing_memory(const render::DrawingCachesMark& mark) {
  render::release_drawing_caches_unused_since(mark);
  malloc_trim(0);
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
                                Point scroll, ScreenPoint view_size, bool have_texture, bool have_worker) {
  if (!displayed || !have_texture || displayed->parents != current.parents) return ImageAction::kFull;
  bool same_zoom = std::abs(displayed->zoom - current.zoom) <= kSameZoom;
  bool same_content = displayed->document == current.document && displayed->snapshot == current.snapshot &&
                      displayed->generation == current.generation && displayed->preview == current.preview;
  bool covers = stamp_covers(*displayed, scroll, current.zoom, view_size);
  if (same_zoom && same_content && covers) return ImageAction::kUpToDate;
  if (same_zoom && !same_content && covers && displayed->document == current.document &&
      displayed->preview == current.preview)
    return ImageAction::kPartial;
  if (!have_worker || (same_zoom && !same_content)) return ImageAction::kFull;
  return ImageAction::kWorker;
}

bool pending_serves(const PendingRender& pending, const RenderStamp& current, Point scroll, ScreenPoint view_size) {
  const RenderStamp& p = pending.stamp;
  return p.parents == current.parents && p.document == current.document && p.snapshot == current.snapshot &&
         p.generation == current.generation && p.preview == current.preview &&
         std::abs(p.zoom - current.zoom) <= kSameZoom && stamp_covers(p, scroll, current.zoom, view_size);
}

images::Pixmap prepare_canvas_upload(images::Pixmap picture, const UploadOptions& options, int largest_side) {
  if (options.proof) images::soft_proof_image(picture.pixels, *options.proof);
  if (options.ink_limit && !options.single_plate)
    images::mark_ink_limit(picture.pixels, *options.ink_limit);
  std::uint32_t side = static_cast<std::uint32_t>(std::max(largest_side, 1));
  std::uint32_t longer = std::max(picture.width, picture.height);
  if (longer <= side || picture.width == 0 || picture.height == 0) return picture;
  // Each pixel of the smaller picture is the mean of the pixels it covers.
  double k = static_cast<double>(longer) / side;
  std::uint32_t w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(picture.width / k)));
  std::uint32_t h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor(picture.height / k)));
  w = std::min(w, side);
  h = std::min(h, side);
  images::Pixmap out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint32_t y0 = static_cast<std::uint32_t>(y * k), y1 = std::max(y0 + 1, static_cast<std::uint32_t>((y + 1) * k));
    y1 = std::min(y1, picture.height);
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t x0 = static_cast<std::uint32_t>(x * k), x1 = std::max(x0 + 1, static_cast<std::uint32_t>((x + 1) * k));
      x1 = std::min(x1, picture.width);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t yy = y0; yy < y1; ++yy)
        for (std::uint32_t xx = x0; xx < x1; ++xx)
          for (int c = 0; c < 4; ++c) sum[c] += picture.pixels[(static_cast<std::size_t>(yy) * picture.width + xx) * 4 + c];
      std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c)
        out.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

bool synchronous_render_asked() { return std::getenv("QUIREWRIGHT_SYNC_RENDER") != nullptr; }

namespace {

// The render worker, started once unless the program was asked to draw in
// its own thread.
void start_worker_once(CanvasImage& image, uikit::Window& window) {
  if (image.worker_started) return;
  image.worker_started = true;
  if (!synchronous_render_asked())
    if (std::optional<RenderWorkerChannels> started = start_render_worker(window.repaint_handle()))
      // The last copy of the record ends the worker and waits for it, so
      // no picture is still being drawn when the program ends.
      image.worker = std::shared_ptr<RenderWorkerChannels>(new RenderWorkerChannels(std::move(*started)),
                                                           [](RenderWorkerChannels* channels) {
                                                             end_render_worker(*channels);
                                                             delete channels;
                                                           });
}

}  // namespace

void let_go_of_canvas_image(uikit::Window& window, CanvasImage& image, std::uint8_t view) {
  image.pending.reset();
  // An answer that comes after brings a frame of its own.
  if (image.worker)
    while (image.worker->results.try_receive()) {
    }
  if (!image.displayed) return;
  image.displayed.reset();
  image.displayed_snapshot.reset();
  window.textures().remove(canvas_texture_name(view));
  image.spare = images::PixelBytes();
  image.texture_pixels = nullptr;
  image.caches_release_due.reset();
  release_drawing_memory(render::mark_drawing_caches());
  ++image.caches_releases;
}

namespace {

// One update of the canvas picture of the document shown in its view: the
// worker's answer taken, then a patch of what changed, a request to the
// worker or a picture drawn here, as the picture shown asks.
struct CanvasUpdate {
  AppState& state;
  uikit::Window& window;
  CanvasImage& image;
  const engine::DocumentSlot& slot;
  int largest = 0;
  UploadOptions upload;
  std::chrono::steady_clock::time_point started{};

  double elapsed() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }

  // The picture into the canvas texture, as it is shown (proofed, ink
  // limits marked, no larger than a texture may be). `by_worker`: the
  // worker drew it.
  // `moved_rows`: the worker drew the picture from the rows of its last
  // one, moved so (see RenderResult).
  bool put(images::Pixmap picture, bool by_worker, std::int64_t moved_rows = 0) {
    const std::uint8_t* drawn = picture.pixels.data();
    picture = prepare_canvas_upload(std::move(picture), upload, largest);
    // Kept at its size, the storage tells the worker it holds the picture
    // the worker drew, whose rows the next picture of a view scrolled up or
    // down can take; emptied, it is storage alone.
    const bool as_drawn = by_worker && picture.pixels.data() == drawn && !upload.proof &&
                          !(upload.ink_limit && !upload.single_plate);
    // The worker's last picture is the texture's pixels where the storage
    // it drew into is the one the texture was last given as drawn: the
    // texture then moved by the rows.
    const bool moved = as_drawn && moved_rows != 0 && image.texture_pixels == drawn &&
                       image.texture_width == static_cast<int>(picture.width) &&
                       image.texture_height == static_cast<int>(picture.height) &&
                       std::abs(moved_rows) < static_cast<std::int64_t>(picture.height);
    image.texture_pixels = nullptr;
    const std::string name = canvas_texture_name(state.window_in_use);
    if (!window.textures().set(name, static_cast<int>(picture.width), static_cast<int>(picture.height),
                               picture.pixels.data()))
      return false;
    if (moved) window.textures().moved(name, 0, static_cast<int>(moved_rows));
    image.texture_width = static_cast<int>(picture.width);
    image.texture_height = static_cast<int>(picture.height);
    const auto now = std::chrono::steady_clock::now();
    const bool following = image.last_upload && now - *image.last_upload < kSpareKept;
    image.last_upload = now;
    if (following && picture.pixels.capacity() > image.spare.capacity()) {
      image.spare = std::move(picture.pixels);
      if (!as_drawn) image.spare.clear();
      else image.texture_pixels = image.spare.data();
      // The frame that lets it go if no picture follows.
      window.request_repaint_after(kSpareKept);
    }
    return true;
  }

  // The view drawn whole: what the drawing caches hold beyond it goes once
  // the view has stood still, on a single wake of the window.
  void drawn_whole(const render::DrawingCachesMark& mark) {
    image.caches_mark = mark;
    image.caches_release_due = std::chrono::steady_clock::now() + kCachesReleaseDelay;
    window.request_repaint_after(kCachesReleaseDelay);
  }

  // Once the view has stood still, what no drawing used since the picture
  // shown was begun goes.
  void release_caches() {
    if (!image.caches_release_due || image.pending) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= *image.caches_release_due) {
      image.caches_release_due.reset();
      release_drawing_memory(image.caches_mark);
      ++image.caches_releases;
    } else {
      window.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(*image.caches_release_due - now));
    }
  }

  // Storage kept for a next picture that did not come is let go, back to
  // the system: the allocator keeps a block freed among others.
  void release_spare() {
    if (image.spare.capacity() == 0 || !image.last_upload) return;
    const auto held = std::chrono::steady_clock::now() - *image.last_upload;
    if (held >= kSpareKept) {
      image.spare = images::PixelBytes();
      image.texture_pixels = nullptr;
      malloc_trim(0);
    } else {
      window.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(kSpareKept - held));
    }
  }

  // The worker's answer to the request pending, if it came.
  void take_worker_answer() {
    if (!image.worker || !image.pending) return;
    std::optional<RenderResult> last;
    while (std::optional<RenderResult> r = image.worker->results.try_receive()) last = std::move(r);
    if (!last || last->tag != image.pending->sequence) return;
    if (put(std::move(last->image), true, last->moved_rows)) {
      image.displayed = image.pending->stamp;
      image.displayed_snapshot = image.pending->snapshot;
      image.pixel_scale = image.pending->pixel_scale;
      drawn_whole(image.pending->caches_mark);
    }
    image.pending.reset();
    state.render_ms = last->render_ms;
  }

  // What changed since the picture shown drawn again into its texture,
  // where it is at most half the texture. Whether the picture is up to date.
  bool patch_changed(std::span<const engine::SpreadPlacement> placements, const std::vector<render::RenderTarget>& targets,
                     const render::RenderOptions& options, const RenderStamp& current) {
    compose::CompositionCache* cache = engine::composition_cache_of(state.engine);
    RenderStamp& displayed = *image.displayed;
    // Only what the picture shown holds is asked for: an edit in a long
    // story composes it through its last frame in the picture, where it
    // was composed on to where its lines settle (to the end of a book held
    // in one story whenever a line was added); the rest is composed when
    // it is read.
    const render::ShownRegion in_picture = [&](const render::ChangedRegion& region) {
      return changed_pixel_box(std::span(&region, 1), placements, displayed, image.pixel_scale, image.texture_width,
                               image.texture_height)
          .has_value();
    };
    std::optional<std::vector<render::ChangedRegion>> changed =
        render::compute_changed_regions(*image.displayed_snapshot, *slot.document, cache, &in_picture);
    if (!changed) return false;
    std::optional<PixelBox> box = changed_pixel_box(*changed, placements, displayed, image.pixel_scale,
                                                    image.texture_width, image.texture_height);
    auto record = [&] {
      displayed.document = current.document;
      displayed.snapshot = current.snapshot;
      displayed.generation = current.generation;
      displayed.preview = current.preview;
      image.displayed_snapshot = slot.document;
    };
    if (!box) {
      record();
      return true;
    }
    double texture_pixels = static_cast<double>(image.texture_width) * image.texture_height;
    if (static_cast<double>(box->width) * box->height > texture_pixels / 2) return false;
    double k = displayed.zoom * image.pixel_scale;
    Transform to_pixels = Transform::translate(-displayed.origin.x, -displayed.origin.y)
                              .then(Transform::scale(k, k))
                              .then(Transform::translate(-box->x, -box->y));
    render::StoryComposer composer = canvas_story_composer(state);
    images::Pixmap patch = render::rasterize_page(*state.renderer, *slot.document, composer, targets,
                                                  static_cast<std::uint32_t>(box->width),
                                                  static_cast<std::uint32_t>(box->height), to_pixels, options);
    if (upload.proof) images::soft_proof_image(patch.pixels, *upload.proof);
    if (upload.ink_limit && !upload.single_plate)
      images::mark_ink_limit(patch.pixels, *upload.ink_limit);
    if (patch.width == static_cast<std::uint32_t>(box->width) &&
        patch.height == static_cast<std::uint32_t>(box->height) &&
        window.textures().update(canvas_texture_name(state.window_in_use), box->x, box->y, box->width, box->height, patch.pixels.data())) {
      image.texture_pixels = nullptr;  // no longer the worker's picture alone
      record();
      ++state.canvas_patches;
      state.render_ms = elapsed();
      return true;
    }
    return false;
  }

  // The whole picture asked of the worker (`to_pixels` onto w × h pixels),
  // unless the request pending serves the view already.
  void ask_worker(std::vector<render::RenderTarget> targets, const render::RenderOptions& options,
                  const RenderStamp& stamp, const Transform& to_pixels, std::uint32_t w, std::uint32_t h, float scale) {
    RenderRequest request;
    request.spreads = std::move(targets);
    request.options = options;
    request.document = slot.document;
    request.resources = std::make_shared<const RenderResources>(canvas_story_composer(state));
    request.tag = ++image.requests;
    request.view = to_pixels;
    request.width = w;
    request.height = h;
    request.spare = std::move(image.spare);
    image.pending = PendingRender{stamp, slot.document, request.tag, scale, render::mark_drawing_caches()};
    send_render_request(image.worker->requests, std::move(request));
  }

  // The whole picture drawn here.
  void draw_here(const std::vector<render::RenderTarget>& targets, const render::RenderOptions& options,
                 const RenderStamp& stamp, const Transform& to_pixels, std::uint32_t w, std::uint32_t h, float scale) {
    render::StoryComposer composer = canvas_story_composer(state);
    if (image.spare.capacity() > 0)
      render::recycle_picture(*state.renderer, images::Pixmap{0, 0, std::move(image.spare)});
    const render::DrawingCachesMark mark = render::mark_drawing_caches();
    images::Pixmap picture =
        render::rasterize_page(*state.renderer, *slot.document, composer, targets, w, h, to_pixels, options);
    ++image.interface_renders;
    image.pending.reset();
    if (!put(std::move(picture), false)) return;
    image.pixel_scale = scale;
    image.displayed = stamp;
    image.displayed_snapshot = slot.document;
    drawn_whole(mark);
    state.render_ms = elapsed();
  }
};

}  // namespace

void update_canvas_image(AppState& state, uikit::Window& window, CanvasImage& image,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& view_frame) {
  struct PendingFlag {
    AppState& state;
    CanvasImage& image;
    ~PendingFlag() { state.canvas_render_pending = image.pending.has_value(); }
  } flag{state, image};
  const engine::DocumentSlot* shown = active_document_slot(state);
  const CanvasView* view = shown ? active_view(state) : nullptr;
  if (!shown) {
    let_go_of_canvas_image(window, image, state.window_in_use);
    return;
  }
  if (!view) {
    image.pending.reset();  // nothing waits for a picture of no view
    return;
  }
  const engine::DocumentSlot& slot = *shown;
  start_worker_once(image, window);
  if (image.largest_texture_side <= 0) {
    int side = window.max_texture_side();
    image.largest_texture_side = side > 0 ? side : kLargestTextureSide;
  }
  // A change of how the image is drawn (proofing, separations, quality)
  // draws it again whole.
  if (image.redraw_seen != state.transients.canvas_redraw) {
    image.redraw_seen = state.transients.canvas_redraw;
    image.displayed.reset();
    image.pending.reset();
  }
  CanvasUpdate update{state, window, image, slot, image.largest_texture_side, {}, {}};
  if (state.ui.proof_colors) update.upload.proof = state.ui.proof_setup;
  update.upload.ink_limit = state.transients.ink_limit;
  update.upload.single_plate = state.transients.separation_plate.has_value();
  update.release_spare();
  update.take_worker_answer();
  update.release_caches();

  float s = std::max(window.pixels_per_point(), 0.01f);
  ScreenPoint view_size{view_frame.width(), view_frame.height()};
  bool preview = state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  RenderStamp current{view->origin, view->zoom, view_size, slot.uid, slot.document.get(), slot.generation, preview,
                      slot.show_parents};
  bool have_texture = window.textures().contains(canvas_texture_name(state.window_in_use));
  ImageAction action =
      decide_image_action(image.displayed, current, view->origin, view_size, have_texture, image.worker != nullptr);
  if (action == ImageAction::kUpToDate) return;
  if (!state.renderer) state.renderer = render::create_page_renderer();
  render::RenderOptions options = canvas_render_options(state);
  std::vector<render::RenderTarget> targets = targets_of(placements);
  update.started = std::chrono::steady_clock::now();
  if (action == ImageAction::kPartial && image.displayed_snapshot) {
    if (update.patch_changed(placements, targets, options, current)) return;
    action = ImageAction::kFull;
  }

  const int largest = update.largest;
  RenderArea area = render_area(view->origin, view->zoom, {view_frame.x0, view_frame.y0}, view_size, s, largest);
  // A view larger than the largest texture is drawn at fewer pixels.
  float widest = std::max(area.size.x, area.size.y) * s;
  float scale = widest > static_cast<float>(largest) ? s * static_cast<float>(largest) / widest : s;
  auto side = [&](float points) {
    float limit = static_cast<float>(std::min<std::uint32_t>(kMaxPictureSide, static_cast<std::uint32_t>(largest)));
    return static_cast<std::uint32_t>(std::clamp(std::round(points * scale), 1.0f, limit));
  };
  std::uint32_t w = side(area.size.x), h = side(area.size.y);
  double k = view->zoom * scale;
  Transform to_pixels = Transform::translate(-area.origin.x, -area.origin.y).then(Transform::scale(k, k));
  RenderStamp stamp{area.origin, view->zoom, area.size, current.document, current.snapshot,
                    current.generation, current.preview, current.parents};
  if (action == ImageAction::kWorker) {
    if (image.pending && pending_serves(*image.pending, current, view->origin, view_size)) return;
    update.ask_worker(std::move(targets), options, stamp, to_pixels, w, h, scale);
    return;
  }
  update.draw_here(targets, options, stamp, to_pixels, w, h, scale);
}

}  // namespace qw::desktop
