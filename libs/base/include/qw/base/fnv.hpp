#pragma once
// 64-bit FNV-1a: a quick, stable hash of bytes for fingerprints (story
// content, linked files, a PDF's file identifier) and cache keys. Not for
// anything an adversary chooses to collide. (json::fnv1a_64 and
// json::fnv1a_64_hex, which the stored fingerprints are made with, are these.)
#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

inline constexpr std::uint64_t kFnv1aOffset = 14695981039346656037ull;
inline constexpr std::uint64_t kFnv1aPrime = 1099511628211ull;

// The hash of the bytes, carried on from `h` (the offset basis starts one).
constexpr std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t h = kFnv1aOffset) {
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnv1aPrime;
  }
  return h;
}

// The hash's 16 lowercase hexadecimal digits.
std::string fnv1a_64_hex(std::string_view bytes);

}  // namespace qw
