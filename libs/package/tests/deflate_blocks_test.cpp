// Whole deflate streams turned into pieces that another stream may follow:
// a stream made so and the next one after it inflate, as one stream, to
// their texts one after the other, whatever bit the first one ends on and
// whatever kinds of block it holds.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "deflate_blocks.hpp"

namespace qw::package {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Words that repeat and letters that do not, `size` bytes of them.
std::string text_of(std::size_t size, std::uint32_t seed) {
  std::string text;
  std::uint32_t x = seed;
  static constexpr const char* kWords[] = {"\"frame\": ", "{\n    \"id\": ", "story ", "0.5, ", "margin", "\n  }"};
  while (text.size() < size) {
    x = x * 1103515245 + 12345;
    if ((x >> 28) < 9) text += kWords[(x >> 16) % 6];
    else text += static_cast<char>('a' + (x >> 16) % 26);
  }
  text.resize(size);
  return text;
}

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

Bytes by_libdeflate(const std::string& text, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, text.size()));
  out.resize(libdeflate_deflate_compress(c, text.data(), text.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  EXPECT_FALSE(out.empty());
  return out;
}

Bytes by_zlib(const std::string& text, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, text.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The raw deflate stream inflated, or "(refused)".
std::string inflated(const Bytes& stream, std::size_t size) {
  std::string out(size + 1, '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_FINISH);
  const bool whole = r == Z_STREAM_END && z.avail_in == 0;
  out.resize(z.total_out);
  inflateEnd(&z);
  return whole ? out : "(refused)";
}

TEST(DeflateBlocks, StreamsContinuedInflateWithTheNextAsOne) {
  struct Maker {
    const char* name;
    Bytes (*make)(const std::string&);
  };
  // Dynamic blocks, one or several; fixed blocks; stored blocks; an empty
  // stream.
  const Maker makers[] = {
      {"libdeflate 6", [](const std::string& t) { return by_libdeflate(t, 6); }},
      {"libdeflate 1", [](const std::string& t) { return by_libdeflate(t, 1); }},
      {"libdeflate 12", [](const std::string& t) { return by_libdeflate(t, 12); }},
      {"zlib fixed codes", [](const std::string& t) { return by_zlib(t, 6, Z_FIXED); }},
      {"zlib stored", [](const std::string& t) { return by_zlib(t, 0, Z_DEFAULT_STRATEGY); }},
  };
  const std::string next = text_of(5000, 99);
  const Bytes next_stream = by_libdeflate(next, 6);
  std::set<unsigned> ends;  // the bit in its last byte each stream ended on
  for (const Maker& m : makers) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{70000},
                             std::size_t{400000}}) {
      for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        for (bool random : {false, true}) {
          const std::string text = random ? random_bytes(size, seed) : text_of(size, seed);
          Bytes stream = m.make(text);
          const std::optional<FinalBlock> block = find_final_block(stream);
          ASSERT_TRUE(block) << m.name << " size " << size;
          EXPECT_EQ((block->end_bit + 7) / 8, stream.size()) << m.name << " size " << size;
          ends.insert(static_cast<unsigned>(block->end_bit & 7));
          ASSERT_TRUE(continue_after(stream)) << m.name << " size " << size;
          // On its own it no longer ends; with the next it is whole.
          EXPECT_EQ(inflated(stream, size), "(refused)") << m.name << " size " << size;
          Bytes joined = stream;
          joined.insert(joined.end(), next_stream.begin(), next_stream.end());
          EXPECT_EQ(inflated(joined, size + next.size()), text + next) << m.name << " size " << size;
        }
      }
    }
  }
  // Every place in a byte a stream may end on, the byte boundary too.
  EXPECT_EQ(ends.size(), 8u);
}

TEST(DeflateBlocks, BytesThatAreNoWholeStreamAreRefused) {
  const std::string text = text_of(20000, 3);
  const Bytes good = by_libdeflate(text, 6);
  std::vector<std::pair<std::string, Bytes>> cases;
  cases.push_back({"nothing", {}});
  cases.push_back({"cut short", Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"cut to half", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))});
  cases.push_back({"a block of the reserved type", {0x07, 0x00}});
  cases.push_back({"a stored block whose length check fails", {0x01, 0x05, 0x00, 0xFA, 0xFE, 'a'}});
  cases.push_back({"a stored block longer than the bytes", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}});
  cases.push_back({"no final block", {0x00, 0x00, 0x00, 0xFF, 0xFF}});
  cases.push_back({"fixed codes past the end", {0x03}});
  // Nineteen code-length codes of seven bits each, then a code none of
  // them is.
  cases.push_back({"a code the block does not define", {0x05, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(find_final_block(bytes)) << name;
    Bytes copy = bytes;
    EXPECT_FALSE(continue_after(copy)) << name;
    EXPECT_EQ(copy, bytes) << name;
  }
  // Bytes after the final block: a stream, but not one that ends with it.
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_TRUE(find_final_block(longer));
  EXPECT_FALSE(continue_after(longer));
  // Any byte changed gives a block or a refusal, never a read past the end.
  for (std::size_t at = 0; at < good.size(); at += 7) {
    Bytes changed = good;
    changed[at] ^= 0x5A;
    if (const std::optional<FinalBlock> block = find_final_block(changed)) {
      EXPECT_LE(block->end_bit, changed.size() * 8);
    }
  }
}

}  // namespace
}  // namespace qw::package
