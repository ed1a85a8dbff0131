// Placed graphics in PDF: media placeholders, pages of placed PDF files
// copied as form XObjects, SVG drawn by librsvg onto a PDF surface and
// embedded like a placed PDF page, and raster images, each written once
// per asset and once per distinct content.
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "exporter.hpp"
#include "placed_pdf.hpp"
#include "srgb.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/tiff.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace qw::pdf {
namespace {

std::uint64_t content_hash(const std::vector<std::uint8_t>& b) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t c : b) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h ^ b.size();
}

std::string_view as_view(const std::vector<std::uint8_t>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The SVG drawn by librsvg into a one-page PDF at its intrinsic size;
// `complete` tells whether everything could be drawn.
std::optional<std::string> svg_to_pdf(const std::vector<std::uint8_t>& bytes, bool& complete) {
  GError* err = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &err);
  if (handle == nullptr) {
    if (err) g_error_free(err);
    return std::nullopt;
  }
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || !(w > 0) || !(h > 0)) {
    RsvgRectangle ink{}, logical{};
    if (rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr)) {
      w = logical.width;
      h = logical.height;
    }
  }
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) w = h = 100;
  w = std::min(w, 14400.0);
  h = std::min(h, 14400.0);
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to, &out, w, h);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, w, h};
  complete = rsvg_handle_render_document(handle, cr, &viewport, &err) != FALSE;
  if (err) g_error_free(err);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!ok || out.empty()) return std::nullopt;
  return out;
}

// The ICC profile a JPEG carries in its APP2 "ICC_PROFILE" segments, in
// sequence order; empty when it has none.
std::string jpeg_icc_profile(std::string_view bytes) {
  std::map<int, std::string> chunks;
  std::size_t i = 2;
  while (i + 4 <= bytes.size() && static_cast<unsigned char>(bytes[i]) == 0xFF) {
    const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
    if (marker == 0xDA || marker == 0xD9) break;
    const std::size_t len = (std::size_t{static_cast<unsigned char>(bytes[i + 2])} << 8) |
                            static_cast<unsigned char>(bytes[i + 3]);
    if (len < 2 || i + 2 + len > bytes.size()) break;
    const std::string_view body = bytes.substr(i + 4, len - 2);
    if (marker == 0xE2 && body.size() > 14 && body.substr(0, 12) == std::string_view("ICC_PROFILE\0", 12))
      chunks[static_cast<unsigned char>(body[12])] += body.substr(14);
    i += 2 + len;
  }
  std::string out;
  for (const auto& [n, c] : chunks) out += c;
  return out;
}

// The profile a JPEG gets under PDF/X-4: its own when it is an RGB profile,
// else sRGB.
std::string x4_jpeg_profile(std::string_view jpeg) {
  const std::string own = jpeg_icc_profile(jpeg);
  if (own.size() > 19 && own.substr(16, 4) == "RGB ") return own;
  return srgb_profile();
}

