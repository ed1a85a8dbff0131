#pragma once
// Placed EPS: recognition, bounding box and a raster preview (the embedded
// TIFF preview, a rendering of flat-colour rectangles, or a placeholder).
#include <optional>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::images {

// PostScript points, y upwards; valid when finite with x2 > x1 and y2 > y1.
struct EpsBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const EpsBox&) const = default;
};

struct EpsPreview {
  std::vector<std::uint8_t> bytes;  // an encoded image: TIFF or PNG
  double width = 0;                 // bounding box size in points
  double height = 0;
  bool operator==(const EpsPreview&) const = default;
};

bool is_eps(Bytes bytes);
std::optional<EpsBox> eps_bounding_box(Bytes bytes);
std::optional<EpsPreview> render_eps_preview(Bytes bytes);

}  // namespace qw::images
