#pragma once
// The order of an object's keys (that of std::string's compare: bytes as
// unsigned), told mostly from their first bytes held as one number: a
// record's keys nearly all differ there, and comparing them through memcmp
// was a tenth of reading a long document.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"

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

// The reader's objects, put in key order as they are made. The records of
// a document are written in their fields' order, the same for every record
// of a kind, so the order that sorts one object's keys is kept and, for the
// next object whose keys begin the same, used again without sorting; each
// member is moved once, from where it was read to its place.
class KeyOrders {
 public:
  // The members first[0, n) moved into an object in key order; of equal
  // keys the last one stays (as Object::from_members).
  Object make(Member* first, std::size_t n);

 private:
  // Objects with more members than this are sorted as from_members does.
  static constexpr std::size_t kMostMembers = 64;
  static constexpr std::size_t kSlots = 64;
  struct Order {
    std::vector<std::uint64_t> prefixes;  // of the keys, in the order read
    std::vector<std::uint8_t> places;     // the member read at each place
    std::vector<std::uint8_t> ties;       // places whose key begins as the next one's
  };
  std::array<Order, kSlots> orders_;
};

}  // namespace qw::json::detail
