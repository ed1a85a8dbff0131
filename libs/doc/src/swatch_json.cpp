/*
 * Describes the JSON form of colours, gradients, swatches and colour groups. A colour group holds
 * swatches, a swatch holds a SwatchValue, and that value may hold a colour or a gradient, so the
 * records nest in that order. Two of the types are tagged unions whose alternative is named by a
 * key inside the object. As elsewhere, each record is a static built on first use and shared.
 */
#include "qw/doc/swatch_json.hpp"

namespace qw::color {

namespace j = qw::json;

// The "model" key selects the alternative. It is needed because field names overlap: both cmyk and
// gray have a "k".
const j::Tagged<Color>& describe_json(j::Of<Color>) {
  static const auto t = j::Tagged<Color>("Color", "model")
                            .variant("rgb", j::Record<Color::Rgb>()
                                                .field("r", &Color::Rgb::r)
                                                .field("g", &Color::Rgb::g)
                                                .field("b", &Color::Rgb::b))
                            .variant("cmyk", j::Record<Color::Cmyk>()
                                                 .field("c", &Color::Cmyk::c)
                                                 .field("m", &Color::Cmyk::m)
                                                 .field("y", &Color::Cmyk::y)
                                                 .field("k", &Color::Cmyk::k))
                            .variant("gray", j::Record<Color::Gray>().field("k", &Color::Gray::k));
  return t;
}

// Offset and color have no default mark; a stop may leave out its opacity and midpoint.
const j::Record<GradientStop>& describe_json(j::Of<GradientStop>) {
  using R = GradientStop;
  static const auto r = j::Record<R>("GradientStop")
                            .field("offset", &R::offset)
                            .field("color", &R::color)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("midpoint", &R::midpoint, j::defaulted);
  return r;
}

const j::Record<Gradient>& describe_json(j::Of<Gradient>) {
  static const auto r = j::Record<Gradient>("Gradient")
                            .field("kind", &Gradient::kind)
                            .field("stops", &Gradient::stops);
  return r;
}

// The "kind" key selects the alternative; none and registration carry no further fields. Inside V,
// Color and Gradient are the alternatives of the swatch value, not the types of the same name in
// the namespace, so the V:: prefix matters.
const j::Tagged<SwatchValue>& describe_json(j::Of<SwatchValue>) {
  using V = SwatchValue;
  static const auto t =
      j::Tagged<V>("SwatchValue", "kind")
          .unit("none")
          .variant("paper", j::Record<V::Paper>().field("color", &V::Paper::color))
          .unit("registration")
          .variant("color", j::Record<V::Color>()
                                .field("color", &V::Color::color)
                                .field("color_type", &V::Color::color_type))
          .variant("tint", j::Record<V::Tint>()
                               .field("base", &V::Tint::base)
                               .field("tint", &V::Tint::tint))
          .variant("gradient", j::Record<V::Gradient>().field("gradient", &V::Gradient::gradient));
  return t;
}

// The hidden flag is left out when false, so only hidden swatches carry the key. The other two
// flags have no such rule.
const j::Record<Swatch>& describe_json(j::Of<Swatch>) {
  static const auto r = j::Record<Swatch>("Swatch")
                            .field("name", &Swatch::name)
                            .field("value", &Swatch::value)
                            .field("locked", &Swatch::locked, j::defaulted)
                            .field("named", &Swatch::named, j::defaulted)
                            .field("hidden", &Swatch::hidden, j::defaulted, j::omit_if_false);
  return r;
}

const j::Record<ColorGroup>& describe_json(j::Of<ColorGroup>) {
  static const auto r = j::Record<ColorGroup>("ColorGroup")
                            .field("name", &ColorGroup::name)
                            .field("swatches", &ColorGroup::swatches);
  return r;
}

}  // namespace qw::color
