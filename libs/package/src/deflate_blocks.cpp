// Walks the blocks of a raw deflate stream code by code: the lengths and
// distances are skipped, not applied, so nothing is written but the
// position. Codes up to kFastBits long are looked up in one table; longer
// ones (rare: the least frequent symbols) are decoded bit by bit.
#include "deflate_blocks.hpp"

#include <array>
#include <cstring>

namespace qw::package {

namespace {

constexpr int kFastBits = 10;
constexpr int kMaxBits = 15;

// The extra bits of length symbols 257 … 285 and of distance symbols 0 … 29.
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths come in.
constexpr std::array<std::uint8_t, 19> kLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What a table entry says of the code it holds: a literal, a length (its
// extra bits counted in), the end of the block, or a code the table leaves
// to the slow way (longer than the table, or unused).
enum Kind : std::uint16_t { kLiteral = 0, kLength = 1, kEnd = 2, kSlow = 3 };

// A canonical Huffman code: the table of its short codes, by their bits as
// they come from the stream, each entry (symbol << 7) | (kind << 5) | the
// bits to skip for it (its code and any extra bits that follow); and the
// counts and symbols by length the long codes are decoded from.
struct Code {
  std::array<std::uint16_t, 1 << kFastBits> fast{};
  std::array<std::uint16_t, kMaxBits + 1> count{};
  std::array<std::uint16_t, 288> symbol{};
};

// The three codes of a block: literals and lengths, distances, and the
// code the other two's lengths are written in.
enum class Alphabet : std::uint8_t { kLiterals, kDistances, kLengths };

// The kind and extra bits of a symbol of a code (a distance or a code
// length is held as a literal is).
std::pair<Kind, int> kind_of(int s, Alphabet a) {
  if (a == Alphabet::kLengths) return {kLiteral, 0};
  if (a == Alphabet::kDistances)
    return {s < 30 ? kLiteral : kSlow, s < 30 ? kDistanceExtra[static_cast<std::size_t>(s)] : 0};
  if (s < 256) return {kLiteral, 0};
  if (s == 256) return {kEnd, 0};
  if (s - 257 < static_cast<int>(kLengthExtra.size())) return {kLength, kLengthExtra[static_cast<std::size_t>(s - 257)]};
  return {kSlow, 0};
}

constexpr std::uint16_t entry(int symbol, Kind kind, int skip) {
  return static_cast<std::uint16_t>((symbol << 7) | (kind << 5) | skip);
}

// The code of `n` symbols of these lengths; false when the lengths ask for
// more codes than there are (an incomplete code is fine: its unused codes
// are refused when met).
bool build(Code& c, const std::uint8_t* lengths, int n, Alphabet alphabet) {
  c.fast.fill(entry(0, kSlow, 0));
  c.count.fill(0);
  for (int s = 0; s < n; ++s) ++c.count[lengths[s]];
  c.count[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = (left << 1) - c.count[len];
    if (left < 0) return false;
  }
  std::array<std::uint16_t, kMaxBits + 2> offset{};
  std::array<std::uint32_t, kMaxBits + 2> next{};
  for (int len = 1; len <= kMaxBits; ++len) {
    offset[len + 1] = static_cast<std::uint16_t>(offset[len] + c.count[len]);
    next[len + 1] = (next[len] + c.count[len]) << 1;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    c.symbol[offset[len]++] = static_cast<std::uint16_t>(s);
    const std::uint32_t code = next[len]++;
    if (len > kFastBits) continue;
    // The stream gives a code's bits first to last from the lowest bit up.
    std::uint32_t reversed = 0;
    for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1) << (len - 1 - i);
    const auto [kind, extra] = kind_of(s, alphabet);
    const std::uint16_t e = entry(s, kind, kind == kSlow ? 0 : len + extra);
    for (std::uint32_t at = reversed; at < c.fast.size(); at += 1u << len) c.fast[at] = e;
  }
  return true;
}

// The bits of a stream from the lowest bit of its first byte up, at least
// 56 of them in hand after each refill; past the end it gives zeros, and
// the position tells how far it went.
class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> s) : p_(s.data()), n_(s.size()) {}
  void refill() {
    if (at_ + 8 <= n_) {
      std::uint64_t v;
      std::memcpy(&v, p_ + at_, 8);
      buffer_ |= v << count_;
      at_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      buffer_ |= std::uint64_t{at_ < n_ ? p_[at_] : 0u} << count_;
      ++at_;
      count_ += 8;
    }
  }
  std::uint64_t bits() const { return buffer_; }
  // The bits in hand.
  unsigned held() const { return count_; }
  void skip(unsigned n) {
    buffer_ >>= n;
    count_ -= n;
  }
  // The bit the next one read is, counted from the start.
  std::uint64_t position() const { return std::uint64_t{at_} * 8 - count_; }
  // Goes on from the start of byte `byte` (which must not be before the
  // bits in hand).
  void seek(std::uint64_t byte) {
    at_ = byte > n_ ? n_ + 1 : static_cast<std::size_t>(byte);
    buffer_ = 0;
    count_ = 0;
  }
  bool over() const { return position() > std::uint64_t{n_} * 8; }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;
};

