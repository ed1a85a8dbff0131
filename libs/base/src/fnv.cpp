/*
 * Writes the 64-bit FNV-1a hash of some bytes as sixteen hex digits, leading zeros kept.
 */
#include "qw/base/fnv.hpp"

#include "qw/base/ascii.hpp"

namespace qw {

std::string fnv1a_64_hex(std::string_view bytes) {
  std::uint64_t h = fnv1a_64(bytes);
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = hex_digit(static_cast<unsigned>(h));
    h >>= 4;
  }
  return out;
}

}  // namespace qw
