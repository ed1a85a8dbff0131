/*
 * Turns a colour error into one line of text: a prefix chosen by its kind plus its detail, or the
 * bare detail for a value outside the listed kinds.
 */
#include "qw/color/errors.hpp"

namespace qw::color {

std::string format_color_error(const ColorError& error) {
  switch (error.kind) {
    case ColorError::Kind::UnknownProfile: return "unknown colour profile: " + error.text;
    case ColorError::Kind::InvalidProfile: return "invalid ICC profile: " + error.text;
    case ColorError::Kind::Unsupported: return "unsupported: " + error.text;
    case ColorError::Kind::CannotRead: return "cannot read profile: " + error.text;
  }
  return error.text;
}

}  // namespace qw::color
