#pragma once
// Eight bytes of a text looked at as one word: the reader and the writer
// find the bytes that end a run of plain string bytes (a quotation mark, a
// backslash, a control byte) eight at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qw::json::detail {

// Eight bytes of the text as one word, the first byte lowest.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
  return w;
}
inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
inline constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
// The high bit of each byte below `n` (n at most 128) of the word: exact
// for the lowest such byte, which is all the scans look at.
constexpr std::uint64_t bytes_below(std::uint64_t w, unsigned n) { return (w - kOnes * n) & ~w & kHighBits; }
constexpr std::uint64_t bytes_equal(std::uint64_t w, unsigned char c) { return bytes_below(w ^ (kOnes * c), 1); }
// The index of the lowest byte whose high bit the mask holds.
inline std::size_t lowest_byte(std::uint64_t mask) { return static_cast<std::size_t>(std::countr_zero(mask)) / 8; }
// The bytes a JSON string cannot hold as they are.
constexpr std::uint64_t string_stops(std::uint64_t w) {
  return bytes_equal(w, '"') | bytes_equal(w, '\\') | bytes_below(w, 0x20);
}

}  // namespace qw::json::detail
