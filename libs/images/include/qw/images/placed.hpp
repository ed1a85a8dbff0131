#pragma once
// Services around placed content and finished pictures: natural sizes,
// preview rasters, halving, PNG encoding, soft proofing and the separations
// preview.
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::color {
struct ProofSetup;
}

namespace qw::images {

// The size used when a file is placed without a size, in whole units.
std::optional<PixelSize> measure_placed_content(Bytes bytes);
// Why content that measures would still never be drawn: an SVG its reader
// refuses (nested too deep, references chained too far, filters applying
// too many primitives), an SVG that would take more memory to draw than a
// placed drawing may use, or a raster picture
// larger than any decoder takes ("30000 × 30000 pixels, more than …").
// Nothing for content that may be drawn, and for PDF.
std::optional<std::string> placed_content_refusal(Bytes bytes);
// One page of a placed PDF in points, or the natural size of other content.
std::optional<NaturalSize> measure_placed_page(Bytes bytes, std::uint32_t page);

// PDF pages and SVG with 3000 pixels on the longer side; other formats at
// their own size, premultiplied.
std::optional<Pixmap> render_placed_preview(Bytes bytes, std::uint32_t page);

// The size render_placed_preview gives a picture render_halved_preview
// can make (a PNG whose rows are not interlaced, or a JPEG), read from its
// header; none for any other content, or a picture the preview refuses.
std::optional<PixelSize> halvable_preview_size(Bytes bytes);
// render_placed_preview's picture halved `halvings` times (1 to 8) by
// halve_pixmap, pixel for pixel, decoded row by row so that no more than
// 2^halvings of the picture's own rows are held at once; none where
// halvable_preview_size gives none, where a side would fall below 2 before
// the last halving, or where decoding fails.
std::optional<Pixmap> render_halved_preview(Bytes bytes, unsigned halvings);

// A side of a halved copy: half the side, rounded down, never below 1.
constexpr std::uint32_t halved_side(std::uint32_t side) { return side < 2 ? 1 : side / 2; }

Pixmap halve_pixmap(const Pixmap& pixmap);
// The picture's straight RGBA (width × height × 4 bytes, missing bytes 0):
// each colour of a pixel whose alpha a lies strictly between 0 and 255
// becomes min(255, (c × 255 + a / 2) / a); other pixels keep theirs. PNG
// files of pictures are made of these.
std::vector<std::uint8_t> unpremultiplied_rgba(const Pixmap& pixmap);
// The same in place, for every whole group of 4 bytes of premultiplied RGBA
// (a trailing partial group is left alone).
void unpremultiply_rgba(std::span<std::uint8_t> rgba);
// How hard a PNG encoder works: for the smallest file (the default), or
// fast, for a picture made on the spot (a fraction of the time, a larger
// file).
enum class PngEffort { kSmall, kFast };
std::optional<std::vector<std::uint8_t>> encode_pixmap_png(const Pixmap& pixmap, PngEffort effort = PngEffort::kSmall);
// An 8-bit RGBA PNG of straight pixels; nothing when width × height × 4
// overflows or exceeds the bytes given, or when encoding fails.
std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba,
                                                         std::uint32_t width, std::uint32_t height);

// Paints (230, 40, 40, 255) over every pixel of a premultiplied picture
// whose total ink exceeds `ink_limit` (4 = every ink at 100 %; the inks are
// read from the pixel's colour over white); the others, and wholly
// transparent pixels, stay as they are.
void mark_ink_limit(std::span<std::uint8_t> rgba, double ink_limit);

// Converts a premultiplied canvas picture in place through the process-wide
// colour engine's proof table for `setup`; alpha never changes and fully
// transparent pixels stay as they are.
void soft_proof_image(std::span<std::uint8_t> rgba, const color::ProofSetup& setup);

}  // namespace qw::images
