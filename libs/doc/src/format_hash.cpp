// Hashes of paragraph and character formats for pooling equal formats.
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "qw/doc/story.hpp"

namespace qw::doc {
namespace {

// FNV-style mixing of 64-bit words: fast, and good enough for buckets whose
// members are compared anyway.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void word(std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }

  template <class V>
  void value(const V& v) {
    if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_enum_v<V>) {
      word(static_cast<std::uint64_t>(v));
    } else if constexpr (std::is_same_v<V, double>) {
      word(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v));  // -0 and 0 compare equal
    } else if constexpr (std::is_same_v<V, float>) {
      word(std::bit_cast<std::uint32_t>(v == 0 ? 0.0f : v));
    } else if constexpr (std::is_same_v<V, std::string>) {
      word(std::hash<std::string>{}(v));
    } else if constexpr (requires { v.has_value(); }) {
      word(v.has_value());
      if (v) value(*v);
    } else if constexpr (requires { v.size(); }) {
      word(v.size());  // lists count by their length
    } else {
      word(0x51);  // a compound value counts by its presence
    }
  }
};

}  // namespace

std::size_t record_hash(const ParaFormat& format) {
  Hasher h;
  h.value(format.style);
  for_each_para_attr([&](const AttrInfo&, auto attr, auto) { h.value(format.para.*attr); });
  for_each_char_attr([&](const AttrInfo&, auto attr, auto) { h.value(format.chars.*attr); });
  h.value(format.table);
  return static_cast<std::size_t>(h.h);
}

std::size_t record_hash(const CharFormat& format) {
  Hasher h;
  h.value(format.style);
  for_each_char_attr([&](const AttrInfo&, auto attr, auto) { h.value(format.over.*attr); });
  return static_cast<std::size_t>(h.h);
}

}  // namespace qw::doc
