/*
 * Serialises a press model into the bytes of an ICC profile: header, tag table, white point,
 * device-to-Lab and Lab-to-device tables, and a localised description. Everything is appended in
 * file order through one writer. Offsets and sizes that are not yet known are written as zeros and
 * patched once the data blocks exist. The generic profile is built this way once and kept for the
 * life of the process.
 */
#include "qw/color/icc_profile.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>
#include <span>
#include <string_view>

#include "icc_scan.hpp"
#include "qw/base/utf16.hpp"
#include "qw/color/profile.hpp"
#include "text_util.hpp"

namespace qw::color {

namespace {

using detail::icc_sig;

// Appends big-endian values, the byte order ICC data uses. put_u32 is the exception: it overwrites
// four bytes that must already exist.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void s15fixed16(double v) {
    // Signed 16.16 fixed point, rounded to nearest: 0.9642 becomes 63190, or 0xF6D6. Going through
    // int32 keeps negative values in two's complement; the value must fit that range.
    u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(v * 65536.0 + 0.5))));
  }
  void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  void pad4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void put_u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
};

// Halves away from zero; negative or not-a-number gives 0, above 65535 gives 65535.
std::uint16_t encode16(float v) {
  float r = std::round(v);
  // Written as a negated test because comparisons with not-a-number are false.
  if (!(r >= 0)) return 0;
  if (r > 65535.0f) return 65535;
  return static_cast<std::uint16_t>(r);
}

// Starts a 16-bit lookup table tag. The caller must follow it with grid^inputs * outputs values,
// then write_lut16_tail(), since the format has no markers between these parts.
void write_lut16_head(Writer& w, int inputs, int outputs, int grid) {
  w.u32(icc_sig("mft2"));
  w.zeros(4);
  w.u8(static_cast<std::uint8_t>(inputs));
  w.u8(static_cast<std::uint8_t>(outputs));
  w.u8(static_cast<std::uint8_t>(grid));
  w.u8(0);
  // Entries 0, 4 and 8 are the diagonal, so this is the identity matrix.
  for (int i = 0; i < 9; ++i) w.s15fixed16(i % 4 == 0 ? 1.0 : 0.0);
  // Input and output curves have two entries each, 0 and 65535, which makes them straight lines
  // that leave values unchanged.
  w.u16(2);
  w.u16(2);
  for (int i = 0; i < inputs; ++i) {
    w.u16(0);
    w.u16(65535);
  }
}

void write_lut16_tail(Writer& w, int outputs) {
  for (int i = 0; i < outputs; ++i) {
    w.u16(0);
    w.u16(65535);
  }
}

// Device to PCS: 9 grid points per ink, cyan slowest, black fastest.
void write_a2b(Writer& w, const PressModel& model) {
  write_lut16_head(w, 4, 3, 9);
  for (int c = 0; c < 9; ++c)
    for (int m = 0; m < 9; ++m)
      for (int y = 0; y < 9; ++y)
        for (int k = 0; k < 9; ++k) {
          Lab lab = press_cmyk_to_lab(model, {c / 8.0f, m / 8.0f, y / 8.0f, k / 8.0f});
          // The 16-bit Lab code of this tag type puts L = 100 at 65280 and a or b = 0 at 32768.
          w.u16(encode16(lab.l * 652.8f));
          w.u16(encode16((lab.a + 128.0f) * 256.0f));
          w.u16(encode16((lab.b + 128.0f) * 256.0f));
        }
  write_lut16_tail(w, 3);
}

// PCS to device: 17 grid points per Lab channel, L* slowest, b* fastest.
void write_b2a(Writer& w, const PressModel& model) {
  write_lut16_head(w, 3, 4, 17);
  // Spreads the 17 codes evenly over 0..65535. The middle one, 32767.5, rounds to 32768, which
  // decodes to exactly 0, so neutral colours fall on grid points.
  auto code = [](int n) { return std::round(static_cast<double>(n) * 65535.0 * 0.0625); };
  auto ink = [](float v) -> std::uint16_t {
    if (v < 0) return 0;
    if (v > 1) return 65535;
    return encode16(v * 65535.0f);
  };
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 17; ++j)
      for (int l = 0; l < 17; ++l) {
        Lab lab{static_cast<float>(code(i) / 652.8), static_cast<float>(code(j) / 256.0 - 128.0),
                static_cast<float>(code(l) / 256.0 - 128.0)};
        // The colour is mapped for the press before separation, as many grid points lie outside
        // what inks can print.
        Lab mapped = press_map_lab(model, lab, RenderingIntent::RelativeColorimetric, true);
        Cmyk out = press_lab_to_cmyk(model, mapped);
        w.u16(ink(out.c));
        w.u16(ink(out.m));
        w.u16(ink(out.y));
        w.u16(ink(out.k));
      }
  write_lut16_tail(w, 4);
}

