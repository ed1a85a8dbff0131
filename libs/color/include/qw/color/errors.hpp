#pragma once
// The error of every colour-management operation that can fail.
#include <cstdint>
#include <string>

#include "qw/base/result.hpp"

namespace qw::color {

struct ColorError {
  enum class Kind : std::uint8_t {
    UnknownProfile,  // the text is the name that was looked up
    InvalidProfile,  // the ICC library's description of its parse error
    Unsupported,
    CannotRead,  // why a profile file cannot be read
  };
  Kind kind = Kind::Unsupported;
  std::string text;
  bool operator==(const ColorError&) const = default;
};

template <class T>
using ColorResult = qw::Result<T, ColorError>;

inline std::unexpected<ColorError> color_error(ColorError::Kind kind, std::string text) {
  return std::unexpected<ColorError>(ColorError{kind, std::move(text)});
}

// "unknown colour profile: {}", "invalid ICC profile: {}", "unsupported: {}"
// or "cannot read profile: {}".
std::string format_color_error(const ColorError& error);

}  // namespace qw::color
