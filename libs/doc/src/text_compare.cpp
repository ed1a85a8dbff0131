#include "qw/doc/text_compare.hpp"

#include <algorithm>
#include <cstring>

namespace qw::doc {

std::size_t same_bytes(std::string_view a, std::string_view b, std::size_t limit, bool from_end,
                       std::size_t known) {
  // Long stretches first: a book's text compared 256 bytes a call spent as
  // long in the calls as in reading the bytes.
  constexpr std::size_t kStretch = 64 * 1024;
  constexpr std::size_t kBlock = 256;
  auto at = [&](std::string_view t, std::size_t i, std::size_t n) {
    return t.data() + (from_end ? t.size() - i - n : i);
  };
  std::size_t i = std::min(known, limit);
  while (i + kStretch <= limit && std::memcmp(at(a, i, kStretch), at(b, i, kStretch), kStretch) == 0) i += kStretch;
  while (i + kBlock <= limit && std::memcmp(at(a, i, kBlock), at(b, i, kBlock), kBlock) == 0) i += kBlock;
  while (i < limit && *at(a, i, 1) == *at(b, i, 1)) ++i;
  return i;
}

}  // namespace qw::doc
