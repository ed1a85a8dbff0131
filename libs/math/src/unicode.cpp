/*
 * Forwards the white space test to utf8::is_white_space, out of line.
 */
#include "unicode.hpp"

#include "qw/base/utf8.hpp"

namespace qw::math {

bool is_white_space(char32_t c) { return utf8::is_white_space(c); }

}  // namespace qw::math
