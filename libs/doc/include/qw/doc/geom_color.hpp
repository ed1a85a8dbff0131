#pragma once
// The path and colour records a document stores belong to the geometry and
// colour libraries; here they take their names in the document model, and
// their enumerations the value names of the document format.
#include "qw/color/swatch.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/geom/path.hpp"
#include "qw/geom/units.hpp"

namespace qw::doc {

// ---- paths ----

using geom::AnchorKind;
using geom::AnchorRepr;
using geom::Corner;
using geom::CornerOptions;
using geom::CornerShape;
using geom::PathData;
using geom::SubPath;
using geom::Unit;

QW_DOC_ENUM_NAMES(AnchorKind, "Corner", "Smooth");
QW_DOC_ENUM_NAMES(CornerShape, "none", "rounded", "inverseRounded", "inset", "bevel", "fancy");
// The units' stored names are geometry's own.
template <>
struct EnumTraits<Unit> {
  static constexpr std::string_view type_name = "Unit";
  static constexpr std::array names = geom::kUnitNames;
};

// ---- colours ----

using color::BlendMode;
using color::BlendSpace;
using color::Color;
using color::ColorCmyk;
using color::ColorGray;
using color::ColorGroup;
using color::ColorModel;
using color::ColorRgb;
using color::ColorType;
using color::Gradient;
using color::GradientKind;
using color::GradientStop;
using color::kSwatchBlack;
using color::kSwatchNone;
using color::kSwatchPaper;
using color::kSwatchRegistration;
using color::Swatch;
using color::SwatchColor;
using color::SwatchGradient;
using color::SwatchKind;
using color::SwatchNone;
using color::SwatchPaper;
using color::SwatchRegistration;
using color::SwatchTint;
using color::SwatchValue;

QW_DOC_ENUM_NAMES(ColorType, "process", "spot");
QW_DOC_ENUM_NAMES(GradientKind, "Linear", "Radial", "Freeform");
QW_DOC_ENUM_NAMES(BlendSpace, "cmyk", "rgb");
QW_DOC_ENUM_NAMES(BlendMode, "Normal", "Darken", "Multiply", "ColorBurn", "Lighten", "Screen",
                  "ColorDodge", "Overlay", "SoftLight", "HardLight", "Difference", "Exclusion",
                  "Hue", "Saturation", "Color", "Luminosity");
QW_DOC_ENUM_NAMES(ColorModel, "rgb", "cmyk", "gray");
QW_DOC_ENUM_NAMES(SwatchKind, "none", "paper", "registration", "color", "tint", "gradient");

}  // namespace qw::doc
