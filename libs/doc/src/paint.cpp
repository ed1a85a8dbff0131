/*
 * Builds stroke types from their kind and supplies the default fill and strokes.
 */
#include "qw/doc/paint.hpp"

namespace qw::doc {

// Each kind maps to its own alternative; dashed, stripes and style have types with data of their
// own, which start out with default values here.
StrokeType StrokeType::of(StrokeKind kind) {
  switch (kind) {
    case StrokeKind::kSolid: return {Unit<StrokeKind::kSolid>{}};
    case StrokeKind::kDashed: return {Dashed{}};
    case StrokeKind::kDotted: return {Unit<StrokeKind::kDotted>{}};
    case StrokeKind::kThickThin: return {Unit<StrokeKind::kThickThin>{}};
    case StrokeKind::kThinThick: return {Unit<StrokeKind::kThinThick>{}};
    case StrokeKind::kThinThin: return {Unit<StrokeKind::kThinThin>{}};
    case StrokeKind::kThickThick: return {Unit<StrokeKind::kThickThick>{}};
    case StrokeKind::kThinThickThin: return {Unit<StrokeKind::kThinThickThin>{}};
    case StrokeKind::kThickThinThick: return {Unit<StrokeKind::kThickThinThick>{}};
    case StrokeKind::kWavy: return {Unit<StrokeKind::kWavy>{}};
    case StrokeKind::kHashed: return {Unit<StrokeKind::kHashed>{}};
    case StrokeKind::kStripes: return {Stripes{}};
    case StrokeKind::kStyle: return {Style{}};
  }
  // Reached only by a value that matches none of the cases; the result is then a default
  // StrokeType.
  return {};
}

Fill default_fill() { return Fill{}; }

Stroke default_stroke() { return Stroke{}; }

Stroke default_black_stroke() {
  Stroke s;
  // The same swatch name that the Stroke record in paint_json.cpp gives to a stroke read without
  // one.
  s.swatch = "[Black]";
  return s;
}

}  // namespace qw::doc
