#pragma once
// One input of the raster fuzz targets, one target a format: the input is
// given the format's signature (written over its first bytes unless it
// begins with one already), so that every run reaches that decoder, then
// read by every entry point that takes placed bytes. Whatever the bytes, a
// picture read is whole (its pixel count matches its size) or absent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "qw/images/decode.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/psd.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/tiff.hpp"

namespace qw::images::test {

enum class RasterKind { png, jpeg, tiff, gif, webp, bmp, psd, eps };

// The input with one of the kind's signatures at its start. Offsets of a
// signature past a gap (WebP's size field) are kept as they are.
inline std::vector<std::uint8_t> with_signature(RasterKind kind, const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  struct Part {
    std::size_t at;
    std::string_view bytes;
  };
  std::vector<std::vector<Part>> signatures;
  switch (kind) {
    case RasterKind::png: signatures = {{{0, "\x89PNG\r\n\x1a\n"sv}}}; break;
    case RasterKind::jpeg: signatures = {{{0, "\xff\xd8\xff"sv}}}; break;
    case RasterKind::tiff:
      signatures = {{{0, "II\x2a\0"sv}}, {{0, "MM\0\x2a"sv}}, {{0, "II\x2b\0"sv}}, {{0, "MM\0\x2b"sv}}};
      break;
    case RasterKind::gif: signatures = {{{0, "GIF89a"sv}}, {{0, "GIF87a"sv}}}; break;
    case RasterKind::webp: signatures = {{{0, "RIFF"sv}, {8, "WEBP"sv}}}; break;
    case RasterKind::bmp: signatures = {{{0, "BM"sv}}}; break;
    case RasterKind::psd: signatures = {{{0, "8BPS"sv}}}; break;
    case RasterKind::eps: signatures = {{{0, "%!PS-Adobe-3.0 EPSF-3.0"sv}}, {{0, "\xc5\xd0\xd3\xc6"sv}}}; break;
  }
  std::vector<std::uint8_t> bytes(data, data + size);
  auto has = [&](const std::vector<Part>& sig) {
    for (const Part& p : sig)
      if (bytes.size() < p.at + p.bytes.size() ||
          std::string_view(reinterpret_cast<const char*>(bytes.data()) + p.at, p.bytes.size()) != p.bytes)
        return false;
    return true;
  };
  for (const auto& sig : signatures)
    if (has(sig)) return bytes;
  for (const Part& p : signatures.front()) {
    if (bytes.size() < p.at + p.bytes.size()) bytes.resize(p.at + p.bytes.size(), 0);
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(p.at));
  }
  return bytes;
}

inline void require(bool whole) {
  if (!whole) std::abort();
}

inline void fuzz_raster_one(RasterKind kind, const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> owned = with_signature(kind, data, size);
  const Bytes bytes(owned);
  if (auto image = decode_image_to_rgba(bytes))
    require(image->pixels.size() == std::size_t{image->width} * image->height * 4);
  (void)image_pixel_size(bytes);
  (void)natural_content_size(bytes);
  (void)measure_placed_content(bytes);
  if (auto preview = render_placed_preview(bytes, 0))
    require(preview->pixels.size() == std::size_t{preview->width} * preview->height * 4);
  (void)halvable_preview_size(bytes);
  for (unsigned halvings : {1u, 3u})
    if (auto halved = render_halved_preview(bytes, halvings))
      require(halved->pixels.size() == std::size_t{halved->width} * halved->height * 4);
  switch (kind) {
    case RasterKind::tiff:
      (void)is_cmyk_tiff(bytes);
      if (auto cmyk = read_cmyk_tiff(bytes)) {
        require(cmyk->cmyk.size() == std::size_t{cmyk->width} * cmyk->height * 4);
        require(!cmyk->alpha || cmyk->alpha->size() == std::size_t{cmyk->width} * cmyk->height);
      }
      (void)read_tiff_palette(bytes);
      if (auto palette = decode_palette_tiff(bytes))
        require(palette->pixels.size() == std::size_t{palette->width} * palette->height * 4);
      break;
    case RasterKind::psd:
      if (auto image = decode_psd(bytes))
        require(image->pixels.size() == std::size_t{image->width} * image->height * 4);
      break;
    case RasterKind::eps:
      (void)is_eps(bytes);
      (void)eps_bounding_box(bytes);
      (void)render_eps_preview(bytes);
      break;
    default:
      break;
  }
}

// The entries of the eight programs.
inline void fuzz_png_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::png, d, n); }
inline void fuzz_jpeg_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::jpeg, d, n); }
inline void fuzz_tiff_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::tiff, d, n); }
inline void fuzz_gif_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::gif, d, n); }
inline void fuzz_webp_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::webp, d, n); }
inline void fuzz_bmp_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::bmp, d, n); }
inline void fuzz_psd_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::psd, d, n); }
inline void fuzz_eps_one(const std::uint8_t* d, std::size_t n) { fuzz_raster_one(RasterKind::eps, d, n); }

}  // namespace qw::images::test
