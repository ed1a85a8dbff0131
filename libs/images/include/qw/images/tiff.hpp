#pragma once
// TIFF services beyond plain decoding: palette-colour images and CMYK
// samples kept unconverted for PDF output.
#include <optional>

#include "qw/images/image.hpp"

namespace qw::images {

bool is_cmyk_tiff(Bytes bytes);
std::optional<CmykTiffImage> read_cmyk_tiff(Bytes bytes);

std::optional<TiffPalette> read_tiff_palette(Bytes bytes);
std::optional<DecodedImage> decode_palette_tiff(Bytes bytes);

}  // namespace qw::images
