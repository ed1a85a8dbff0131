/*
 * Checks reading and writing of Swatch Exchange files. RoundTrip feeds the writer's output back to
 * the reader, while the other tests assemble bytes with AseBuilder to reach cases the writer need
 * not produce. There, entry makes the payload of one colour, block wraps it with a type and length
 * and counts it, and bytes puts the file header in front.
 */
#include "qw/color/swatch_exchange.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "qw/color/formulas.hpp"
#include "qw/color/swatches.hpp"

namespace qw::color {
namespace {


// Builds Swatch Exchange bytes block by block.
struct AseBuilder {
  // Holds finished blocks without the file header, so bytes can be called repeatedly with
  // different counts.
  std::vector<std::uint8_t> blocks;
  std::uint32_t count = 0;

  static void u16(std::vector<std::uint8_t>& o, std::uint16_t v) {
    o.push_back(static_cast<std::uint8_t>(v >> 8));
    o.push_back(static_cast<std::uint8_t>(v));
  }
  static void u32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<std::uint8_t>(v >> s));
  }
  // The length covers the payload only, not these six bytes. An RGB entry named "Red" has 10 + 4 +
  // 12 + 2 = 28 payload bytes and takes 34 in all.
  void block(std::uint16_t type, const std::vector<std::uint8_t>& data) {
    u16(blocks, type);
    u32(blocks, static_cast<std::uint32_t>(data.size()));
    blocks.insert(blocks.end(), data.begin(), data.end());
    ++count;
  }
  static std::vector<std::uint8_t> entry(const std::string& ascii_name, const char* model,
                                         std::vector<float> values, int type = 2) {
    std::vector<std::uint8_t> d;
    // The name length is in 16-bit units and includes the closing zero, so "Red" is stored as 4.
    u16(d, static_cast<std::uint16_t>(ascii_name.size() + 1));
    for (char c : ascii_name) u16(d, static_cast<std::uint8_t>(c));
    u16(d, 0);
    // Copies exactly four characters, so shorter models must be padded with a space, as in "RGB ".
    d.insert(d.end(), model, model + 4);
    for (float v : values) u32(d, std::bit_cast<std::uint32_t>(v));
    // A negative type leaves the field out, which gives an entry that ends after its values.
    if (type >= 0) u16(d, static_cast<std::uint16_t>(type));
    return d;
  }
  // A declared count replaces the true one, to build files whose header disagrees with their
  // blocks.
  std::vector<std::uint8_t> bytes(std::optional<std::uint32_t> declared = std::nullopt) const {
    std::vector<std::uint8_t> o = {'A', 'S', 'E', 'F', 0, 1, 0, 0};
    u32(o, declared.value_or(count));
    o.insert(o.end(), blocks.begin(), blocks.end());
    return o;
  }
};

// An unexpected success becomes text as well, so it shows up as a mismatch in the comparison.
std::string read_error(const std::vector<std::uint8_t>& bytes) {
  auto r = read_swatch_exchange(bytes);
  return r ? "(success)" : format_swatch_exchange_error(r.error());
}

Swatch colour(std::string name, Color c, ColorType type) {
  return {std::move(name), {SwatchValue::Color{c, type}}, false, true, false};
}

TEST(SwatchExchange, RoundTrip) {
  std::vector<Swatch> list = build_default_swatches();
  list[5].locked = true;
  list.push_back(colour("Ocean", Color::rgb(0.1f, 0.4f, 0.7f), ColorType::kProcess));
  // The name mixes a three-byte and a four-byte UTF-8 sequence; the latter needs two 16-bit units
  // in the file.
  list.push_back(colour("Pantone-ish \xe2\x98\x85 \xf0\x9f\x8e\xa8",
                        Color::cmyk(0, 0.8f, 0.9f, 0.05f), ColorType::kSpot));
  list.push_back(colour("Mid grey", Color::gray(0.25f), ColorType::kProcess));
  list.push_back(colour("Hidden", Color::gray(0.5f), ColorType::kProcess));
  list.back().hidden = true;
  list.push_back({"A tint", {SwatchValue::Tint{"Ocean", 0.5f}}, false, true, false});

  auto back = read_swatch_exchange(write_swatch_exchange(list));
  ASSERT_TRUE(back) << format_swatch_exchange_error(back.error());
  std::vector<Swatch> expected;
  // Of the 18 swatches 11 come back: indices 4 to 12 without the locked 5, then 13 to 15. The four
  // special swatches, the hidden one and the tint are not written.
  for (std::size_t i = 4; i < 13; ++i)
    if (i != 5) {
      expected.push_back(list[i]);
      // The default colours start out unnamed, but the reader marks what it reads as named.
      expected.back().named = true;
    }
  expected.push_back(list[13]);
  expected.push_back(list[14]);
  expected.push_back(list[15]);
  ASSERT_EQ(back->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*back)[i].name, expected[i].name);
    EXPECT_EQ((*back)[i].named, true);
    const auto& got = std::get<SwatchValue::Color>((*back)[i].value.value);
    const auto& want = std::get<SwatchValue::Color>(expected[i].value.value);
    EXPECT_EQ(got.color_type, want.color_type) << expected[i].name;
    // Gray is stored inverted in the file, so it passes through a subtraction each way and is
    // compared with a tolerance.
    if (want.color.as_gray()) {
      EXPECT_NEAR(got.color.as_gray()->k, want.color.as_gray()->k, 1e-6f);
    } else {
      EXPECT_EQ(got.color, want.color) << expected[i].name;
    }
  }
  EXPECT_EQ(read_swatch_exchange(write_swatch_exchange({}))->size(), 0u);
}

