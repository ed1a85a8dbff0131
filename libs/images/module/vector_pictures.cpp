// The picture module: the program's only calls into librsvg and poppler,
// behind the table of qw/images/vector_module.hpp. Built as a shared module
// the program opens at first use, and as objects the fuzz targets link in.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <poppler.h>

#include "qw/images/vector_module.hpp"
#include "vector_pictures.hpp"

namespace qw::images::vector_pictures {
namespace {

void* svg_open(const std::uint8_t* data, std::size_t size, double dpi, const char* css, std::size_t css_size) {
  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &err);
  if (err) g_error_free(err);
  if (!handle) return nullptr;
  // A zero or negative value leaves the library's own resolution in place.
  if (dpi > 0) rsvg_handle_set_dpi(handle, dpi);
  if (css) {
    // GLib wants the error pointer null on entry, and after a freed parse error it would still
    // hold the old address.
    err = nullptr;
    if (!rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css), css_size, &err)) {
      if (err) g_error_free(err);
      // The caller gets null and so has nothing to close; the handle has to be released here.
      g_object_unref(handle);
      return nullptr;
    }
  }
  return handle;
}

void svg_close(void* svg) {
  if (svg) g_object_unref(static_cast<RsvgHandle*>(svg));
}

bool svg_size_in_pixels(void* svg, double* width, double* height) {
  gdouble w = 0, h = 0;
  // The results go through locals, so the caller's values stay untouched when the size cannot be
  // resolved.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(static_cast<RsvgHandle*>(svg), &w, &h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool svg_view_box_size(void* svg, double* width, double* height) {
  gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
  RsvgLength lw, lh;
  RsvgRectangle vb;
  // The call reports width, height and viewBox together, but only the viewBox counts here. Its
  // rectangle has meaning only when `has_vb` is set, and its origin is dropped.
  rsvg_handle_get_intrinsic_dimensions(static_cast<RsvgHandle*>(svg), &has_w, &lw, &has_h, &lh, &has_vb, &vb);
  if (!has_vb) return false;
  *width = vb.width;
  *height = vb.height;
  return true;
}

bool svg_logical_size(void* svg, double* width, double* height) {
  RsvgRectangle ink{}, logical{};
  // A null element id asks for the whole document. The ink box, which follows the painted pixels,
  // is fetched but not used.
  if (!rsvg_handle_get_geometry_for_element(static_cast<RsvgHandle*>(svg), nullptr, &ink, &logical, nullptr))
    return false;
  *width = logical.width;
  *height = logical.height;
  return true;
}

bool svg_render(void* svg, cairo_t* cr, double x, double y, double width, double height) {
  const RsvgRectangle viewport{x, y, width, height};
  GError* err = nullptr;
  const gboolean drawn = rsvg_handle_render_document(static_cast<RsvgHandle*>(svg), cr, &viewport, &err);
  if (err) g_error_free(err);
  return drawn != FALSE;
}

void* pdf_open(const std::uint8_t* data, std::size_t size) {
  // The bytes are wrapped without a copy, which is why the caller's buffer has to outlive the
  // document.
  GBytes* bytes = g_bytes_new_static(data, size);
  GError* err = nullptr;
  // No password is given, so a document that needs one to open yields null like one that does not
  // parse.
  PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, &err);
  // The document holds its own reference to the wrapper; this drops only the local one.
  g_bytes_unref(bytes);
  if (err) g_error_free(err);
  return doc;
}

void pdf_close(void* pdf) {
  if (pdf) g_object_unref(static_cast<PopplerDocument*>(pdf));
}

int pdf_page_count(void* pdf) { return poppler_document_get_n_pages(static_cast<PopplerDocument*>(pdf)); }

// The page, when `index` names one; the caller unrefs it.
PopplerPage* page_at(void* pdf, int index) {
  // Pages count from 0: with three pages, 0 to 2 pass, while -1 and 3 give null before poppler is
  // asked.
  if (index < 0 || index >= pdf_page_count(pdf)) return nullptr;
  return poppler_document_get_page(static_cast<PopplerDocument*>(pdf), index);
}

bool pdf_page_size(void* pdf, int index, double* width, double* height) {
  PopplerPage* page = page_at(pdf, index);
  if (!page) return false;
  poppler_page_get_size(page, width, height);
  g_object_unref(page);
  return true;
}

bool pdf_render_page(void* pdf, int index, cairo_t* cr) {
  PopplerPage* page = page_at(pdf, index);
  if (!page) return false;
  // Poppler returns no status from this call, so the true below means that the page was found and
  // handed to it.
  poppler_page_render(page, cr);
  g_object_unref(page);
  return true;
}

}  // namespace

const VectorModule* table() {
  // The values are matched to the table's members by position. The three SVG size functions share
  // one signature, so swapping them would still compile and give wrong sizes; keep this order in
  // step with the struct.
  static const VectorModule t{kVectorModuleVersion, sizeof(VectorModule), svg_open,     svg_close,
                              svg_size_in_pixels,   svg_view_box_size,    svg_logical_size, svg_render,
                              pdf_open,             pdf_close,            pdf_page_count, pdf_page_size,
                              pdf_render_page};
  return &t;
}

}  // namespace qw::images::vector_pictures
