#pragma once
// The drawing of one rasterisation as a list of recorded operations in
// device pixels: paths filled or stroked with solid colours and gradients,
// layers with clip, blend mode and opacity, placed pixels, and calls to
// drawing routines of their own that draw with cairo.
//
// The list is recorded once, on the rasterising thread, and then replayed
// per tile on the rasteriser's worker threads, each tile with a cairo
// context of its own on its slice of the one picture. Every operation
// carries its bounds in device pixels, so a tile skips what does not reach
// it. Because a replay only reads the list, recorded routines must be safe
// to call from several threads at once and must draw the same pixels in a
// tile whatever other tiles exist: they read only what they captured.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/color/swatch.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/images/image.hpp"
#include "qw/render/draw_color.hpp"
#include "qw/render/glyph_masks.hpp"

typedef struct _cairo cairo_t;

namespace qw::render {

using PathRef = std::shared_ptr<const geom::CurvePath>;
inline PathRef make_path(geom::CurvePath path) {
  return std::make_shared<const geom::CurvePath>(std::move(path));
}

enum class FillRule : std::uint8_t { kNonZero, kEvenOdd };

struct PaintStop {
  double offset = 0;
  DrawColor color;
  bool operator==(const PaintStop&) const = default;
};

// A solid colour or a gradient. Gradients are laid out in paint space,
// which `transform` maps into the space the shape is drawn in; they pad
// beyond their ends.
struct Paint {
  enum class Kind : std::uint8_t { kSolid, kLinear, kRadial };
  Kind kind = Kind::kSolid;
  DrawColor color;
  Point from, to;     // linear: the axis; radial: `from` is the centre
  double radius = 0;  // radial only
  std::vector<PaintStop> stops;
  Transform transform;

  static Paint solid(DrawColor c) {
    Paint p;
    p.color = c;
    return p;
  }
  bool operator==(const Paint&) const = default;
};

enum class LineCap : std::uint8_t { kButt, kRound, kSquare };
enum class LineJoin : std::uint8_t { kMiter, kRound, kBevel };

struct LineStyle {
  double width = 1;
  LineCap cap = LineCap::kButt;
  LineJoin join = LineJoin::kMiter;
  double miter_limit = 4;
  std::vector<double> dashes;  // empty: solid
  double dash_offset = 0;
  bool operator==(const LineStyle&) const = default;
};

// How a layer's content meets what lies under it once the layer is popped.
enum class Composite : std::uint8_t {
  kSourceOver,       // with the layer's blend mode
  kDestinationIn,    // keeps what lies under as far as the layer covers it
  kDestinationOut,   // clears what lies under as far as the layer covers it
};

struct LayerClip {
  PathRef path;
  Transform transform;  // path space → device pixels
  FillRule rule = FillRule::kNonZero;
};

struct LayerStyle {
  std::optional<LayerClip> clip;
  color::BlendMode blend = color::BlendMode::kNormal;
  Composite composite = Composite::kSourceOver;
  float opacity = 1;
};

// What a recorded routine learns at replay: `device_to_surface` maps device
// pixels onto the cairo surface being drawn (a tile, or a surface of a
// routine's own), and `area` is the part of the picture, in device pixels,
// that the surface covers.
struct DrawEnv {
  Transform device_to_surface;
  Box area;
};

// A drawing routine. It gets the context with its matrix set to the
// recorded transform (device_to_surface × transform), a clean saved state
// it may change freely, and the environment.
using DrawFn = std::function<void(cairo_t* cr, const DrawEnv& env)>;

// Lists the glyph masks a recorded routine will ask for in the whole
// picture and its cache lacks. The rasteriser runs every collector once
// before the tiles, and draws what they list once each, spread over its
// workers, so that the tiles of a picture at a new size do not draw the
// same masks side by side. Collectors read only what they captured.
using MaskCollector = std::function<void(std::vector<GlyphMaskRequest>& out)>;

// Work a picture needs done before its collectors and tiles run, split
// into jobs the rasteriser's workers share (the outlines of a frame of
// text, a few lines a job): one frame's work would otherwise keep one
// worker busy while the others wait. `finish` runs on the calling thread
// once every job of every preparation is done.
struct Preparation {
  std::size_t jobs = 0;
  std::function<void(std::size_t job)> job;
  std::function<void()> finish;
};

class DisplayList {
 public:
  DisplayList();
  ~DisplayList();
  DisplayList(DisplayList&&) noexcept;
  DisplayList& operator=(DisplayList&&) noexcept;
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  // `transform` maps the path's coordinates into device pixels; a paint's
  // own transform is applied within it.
  void fill_path(PathRef path, const Transform& transform, Paint paint,
                 FillRule rule = FillRule::kNonZero);
  void fill_rect(const Box& rect, const Transform& transform, Paint paint);
  void stroke_path(PathRef path, const Transform& transform, Paint paint, LineStyle style);
  // Premultiplied RGBA pixels placed at (x, y) in device pixels.
  void draw_pixmap(std::shared_ptr<const images::Pixmap> pixmap, std::int64_t x, std::int64_t y);
  // A routine of its own; `bounds` (device pixels) limits the tiles that
  // call it, none calls it in every tile.
  void draw(const Transform& transform, std::optional<Box> bounds, DrawFn fn);
  void collect_masks(MaskCollector collector);
  std::span<const MaskCollector> mask_collectors() const;
  void prepare(Preparation preparation);
  std::span<const Preparation> preparations() const;
  // Keeps `record` alive as long as the list's content.
  void retain(std::shared_ptr<const void> record);

  void push_layer(LayerStyle style);
  void pop_layer();

  // Layers pushed and not yet popped.
  int open_layers() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  void clear();

  // Draws the whole list on `cr` for the device area `area`, with
  // `device_to_surface` mapping device pixels onto `cr`'s surface. Open
  // layers are closed at the end of the replay.
  void replay(cairo_t* cr, const Transform& device_to_surface, const Box& area) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Sets `cr`'s source to `paint`; the paint's transform is applied on top of
// the context's current matrix.
void set_cairo_paint(cairo_t* cr, const Paint& paint);

}  // namespace qw::render