TEST(SwatchExchange, ReadingRules) {
  AseBuilder a;
  a.block(0xC001, {0, 2, 'G', 0, 0, 0});  // group start
  a.block(0x0001, AseBuilder::entry("Lab grey", "LAB ", {0.5f, 0, 0}));
  // A value that is not finite drops this entry alone; the rest of the file is still read. The
  // unknown model after it is treated the same way.
  a.block(0x0001, AseBuilder::entry("Broken", "RGB ", {std::nanf(""), 0, 0}));
  a.block(0x0001, AseBuilder::entry("Other model", "HSV ", {0, 0, 0}));
  a.block(0x0001, AseBuilder::entry("Global", "RGB ", {1, 0, 0}, 0));
  // Without a type the colour counts as process, and finite values outside 0..1 are kept
  // unchanged.
  a.block(0x0001, AseBuilder::entry("No type", "CMYK", {1, 2, -1, 0}, -1));
  a.block(0x0001, AseBuilder::entry("Spot grey", "Gray", {0.25f}, 1));
  a.block(0xC002, {});
  auto r = read_swatch_exchange(a.bytes());
  ASSERT_TRUE(r) << format_swatch_exchange_error(r.error());
  ASSERT_EQ(r->size(), 4u);
  // Lightness is stored as 0..1, so 0.5 in the file stands for L = 50.
  Rgb grey = lab_to_display_rgb({50, 0, 0});
  EXPECT_EQ((*r)[0], colour("Lab grey", Color::rgb(grey.r, grey.g, grey.b), ColorType::kProcess));
  EXPECT_EQ((*r)[1], colour("Global", Color::rgb(1, 0, 0), ColorType::kProcess));
  EXPECT_EQ((*r)[2], colour("No type", Color::cmyk(1, 2, -1, 0), ColorType::kProcess));
  EXPECT_EQ((*r)[3], colour("Spot grey", Color::gray(0.75f), ColorType::kSpot));

  // A count smaller than the blocks present reads only the first ones.
  auto first = read_swatch_exchange(a.bytes(2));
  ASSERT_TRUE(first);
  // Group blocks count too: the two blocks read are the group start and "Lab grey".
  EXPECT_EQ(first->size(), 1u);
}

TEST(SwatchExchange, Errors) {
  AseBuilder one;
  one.block(0x0001, AseBuilder::entry("Red", "RGB ", {1, 0, 0}));
  auto bad_name = AseBuilder::entry("Red", "RGB ", {1, 0, 0});
  // Changes the low byte of the name length from 4 to 40 units, or 80 bytes, in a payload of 28.
  bad_name[1] = 40;  // more name units than the block holds
  AseBuilder bad;
  bad.block(0x0001, bad_name);
  AseBuilder short_values;
  // A name holding only its closing zero, then two bytes where three floats need twelve.
  short_values.block(0x0001, {0, 1, 0, 0, 'R', 'G', 'B', ' ', 0, 0});
  auto cut = one.bytes();
  // The block still declares 28 bytes, but only 25 are left.
  cut.erase(cut.end() - 3, cut.end());  // the last entry cut short

  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  // The row with another signature has the full 12 header bytes, so it fails on the signature and
  // not on length. The huge count must end in the same error once the single block is used up.
  const Row rows[] = {
      {"empty", {}, "the file ends early"},
      {"three bytes", {'A', 'S', 'E'}, "the file ends early"},
      {"signature alone", {'A', 'S', 'E', 'F'}, "the file ends early"},
      {"other signature",
       {'8', 'B', 'P', 'S', 0, 0, 0, 0, 0, 0, 0, 0},
       "not a swatch exchange file"},
      {"count beyond the blocks", one.bytes(2), "the file ends early"},
      {"block cut short", cut, "the file ends early"},
      {"name too long", bad.bytes(), "the file ends early"},
      {"values cut short", short_values.bytes(), "the file ends early"},
      {"huge count", one.bytes(0xFFFFFFFF), "the file ends early"},
  };
  for (const auto& row : rows) EXPECT_EQ(read_error(row.bytes), row.message) << row.what;
}

TEST(SwatchExchange, ColourLimit) {
  AseBuilder many;
  auto e = AseBuilder::entry("c", "Gray", {0.5f});
  for (std::size_t i = 0; i < kMaxExchangeColors; ++i) many.block(0x0001, e);
  auto at_limit = read_swatch_exchange(many.bytes());
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), kMaxExchangeColors);
  // The limit is inclusive; one colour more makes the whole read fail instead of cutting the list.
  many.block(0x0001, e);
  EXPECT_EQ(read_error(many.bytes()), "the file holds more than 100000 colors");
}

}  // namespace
}  // namespace qw::color
