#pragma once
// Measurement units: lengths as people type them (units, pica and cicero
// notation, simple arithmetic) into points, and points back into text in a
// chosen unit.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/result.hpp"

namespace qw::geom {

// The units of measurement, as the document settings store them.
enum class Unit : std::uint8_t {
  kPoints,
  kPicas,
  kInches,
  kInchesDecimal,
  kMillimeters,
  kCentimeters,
  kCiceros,
  kAgates,
  kPixels,
  kQ,
  kHa,
};

// The stored names, in the order of the enumeration.
inline constexpr std::array<std::string_view, 11> kUnitNames = {
    "points", "picas", "inches", "inchesDecimal", "millimeters", "centimeters",
    "ciceros", "agates", "pixels", "q", "ha"};

double points_per_unit(Unit unit);

inline constexpr double kPointsPerCicero = 12.792132283464568;
inline constexpr double kPointsPerCiceroUnit = 1.0660110236220472;  // a twelfth of a cicero

// A text that is no length: the text exactly as it was given.
struct UnparsedLength {
  std::string text;
  bool operator==(const UnparsedLength&) const = default;
};

// Points, with `default_unit` for numbers typed without a unit word.
Result<double, UnparsedLength> parse_length_text(std::string_view text, Unit default_unit);

// Fixed-point with `decimals` places, trailing zeros and a trailing decimal
// point removed, "-0" written as "0".
std::string format_number_trimmed(unsigned decimals, double value);

// `points` in `unit`: "12.7 mm", "3p6", "2c6".
std::string format_length(Unit unit, unsigned decimals, double points);

}  // namespace qw::geom
