#pragma once
// Placed SVG: parsing, natural size and rasterising.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qw/base/result.hpp"
#include "qw/images/image.hpp"

struct _cairo;

namespace qw::images {

// A parsed SVG document. External resources are never loaded: the
// document is read from bytes with no base location.
class SvgDocument {
 public:
  struct Impl;
  explicit SvgDocument(std::shared_ptr<Impl> impl);
  // Width and height in SVG user units (CSS pixels): its width and height
  // when they resolve to absolute lengths, else its viewBox's; 0 when it
  // has neither.
  double width() const;
  double height() const;
  // The logical extent of the whole drawing, when librsvg can give it.
  std::optional<std::pair<double, double>> logical_size() const;
  // Draws the document into the viewport; false when not all of it could
  // be drawn.
  bool draw(_cairo* cr, double x, double y, double width, double height) const;

 private:
  std::shared_ptr<Impl> impl_;
};

// Elements may nest no deeper than this below the root element.
inline constexpr int kMaxSvgDepth = 1024;
// References (<use>, patterns, masks, markers, gradients' templates …) may
// lead through no more than this many elements in a row, and draw no more
// than this many elements in all.
inline constexpr int kMaxSvgReferenceDepth = 128;
inline constexpr std::size_t kMaxSvgExpandedElements = 100'000;
// Filters may apply no more than this many primitives in all (each
// element a filter is applied to counts its primitives again): each one
// keeps an image of the filter's region, and a chain of 100 blurs took
// 37 seconds and 3.6 GB to draw.
inline constexpr std::size_t kMaxSvgFilterPrimitives = 32;
// The memory a placed drawing may take to be drawn: its image and, while
// a filter runs, one image of its size for each of the filter's
// primitives and its source.
inline constexpr std::uint64_t kMaxSvgDrawingBytes = std::uint64_t{1} << 30;

// Why the document may not be given to librsvg, checked before it reads
// it; nothing when it may. Its elements nest deeper than kMaxSvgDepth
// levels (a walk over the tree could exhaust the stack), its references
// chain deeper than kMaxSvgReferenceDepth (librsvg recurses once a
// reference) or repeat its elements more than kMaxSvgExpandedElements
// times (each time is drawn anew), its filters apply more than
// kMaxSvgFilterPrimitives primitives, or text in it
// could be set at a size librsvg cannot lay out (it would abort the
// process), or its document type declares an entity.
std::optional<std::string> svg_refusal(Bytes bytes);

// The one way every reader of a placed SVG opens it: after the check
// above, read at 96 pixels to the inch with the built-in font set and the
// default stylesheet, so that it measures and draws alike wherever it is
// used. The error is the check's, the picture module's, or that librsvg
// cannot read the bytes.
Res<SvgDocument> parse_placed_svg(Bytes bytes);

// The document opened as above; nothing when it cannot be, or when it
// has no size (see width()).
std::optional<SvgDocument> parse_svg_tree(Bytes bytes);

// Why drawing the document at `width` × `height` pixels would take more
// than kMaxSvgDrawingBytes ("drawing it takes 1200 MB, more than the 1024
// MB a placed drawing may use"); nothing when it would not.
std::optional<std::string> svg_drawing_refusal(Bytes bytes, double width, double height);

// The drawing scaled so that its longer side is `max_side_px` pixels;
// nothing when it could not be drawn, or when drawing it would pass the
// budget above (then the picture's frame is drawn empty).
std::optional<SvgRaster> rasterize_svg(Bytes bytes, std::uint32_t max_side_px);

}  // namespace qw::images
