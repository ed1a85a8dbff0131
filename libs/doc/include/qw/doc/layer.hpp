#pragma once
// Layers and the colours the layer commands pick from.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qw/base/ids.hpp"
#include "qw/doc/settings.hpp"

namespace qw::doc {

struct Layer {
  static constexpr std::string_view kRecordName = "struct Layer";
  LayerId id;
  std::string name;
  Rgb8 color;
  bool visible = true;
  bool locked = false;
  bool printable = true;
  bool show_guides = true;
  bool suppress_wrap_when_hidden = false;
  bool operator==(const Layer&) const = default;
};

struct LayerColor {
  std::string_view name;
  Rgb8 rgb;
};

// The 16 layer colours in order; a new document's first layer takes the
// first, "Light Blue".
extern const std::array<LayerColor, 16> layer_colors;

}  // namespace qw::doc
