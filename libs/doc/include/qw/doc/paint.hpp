#pragma once
// How a page item is painted: its fill, its stroke with the stroke kinds and
// arrowheads, the named stroke styles of a document, and the transparency
// effects. Colours are always swatch names ("[Black]", "[Paper]", "[None]").
//
// The member initialisers are the defaults of a new item (`default_fill`,
// `default_stroke`, the effect defaults). Where the document format takes
// another value for a missing key (a stroke's swatch reads as "[Black]"),
// its reader sets that value itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// Four lengths, one per side, in the order top, left, bottom, right
// (crops, insets, wrap offsets, paddings, feather widths).
struct Insets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const Insets&) const = default;
};

// The axis of a gradient or a gradient feather: start and end point, in the
// item's own coordinates.
struct PointPair {
  Point start;
  Point end;
  bool operator==(const PointPair&) const = default;
};

struct Fill {
  static constexpr std::string_view kRecordName = "struct Fill";
  std::string swatch = "[None]";  // "[None]": no fill
  float tint = 1.0f;
  std::optional<double> gradient_angle;  // degrees
  std::optional<PointPair> gradient_vector;
  bool overprint = false;
  bool operator==(const Fill&) const = default;
};

// ---- stroke kinds ----

enum class StrokeKind : std::uint8_t {
  kSolid,
  kDashed,
  kDotted,
  kThickThin,
  kThinThick,
  kThinThin,
  kThickThick,
  kThinThickThin,
  kThickThinThick,
  kWavy,
  kHashed,
  kStripes,
  kStyle,
};
QW_DOC_ENUM_NAMES(StrokeKind, "solid", "dashed", "dotted", "thickThin", "thinThick", "thinThin",
                  "thickThick", "thinThickThin", "thickThinThick", "wavy", "hashed", "stripes",
                  "style");

// A strip across the stroke: it starts `offset` × weight from one edge of
// the full stroke and is `width` × weight wide.
struct StrokeBand {
  double offset = 0;
  double width = 0;
  bool operator==(const StrokeBand&) const = default;
};

// How a stroke is drawn along its path. The variant's alternatives are in
// the stored order, so the index is the StrokeKind.
struct StrokeType {
  static constexpr std::string_view kRecordName = "internally tagged enum StrokeType";

  template <StrokeKind K>
  struct Unit {
    bool operator==(const Unit&) const = default;
  };
  struct Dashed {
    static constexpr std::string_view kRecordName = "struct variant StrokeType::Dashed";
    std::vector<double> pattern;  // dash and gap lengths, points, starting with a dash
    bool operator==(const Dashed&) const = default;
  };
  struct Stripes {
    static constexpr std::string_view kRecordName = "struct variant StrokeType::Stripes";
    std::vector<StrokeBand> bands;
    bool operator==(const Stripes&) const = default;
  };
  struct Style {
    static constexpr std::string_view kRecordName = "struct variant StrokeType::Style";
    std::string name;  // a StrokeStyleDef of the document
    bool operator==(const Style&) const = default;
  };

  std::variant<Unit<StrokeKind::kSolid>, Dashed, Unit<StrokeKind::kDotted>,
               Unit<StrokeKind::kThickThin>, Unit<StrokeKind::kThinThick>,
               Unit<StrokeKind::kThinThin>, Unit<StrokeKind::kThickThick>,
               Unit<StrokeKind::kThinThickThin>, Unit<StrokeKind::kThickThinThick>,
               Unit<StrokeKind::kWavy>, Unit<StrokeKind::kHashed>, Stripes, Style>
      value;

  StrokeKind kind() const { return static_cast<StrokeKind>(value.index()); }

  // The stroke type of a kind without data; a kind with data gets empty data.
  static StrokeType of(StrokeKind kind);
  static StrokeType dashed(std::vector<double> pattern) { return {Dashed{std::move(pattern)}}; }
  static StrokeType stripes(std::vector<StrokeBand> bands) { return {Stripes{std::move(bands)}}; }
  static StrokeType style(std::string name) { return {Style{std::move(name)}}; }

  bool operator==(const StrokeType&) const = default;
};

enum class StrokeAlign : std::uint8_t { kCenter, kInside, kOutside };
QW_DOC_ENUM_NAMES(StrokeAlign, "center", "inside", "outside");

enum class Cap : std::uint8_t { kButt, kRound, kProjecting };
QW_DOC_ENUM_NAMES(Cap, "butt", "round", "projecting");

enum class Join : std::uint8_t { kMiter, kRound, kBevel };
QW_DOC_ENUM_NAMES(Join, "miter", "round", "bevel");

