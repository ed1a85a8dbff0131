/*
 * Reads and writes Adobe Swatch Exchange data, a big-endian format of a 12-byte header followed by
 * typed blocks with a length. The reader walks the blocks with one Cursor and gives read_entry a
 * second one that ends with the block, so a damaged entry cannot run into its neighbour. An entry
 * with an unknown model or unusable numbers is left out, while a truncated one fails the whole
 * read. The writer emits colour blocks alone, in the layout read_entry expects.
 */
#include "qw/color/swatch_exchange.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "qw/base/utf16.hpp"
#include "qw/color/formulas.hpp"
#include "text_util.hpp"

namespace qw::color {

namespace {

using Error = SwatchExchangeError;

// The read methods do not check bounds themselves: call has() with the full size first.
struct Cursor {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  std::size_t end = 0;  // reads stop here

  // Testing pos first keeps end - pos from wrapping around, and comparing by subtraction avoids an
  // overflow in pos + n.
  bool has(std::size_t n) const { return pos <= end && n <= end - pos; }
  std::uint16_t u16() {
    std::uint16_t v = static_cast<std::uint16_t>((data[pos] << 8) | data[pos + 1]);
    pos += 2;
    return v;
  }
  std::uint32_t u32() {
    std::uint32_t v = (std::uint32_t(data[pos]) << 24) | (std::uint32_t(data[pos + 1]) << 16) |
                      (std::uint32_t(data[pos + 2]) << 8) | std::uint32_t(data[pos + 3]);
    pos += 4;
    return v;
  }
  float f32() { return std::bit_cast<float>(u32()); }
};

std::unexpected<Error> fail(Error::Kind kind) { return std::unexpected<Error>(Error{kind}); }

// One colour entry (the block's data); nothing when the entry is skipped.
qw::Result<std::optional<Swatch>, Error> read_entry(Cursor c) {
  if (!c.has(2)) return fail(Error::Kind::EndsEarly);
  // Counts UTF-16 units including the closing zero, which is trimmed below. The size check comes
  // before the allocation, so a false count cannot claim memory the block does not back.
  std::uint16_t n = c.u16();
  if (!c.has(2ull * n)) return fail(Error::Kind::EndsEarly);
  std::vector<char16_t> units(n);
  for (auto& u : units) u = static_cast<char16_t>(c.u16());
  while (!units.empty() && units.back() == 0) units.pop_back();
  std::string name = detail::utf16_to_utf8(units.data(), units.size());

  if (!c.has(4)) return fail(Error::Kind::EndsEarly);
  char model[4];
  std::memcpy(model, c.data.data() + c.pos, 4);
  c.pos += 4;
  std::string_view m(model, 4);
  // Tags are four bytes, so "RGB " and "LAB " carry a trailing space.
  int count = m == "CMYK" ? 4 : (m == "RGB " || m == "LAB ") ? 3 : m == "Gray" ? 1 : 0;
  if (count == 0) return std::optional<Swatch>{};

  float v[4] = {0, 0, 0, 0};
  bool finite = true;
  for (int i = 0; i < count; ++i) {
    if (!c.has(4)) return fail(Error::Kind::EndsEarly);
    v[i] = c.f32();
    finite = finite && std::isfinite(v[i]);
  }
  // Checked after the loop, so a block that is cut short still counts as an error even if an
  // earlier component was not finite.
  if (!finite) return std::optional<Swatch>{};

  Color color;
  if (m == "CMYK") {
    color = Color::cmyk(v[0], v[1], v[2], v[3]);
  } else if (m == "RGB ") {
    color = Color::rgb(v[0], v[1], v[2]);
  } else if (m == "Gray") {
    // The file stores grey as lightness while Color::gray takes ink, so 0.25 becomes 0.75. The
    // writer inverts it again.
    color = Color::gray(1 - v[0]);
  } else {
    // Lightness is stored as 0 to 1 and scaled here, 0.5 giving L 50; a and b are taken as they
    // stand. The swatch becomes an RGB colour and is later written as one.
    Rgb rgb = lab_to_display_rgb({100 * v[0], v[1], v[2]});
    if (!std::isfinite(rgb.r) || !std::isfinite(rgb.g) || !std::isfinite(rgb.b))
      return std::optional<Swatch>{};
    color = Color::rgb(rgb.r, rgb.g, rgb.b);
  }

  auto type = ColorType::kProcess;
  // The type field may be missing; that, or a value other than 1, means a process colour.
  if (c.has(2) && c.u16() == 1) type = ColorType::kSpot;
  return std::optional<Swatch>{
      Swatch{std::move(name), {SwatchValue::Color{color, type}}, false, true, false}};
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put_f32(std::vector<std::uint8_t>& out, float v) {
  put32(out, std::bit_cast<std::uint32_t>(v));
}

}  // namespace

std::string format_swatch_exchange_error(const SwatchExchangeError& error) {
  switch (error.kind) {
    case Error::Kind::NotExchangeFile: return "not a swatch exchange file";
    case Error::Kind::EndsEarly: return "the file ends early";
    case Error::Kind::TooManyColors:
      return fmt::format("the file holds more than {} colors", kMaxExchangeColors);
  }
  return "not a swatch exchange file";
}

qw::Result<std::vector<Swatch>, SwatchExchangeError> read_swatch_exchange(
    std::span<const std::uint8_t> bytes) {
  // Guards the four-byte comparison below. A file of 4 to 11 bytes with a wrong signature is thus
  // reported as the wrong kind, not as too short.
  if (bytes.size() <= 3) return fail(Error::Kind::EndsEarly);
  if (std::memcmp(bytes.data(), "ASEF", 4) != 0) return fail(Error::Kind::NotExchangeFile);
  if (bytes.size() < 12) return fail(Error::Kind::EndsEarly);
  // Starts at the block count, passing over the version in bytes 4 to 7 without checking it.
  Cursor file{bytes, 8, bytes.size()};
  std::uint32_t blocks = file.u32();

  std::vector<Swatch> swatches;
  std::size_t colors = 0;
  // The count is not used to reserve memory; one that is too large ends at the first missing block
  // header.
  for (std::uint32_t b = 0; b < blocks; ++b) {
    if (!file.has(6)) return fail(Error::Kind::EndsEarly);
    std::uint16_t type = file.u16();
    std::uint32_t length = file.u32();
    if (!file.has(length)) return fail(Error::Kind::EndsEarly);
    Cursor entry{bytes, file.pos, file.pos + length};
    // Moves by the declared length, however much of the block read_entry uses.
    file.pos += length;
    if (type != 0x0001) continue;
    // Counts colour blocks before they are read, so entries that are later left out use up the
    // limit too.
    if (++colors > kMaxExchangeColors) return fail(Error::Kind::TooManyColors);
    auto read = read_entry(entry);
    if (!read) return std::unexpected(read.error());
    if (*read) swatches.push_back(std::move(**read));
  }
  return swatches;
}

std::vector<std::uint8_t> write_swatch_exchange(std::span<const Swatch> swatches) {
  // Collected first because the header needs the number of entries that survive the filter below.
  std::vector<std::vector<std::uint8_t>> entries;
  for (const auto& s : swatches) {
    const auto* value = std::get_if<SwatchValue::Color>(&s.value.value);
    // Tints, gradients, paper and the other special values have no form here, and locked or hidden
    // swatches are left out.
    if (!value || s.locked || s.hidden) continue;
    std::vector<std::uint8_t> data;
    std::u16string units = utf16::from_utf8(s.name);
    // The length field holds 16 bits: a longer name is cut to fit, between
    // characters.
    if (units.size() > 0xFFFE) {
      // Leaves one unit for the closing zero: 0xFFFE + 1 just fits 16 bits. If the last kept unit
      // is a high surrogate it goes too, as its partner is cut off.
      std::size_t keep = 0xFFFE;
      if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
      units.resize(keep);
    }
    // The count includes the closing zero, so "Red" is written as 4.
    put16(data, static_cast<std::uint16_t>(units.size() + 1));
    for (auto u : units) put16(data, u);
    put16(data, 0);
    const Color& c = value->color;
    if (const auto* rgb = c.as_rgb()) {
      data.insert(data.end(), {'R', 'G', 'B', ' '});
      put_f32(data, rgb->r);
      put_f32(data, rgb->g);
      put_f32(data, rgb->b);
    } else if (const auto* cmyk = c.as_cmyk()) {
      data.insert(data.end(), {'C', 'M', 'Y', 'K'});
      put_f32(data, cmyk->c);
      put_f32(data, cmyk->m);
      put_f32(data, cmyk->y);
      put_f32(data, cmyk->k);
    } else {
      data.insert(data.end(), {'G', 'r', 'a', 'y'});
      put_f32(data, 1 - c.as_gray()->k);
    }
    put16(data, value->color_type == ColorType::kSpot ? 1 : 2);
    entries.push_back(std::move(data));
  }

  std::vector<std::uint8_t> out = {'A', 'S', 'E', 'F'};
  put16(out, 1);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    put16(out, 0x0001);
    put32(out, static_cast<std::uint32_t>(e.size()));
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

}  // namespace qw::color
