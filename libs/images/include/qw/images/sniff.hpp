#pragma once
// Telling the kind of placed bytes from their content alone.
#include <string_view>

#include "qw/images/image.hpp"

namespace qw::images {

// One of "application/pdf", "image/vnd.adobe.photoshop", "image/svg+xml",
// "image/png", "image/jpeg", "image/gif", "image/webp", "image/tiff",
// "image/bmp" or "application/octet-stream". Never fails.
std::string_view sniff_mime_type(Bytes bytes);

// A quick look at the first 4096 bytes: begins with "<" after a byte-order
// mark and white space, and holds "<svg". Nothing is parsed.
bool looks_like_svg(Bytes bytes);

// The raster formats the codecs are asked for, guessed from the first bytes.
enum class RasterFormat { unknown, png, jpeg, gif, webp, tiff, bmp };
RasterFormat guess_raster_format(Bytes bytes);

}  // namespace qw::images