// A code longer than the table, or unused, decoded bit by bit from the
// bits in hand: its entry, or none.
std::optional<std::uint16_t> decode_slowly(const Code& c, std::uint64_t v, Alphabet alphabet) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    code |= static_cast<int>((v >> (len - 1)) & 1);
    const int count = c.count[len];
    if (code - count < first) {
      const int s = c.symbol[static_cast<std::size_t>(index + code - first)];
      const auto [kind, extra] = kind_of(s, alphabet);
      if (kind == kSlow) return std::nullopt;
      return entry(s, kind, len + extra);
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return std::nullopt;
}

// The entry of the next code of `c`; none for a code it does not define.
// The bits in hand must hold it.
inline std::optional<std::uint16_t> next_entry(const Code& c, const Bits& b, Alphabet alphabet) {
  const std::uint16_t e = c.fast[b.bits() & ((1u << kFastBits) - 1)];
  if (((e >> 5) & 3) != kSlow) return e;
  return decode_slowly(c, b.bits(), alphabet);
}

// The codes of a block up to and with its end-of-block code. Most codes
// are literals of the table, taken one after another while the bits in
// hand hold a code of the table; a length and its distance take at most
// 48 bits with their extra bits, which one refill gives.
bool skip_symbols(const Code& literals, const Code& distances, Bits& b) {
  constexpr std::uint64_t kTable = (1u << kFastBits) - 1;
  for (;;) {
    b.refill();
    if (b.over()) return false;
    std::uint16_t e = literals.fast[b.bits() & kTable];
    while (((e >> 5) & 3) == kLiteral) {
      b.skip(e & 31);
      if (b.held() < kFastBits) {
        b.refill();
        if (b.over()) return false;
      }
      e = literals.fast[b.bits() & kTable];
    }
    b.refill();
    if (((e >> 5) & 3) == kSlow) {
      const std::optional<std::uint16_t> slow = decode_slowly(literals, b.bits(), Alphabet::kLiterals);
      if (!slow) return false;
      e = *slow;
    }
    b.skip(e & 31);
    const unsigned kind = (e >> 5) & 3;
    if (kind == kLiteral) continue;
    if (kind == kEnd) return !b.over();
    const std::optional<std::uint16_t> d = next_entry(distances, b, Alphabet::kDistances);
    if (!d) return false;
    b.skip(*d & 31);
  }
}

