// Placed PDF pages. Page boxes, user units and rotation are read with qpdf;
// pages are drawn with poppler into cairo image surfaces. Both libraries
// throw or warn on damaged files; everything is caught here and becomes an
// absent result.
#include "qw/images/pdf.hpp"

#include <cairo.h>
#include <poppler.h>
// Only the modern smart-pointer interface of qpdf is used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "codecs.hpp"
#include "qw/images/placed.hpp"

namespace qw::images {
namespace {

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One page as the page boxes describe it.
struct PdfPage {
  Rect media;
  Rect crop;
  double user_unit = 1;
  int rotation = 0;  // 0, 90, 180 or 270
  std::optional<Rect> art, trim, bleed;
};

std::optional<Rect> read_rect(QPDFObjectHandle h) {
  if (!h.isRectangle()) return std::nullopt;
  const auto r = h.getArrayAsRectangle();
  return Rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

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

// Opens the PDF (qpdf reads from the caller's bytes without copying) and
// reads the page list and the boxes of one page.
std::optional<PdfInfo> open_pdf_document(Bytes bytes, std::optional<std::uint32_t> index) {
  if (bytes.empty()) return std::nullopt;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    PdfInfo info;
    info.page_count = static_cast<std::uint32_t>(pages.size());
    if (!index || *index >= pages.size()) return info;
    QPDFPageObjectHelper page(pages[*index]);
    PdfPage p;
    p.media = read_rect(page.getMediaBox()).value_or(Rect{});
    p.crop = read_rect(page.getCropBox()).value_or(p.media);
    QPDFObjectHandle dict = page.getObjectHandle();
    QPDFObjectHandle uu = dict.getKey("/UserUnit");
    if (uu.isNumber()) {
      const double v = uu.getNumericValue();
      if (std::isfinite(v) && v > 0) p.user_unit = v;
    }
    QPDFObjectHandle rot = page.getAttribute("/Rotate", false);
    if (rot.isInteger()) {
      const long long r = rot.getIntValue();
      const long long q = ((r % 360) + 360) % 360;
      if (q % 90 == 0) p.rotation = static_cast<int>(q);
    }
    p.art = read_rect(dict.getKey("/ArtBox"));
    p.trim = read_rect(dict.getKey("/TrimBox"));
    p.bleed = read_rect(dict.getKey("/BleedBox"));
    info.page = p;
    return info;
  } catch (...) {
    return std::nullopt;
  }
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

  std::lock_guard lock(poppler_lock());
  GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
  GError* err = nullptr;
  PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, &err);
  g_bytes_unref(data);
  if (err) g_error_free(err);
  if (!doc) return std::nullopt;
  std::optional<Pixmap> result;
  if (index < static_cast<std::uint32_t>(std::max(poppler_document_get_n_pages(doc), 0))) {
    PopplerPage* page = poppler_document_get_page(doc, static_cast<int>(index));
    if (page) {
      // poppler lays the page out in PDF units, turned by its rotation; the
      // user unit is applied here.
      double pw = 0, ph = 0;
      poppler_page_get_size(page, &pw, &ph);
      const double k = scale * p->user_unit;
      const double W = std::max(1.0, std::round(pw * k)), H = std::max(1.0, std::round(ph * k));
      if (W <= 32767 && H <= 32767 && detail::fits_decode_limit(std::uint64_t(W), std::uint64_t(H))) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W), int(H));
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
          cairo_t* cr = cairo_create(surface);
          cairo_scale(cr, k, k);
          poppler_page_render(page, cr);
          cairo_destroy(cr);
          cairo_surface_flush(surface);
          result = Pixmap{std::uint32_t(W), std::uint32_t(H),
                          detail::argb32_to_rgba(cairo_image_surface_get_data(surface),
                                                 cairo_image_surface_get_stride(surface), int(W), int(H))};
        }
        cairo_surface_destroy(surface);
      }
      g_object_unref(page);
    }
  }
  g_object_unref(doc);
  return result;
}

namespace {

// The offset after the file's last "startxref".
std::optional<std::uint64_t> last_startxref(Bytes bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t at = text.rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + 9;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
  std::uint64_t v = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 19; ++i, ++digits) v = v * 10 + (text[i] - '0');
  if (digits == 0) return std::nullopt;
  return v;
}

