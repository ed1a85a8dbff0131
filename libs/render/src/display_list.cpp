/*
 * Records drawing as a list of operations and later replays any area of it onto a cairo context.
 * Operations carry bounds in device pixels where these are known, so a replay can pass over single
 * operations and entire layers that miss its area. Pushes and pops are linked by index while
 * recording, and replay turns them into nested cairo groups. Opaque rectangles recorded outside
 * layers also note which pixels they cover in earlier rectangles. Those notes are used only in a
 * replay started by replay_onto_picture, which announces itself through a thread-local flag.
 */
#include "qw/render/display_list.hpp"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "qw/base/fault.hpp"
#include "qw/render/paint_params.hpp"
#include "cairo_support.hpp"
#include "opaque_picture.hpp"

namespace qw::render {
namespace {

static_assert(std::endian::native == std::endian::little,
              "cairo's ARGB32 pixels are read as B, G, R, A bytes");

// Stands for a layer that has not been popped; an index into the list cannot reach this value.
constexpr std::size_t kNoPop = std::numeric_limits<std::size_t>::max();

// Pixels kept in cairo's own order (premultiplied 0xAARRGGBB words).
struct NativePixels {
  // Both stay 0 for a malformed pixmap, whose words are then empty, and that emptiness is what
  // paint_native tests.
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> words;
};

// Reorders R, G, B, A bytes into words and does not multiply by alpha, so the pixmap's colours
// have to be premultiplied already. The bytes 10, 20, 30, FF in hexadecimal become the word
// 0xFF102030.
std::shared_ptr<const NativePixels> to_native(const images::Pixmap& pixmap) {
  auto out = std::make_shared<NativePixels>();
  const std::size_t count = std::size_t{pixmap.width} * pixmap.height;
  if (pixmap.pixels.size() < count * 4) return out;  // malformed: draws nothing
  out->width = pixmap.width;
  out->height = pixmap.height;
  out->words.resize(count);
  const std::uint8_t* p = pixmap.pixels.data();
  for (std::size_t i = 0; i < count; ++i, p += 4)
    out->words[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 |
                    std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]};
  return out;
}

struct FillOp {
  PathRef path;
  Transform transform;
  Paint paint;
  FillRule rule;
};
struct RectOp {
  Box rect;
  Transform transform;
  Paint paint;
  // Whole device pixels that an opaque rectangle filled later at the top of
  // the list covers: what this one draws there is painted over unread.
  std::vector<Box> hidden;
};
struct StrokeOp {
  PathRef path;
  Transform transform;
  Paint paint;
  LineStyle style;
};
struct PixmapOp {
  std::shared_ptr<const NativePixels> pixels;
  std::int64_t x = 0, y = 0;
};
struct DrawOp {
  Transform transform;
  DrawFn fn;
};
struct PushOp {
  LayerStyle style;
  // Index of the matching PopOp, filled in by pop_layer; replay jumps to it when the layer misses
  // the area.
  std::size_t pop = kNoPop;
};
struct PopOp {
  // Index of the matching PushOp, which holds the style that is needed to close the layer.
  std::size_t push = 0;
};

// Bounds may be larger than what is drawn but must not be smaller, because replay leaves the
// operation out on their word alone.
struct Op {
  std::variant<FillOp, RectOp, StrokeOp, PixmapOp, DrawOp, PushOp, PopOp> value;
  std::optional<Box> bounds;  // device pixels; none: everywhere
};

// The whole device pixels a rectangle fills completely, when it is drawn
// with its sides along the pixel rows; none when it fills no whole pixel.
std::optional<Box> whole_pixels_of(const Box& rect, const Transform& t) {
  // Rotation and skew are both turned down, even a quarter turn whose sides would still follow the
  // pixel rows.
  if (t.b != 0 || t.c != 0) return std::nullopt;
  const Box d = rect.transformed(t);
  // Rounding goes inward, so partly covered edge pixels do not count: sides at 0.5 and 10.2 give
  // pixels 1 to 10. A sliver from 3.2 to 3.8 gives 4 to 3 and is refused below.
  const Box whole{std::ceil(d.x0), std::ceil(d.y0), std::floor(d.x1), std::floor(d.y1)};
  if (!std::isfinite(whole.x0) || !std::isfinite(whole.y0) || !std::isfinite(whole.x1) ||
      !std::isfinite(whole.y1) || !(whole.x1 > whole.x0) || !(whole.y1 > whole.y0))
    return std::nullopt;
  return whole;
}

// `area` less every box of `holes`, as boxes that do not overlap.
std::vector<Box> subtract_boxes(const Box& area, std::span<const Box> holes) {
  // Each hole cuts the pieces left by the holes before it, so overlapping or repeated holes need
  // no special care: the second finds nothing more to remove.
  std::vector<Box> parts{area}, next;
  for (const Box& h : holes) {
    next.clear();
    for (const Box& p : parts) {
      if (!(h.x0 < p.x1 && p.x0 < h.x1 && h.y0 < p.y1 && p.y0 < h.y1)) {
        next.push_back(p);
        continue;
      }
      // What remains is a full-width strip above and below the hole, then a piece to its left and
      // right between y0 and y1. A 10 by 10 box less the square from 2 to 4 leaves areas of 20,
      // 60, 4 and 12, which is 96 in all.
      const double y0 = std::max(p.y0, h.y0), y1 = std::min(p.y1, h.y1);
      if (p.y0 < h.y0) next.push_back({p.x0, p.y0, p.x1, h.y0});
      if (h.y1 < p.y1) next.push_back({p.x0, h.y1, p.x1, p.y1});
      if (p.x0 < h.x0) next.push_back({p.x0, y0, h.x0, y1});
      if (h.x1 < p.x1) next.push_back({h.x1, y0, p.x1, y1});
    }
    parts.swap(next);
  }
  return parts;
}

// The margin `grow` is in the path's own units and is added before the transform, so a stroke's
// margin scales with it. A path without bounds gets a box of no size at the origin. A result that
// is not finite becomes none, which means everywhere, so in doubt the operation is drawn and not
// lost.
std::optional<Box> path_device_bounds(const geom::CurvePath& path, const Transform& t, double grow) {
  std::optional<Box> b = geom::path_bounds(path);
  if (!b) return Box{0, 0, 0, 0};
  Box d = b->expanded(grow).transformed(t);
  if (!std::isfinite(d.x0) || !std::isfinite(d.y0) || !std::isfinite(d.x1) || !std::isfinite(d.y1))
    return std::nullopt;
  return d.expanded(1);  // antialiasing reaches into the next pixel
}

// The comparisons are strict, so a box that merely touches the area's edge does not reach it.
bool reaches(const std::optional<Box>& bounds, const Box& area) {
  if (!bounds) return true;
  return bounds->x1 > area.x0 && bounds->x0 < area.x1 && bounds->y1 > area.y0 && bounds->y0 < area.y1;
}

using detail::set_matrix;
using detail::to_cairo;

// cairo puts a context into a lasting error state when it is given a singular matrix, and later
// drawing on it is then ignored. Matrices are therefore tested before they are set, and an
// operation that fails the test is left out alone. A NaN coefficient is caught through the
// determinant.
bool invertible(const Transform& t) {
  const double det = t.determinant();
  return std::isfinite(det) && std::abs(det) > 1e-300 && std::isfinite(t.e) && std::isfinite(t.f);
}

cairo_line_cap_t to_cairo(LineCap cap) {
  switch (cap) {
    case LineCap::kRound: return CAIRO_LINE_CAP_ROUND;
    case LineCap::kSquare: return CAIRO_LINE_CAP_SQUARE;
    case LineCap::kButt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t to_cairo(LineJoin join) {
  switch (join) {
    case LineJoin::kRound: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::kBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::kMiter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// Paints the part of `pixels` placed at (x, y) that falls in `area`.
void paint_native(cairo_t* cr, const NativePixels& pixels, std::int64_t x, std::int64_t y,
                  const Transform& device_to_surface, const Box& area) {
  if (pixels.words.empty()) return;
  // The area is rounded outward and cut to the pixmap. A pixmap 100 wide at x = 10, in an area
  // from 50 to 80, gives columns 50 to 80, and the offset below then skips 40 pixels into the row.
  const std::int64_t ax0 = std::max<std::int64_t>(x, static_cast<std::int64_t>(std::floor(area.x0)));
  const std::int64_t ay0 = std::max<std::int64_t>(y, static_cast<std::int64_t>(std::floor(area.y0)));
  const std::int64_t ax1 = std::min<std::int64_t>(x + pixels.width, static_cast<std::int64_t>(std::ceil(area.x1)));
  const std::int64_t ay1 = std::min<std::int64_t>(y + pixels.height, static_cast<std::int64_t>(std::ceil(area.y1)));
  if (ax1 <= ax0 || ay1 <= ay0) return;
  const std::size_t offset = static_cast<std::size_t>(ay0 - y) * pixels.width + static_cast<std::size_t>(ax0 - x);
  // cairo only reads a source surface.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.words.data() + offset));
  // The surface is a view that starts at the first wanted pixel but still steps by a full pixmap
  // row, so nothing is copied. The words have to stay alive until the surface is gone.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      data, CAIRO_FORMAT_ARGB32, static_cast<int>(ax1 - ax0), static_cast<int>(ay1 - ay0),
      static_cast<int>(pixels.width * 4));
  set_matrix(cr, Transform::translate(static_cast<double>(ax0), static_cast<double>(ay0)).then(device_to_surface));
  cairo_set_source_surface(cr, surface, 0, 0);
  // Nearest sampling keeps the pixels as they are, without mixing in neighbours or the emptiness
  // beyond the view's edge.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, static_cast<double>(ax1 - ax0), static_cast<double>(ay1 - ay0));
  cairo_fill(cr);
  // Replacing the source makes the context drop its reference to the surface, which would
  // otherwise outlive this call and keep pointing at bytes the list owns.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_surface_destroy(surface);
}


// Fills `o` in the part of `area` it reaches less the pixels it hides
// under a later fill. Each part is drawn on a surface of its own over the
// same bytes, as a tile of its size would draw it: a clip would have cairo
// work out the edges' coverage another way, a level apart.
void fill_rect_around(cairo_t* cr, const RectOp& o, const Box& bounds, const Box& area) {
  // Works on the target's own bytes, so it relies on an image surface with four bytes to a pixel.
  cairo_surface_t* target = cairo_get_target(cr);
  unsigned char* data = cairo_image_surface_get_data(target);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  // Rounded outward to whole pixels; the hidden boxes are whole too, so the parts begin and end on
  // pixel edges.
  const Box reach{std::max(std::floor(bounds.x0), std::floor(area.x0)), std::max(std::floor(bounds.y0), std::floor(area.y0)),
                  std::min(std::ceil(bounds.x1), std::ceil(area.x1)), std::min(std::ceil(bounds.y1), std::ceil(area.y1))};
  if (data == nullptr || !(reach.x1 > reach.x0 && reach.y1 > reach.y0)) return;
  const int stride = cairo_image_surface_get_stride(target);
  // A tile whose first pixel is device pixel (256, 512) has the device offset (-256, -512), hence
  // the change of sign.
  const double sx0 = -ox, sy0 = -oy;  // the device pixel at the surface's first byte
  const double sx1 = sx0 + cairo_image_surface_get_width(target), sy1 = sy0 + cairo_image_surface_get_height(target);
  // Pending drawing has to land in memory before other surfaces write to the same bytes. Marking
  // the target dirty at the end tells cairo that they changed behind its back.
  cairo_surface_flush(target);
  for (const Box& part : subtract_boxes(reach, o.hidden)) {
    const Box b{std::max(part.x0, sx0), std::max(part.y0, sy0), std::min(part.x1, sx1), std::min(part.y1, sy1)};
    if (!(b.x1 > b.x0 && b.y1 > b.y0)) continue;
    // A part 3 rows down and 5 pixels across starts at 3 * stride + 20 bytes.
    unsigned char* origin = data + static_cast<std::ptrdiff_t>(b.y0 - sy0) * stride + static_cast<std::ptrdiff_t>(b.x0 - sx0) * 4;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        origin, CAIRO_FORMAT_ARGB32, static_cast<int>(b.x1 - b.x0), static_cast<int>(b.y1 - b.y0), stride);
    // This offset lets the part be drawn in the list's device coordinates. The rectangle's own
    // transform is then enough, because replay_onto_picture replays with the identity.
    cairo_surface_set_device_offset(surface, -b.x0, -b.y0);
    cairo_t* part_cr = cairo_create(surface);
    set_matrix(part_cr, o.transform);
    cairo_rectangle(part_cr, o.rect.x0, o.rect.y0, o.rect.width(), o.rect.height());
    set_cairo_paint(part_cr, o.paint);
    cairo_fill(part_cr);
    cairo_destroy(part_cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
  }
  cairo_surface_mark_dirty(target);
}
}  // namespace

struct DisplayList::Impl {
  std::vector<Op> ops;
  std::vector<std::size_t> open;  // indices of pushed layers not yet popped
  std::vector<std::size_t> rects;  // indices of the rectangles filled with no layer open
  // Held only to keep the records alive until the list is cleared or destroyed; replay does not
  // read them.
  std::vector<std::shared_ptr<const void>> retained;
  std::vector<MaskCollector> collectors;
  std::vector<Preparation> preparations;
};

DisplayList::DisplayList() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because a unique_ptr cannot delete an incomplete type.
DisplayList::~DisplayList() = default;
// The list moved from is left without an Impl, so it may only be destroyed or assigned to before
// further use.
DisplayList::DisplayList(DisplayList&&) noexcept = default;
DisplayList& DisplayList::operator=(DisplayList&&) noexcept = default;

void DisplayList::fill_path(PathRef path, const Transform& transform, Paint paint, FillRule rule) {
  if (!path || path->empty()) return;
  // Has to come before the next line, which moves the path away.
  std::optional<Box> bounds = path_device_bounds(*path, transform, 0);
  impl_->ops.push_back({FillOp{std::move(path), transform, std::move(paint), rule}, bounds});
}

void DisplayList::fill_rect(const Box& rect, const Transform& transform, Paint paint) {
  Box d = rect.transformed(transform).expanded(1);
  std::optional<Box> bounds;
  if (std::isfinite(d.x0) && std::isfinite(d.y0) && std::isfinite(d.x1) && std::isfinite(d.y1)) bounds = d;
  // An opaque colour over the picture itself (no layer open) leaves nothing
  // of what lies under its whole pixels: the rectangles filled before it
  // (the background and the page shadows under the paper) leave those out.
  if (impl_->open.empty() && paint.kind == Paint::Kind::kSolid && paint.color.a == 1)
    if (const std::optional<Box> whole = whole_pixels_of(rect, transform))
      for (std::size_t i : impl_->rects) {
        // A rectangle with unknown bounds is given no hidden box and is drawn in full.
        Op& under = impl_->ops[i];
        if (under.bounds && under.bounds->x0 < whole->x1 && whole->x0 < under.bounds->x1 &&
            under.bounds->y0 < whole->y1 && whole->y0 < under.bounds->y1)
          std::get<RectOp>(under.value).hidden.push_back(*whole);
      }
  // Noted after the loop, so a rectangle does not hide itself. The size of the list is the index
  // the operation takes on the next line.
  if (impl_->open.empty()) impl_->rects.push_back(impl_->ops.size());
  impl_->ops.push_back({RectOp{rect, transform, std::move(paint), {}}, bounds});
}

void DisplayList::stroke_path(PathRef path, const Transform& transform, Paint paint, LineStyle style) {
  if (!path || path->empty()) return;
  // Miter joins reach at most miter_limit × half the width past the path.
  const double reach = std::abs(style.width) * 0.5 * std::max({style.miter_limit, 1.0, std::sqrt(2.0)});
  // The factor in the reach is at least the square root of 2, enough for the corners of square
  // caps. A width of 4 with a miter limit of 10 gives a reach of 20.
  std::optional<Box> bounds = path_device_bounds(*path, transform, reach);
  impl_->ops.push_back({StrokeOp{std::move(path), transform, std::move(paint), std::move(style)}, bounds});
}

void DisplayList::draw_pixmap(std::shared_ptr<const images::Pixmap> pixmap, std::int64_t x, std::int64_t y) {
  if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return;
  Box bounds{static_cast<double>(x), static_cast<double>(y), static_cast<double>(x + pixmap->width),
             static_cast<double>(y + pixmap->height)};
  // Converted once while recording, so replays share the result and the source pixmap is not kept.
  impl_->ops.push_back({PixmapOp{to_native(*pixmap), x, y}, bounds});
}

// The bounds are trusted as given: they are device pixels, not coordinates under `transform`, and
// none has the routine run for every area unless an enclosing layer is skipped.
void DisplayList::draw(const Transform& transform, std::optional<Box> bounds, DrawFn fn) {
  if (!fn) return;
  impl_->ops.push_back({DrawOp{transform, std::move(fn)}, bounds});
}

void DisplayList::push_layer(LayerStyle style) {
  // The clip's bounds can stand for the entire layer, since its content cannot show outside the
  // clip. A layer without a clip keeps no bounds and is not skipped on its own account.
  std::optional<Box> bounds;
  if (style.clip && style.clip->path) {
    bounds = path_device_bounds(*style.clip->path, style.clip->transform, 0);
  }
  impl_->open.push_back(impl_->ops.size());
  impl_->ops.push_back({PushOp{std::move(style)}, bounds});
}

void DisplayList::collect_masks(MaskCollector collector) {
  if (collector) impl_->collectors.push_back(std::move(collector));
}

// The span looks into the list's own vector, so a later collect_masks or clear invalidates it; the
// same holds for preparations and prepare.
std::span<const MaskCollector> DisplayList::mask_collectors() const { return impl_->collectors; }

// An entry without jobs or without a routine is dropped. The rest are only stored, and replay does
// not run them.
void DisplayList::prepare(Preparation preparation) {
  if (preparation.jobs > 0 && preparation.job) impl_->preparations.push_back(std::move(preparation));
}

std::span<const Preparation> DisplayList::preparations() const { return impl_->preparations; }

void DisplayList::retain(std::shared_ptr<const void> record) { impl_->retained.push_back(std::move(record)); }

void DisplayList::pop_layer() {
  if (impl_->open.empty()) throw InternalFault("display list: pop without a pushed layer");
  // Links the pair both ways: a push at index 3 closed at index 7 gets pop = 7, and the operation
  // at 7 gets push = 3. Layers close innermost first.
  const std::size_t push = impl_->open.back();
  impl_->open.pop_back();
  std::get<PushOp>(impl_->ops[push].value).pop = impl_->ops.size();
  impl_->ops.push_back({PopOp{push}, std::nullopt});
}

int DisplayList::open_layers() const { return static_cast<int>(impl_->open.size()); }
std::size_t DisplayList::size() const { return impl_->ops.size(); }

void DisplayList::clear() {
  impl_->ops.clear();
  impl_->open.clear();
  impl_->rects.clear();
  impl_->retained.clear();
  impl_->collectors.clear();
  impl_->preparations.clear();
}

namespace {
// Set by replay_onto_picture for the replay it starts, and taken by that
// replay alone: the lists that recorded routines replay inside it are not
// drawn onto the picture itself.
thread_local bool replaying_onto_picture = false;

// A layer begun: the state saved, the layer's clip set, and a group that
// its content draws into.
void open_layer(cairo_t* cr, const LayerStyle& style, const Transform& device_to_surface) {
  // Matched by the cairo_restore in close_layer, which also takes the clip away again.
  cairo_save(cr);
  if (style.clip && style.clip->path) {
    const Transform m = style.clip->transform.then(device_to_surface);
    cairo_new_path(cr);
    if (invertible(m)) {
      set_matrix(cr, m);
      append_curve_path(cr, *style.clip->path);
      cairo_set_fill_rule(cr, style.clip->rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                     : CAIRO_FILL_RULE_WINDING);
    }
    // cairo transformed the path's points as they were added, so resetting the matrix does not
    // move the clip.
    cairo_identity_matrix(cr);
    cairo_clip(cr);  // an empty path clips everything away
  }
  cairo_identity_matrix(cr);
  // The group's surface is sized to the clip in force, so the clip has to be set first.
  cairo_push_group(cr);
}

// A layer ended: its group painted onto what lies below, composited,
// blended and faded as its style says, and the state restored.
void close_layer(cairo_t* cr, const LayerStyle& style) {
  // Popping a group brings back the state from before it began, so the operator has to be set
  // after this call.
  cairo_pop_group_to_source(cr);
  cairo_identity_matrix(cr);
  // The two destination cases use the group as a mask: one keeps what lies below where the group
  // is opaque, the other erases it there. The style's blend counts only for kSourceOver.
  switch (style.composite) {
    case Composite::kDestinationIn: cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN); break;
    case Composite::kDestinationOut: cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT); break;
    case Composite::kSourceOver:
      cairo_set_operator(cr, detail::blend_operator(style.blend));
      break;
  }
  const double alpha = std::clamp(static_cast<double>(style.opacity), 0.0, 1.0);
  if (alpha >= 1.0) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}
}  // namespace

// Replays with the identity transform, so `cr` has to take the list's device pixels as its own
// coordinates; a tile's position belongs in its surface's device offset.
void replay_onto_picture(const DisplayList& list, cairo_t* cr, const Box& area) {
  replaying_onto_picture = true;
  list.replay(cr, Transform{}, area);
  replaying_onto_picture = false;
}

void DisplayList::replay(cairo_t* cr, const Transform& device_to_surface, const Box& area) const {
  // Read and reset in one step before anything is drawn, so a list replayed from within a DrawFn
  // finds false.
  const bool onto_picture = std::exchange(replaying_onto_picture, false);
  const std::vector<Op>& ops = impl_->ops;
  // Counts the layers this replay has opened itself. Pops have no bounds and so are not skipped
  // singly, which keeps pushes and pops paired.
  int depth = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (!reaches(op.bounds, area)) {
      if (const auto* push = std::get_if<PushOp>(&op.value)) {
        // A layer without a pop runs to the end of the list, so nothing after it could reach the
        // area either.
        if (push->pop == kNoPop) break;
        i = push->pop;  // the whole layer lies elsewhere; its pop is skipped too
      }
      continue;
    }
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, FillOp>) {
            const Transform m = o.transform.then(device_to_surface);
            if (!invertible(m)) return;
            set_matrix(cr, m);
            cairo_new_path(cr);
            append_curve_path(cr, *o.path);
            set_cairo_paint(cr, o.paint);
            cairo_set_fill_rule(cr, o.rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                 : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
          } else if constexpr (std::is_same_v<T, RectOp>) {
            const Transform m = o.transform.then(device_to_surface);
            if (!invertible(m)) return;
            // The hidden pixels may be left out only where the later rectangle will cover the very
            // same ones. Under another transform, or inside a group, that no longer follows, so
            // the rectangle is drawn in full.
            if (!o.hidden.empty() && onto_picture && depth == 0 && op.bounds) {
              fill_rect_around(cr, o, *op.bounds, area);
              return;
            }
            set_matrix(cr, m);
            cairo_new_path(cr);
            cairo_rectangle(cr, o.rect.x0, o.rect.y0, o.rect.width(), o.rect.height());
            set_cairo_paint(cr, o.paint);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
          } else if constexpr (std::is_same_v<T, StrokeOp>) {
            const Transform m = o.transform.then(device_to_surface);
            // Written as a negated comparison so that a NaN width is refused along with zero and
            // negative ones.
            if (!invertible(m) || !(o.style.width > 0) || !std::isfinite(o.style.width)) return;
            set_matrix(cr, m);
            cairo_new_path(cr);
            append_curve_path(cr, *o.path);
            set_cairo_paint(cr, o.paint);
            cairo_set_line_width(cr, o.style.width);
            cairo_set_line_cap(cr, to_cairo(o.style.cap));
            cairo_set_line_join(cr, to_cairo(o.style.join));
            // The same floor of 1 as in stroke_path's reach, so the recorded bounds hold for the
            // joins drawn here.
            cairo_set_miter_limit(cr, std::max(o.style.miter_limit, 1.0));
            cairo_set_dash(cr, o.style.dashes.data(), static_cast<int>(o.style.dashes.size()),
                           o.style.dash_offset);
            cairo_stroke(cr);
            // Dashes stay set in the context, and a routine recorded later would otherwise stroke
            // with them.
            cairo_set_dash(cr, nullptr, 0, 0);
          } else if constexpr (std::is_same_v<T, PixmapOp>) {
            paint_native(cr, *o.pixels, o.x, o.y, device_to_surface, area);
          } else if constexpr (std::is_same_v<T, DrawOp>) {
            const Transform m = o.transform.then(device_to_surface);
            if (!invertible(m)) return;
            cairo_save(cr);
            set_matrix(cr, m);
            cairo_new_path(cr);
            o.fn(cr, DrawEnv{device_to_surface, area});
            cairo_restore(cr);
            // The current path is not part of what cairo_save and cairo_restore cover, so
            // leftovers from the routine are dropped by hand.
            cairo_new_path(cr);
          } else if constexpr (std::is_same_v<T, PushOp>) {
            open_layer(cr, o.style, device_to_surface);
            ++depth;
          } else if constexpr (std::is_same_v<T, PopOp>) {
            if (depth == 0) return;
            close_layer(cr, std::get<PushOp>(ops[o.push].value).style);
            --depth;
          }
        },
        op.value);
  }
  // Layers still open at the end are painted plainly, innermost first, without their style. This
  // leaves the caller's context with its groups and saved states balanced.
  while (depth-- > 0) {
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

// cairo ties a gradient to the matrix in force when the source is set, so the caller has to set
// the shape's matrix first, as replay does.
void set_cairo_paint(cairo_t* cr, const Paint& paint) {
  if (paint.kind == Paint::Kind::kSolid) {
    cairo_set_source_rgba(cr, paint.color.r, paint.color.g, paint.color.b, paint.color.a);
    return;
  }
  // Both circles of a radial gradient share one centre, and the floor on the radius keeps the
  // outer one from shrinking to a point.
  cairo_pattern_t* pattern =
      paint.kind == Paint::Kind::kLinear
          ? cairo_pattern_create_linear(paint.from.x, paint.from.y, paint.to.x, paint.to.y)
          : cairo_pattern_create_radial(paint.from.x, paint.from.y, 0, paint.from.x, paint.from.y,
                                        std::max(paint.radius, 0.001));
  for (const PaintStop& s : paint.stops)
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(s.offset, 0.0, 1.0), s.color.r, s.color.g,
                                      s.color.b, s.color.a);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // cairo's pattern matrix leads from user space to the pattern, the reverse of paint.transform.
  // With a paint scaled by 2, the point x = 10 looks up x = 5. A transform without an inverse is
  // left out, and the gradient stays in user space.
  if (std::optional<Transform> inv = paint.transform.invert()) {
    cairo_matrix_t m = to_cairo(*inv);
    cairo_pattern_set_matrix(pattern, &m);
  }
  cairo_set_source(cr, pattern);
  // The context holds its own reference to the pattern, so this releases only the one made here.
  cairo_pattern_destroy(pattern);
}

}  // namespace qw::render
