#pragma once
// Swatch Exchange (ASE) data: colour swatches exchanged with other design
// programs. Reading is bounded: every field is checked against the data
// before it is read, and more than 100000 colours are refused.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/color/swatch.hpp"

namespace qw::color {

inline constexpr std::size_t kMaxExchangeColors = 100000;

struct SwatchExchangeError {
  enum class Kind : std::uint8_t { NotExchangeFile, EndsEarly, TooManyColors };
  Kind kind = Kind::NotExchangeFile;
  bool operator==(const SwatchExchangeError&) const = default;
};

// "not a swatch exchange file", "the file ends early",
// "the file holds more than 100000 colors".
std::string format_swatch_exchange_error(const SwatchExchangeError& error);

// Unlocked, named process or spot colour swatches; group blocks are dropped.
qw::Result<std::vector<Swatch>, SwatchExchangeError> read_swatch_exchange(
    std::span<const std::uint8_t> bytes);

// The colour swatches that are neither locked nor hidden, in list order.
std::vector<std::uint8_t> write_swatch_exchange(std::span<const Swatch> swatches);

}  // namespace qw::color
