#pragma once
// Reading the merged image of a layered raster document (PSD) or large
// document (PSB). Layers, masks and resources are skipped.
#include <optional>

#include "qw/images/image.hpp"

namespace qw::images {

std::optional<DecodedImage> decode_psd(Bytes bytes);

}  // namespace qw::images