enum class Arrowhead : std::uint8_t {
  kNone,
  kSimpleWide,
  kSimple,
  kTriangle,
  kTriangleWide,
  kBarbed,
  kCurved,
  kCircle,
  kCircleSolid,
  kSquare,
  kSquareSolid,
  kBar,
};
QW_DOC_ENUM_NAMES(Arrowhead, "none", "simpleWide", "simple", "triangle", "triangleWide", "barbed",
                  "curved", "circle", "circleSolid", "square", "squareSolid", "bar");

struct Stroke {
  static constexpr std::string_view kRecordName = "struct Stroke";
  std::string swatch = "[None]";  // "[None]": no stroke
  float tint = 1.0f;
  double weight = 1;  // points
  StrokeType type;
  StrokeAlign align = StrokeAlign::kCenter;
  Cap cap = Cap::kButt;
  Join join = Join::kMiter;
  double miter_limit = 4;  // multiples of the weight
  Arrowhead start = Arrowhead::kNone;
  Arrowhead end = Arrowhead::kNone;
  std::string gap_swatch = "[None]";  // paints the gaps of broken strokes
  float gap_tint = 1.0f;
  bool overprint = false;
  bool gap_overprint = false;
  std::optional<double> gradient_angle;
  std::optional<PointPair> gradient_vector;
  bool operator==(const Stroke&) const = default;
};

// A named stroke style of the document; a stroke type of the kind "style"
// names one.
struct StrokeStyleDef {
  static constexpr std::string_view kRecordName = "struct StrokeStyleDef";
  std::string name;
  StrokeType kind;
  bool operator==(const StrokeStyleDef&) const = default;
};

// ---- transparency effects ----
// Opacities are fractions 0 to 1, angles degrees, distances and sizes
// points, spread, choke and depth percent.

struct DropShadow {
  static constexpr std::string_view kRecordName = "struct DropShadow";
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double angle = 135;
  bool global_light = false;  // use the document's global light angle
  double distance = 7;
  double size = 5;
  double spread = 0;
  bool operator==(const DropShadow&) const = default;
};

struct InnerShadow {
  static constexpr std::string_view kRecordName = "struct InnerShadow";
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double angle = 135;
  bool global_light = false;
  double distance = 7;
  double size = 7;
  double choke = 0;
  bool operator==(const InnerShadow&) const = default;
};

struct OuterGlow {
  static constexpr std::string_view kRecordName = "struct OuterGlow";
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.75f;
  double size = 7;
  double spread = 0;
  bool operator==(const OuterGlow&) const = default;
};

struct GradientFeather {
  static constexpr std::string_view kRecordName = "struct GradientFeather";
  bool on = false;
  bool radial = false;
  double angle = 0;
  float start = 1.0f;  // opacity at the start
  float end = 0.0f;    // opacity at the end
  std::optional<PointPair> vector;
  bool operator==(const GradientFeather&) const = default;
};

struct InnerGlow {
  static constexpr std::string_view kRecordName = "struct InnerGlow";
  bool on = false;
  std::string color = "[Paper]";
  float opacity = 0.75f;
  double size = 7;
  double choke = 0;
  bool center = false;  // the glow starts from the centre, not the edges
  bool operator==(const InnerGlow&) const = default;
};

struct Bevel {
  static constexpr std::string_view kRecordName = "struct Bevel";
  bool on = false;
  double size = 7;
  double depth = 100;
  double angle = 120;
  bool global_light = true;
  std::string highlight = "[Paper]";
  float highlight_opacity = 0.75f;
  std::string shadow = "[Black]";
  float shadow_opacity = 0.75f;
  bool operator==(const Bevel&) const = default;
};

struct Satin {
  static constexpr std::string_view kRecordName = "struct Satin";
  bool on = false;
  std::string color = "[Black]";
  float opacity = 0.5f;
  double angle = 120;
  double distance = 7;
  double size = 7;
  bool invert = false;
  bool operator==(const Satin&) const = default;
};

struct DirectionalFeather {
  static constexpr std::string_view kRecordName = "struct DirectionalFeather";
  bool on = false;
  Insets widths;
  bool operator==(const DirectionalFeather&) const = default;
};

struct Effects {
  static constexpr std::string_view kRecordName = "struct Effects";
  DropShadow drop_shadow;
  double feather = 0;  // width of the basic feather, points; 0 = off
  InnerShadow inner_shadow;
  OuterGlow outer_glow;
  GradientFeather gradient_feather;
  InnerGlow inner_glow;
  Bevel bevel;
  Satin satin;
  DirectionalFeather directional_feather;
  bool operator==(const Effects&) const = default;
};

// ---- default records ----

// Swatch "[None]", tint 1, no gradient, no overprint.
Fill default_fill();
// Swatch "[None]", weight 1, solid, centred, butt caps, miter joins, miter
// limit 4, no arrowheads, gap swatch "[None]".
Stroke default_stroke();
// As default_stroke, painted "[Black]": the start of new lines and frames.
Stroke default_black_stroke();

}  // namespace qw::doc
