/*
 * Describes fills, strokes, stroke styles and effects for reading and writing as JSON. Small
 * geometric values become plain number arrays, stroke types become objects told apart by a "kind"
 * member, and the rest are records with named fields. Each description is a static built on its
 * first use, and larger ones such as Stroke and Effects contain types described separately here.
 * Most fields may be missing on input, and some are left out on output when they hold a particular
 * value.
 */
#include "qw/doc/paint_json.hpp"

#include <string>

namespace qw::doc {

namespace j = qw::json;

const NumberArrayForm<Insets, 4>& describe_json(j::Of<Insets>) {
  // The order is top, left, bottom, right, so [1, 2, 3, 4] has a left inset of 2. Both functions
  // must keep the same order, and the one that reads fills the struct by position, so it also
  // depends on the order of the members in Insets.
  static const NumberArrayForm<Insets, 4> f(
      "an array of length 4",
      [](const Insets& i) { return std::array<double, 4>{i.top, i.left, i.bottom, i.right}; },
      [](const std::array<double, 4>& n) { return Insets{n[0], n[1], n[2], n[3]}; });
  return f;
}

const NumberArrayForm<PointPair, 4>& describe_json(j::Of<PointPair>) {
  // Flattened to start x, start y, end x, end y: [0, 0, 10, 5] runs from (0, 0) to (10, 5).
  static const NumberArrayForm<PointPair, 4> f(
      "an array of length 4",
      [](const PointPair& p) { return std::array<double, 4>{p.start.x, p.start.y, p.end.x, p.end.y}; },
      [](const std::array<double, 4>& n) { return PointPair{{n[0], n[1]}, {n[2], n[3]}}; });
  return f;
}

const NumberArrayForm<StrokeBand, 2>& describe_json(j::Of<StrokeBand>) {
  // Offset first, then width: [2, 1] is a band of width 1 at offset 2.
  static const NumberArrayForm<StrokeBand, 2> f(
      "a tuple of size 2",
      [](const StrokeBand& b) { return std::array<double, 2>{b.offset, b.width}; },
      [](const std::array<double, 2>& n) { return StrokeBand{n[0], n[1]}; });
  return f;
}

const j::Record<Fill>& describe_json(j::Of<Fill>) {
  // A fill has no special rule for a missing swatch, whereas Stroke names one of its own.
  static const auto r = j::Record<Fill>("Fill")
                            .field("swatch", &Fill::swatch, j::defaulted)
                            .field("tint", &Fill::tint, j::defaulted)
                            .field("gradientAngle", &Fill::gradient_angle, j::defaulted)
                            .field("gradientVector", &Fill::gradient_vector, j::defaulted)
                            .field("overprint", &Fill::overprint, j::defaulted);
  return r;
}

const j::Tagged<StrokeType>& describe_json(j::Of<StrokeType>) {
  using T = StrokeType;
  // The entries follow the order of the cases in StrokeType::of. Ten kinds are bare units; dashed,
  // stripes and style carry one field each, and those fields are not marked as defaulted, unlike
  // the ones in the records around them.
  static const auto t = j::Tagged<T>("StrokeType", "kind")
                            .unit("solid")
                            .variant("dashed", j::Record<T::Dashed>().field("pattern", &T::Dashed::pattern))
                            .unit("dotted")
                            .unit("thickThin")
                            .unit("thinThick")
                            .unit("thinThin")
                            .unit("thickThick")
                            .unit("thinThickThin")
                            .unit("thickThinThick")
                            .unit("wavy")
                            .unit("hashed")
                            .variant("stripes", j::Record<T::Stripes>().field("bands", &T::Stripes::bands))
                            .variant("style", j::Record<T::Style>().field("name", &T::Style::name));
  return t;
}

// The black default applies to reading JSON and does not come from the struct, which is why
// default_black_stroke has to set the swatch itself. "gapOverprint" is left out when false, while
// "overprint" has no such rule. For a member that can go unwritten, the value left out must be the
// one a missing member reads as, or a round trip would change it.
const j::Record<Stroke>& describe_json(j::Of<Stroke>) {
  // A stroke record without a swatch is black; an item without a stroke
  // record has none (the item's own default).
  static const auto r = j::Record<Stroke>("Stroke")
                            .field("swatch", &Stroke::swatch, j::default_to(std::string("[Black]")))
                            .field("tint", &Stroke::tint, j::defaulted)
                            .field("weight", &Stroke::weight, j::defaulted)
                            .field("type", &Stroke::type, j::defaulted)
                            .field("align", &Stroke::align, j::defaulted)
                            .field("cap", &Stroke::cap, j::defaulted)
                            .field("join", &Stroke::join, j::defaulted)
                            .field("miterLimit", &Stroke::miter_limit, j::defaulted)
                            .field("start", &Stroke::start, j::defaulted)
                            .field("end", &Stroke::end, j::defaulted)
                            .field("gapSwatch", &Stroke::gap_swatch, j::defaulted)
                            .field("gapTint", &Stroke::gap_tint, j::defaulted)
                            .field("overprint", &Stroke::overprint, j::defaulted)
                            .field("gapOverprint", &Stroke::gap_overprint, j::defaulted, j::omit_if_false)
                            .field("gradientAngle", &Stroke::gradient_angle, j::defaulted)
                            .field("gradientVector", &Stroke::gradient_vector, j::defaulted);
  return r;
}

const j::Record<StrokeStyleDef>& describe_json(j::Of<StrokeStyleDef>) {
  // A definition has to state both its name and its kind: neither field is marked as defaulted.
  static const auto r = j::Record<StrokeStyleDef>("StrokeStyleDef")
                            .field("name", &StrokeStyleDef::name)
                            .field("kind", &StrokeStyleDef::kind);
  return r;
}

// ---- effects: every member has its default; "globalLight" of the shadows
// is written only when on, that of the bevel only when off ----

const j::Record<DropShadow>& describe_json(j::Of<DropShadow>) {
  using R = DropShadow;
  // A new member of the struct must be added here as well, or its value is lost whenever the
  // effect passes through JSON.
  static const auto r = j::Record<R>("DropShadow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("globalLight", &R::global_light, j::defaulted, j::omit_if_false)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("spread", &R::spread, j::defaulted);
  return r;
}

const j::Record<InnerShadow>& describe_json(j::Of<InnerShadow>) {
  using R = InnerShadow;
  // Matches DropShadow field for field except at the end, where this one has "choke" and that one
  // has "spread".
  static const auto r = j::Record<R>("InnerShadow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("globalLight", &R::global_light, j::defaulted, j::omit_if_false)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("choke", &R::choke, j::defaulted);
  return r;
}

const j::Record<OuterGlow>& describe_json(j::Of<OuterGlow>) {
  using R = OuterGlow;
  // A glow has no angle, distance or global light, so no member here needs a rule for leaving it
  // out.
  static const auto r = j::Record<R>("OuterGlow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("spread", &R::spread, j::defaulted);
  return r;
}

const j::Record<GradientFeather>& describe_json(j::Of<GradientFeather>) {
  using R = GradientFeather;
  // This effect has no "color" or "opacity"; its shape comes from the angle, the start and end
  // values and the vector.
  static const auto r = j::Record<R>("GradientFeather")
                            .field("on", &R::on, j::defaulted)
                            .field("radial", &R::radial, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("start", &R::start, j::defaulted)
                            .field("end", &R::end, j::defaulted)
                            .field("vector", &R::vector, j::defaulted);
  return r;
}

const j::Record<InnerGlow>& describe_json(j::Of<InnerGlow>) {
  using R = InnerGlow;
  // Has "choke" where OuterGlow has "spread", and adds "center".
  static const auto r = j::Record<R>("InnerGlow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("choke", &R::choke, j::defaulted)
                            .field("center", &R::center, j::defaulted);
  return r;
}

const j::Record<Bevel>& describe_json(j::Of<Bevel>) {
  using R = Bevel;
  // The test for "globalLight" is turned round compared with the shadows: true is left out and
  // false is written. A missing member therefore has to read as true, so the default in Bevel must
  // stay on for this to hold.
  static const auto r =
      j::Record<R>("Bevel")
          .field("on", &R::on, j::defaulted)
          .field("size", &R::size, j::defaulted)
          .field("depth", &R::depth, j::defaulted)
          .field("angle", &R::angle, j::defaulted)
          .field("globalLight", &R::global_light, j::defaulted, j::omit_if([](bool on) { return on; }))
          .field("highlight", &R::highlight, j::defaulted)
          .field("highlightOpacity", &R::highlight_opacity, j::defaulted)
          .field("shadow", &R::shadow, j::defaulted)
          .field("shadowOpacity", &R::shadow_opacity, j::defaulted);
  return r;
}

const j::Record<Satin>& describe_json(j::Of<Satin>) {
  using R = Satin;
  // Unlike the shadows and the bevel, satin has an angle without a "globalLight" member beside it.
  static const auto r = j::Record<R>("Satin")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("invert", &R::invert, j::defaulted);
  return r;
}

const j::Record<DirectionalFeather>& describe_json(j::Of<DirectionalFeather>) {
  using R = DirectionalFeather;
  // The widths are one member, so they are given or left to their default together.
  static const auto r = j::Record<R>("DirectionalFeather")
                            .field("on", &R::on, j::defaulted)
                            .field("widths", &R::widths, j::defaulted);
  return r;
}

// The seven effects after the feather are written only when they differ
// from their defaults (floats compared exactly, so a NaN always differs).
const j::Record<Effects>& describe_json(j::Of<Effects>) {
  using R = Effects;
  // "dropShadow" and "feather" have no rule for leaving them out, so they are written even at
  // their defaults. For the other seven a missing member stands for the default, so changing a
  // default in one of those structs also changes what JSON written earlier without that member
  // means when it is read again.
  static const auto r =
      j::Record<R>("Effects")
          .field("dropShadow", &R::drop_shadow, j::defaulted)
          .field("feather", &R::feather, j::defaulted)
          .field("innerShadow", &R::inner_shadow, j::defaulted, j::omit_if_default)
          .field("outerGlow", &R::outer_glow, j::defaulted, j::omit_if_default)
          .field("gradientFeather", &R::gradient_feather, j::defaulted, j::omit_if_default)
          .field("innerGlow", &R::inner_glow, j::defaulted, j::omit_if_default)
          .field("bevel", &R::bevel, j::defaulted, j::omit_if_default)
          .field("satin", &R::satin, j::defaulted, j::omit_if_default)
          .field("directionalFeather", &R::directional_feather, j::defaulted, j::omit_if_default);
  return r;
}

}  // namespace qw::doc
