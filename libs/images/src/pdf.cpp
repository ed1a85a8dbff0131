// Placed PDF pages. Page boxes, user units and rotation are read with qpdf
// (through the PDF object module); pages are drawn with poppler (through the
// picture module) into cairo image surfaces. A damaged file, or a module
// that can't be opened, gives an absent result.
#include "qw/images/pdf.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "codecs.hpp"
#include "qw/images/pdf_layers.hpp"
#include "qw/images/pdf_objects_module.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/vector_module.hpp"

namespace qw::images {
namespace {

using Rect = PdfRect;

// One page as the page boxes describe it.
struct PdfPage {
  Rect media;
  Rect crop;
  double user_unit = 1;
  int rotation = 0;  // 0, 90, 180 or 270
  std::optional<Rect> art, trim, bleed;
};

// `box` cut to `bounds`: the larger low corner, the smaller high corner,
// never below the low corner.
Rect intersect(const Rect& box, const Rect& bounds) {
  Rect r;
  r.x0 = std::max(box.x0, bounds.x0);
  r.y0 = std::max(box.y0, bounds.y0);
  r.x1 = std::max(r.x0, std::min(box.x1, bounds.x1));
  r.y1 = std::max(r.y0, std::min(box.y1, bounds.y1));
  return r;
}

struct PdfInfo {
  std::uint32_t page_count = 0;
  std::optional<PdfPage> page;  // the asked page, when it exists
};

// Reads the page list and the boxes of one page.
std::optional<PdfInfo> open_pdf_document(Bytes bytes, std::optional<std::uint32_t> index) {
  if (bytes.empty()) return std::nullopt;
  auto module = pdf_objects_module();
  if (!module) return std::nullopt;
  PdfPageBoxes boxes;
  if (!(*module)->page_boxes(bytes.data(), bytes.size(), index ? static_cast<long long>(*index) : -1, &boxes))
    return std::nullopt;
  PdfInfo info;
  info.page_count = boxes.page_count;
  if (!boxes.has_page) return info;
  const auto optional = [](bool has, const Rect& r) { return has ? std::optional<Rect>(r) : std::nullopt; };
  info.page = PdfPage{boxes.media,
                      boxes.crop,
                      boxes.user_unit,
                      boxes.rotation,
                      optional(boxes.has_art, boxes.art),
                      optional(boxes.has_trim, boxes.trim),
                      optional(boxes.has_bleed, boxes.bleed)};
  return info;
}

std::optional<PdfPage> open_page(Bytes bytes, std::uint32_t index) {
  auto info = open_pdf_document(bytes, index);
  if (!info || !info->page) return std::nullopt;
  return info->page;
}

// The page size in points before rotation: the visible box, A4 for a
// degenerate box, at least a point a side, times the user unit.
NaturalSize unrotated_size(const PdfPage& p) {
  const Rect visible = intersect(p.crop, p.media);
  float w = static_cast<float>(visible.x1 - visible.x0), h = static_cast<float>(visible.y1 - visible.y0);
  constexpr float kDegenerate = 0.000244140625f;
  if (std::fabs(w) <= kDegenerate || std::fabs(h) <= kDegenerate) {
    w = 595.2756f;
    h = 841.8898f;
  } else {
    w = std::max(w, 1.0f);
    h = std::max(h, 1.0f);
  }
  return NaturalSize{double(w) * p.user_unit, double(h) * p.user_unit};
}

// poppler keeps process-wide state (its global parameters, font caches);
// drawing is serialised so that pages rendered from several threads never
// meet inside it.
std::mutex& poppler_lock() {
  static std::mutex m;
  return m;
}

}  // namespace

std::optional<NaturalSize> read_pdf_page_size(Bytes bytes, std::uint32_t index) {
  auto p = open_page(bytes, index);
  if (!p) return std::nullopt;
  NaturalSize size = unrotated_size(*p);
  if (p->rotation == 90 || p->rotation == 270) std::swap(size.width, size.height);
  return size;
}

std::optional<std::string> pdf_refusal(Bytes bytes) {
  auto module = pdf_objects_module();
  if (!module) return std::nullopt;
  std::vector<std::string> reasons;
  if (!(*module)->refusal(bytes.data(), bytes.size(), append_text, &reasons) || reasons.empty()) return std::nullopt;
  return reasons.front();
}

std::optional<std::uint32_t> count_pdf_pages(Bytes bytes) {
  auto info = open_pdf_document(bytes, std::nullopt);
  if (!info) return std::nullopt;
  return info->page_count;
}

std::optional<PageBox> read_pdf_page_box(Bytes bytes, std::uint32_t index, std::string_view name) {
  auto p = open_page(bytes, index);
  if (!p) return std::nullopt;
  const Rect visible = intersect(p->crop, p->media);
  Rect box = visible;
  const std::optional<Rect>* entry = name == "art" ? &p->art : name == "trim" ? &p->trim : name == "bleed" ? &p->bleed
                                                                                                          : nullptr;
  if (entry) {
    if (*entry) box = intersect(**entry, p->media);
  } else if (name == "media") {
    box = p->media;
  }
  const double u = p->user_unit;
  return PageBox{(box.x0 - visible.x0) * u, (visible.y1 - box.y1) * u, (box.x1 - box.x0) * u, (box.y1 - box.y0) * u};
}

std::optional<Pixmap> render_pdf_page(Bytes bytes, std::uint32_t index, std::uint32_t longer_side) {
  auto p = open_page(bytes, index);
  if (!p) return std::nullopt;
  const NaturalSize size = unrotated_size(*p);
  const double scale = std::min(double(longer_side) / std::max({size.width, size.height, 1.0}), 8.0);

  auto module = vector_module();
  if (!module) return std::nullopt;
  const VectorModule& m = **module;
  std::lock_guard lock(poppler_lock());
  void* doc = m.pdf_open(bytes.data(), bytes.size());
  if (!doc) return std::nullopt;
  std::optional<Pixmap> result;
  // poppler lays the page out in PDF units, turned by its rotation; the
  // user unit is applied here.
  double pw = 0, ph = 0;
  if (index <= 0x7fffffffu && m.pdf_page_size(doc, static_cast<int>(index), &pw, &ph)) {
    const double k = scale * p->user_unit;
    const double W = std::max(1.0, std::round(pw * k)), H = std::max(1.0, std::round(ph * k));
    if (W <= 32767 && H <= 32767 && detail::fits_decode_limit(std::uint64_t(W), std::uint64_t(H))) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W), int(H));
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, k, k);
        m.pdf_render_page(doc, static_cast<int>(index), cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        result = Pixmap{std::uint32_t(W), std::uint32_t(H),
                        detail::argb32_to_rgba<PixelBytes>(cairo_image_surface_get_data(surface),
                                                           cairo_image_surface_get_stride(surface), int(W), int(H))};
      }
      cairo_surface_destroy(surface);
    }
  }
  m.pdf_close(doc);
  return result;
}

std::optional<std::vector<std::uint8_t>> render_pdf_page_png(Bytes bytes, std::uint32_t index, std::uint32_t longer_side,
                                                             const std::vector<std::string>& hidden_layers) {
  std::optional<std::vector<std::uint8_t>> rewritten;
  if (!hidden_layers.empty()) rewritten = apply_pdf_hidden_layers(bytes, hidden_layers);
  const Bytes source = rewritten ? Bytes(*rewritten) : bytes;
  auto pixmap = render_pdf_page(source, index, longer_side);
  if (!pixmap) return std::nullopt;
  return encode_pixmap_png(*pixmap);
}

}  // namespace qw::images
