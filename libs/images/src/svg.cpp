// SVG through librsvg. A document is read from bytes alone, with no base
// location, so librsvg refuses every external reference (files, network);
// only data: URLs inside the document load. Lengths in absolute units are
// taken at 96 pixels to the inch, as CSS does.
#include "qw/images/svg.hpp"

#include <cairo.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

#include "codecs.hpp"
#include "qw/base/log.hpp"
#include "qw/images/vector_module.hpp"
#include "svg_checks.hpp"
#include "svg_fonts.hpp"

namespace qw::images {

// Turns SVG bytes into an open librsvg handle and, on request, into an RGBA raster fitted to a
// longest side. Parsing runs the refusal checks, opens the handle through the vector module and
// notes the drawing's size. Copies of a document share one Impl, so the handle closes when the
// last copy goes, and the module must outlive them all. Rasterizing checks dimensions and memory
// before it allocates the cairo surface.
struct SvgDocument::Impl {
  const VectorModule* module = nullptr;
  void* handle = nullptr;
  double width = 0;
  double height = 0;
  ~Impl() {
    if (handle) module->svg_close(handle);
  }
};

SvgDocument::SvgDocument(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
double SvgDocument::width() const { return impl_->width; }
double SvgDocument::height() const { return impl_->height; }

std::optional<std::pair<double, double>> SvgDocument::logical_size() const {
  double w = 0, h = 0;
  if (!impl_->module->svg_logical_size(impl_->handle, &w, &h)) return std::nullopt;
  return std::pair{w, h};
}

bool SvgDocument::draw(cairo_t* cr, double x, double y, double width, double height) const {
  return impl_->module->svg_render(impl_->handle, cr, x, y, width, height);
}

namespace {

constexpr double kCssDpi = 96.0;
constexpr std::string_view kLogTarget = "quirewright_render";

// The document's size in user units: its width and height when they
// resolve to absolute lengths, else its viewBox.
bool document_size(const VectorModule& m, void* handle, double& width, double& height) {
  // Both queries fill locals, so the caller's width and height change only when a positive size
  // was found.
  double w = 0, h = 0;
  if (m.svg_size_in_pixels(handle, &w, &h) && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  if (m.svg_view_box_size(handle, &w, &h) && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  return false;
}

}  // namespace

Res<SvgDocument> parse_placed_svg(Bytes bytes) {
  if (bytes.empty()) return error("the file is empty");
  // This has to come before svg_open: the nesting, reference and text size limits guard librsvg's
  // own reading and drawing.
  if (std::optional<std::string> refused = svg_refusal(bytes)) return error(std::move(*refused));
  auto module = vector_module();
  if (!module) return std::unexpected(module.error());
  detail::ensure_svg_font_set();
  const std::string_view css = detail::svg_default_stylesheet();
  void* handle = (*module)->svg_open(bytes.data(), bytes.size(), kCssDpi, css.data(), css.size());
  if (!handle) return error("librsvg can't read the drawing");
  auto impl = std::make_shared<SvgDocument::Impl>();
  impl->module = *module;
  // From here Impl's destructor closes the handle, on every way out.
  impl->handle = handle;
  // A drawing without a usable size is still returned, as 0 by 0; parse_svg_tree is the stricter
  // entry that turns it away.
  if (!document_size(**module, handle, impl->width, impl->height)) impl->width = impl->height = 0;
  return SvgDocument(std::move(impl));
}

std::optional<SvgDocument> parse_svg_tree(Bytes bytes) {
  auto doc = parse_placed_svg(bytes);
  // Written as a negated comparison so that NaN fails too.
  if (!doc || !(doc->width() > 0) || !(doc->height() > 0)) return std::nullopt;
  if (!std::isfinite(doc->width()) || !std::isfinite(doc->height())) return std::nullopt;
  return std::move(*doc);
}

std::optional<std::string> svg_drawing_refusal(Bytes bytes, double width, double height) {
  pugi::xml_document tree;
  const std::size_t primitives =
      tree.load_buffer(bytes.data(), bytes.size(), pugi::parse_default) ? detail::svg_largest_filter(tree) : 0;
  // The drawing's image, and while a filter runs its source and one image
  // for each primitive.
  const double images = 1 + (primitives > 0 ? double(primitives) + 1 : 0);
  // Four bytes a pixel for each image, a side under one pixel counting as one. At 1000 by 1000
  // with a largest filter of 3 primitives, images is 5 and need is 20,000,000 bytes.
  const double need = std::max(width, 1.0) * std::max(height, 1.0) * 4 * images;
  if (need <= double(kMaxSvgDrawingBytes)) return std::nullopt;
  return fmt::format("drawing it takes {} MB, more than the {} MB a placed drawing may use",
                     std::uint64_t(std::ceil(need / 1048576)), kMaxSvgDrawingBytes >> 20);
}

std::optional<SvgRaster> rasterize_svg(Bytes bytes, std::uint32_t max_side_px) {
  auto doc = parse_svg_tree(bytes);
  if (!doc) return std::nullopt;
  const float w = static_cast<float>(doc->width()), h = static_cast<float>(doc->height());
  // The longer side becomes max_side_px, enlarging as well as shrinking: 200 by 50 with a limit of
  // 800 gives scale 4, so 800 by 200.
  const double scale = double(max_side_px) / std::max({double(w), double(h), 0.001});
  const auto side = [](double v) {
    // A very thin drawing keeps at least one pixel: 1000 by 1 at a limit of 100 scales to 100 by
    // 0.1, which becomes 100 by 1.
    const double r = std::max(1.0, std::round(v));
    return r > 4294967295.0 ? 4294967295.0 : r;
  };
  const double width = side(w * scale), height = side(h * scale);
  if (width > 536870911.0) return std::nullopt;
  // Beyond the image surface's limits and the decode budget nothing is drawn.
  if (width > 32767 || height > 32767 || !detail::fits_decode_limit(std::uint64_t(width), std::uint64_t(height)))
    return std::nullopt;
  if (std::optional<std::string> refused = svg_drawing_refusal(bytes, width, height)) {
    log::warn(kLogTarget, "a placed drawing is left empty: {}", *refused);
    return std::nullopt;
  }
  const int W = static_cast<int>(width), H = static_cast<int>(height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  // cairo reports failure through the surface's status, not a null pointer, and the failed surface
  // is still released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  // Drawn at the unrounded size, so rounding the surface to whole pixels does not stretch the
  // picture.
  const bool drawn = doc->draw(cr, 0, 0, double(w) * scale, double(h) * scale);
  cairo_destroy(cr);
  // cairo requires a flush before the pixel data is read directly.
  cairo_surface_flush(surface);
  std::optional<SvgRaster> result;
  if (drawn) {
    SvgRaster raster{static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H),
                     detail::argb32_to_rgba(cairo_image_surface_get_data(surface),
                                            cairo_image_surface_get_stride(surface), W, H)};
    result = std::move(raster);
  }
  cairo_surface_destroy(surface);
  return result;
}

}  // namespace qw::images