PdfImageRef make_image(PdfExporter& ex, const doc::Asset& asset, std::string& note) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  const images::Bytes view(bytes.data(), bytes.size());
  const bool interpolate = ex.options.standard == PdfStandard::kNone;
  const images::RasterFormat format = images::guess_raster_format(view);
  const bool x4 = ex.options.standard == PdfStandard::kX4;
  if (format == images::RasterFormat::jpeg) {
    const std::string icc = x4 ? x4_jpeg_profile(as_view(bytes)) : std::string();
    if (PdfImageRef img = ex.writer.add_jpeg(as_view(bytes), interpolate, icc)) return img;
  }
  bool skip_recompress = false;
  if (format == images::RasterFormat::tiff && !ex.convert_cmyk && images::is_cmyk_tiff(view)) {
    std::optional<images::CmykTiffImage> cmyk = images::read_cmyk_tiff(view);
    const std::uint64_t px = cmyk ? std::uint64_t{cmyk->width} * cmyk->height : 0;
    if (cmyk && px > 0 && cmyk->cmyk.size() == px * 4 && (!cmyk->alpha || cmyk->alpha->size() == px)) {
      return ex.writer.add_image(cmyk->width, cmyk->height, 4, as_view(cmyk->cmyk),
                                 cmyk->alpha ? as_view(*cmyk->alpha) : std::string_view{}, interpolate);
    }
    note = "converted to RGB (a CMYK TIFF that is planar, has premultiplied alpha, uses other inks or is over 256 MiB)";
    ex.add_warning_once(fmt::format("{}: {}", asset.name, note));
    skip_recompress = true;
  }
  std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(view);
  if (!decoded || decoded->width == 0 || decoded->height == 0) return nullptr;
  const std::size_t px = std::size_t{decoded->width} * decoded->height;
  if (decoded->pixels.size() < px * 4) return nullptr;
  bool opaque = true;
  for (std::size_t i = 0; i < px && opaque; ++i) opaque = decoded->pixels[i * 4 + 3] == 255;
  if (ex.options.compress_images && opaque && !skip_recompress) {
    images::Pixmap pm{decoded->width, decoded->height, images::PixelBytes(decoded->pixels.begin(), decoded->pixels.end())};
    const std::vector<std::uint8_t> jpeg = render::encode_pixmap_jpeg(pm, 90);
    const std::string icc = x4 ? x4_jpeg_profile(as_view(bytes)) : std::string();
    if (PdfImageRef img = ex.writer.add_jpeg(as_view(jpeg), interpolate, icc)) return img;
  }
  std::string rgb(px * 3, '\0'), alpha;
  if (!opaque) alpha.resize(px);
  for (std::size_t i = 0; i < px; ++i) {
    rgb[i * 3] = static_cast<char>(decoded->pixels[i * 4]);
    rgb[i * 3 + 1] = static_cast<char>(decoded->pixels[i * 4 + 1]);
    rgb[i * 3 + 2] = static_cast<char>(decoded->pixels[i * 4 + 2]);
    if (!opaque) alpha[i] = static_cast<char>(decoded->pixels[i * 4 + 3]);
  }
  return ex.writer.add_image(decoded->width, decoded->height, 3, rgb, alpha, false);
}

void draw_raster(PdfExporter& ex, Surface& surface, const doc::Asset& asset, double w, double h) {
  PdfImageRef image;
  if (auto it = ex.images_by_asset.find(asset.id); it != ex.images_by_asset.end()) {
    image = it->second;
  } else {
    const std::vector<std::uint8_t>& bytes = *asset.data;
    const std::uint64_t key = content_hash(bytes);
    bool found = false;
    for (auto [a, b] = ex.images_by_bytes.equal_range(key); a != b; ++a)
      if (a->second.bytes.same_as(asset.data) || *a->second.bytes == bytes) {
        image = a->second.image;
        if (!a->second.note.empty()) ex.add_warning_once(fmt::format("{}: {}", asset.name, a->second.note));
        found = true;
        break;
      }
    if (!found) {
      std::string note;
      if (!bytes.empty()) image = make_image(ex, asset, note);
      if (!image) {
        if (!bytes.empty())
          ex.add_warning_once(fmt::format("image `{}` could not be decoded and was skipped", asset.name));
        else
          ex.add_warning_once(fmt::format("image `{}` is missing{} and was skipped", asset.name,
                                          asset.link ? fmt::format(" ({})", *asset.link) : std::string()));
      } else {
        ex.images_by_bytes.emplace(key, PdfExporter::ByBytes{asset.data, image, note});
      }
    }
    ex.images_by_asset.emplace(asset.id, image);
  }
  if (image) surface.draw_image(image, w, h);
}

std::optional<PdfFormRef> embed_pdf(PdfExporter& ex, const doc::Asset& asset) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  const std::uint32_t page = asset.page.value_or(1);
  const PdfVersion out = ex.writer.version();
  PlacedPdfResult placed = embed_placed_pdf(ex.writer, as_view(bytes), page, out);
  if (placed.status == PlacedPdfResult::Status::kUnreadable) {
    ex.add_warning_once(fmt::format("{}: can't read the placed PDF", asset.name));
    return std::nullopt;
  }
  if (placed.status == PlacedPdfResult::Status::kNewer) {
    if (out == PdfVersion{1, 6} && placed.version == PdfVersion{1, 7}) {
      const std::string copy = downgrade_pdf_17_to_16(as_view(bytes));
      PlacedPdfResult again = embed_placed_pdf(ex.writer, copy, page, out);
      if (again.status == PlacedPdfResult::Status::kOk) {
        ex.add_warning_once(fmt::format("{}: a PDF 1.7 placed in a PDF 1.6 file, embedded as PDF 1.6", asset.name));
        return again.form;
      }
    }
    const std::string label = placed.version > PdfVersion{2, 0} ? std::string("a newer PDF") : version_label(placed.version);
    ex.newer_pdfs.push_back(fmt::format("{} is {}", asset.name, label));
    return std::nullopt;
  }
  return placed.form;
}

}  // namespace

