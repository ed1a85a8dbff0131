#pragma once
// The colour vocabulary of a document: colour values, the named swatches that
// fills, strokes and text refer to, colour groups, gradients, and the small
// enumerations that go with them.
//
// Every number is a 32-bit float; components, tints, offsets, opacities and
// midpoints are nominally fractions from 0 to 1, but the records keep what
// they are given: clamping happens where colours are computed.
//
// Tagged records (Color, SwatchValue) hold their variant in a std::variant
// whose alternatives are in the stored declaration order, so the variant
// index is the stored variant index. The value names of the enumerations
// and the file form of the records belong to the document format.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qw::color {

// ---- enumerations ----

// Whether a colour swatch prints as process inks or as its own spot ink.
enum class ColorType : std::uint8_t { kProcess, kSpot };

// The shape of a gradient. The stored names begin with a capital letter.
enum class GradientKind : std::uint8_t { kLinear, kRadial, kFreeform };

// The document's transparency blend space.
enum class BlendSpace : std::uint8_t { kCmyk, kRgb };

// How an item's colours combine with what lies beneath it. The stored names
// are the CamelCase ones below; the display names ("Color Burn", ...) belong
// to colour management's blend-mode texts.
enum class BlendMode : std::uint8_t {
  kNormal,
  kDarken,
  kMultiply,
  kColorBurn,
  kLighten,
  kScreen,
  kColorDodge,
  kOverlay,
  kSoftLight,
  kHardLight,
  kDifference,
  kExclusion,
  kHue,
  kSaturation,
  kColor,
  kLuminosity,
};

// The model of a Color; the value is the variant index of Color::value.
enum class ColorModel : std::uint8_t { kRgb, kCmyk, kGray };

// ---- colour value ----

// The variants of Color. They are declared outside Color so that their
// member defaults make them default-constructible inside Color's variant;
// use them as Color::Rgb, Color::Cmyk and Color::Gray.

// RGB in the working RGB space; 1, 1, 1 is white.
struct ColorRgb {
  static constexpr std::string_view kRecordName = "struct variant Color::Rgb";
  float r = 0, g = 0, b = 0;
  bool operator==(const ColorRgb&) const = default;
};
// Ink amounts; 1 is 100 %.
struct ColorCmyk {
  static constexpr std::string_view kRecordName = "struct variant Color::Cmyk";
  float c = 0, m = 0, y = 0, k = 0;
  bool operator==(const ColorCmyk&) const = default;
};
// Black ink amount: 0 is white (paper), 1 is full black.
struct ColorGray {
  static constexpr std::string_view kRecordName = "struct variant Color::Gray";
  float k = 0;
  bool operator==(const ColorGray&) const = default;
};

// A colour value in its own model (tag "model").
struct Color {
  static constexpr std::string_view kRecordName = "internally tagged enum Color";
  static constexpr std::string_view kTagKey = "model";

  using Rgb = ColorRgb;
  using Cmyk = ColorCmyk;
  using Gray = ColorGray;

  std::variant<Rgb, Cmyk, Gray> value;

  static Color rgb(float r, float g, float b) { return {Rgb{r, g, b}}; }
  static Color cmyk(float c, float m, float y, float k) { return {Cmyk{c, m, y, k}}; }
  static Color gray(float k) { return {Gray{k}}; }

  ColorModel model() const { return static_cast<ColorModel>(value.index()); }
  const Rgb* as_rgb() const { return std::get_if<Rgb>(&value); }
  const Cmyk* as_cmyk() const { return std::get_if<Cmyk>(&value); }
  const Gray* as_gray() const { return std::get_if<Gray>(&value); }

  bool operator==(const Color&) const = default;
};

// ---- gradients ----

struct GradientStop {
  static constexpr std::string_view kRecordName = "struct GradientStop";
  float offset = 0;  // position along the gradient, 0 start, 1 end
  Color color;
  float opacity = 1.0f;
  // Where, between this stop and the next, the blend reaches its half-way
  // colour, as a fraction of that span.
  float midpoint = 0.5f;
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  static constexpr std::string_view kRecordName = "struct Gradient";
  GradientKind kind = GradientKind::kLinear;
  std::vector<GradientStop> stops;  // in order of offset
  bool operator==(const Gradient&) const = default;
};

// ---- swatches ----

// The special swatch names every document has.
inline constexpr std::string_view kSwatchNone = "[None]";
inline constexpr std::string_view kSwatchRegistration = "[Registration]";
inline constexpr std::string_view kSwatchPaper = "[Paper]";
inline constexpr std::string_view kSwatchBlack = "[Black]";

// The kind of a SwatchValue; the value is the variant index.
enum class SwatchKind : std::uint8_t { kNone, kPaper, kRegistration, kColor, kTint, kGradient };

// The variants of SwatchValue, declared outside it for the same reason as
// Color's; use them as SwatchValue::None, SwatchValue::Paper and so on.

// No paint: the swatch "[None]".
struct SwatchNone {
  bool operator==(const SwatchNone&) const = default;
};
// The paper colour.
struct SwatchPaper {
  static constexpr std::string_view kRecordName = "struct variant SwatchValue::Paper";
  Color color;
  bool operator==(const SwatchPaper&) const = default;
};
// 100 % of all four process inks.
struct SwatchRegistration {
  bool operator==(const SwatchRegistration&) const = default;
};
// A colour printed as process inks or as a spot ink.
struct SwatchColor {
  static constexpr std::string_view kRecordName = "struct variant SwatchValue::Color";
  Color color;
  ColorType color_type = ColorType::kProcess;
  bool operator==(const SwatchColor&) const = default;
};
// The swatch named `base` at the fraction `tint` of its strength.
struct SwatchTint {
  static constexpr std::string_view kRecordName = "struct variant SwatchValue::Tint";
  std::string base;
  float tint = 1.0f;
  bool operator==(const SwatchTint&) const = default;
};
struct SwatchGradient {
  static constexpr std::string_view kRecordName = "struct variant SwatchValue::Gradient";
  Gradient gradient;
  bool operator==(const SwatchGradient&) const = default;
};

// What a swatch stands for (tag "kind").
struct SwatchValue {
  static constexpr std::string_view kRecordName = "internally tagged enum SwatchValue";
  static constexpr std::string_view kTagKey = "kind";

  using None = SwatchNone;
  using Paper = SwatchPaper;
  using Registration = SwatchRegistration;
  using Color = SwatchColor;
  using Tint = SwatchTint;
  using Gradient = SwatchGradient;

  std::variant<None, Paper, Registration, Color, Tint, Gradient> value;

  SwatchKind kind() const { return static_cast<SwatchKind>(value.index()); }

  bool operator==(const SwatchValue&) const = default;
};

struct Swatch {
  static constexpr std::string_view kRecordName = "struct Swatch";
  // Found by exact, case-sensitive comparison; the first of a list wins.
  std::string name;
  SwatchValue value;
  bool locked = false;  // the special swatches and [Black]
  // False when the name is made from the colour values (as "C=100 M=0 Y=0 K=0").
  bool named = false;
  // A colour applied directly to objects, kept in the list but not shown.
  bool hidden = false;
  bool operator==(const Swatch&) const = default;
};

// A named folder of swatches; the member names are not checked to exist.
struct ColorGroup {
  static constexpr std::string_view kRecordName = "struct ColorGroup";
  std::string name;
  std::vector<std::string> swatches;
  bool operator==(const ColorGroup&) const = default;
};

}  // namespace qw::color