void write_mluc(Writer& w, const std::vector<LocalizedText>& texts) {
  std::vector<std::u16string> encoded;
  for (const auto& t : texts) encoded.push_back(utf16::from_utf8(t.text));
  w.u32(icc_sig("mluc"));
  w.zeros(4);
  w.u32(static_cast<std::uint32_t>(texts.size()));
  w.u32(12);
  // String offsets count from the start of the tag: 16 bytes of head plus 12 per record, so with
  // two texts the first string is at 40.
  std::uint32_t offset = 16 + 12 * static_cast<std::uint32_t>(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto two = [&](const std::string& s, std::size_t at) {
      // Language and country take two bytes each; shorter codes are filled with zeros.
      w.u8(at < s.size() ? static_cast<std::uint8_t>(s[at]) : 0);
    };
    two(texts[i].language, 0);
    two(texts[i].language, 1);
    two(texts[i].country, 0);
    two(texts[i].country, 1);
    // The length is in bytes, not UTF-16 units: five units give 10.
    auto len = static_cast<std::uint32_t>(encoded[i].size() * 2);
    w.u32(len);
    w.u32(offset);
    offset += len;
  }
  for (const auto& units : encoded)
    for (auto u : units) w.u16(u);
}

}  // namespace

std::vector<std::uint8_t> encode_press_icc_profile(const PressModel& model,
                                                   const std::tm& created) {
  Writer w;
  // Header.
  w.zeros(4);         // size, filled in below
  w.zeros(4);         // preferred CMM
  w.u32(0x04400000);  // version 4.4
  w.u32(icc_sig("prtr"));
  w.u32(icc_sig("CMYK"));
  w.u32(icc_sig("Lab "));
  // std::tm counts years from 1900 and months from 0, while the header stores calendar values.
  w.u16(static_cast<std::uint16_t>(created.tm_year + 1900));
  w.u16(static_cast<std::uint16_t>(created.tm_mon + 1));
  w.u16(static_cast<std::uint16_t>(created.tm_mday));
  w.u16(static_cast<std::uint16_t>(created.tm_hour));
  w.u16(static_cast<std::uint16_t>(created.tm_min));
  w.u16(static_cast<std::uint16_t>(created.tm_sec));
  w.u32(icc_sig("acsp"));
  w.zeros(4 + 4 + 4 + 4 + 8);  // platform, flags, manufacturer, model, attributes
  w.u32(1);                    // relative colorimetric
  w.s15fixed16(0.9642);
  w.s15fixed16(1.0);
  w.s15fixed16(0.8249);
  // These zeros complete the 128-byte header, so the tag count that follows sits where
  // icc_tag_table() reads it.
  w.zeros(4 + 16 + 28);  // creator, profile ID, reserved

  // Tag table: the three A2B tags share one table, and so do the three B2A
  // tags.
  const std::array<std::uint32_t, 8> order = {icc_sig("wtpt"), icc_sig("A2B0"), icc_sig("A2B1"),
                                              icc_sig("A2B2"), icc_sig("B2A0"), icc_sig("B2A1"),
                                              icc_sig("B2A2"), icc_sig("desc")};
  w.u32(static_cast<std::uint32_t>(order.size()));
  std::size_t table_at = w.bytes.size();
  // Reserves 12 bytes per tag for signature, offset and size. With eight tags the first block
  // starts at 128 + 4 + 96 = 228.
  w.zeros(order.size() * 12);

  struct Block {
    std::uint32_t offset, size;
  };
  // Pads before taking the offset, so that each block starts on a multiple of 4, and leaves the
  // padding out of the recorded size.
  auto block = [&](auto&& write) {
    w.pad4();
    auto offset = static_cast<std::uint32_t>(w.bytes.size());
    write();
    return Block{offset, static_cast<std::uint32_t>(w.bytes.size()) - offset};
  };
  Block wtpt = block([&] {
    w.u32(icc_sig("XYZ "));
    w.zeros(4);
    w.s15fixed16(0.9642);
    w.s15fixed16(1.0);
    w.s15fixed16(0.8249);
  });
  Block a2b = block([&] { write_a2b(w, model); });
  Block b2a = block([&] { write_b2a(w, model); });
  Block desc = block([&] { write_mluc(w, localized_profile_text(model.params.name)); });
  w.pad4();

  // Runs parallel to `order`; a repeated block gives several tags the same offset and size, so the
  // large tables are stored once.
  const std::array<Block, 8> blocks = {wtpt, a2b, a2b, a2b, b2a, b2a, b2a, desc};
  for (std::size_t i = 0; i < order.size(); ++i) {
    w.put_u32(table_at + 12 * i, order[i]);
    w.put_u32(table_at + 12 * i + 4, blocks[i].offset);
    w.put_u32(table_at + 12 * i + 8, blocks[i].size);
  }
  // Patched last, so the total includes the final padding.
  w.put_u32(0, static_cast<std::uint32_t>(w.bytes.size()));
  // A member of a local is not moved implicitly; without std::move the bytes would be copied.
  return std::move(w.bytes);
}

const std::vector<std::uint8_t>& build_generic_cmyk_profile() {
  // Initialised once even with concurrent first calls. The creation time is therefore that of the
  // first call, and the returned reference stays valid.
  static const std::vector<std::uint8_t> bytes = [] {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    return encode_press_icc_profile(*make_generic_press_model(), utc);
  }();
  return bytes;
}

}  // namespace qw::color
