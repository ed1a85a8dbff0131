#pragma once
// The stroke side of a page item as drawn: the bands of multi-line strokes,
// outlines of the band, wavy and hashed kinds, arrowheads and how far they
// cut back the stroked path, whether an item needs transparency, the MIME
// types of placed media, and the default anchored object.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/anchored.hpp"
#include "qw/doc/item.hpp"
#include "qw/geom/curve_path.hpp"

namespace qw::doc {

// The bands of the six multi-line kinds and of "stripes"; nothing for the
// kinds drawn as an ordinary stroke or as a wave or hatching.
std::optional<std::vector<StrokeBand>> stroke_bands(const StrokeType& type);

// The outline to fill for the band, wavy and hashed kinds; nothing for the
// kinds the renderer strokes itself (solid, dashed, dotted, named styles).
// The bands turn the corners as the stroke's join says.
std::optional<geom::CurvePath> stroke_path_by_type(const StrokeType& type,
                                                   const geom::CurvePath& path, double weight,
                                                   double tolerance, Join join = Join::kMiter,
                                                   double miter_limit = 4);

struct ArrowheadShape {
  bool filled = false;        // otherwise stroked as an outline
  double outline_width = 0;   // 0.9 × max(weight, 0.5)
  geom::CurvePath path;
  bool operator==(const ArrowheadShape&) const = default;
};

struct ArrowheadOutline {
  geom::CurvePath path;               // the stroked path with its ends cut back
  std::vector<ArrowheadShape> heads;  // the start head first
  bool operator==(const ArrowheadOutline&) const = default;
};

// The arrowheads of an open path's stroke; nothing when every sub-path is
// closed, neither end has a head, or the path has no segment.
std::optional<ArrowheadOutline> arrowhead_outline(const geom::CurvePath& path,
                                                  const Stroke& stroke, bool all_closed);

// Opacity below 1, a blend mode other than Normal, any effect, knockout, or
// a group child that uses transparency.
bool item_uses_transparency(const Item& item);

// "video/mp4", "audio/mpeg", ... by the file name's extension (ASCII case
// folded); nothing for other extensions.
std::optional<std::string_view> media_type_for_file_name(std::string_view file_name);

// An empty rectangle item with id 0 on layer 0, placed inline.
AnchoredObject default_anchored_object();

}  // namespace qw::doc
