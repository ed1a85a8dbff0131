// CRC-32 (the reflected polynomial 0xEDB88320 of zip and gzip) by folding
// sixteen bytes at a time with carry-less multiplication: four lanes of
// sixteen bytes are folded ahead 64 bytes a step, then into one lane, which
// is reduced to 32 bits (Barrett). The constants are x^k mod P for the
// fold distances (bit-reflected, as the data is), and P and its quotient
// for the reduction. The bytes past the last sixteen, and every text too
// short to fold, go through zlib.
#include "qw/package/crc32.hpp"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qw::package {

namespace {

#if defined(__x86_64__)

#define QW_FOLDING __attribute__((target("pclmul,sse4.1")))

QW_FOLDING __m128i load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One lane folded ahead by the distance `k` is for, and the next sixteen
// bytes added.
QW_FOLDING __m128i fold16(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds `n` bytes (a multiple of 16, at least 64) into the CRC register
// `crc` (without zlib's inversion before and after).
QW_FOLDING std::uint32_t fold(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);  // 4 lanes ahead
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // 1 lane ahead
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);  // quotient, P
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    x1 = fold16(x1, k1k2, load(p));
    x2 = fold16(x2, k1k2, load(p + 16));
    x3 = fold16(x3, k1k2, load(p + 32));
    x4 = fold16(x4, k1k2, load(p + 48));
  }
  x1 = fold16(x1, k3k4, x2);
  x1 = fold16(x1, k3k4, x3);
  x1 = fold16(x1, k3k4, x4);
  for (; n >= 16; n -= 16, p += 16) x1 = fold16(x1, k3k4, load(p));

  // 128 bits to 64, then 64 to 32 with the 32 zero bits the CRC appends.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  // Barrett reduction to the 32-bit remainder.
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

#undef QW_FOLDING

bool can_fold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#endif

std::uint32_t by_zlib(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

}  // namespace

std::uint32_t crc32_of(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
#if defined(__x86_64__)
  if (n >= 64 && can_fold()) {
    const std::size_t folded = n & ~std::size_t{15};
    crc = ~fold(~crc, p, folded);
    return by_zlib(crc, p + folded, n - folded);
  }
#endif
  return by_zlib(crc, p, n);
}

}  // namespace qw::package
