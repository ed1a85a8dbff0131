#pragma once
// Placed SVG: parsing, natural size and rasterising.
#include <cstdint>
#include <memory>
#include <optional>

#include "qw/images/image.hpp"

namespace qw::images {

// A parsed SVG document. External resources are never loaded: the
// document is read from bytes with no base location.
class SvgDocument {
 public:
  struct Impl;
  explicit SvgDocument(std::shared_ptr<Impl> impl);
  // Width and height in SVG user units (CSS pixels).
  double width() const;
  double height() const;
  const Impl& impl() const { return *impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

// False when text in the document could be set at a size librsvg cannot
// lay out (it would abort the process): such a document is not drawn.
bool svg_text_sizes_drawable(Bytes bytes);

// Nothing for bytes librsvg cannot read, or that fail the check above.
std::optional<SvgDocument> parse_svg_tree(Bytes bytes);

// The drawing scaled so that its longer side is `max_side_px` pixels.
std::optional<SvgRaster> rasterize_svg(Bytes bytes, std::uint32_t max_side_px);

}  // namespace qw::images
