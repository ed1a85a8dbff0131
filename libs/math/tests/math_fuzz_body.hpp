#pragma once
// The body of the math fuzz target: any bytes as a formula, typeset at a
// size taken from the first byte; the SVG must parse as XML with an svg
// root whose declared size is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <pugixml.hpp>

#include "qw/math/math_svg.hpp"

namespace qw::math::test {

inline bool svg_is_well_formed(const MathSvg& svg) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(svg.svg.data(), svg.svg.size());
  return parsed && std::string_view(doc.document_element().name()) == "svg" && std::isfinite(svg.width) &&
         std::isfinite(svg.height);
}

inline void fuzz_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const double points = 2 + data[0] % 64;
  const std::string_view latex(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!svg_is_well_formed(render_math_svg(latex, points))) std::abort();
}

}  // namespace qw::math::test
