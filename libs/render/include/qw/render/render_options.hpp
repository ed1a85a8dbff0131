#pragma once
// The options of one page render.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "qw/base/ids.hpp"

namespace qw::render {

struct RenderOptions {
  std::vector<ItemId> excluded;  // items left out of the picture
  // A render meant for output: nonprinting items and layers that do not
  // print are left out.
  bool output = false;
  // The ink whose separation is previewed, when one is.
  std::optional<std::uint8_t> separation;
  // RGBA under everything; none leaves the picture transparent.
  std::optional<std::array<std::uint8_t, 4>> background;
  // Composite transparency in the document's CMYK blend space.
  bool cmyk_blend = false;
  bool operator==(const RenderOptions&) const = default;
};

}  // namespace qw::render
