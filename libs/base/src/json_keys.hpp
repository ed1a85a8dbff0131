#pragma once
// The order of an object's keys (that of std::string's compare: bytes as
// unsigned), told mostly from their first bytes held as one number: a
// record's keys nearly all differ there, and comparing them through memcmp
// was a tenth of reading a long document.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qw::json::detail {

// The first eight bytes, the first the highest, zeros past the end.
inline std::uint64_t key_prefix(std::string_view key) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, key.data(), key.size() < 8 ? key.size() : 8);
  std::uint64_t p = 0;
  for (unsigned char b : bytes) p = p << 8 | b;
  return p;
}

inline bool key_less(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a[0] != b[0])
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  return a < b;
}

}  // namespace qw::json::detail