struct FixedCodes {
  Code literals, distances;
  FixedCodes() {
    std::array<std::uint8_t, 288> lengths{};
    for (std::size_t s = 0; s < lengths.size(); ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    build(literals, lengths.data(), 288, Alphabet::kLiterals);
    lengths.fill(5);
    build(distances, lengths.data(), 30, Alphabet::kDistances);
  }
};

// A dynamic block's codes, read from its header.
bool read_codes(Bits& b, Code& literals, Code& distances) {
  b.refill();
  std::uint64_t v = b.bits();
  const int nlit = static_cast<int>(v & 31) + 257, ndist = static_cast<int>((v >> 5) & 31) + 1;
  const int nlen = static_cast<int>((v >> 10) & 15) + 4;
  b.skip(14);
  if (nlit > 286 || ndist > 30) return false;
  std::array<std::uint8_t, 19> code_lengths{};
  for (int i = 0; i < nlen; ++i) {
    b.refill();
    code_lengths[kLengthOrder[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(b.bits() & 7);
    b.skip(3);
  }
  Code lengths_code;
  if (b.over() || !build(lengths_code, code_lengths.data(), 19, Alphabet::kLengths)) return false;
  std::array<std::uint8_t, 286 + 30> lengths{};
  for (int i = 0; i < nlit + ndist;) {
    if (b.over()) return false;
    b.refill();
    // Code lengths are at most seven bits: every code is in the table.
    const std::uint16_t e = lengths_code.fast[b.bits() & ((1u << kFastBits) - 1)];
    if (((e >> 5) & 3) == kSlow) return false;
    b.skip(e & 31);
    const int symbol = e >> 7;
    if (symbol < 16) {
      lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    v = b.bits();
    std::uint8_t value = 0;
    int repeat = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[static_cast<std::size_t>(i - 1)];
      repeat = 3 + static_cast<int>(v & 3);
      b.skip(2);
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(v & 7);
      b.skip(3);
    } else {
      repeat = 11 + static_cast<int>(v & 127);
      b.skip(7);
    }
    if (i + repeat > nlit + ndist) return false;
    while (repeat-- > 0) lengths[static_cast<std::size_t>(i++)] = value;
  }
  if (lengths[256] == 0) return false;
  return !b.over() && build(literals, lengths.data(), nlit, Alphabet::kLiterals) &&
         build(distances, lengths.data() + nlit, ndist, Alphabet::kDistances);
}

}  // namespace

std::optional<FinalBlock> find_final_block(std::span<const std::uint8_t> stream) {
  static const FixedCodes fixed;
  Code literals, distances;
  Bits b(stream);
  const std::uint64_t total = std::uint64_t{stream.size()} * 8;
  for (;;) {
    if (b.position() + 3 > total) return std::nullopt;
    const std::uint64_t header = b.position();
    b.refill();
    const std::uint64_t v = b.bits();
    const bool final = (v & 1) != 0;
    const int type = static_cast<int>((v >> 1) & 3);
    b.skip(3);
    if (type == 0) {
      // To the byte boundary, then the length and its complement.
      const std::uint64_t at = (b.position() + 7) / 8;
      if (at * 8 + 32 > total) return std::nullopt;
      const std::uint64_t length = stream[at] | (stream[at + 1] << 8);
      const std::uint64_t check = stream[at + 2] | (stream[at + 3] << 8);
      if (check != (~length & 0xFFFF)) return std::nullopt;
      if ((at + 4 + length) * 8 > total) return std::nullopt;
      b.seek(at + 4 + length);
    } else if (type == 1) {
      if (!skip_symbols(fixed.literals, fixed.distances, b)) return std::nullopt;
    } else if (type == 2) {
      if (!read_codes(b, literals, distances) || !skip_symbols(literals, distances, b)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (final) return FinalBlock{header, b.position()};
  }
}

bool continue_after(std::vector<std::uint8_t>& stream) {
  const std::optional<FinalBlock> block = find_final_block(stream);
  if (!block || (block->end_bit + 7) / 8 != stream.size()) return false;
  stream[static_cast<std::size_t>(block->header_bit >> 3)] &= static_cast<std::uint8_t>(~(1u << (block->header_bit & 7)));
  // The bits of the last byte the block fills; the rest are the next
  // block's: an empty stored block, whose three header bits go there where
  // they fit and into a byte of their own where not, then the byte
  // boundary and its lengths.
  const unsigned used = static_cast<unsigned>(block->end_bit & 7);
  if (used != 0) stream.back() &= static_cast<std::uint8_t>((1u << used) - 1);
  if (used == 0 || used > 5) stream.push_back(0);
  stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
  return true;
}

}  // namespace qw::package
