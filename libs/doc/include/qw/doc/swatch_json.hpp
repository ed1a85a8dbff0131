#pragma once
// document.json form of the colour vocabulary: colours (tag "model"),
// swatch values (tag "kind"), swatches, colour groups, gradients and their
// stops. Colours, gradients and stops are read inside a swatch value, so
// there the colour's model may also be given by its index.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/geom_color.hpp"

// The hooks live in the records' own namespace, where the codec finds them.
namespace qw::color {

const json::Tagged<Color>& describe_json(json::Of<Color>);
// `offset` and `color` required; `opacity` and `midpoint` always written.
const json::Record<GradientStop>& describe_json(json::Of<GradientStop>);
const json::Record<Gradient>& describe_json(json::Of<Gradient>);
const json::Tagged<SwatchValue>& describe_json(json::Of<SwatchValue>);
// `name` and `value` required; `hidden` written only when true.
const json::Record<Swatch>& describe_json(json::Of<Swatch>);
const json::Record<ColorGroup>& describe_json(json::Of<ColorGroup>);

}  // namespace qw::color