// The bytes with one object written again in an update section.
std::vector<std::uint8_t> append_update(Bytes bytes, QPDFObjectHandle changed, QPDFObjectHandle trailer,
                                        std::uint64_t prev) {
  std::string update = "\n";
  const QPDFObjGen id = changed.getObjGen();
  const std::uint64_t offset = bytes.size() + update.size();
  update += std::to_string(id.getObj()) + " " + std::to_string(id.getGen()) + " obj\n" +
            changed.unparseResolved() + "\nendobj\n";
  const std::uint64_t xref = bytes.size() + update.size();
  char entry[40];
  std::snprintf(entry, sizeof entry, "%010llu %05d n \n", static_cast<unsigned long long>(offset), id.getGen());
  long long size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0;
  size = std::max<long long>(size, id.getObj() + 1);
  update += "xref\n" + std::to_string(id.getObj()) + " 1\n" + entry + "trailer\n<< /Size " + std::to_string(size) +
            " /Root " + trailer.getKey("/Root").unparse() + " /Prev " + std::to_string(prev);
  for (const char* key : {"/Info", "/ID"})
    if (trailer.hasKey(key)) update += std::string(" ") + key + " " + trailer.getKey(key).unparse();
  update += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out.insert(out.end(), update.begin(), update.end());
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> hide_pdf_layers(Bytes bytes, const std::vector<std::string>& names) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    QPDFObjectHandle props = pdf.getRoot().getKey("/OCProperties");
    if (!props.isDictionary()) return std::nullopt;
    QPDFObjectHandle groups = props.getKey("/OCGs");
    QPDFObjectHandle config = props.getKey("/D");
    if (!groups.isArray() || !config.isDictionary()) return std::nullopt;
    std::vector<QPDFObjectHandle> hidden;
    for (auto& group : groups.getArrayAsVector()) {
      if (!group.isDictionary()) continue;
      QPDFObjectHandle name = group.getKey("/Name");
      if (!name.isString()) continue;
      if (std::find(names.begin(), names.end(), name.getUTF8Value()) != names.end()) hidden.push_back(group);
    }
    if (hidden.empty()) return std::nullopt;
    auto same = [](QPDFObjectHandle a, QPDFObjectHandle b) {
      return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
    };
    // Off in the default configuration, and no longer listed as on.
    QPDFObjectHandle on = config.getKey("/ON");
    if (on.isArray()) {
      std::vector<QPDFObjectHandle> kept;
      for (auto& g : on.getArrayAsVector())
        if (std::none_of(hidden.begin(), hidden.end(), [&](auto& h) { return same(g, h); })) kept.push_back(g);
      config.replaceKey("/ON", QPDFObjectHandle::newArray(kept));
    }
    QPDFObjectHandle off = config.getKey("/OFF");
    std::vector<QPDFObjectHandle> off_list = off.isArray() ? off.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
    for (auto& h : hidden)
      if (std::none_of(off_list.begin(), off_list.end(), [&](auto& g) { return same(g, h); })) off_list.push_back(h);
    config.replaceKey("/OFF", QPDFObjectHandle::newArray(off_list));

    // The changed object is the innermost indirect one that holds the
    // configuration. Encrypted files would need their strings encrypted
    // again, so they are written whole instead.
    QPDFObjectHandle changed = config.isIndirect() ? config : props.isIndirect() ? props : pdf.getRoot();
    const auto prev = last_startxref(bytes);
    if (pdf.isEncrypted() || !changed.isIndirect() || !prev) {
      QPDFWriter writer(pdf);
      writer.setOutputMemory();
      writer.write();
      auto buffer = writer.getBufferSharedPointer();
      return std::vector<std::uint8_t>(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
    }
    return append_update(bytes, changed, pdf.getTrailer(), *prev);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::uint8_t>> render_pdf_page_png(Bytes bytes, std::uint32_t index, std::uint32_t longer_side,
                                                             const std::vector<std::string>& hidden_layers) {
  std::optional<std::vector<std::uint8_t>> rewritten;
  if (!hidden_layers.empty()) rewritten = hide_pdf_layers(bytes, hidden_layers);
  const Bytes source = rewritten ? Bytes(*rewritten) : bytes;
  auto pixmap = render_pdf_page(source, index, longer_side);
  if (!pixmap) return std::nullopt;
  return encode_pixmap_png(*pixmap);
}

}  // namespace qw::images