std::optional<std::string> newer_placed_pdf_message(const PdfExporter& ex) {
  if (ex.newer_pdfs.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& s : ex.newer_pdfs) joined += (joined.empty() ? "" : ", ") + s;
  const std::string v = version_label(ex.writer.version());
  return fmt::format("a placed PDF is newer than the {} this export writes ({}): save it as {} or older and place it again",
                     v, joined, v);
}

void draw_placed_graphic(PdfExporter& ex, Surface& surface, const doc::Graphic& graphic) {
  auto it = ex.doc.assets.find(graphic.asset);
  if (it == ex.doc.assets.end()) return;
  const doc::Asset& asset = *it->second;
  auto side = [](double v) {
    const float f = static_cast<float>(std::isnan(v) ? 0.001 : std::max(v, 0.001));
    return std::isfinite(f) ? std::optional<double>(f) : std::nullopt;
  };
  const std::optional<double> w = side(graphic.size.width), h = side(graphic.size.height);
  const std::vector<std::uint8_t>& bytes = *asset.data;
  surface.push_transform(graphic.xf);
  if (asset.mime.starts_with("video/") || asset.mime.starts_with("audio/")) {
    const double gw = graphic.size.width, gh = graphic.size.height;
    surface.fill_path(rect_path({0, 0, gw, gh}), Paint::of(SolidPaint{SolidPaint::Kind::kProcess, DeviceColor::rgb(48, 48, 52), {}, 255}),
                      1, FillRule::kNonZero);
    const double s = 0.18 * std::min(gw, gh), cx = gw / 2, cy = gh / 2;
    geom::CurvePath tri;
    tri.move_to({cx - 0.6 * s, cy - s});
    tri.line_to({cx + s, cy});
    tri.line_to({cx - 0.6 * s, cy + s});
    tri.close_path();
    surface.fill_path(tri, Paint::of(SolidPaint{SolidPaint::Kind::kProcess, DeviceColor::rgb(235, 235, 235), {}, 255}), 1,
                      FillRule::kNonZero);
  } else if (!w || !h) {
    // An unusable size draws nothing.
  } else if (bytes.size() > 3 && std::memcmp(bytes.data(), "%PDF", 4) == 0) {
    auto cached = ex.placed_pdfs.find(asset.id);
    if (cached == ex.placed_pdfs.end()) cached = ex.placed_pdfs.emplace(asset.id, embed_pdf(ex, asset)).first;
    if (cached->second) surface.draw_form(*cached->second, *w, *h);
  } else if (images::looks_like_svg(images::Bytes(bytes.data(), bytes.size()))) {
    auto cached = ex.svgs.find(asset.id);
    if (cached == ex.svgs.end()) {
      bool complete = true;
      std::optional<PdfFormRef> form;
      if (std::optional<std::string> pdf = svg_to_pdf(bytes, complete)) {
        PlacedPdfResult placed = embed_placed_pdf(ex.writer, *pdf, 1, PdfVersion{2, 0});
        if (placed.status == PlacedPdfResult::Status::kOk) form = placed.form;
      }
      if (!form) ex.add_warning_once(fmt::format("{}: can't read the placed SVG", asset.name));
      else if (!complete) ex.add_warning_once(fmt::format("{}: parts of the placed SVG could not be drawn", asset.name));
      cached = ex.svgs.emplace(asset.id, form).first;
    }
    if (cached->second) surface.draw_form(*cached->second, *w, *h);
  } else {
    draw_raster(ex, surface, asset, *w, *h);
  }
  surface.pop();
}

}  // namespace qw::pdf
