// The merged image of a PSD (version 1) or PSB (version 2) file. Sections
// are skipped by their lengths; every length and count read from the file
// is checked against the bytes that remain before it is used.
#include "qw/images/psd.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "codecs.hpp"
#include "psd_steps.hpp"

namespace qw::images {
namespace detail {
namespace {

constexpr std::uint64_t kMaxPixels = 134217728;

std::uint64_t read_be(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v << 8 | b[at + i];
  return v;
}

enum class Mode { bitmap = 0, grayscale = 1, indexed = 2, rgb = 3, cmyk = 4, duotone = 8, lab = 9 };

// Colour channels of a mode with a depth it allows, or 0 when the pair is
// not read.
unsigned color_channels(std::uint16_t mode, std::uint16_t depth) {
  const bool deep = depth == 8 || depth == 16;
  switch (mode) {
    case 0: return depth == 1 ? 1 : 0;
    case 1: case 8: return deep ? 1 : 0;
    case 2: return depth == 8 ? 1 : 0;
    case 3: case 9: return deep ? 3 : 0;
    case 4: return deep ? 4 : 0;
    default: return 0;
  }
}

bool is_long_key_in_psb(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                               "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Samples of one row into every `step`-th byte of `out`, converted to 8 bits.
void store_psd_samples(const std::uint8_t* row, std::uint32_t width, unsigned depth, std::uint8_t* out,
                       std::size_t step) {
  for (std::uint32_t x = 0; x < width; ++x, out += step) {
    if (depth == 8) {
      *out = row[x];
    } else if (depth == 16) {
      const std::uint32_t v = std::uint32_t(row[2 * x]) << 8 | row[2 * x + 1];
      *out = static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
    } else {
      *out = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    }
  }
}

struct ChannelData {
  std::span<const std::uint8_t> data;  // from the first byte after the compression field
  bool packbits = false;
  std::uint32_t width = 0, height = 0;
  unsigned depth = 8;
  std::size_t row_bytes = 0;
  std::size_t count_bytes = 2;       // size of one entry of the byte-count table
  std::size_t channels = 0;          // channels in the file
  std::size_t table_bytes = 0;       // size of the byte-count table
  std::uint64_t row_count(std::size_t channel, std::uint32_t row) const {
    return read_be(data, (channel * height + row) * count_bytes, count_bytes);
  }
};

// Whether the data holds the first `used` channels.
bool check_psd_channel_data(const ChannelData& d, std::size_t used) {
  if (!d.packbits) return std::uint64_t(used) * d.height * d.row_bytes <= d.data.size();
  if (d.table_bytes > d.data.size()) return false;
  const std::uint64_t min_count = 2 * ((d.row_bytes + 127) / 128);
  std::uint64_t sum = 0;
  for (std::size_t c = 0; c < used; ++c)
    for (std::uint32_t y = 0; y < d.height; ++y) {
      const std::uint64_t n = d.row_count(c, y);
      if (n < min_count) return false;
      sum += n;
    }
  return sum <= d.data.size() - d.table_bytes;
}

// Reads channel `c` row by row into `out` (every `step`-th byte, rows of
// width × step bytes). False when a row does not decode.
bool read_psd_rows(const ChannelData& d, std::size_t c, std::uint8_t* out, std::size_t step,
                   std::vector<std::uint8_t>& row) {
  row.resize(d.row_bytes);
  if (!d.packbits) {
    const std::uint8_t* base = d.data.data() + std::uint64_t(c) * d.height * d.row_bytes;
    for (std::uint32_t y = 0; y < d.height; ++y)
      store_psd_samples(base + std::size_t(y) * d.row_bytes, d.width, d.depth, out + std::size_t(y) * d.width * step,
                        step);
    return true;
  }
  std::uint64_t at = d.table_bytes;
  for (std::size_t prev = 0; prev < c; ++prev)
    for (std::uint32_t y = 0; y < d.height; ++y) at += d.row_count(prev, y);
  for (std::uint32_t y = 0; y < d.height; ++y) {
    const std::uint64_t n = d.row_count(c, y);
    if (at > d.data.size() || n > d.data.size() - at) return false;
    if (!unpack_packbits(d.data.subspan(at, n), row)) return false;
    store_psd_samples(row.data(), d.width, d.depth, out + std::size_t(y) * d.width * step, step);
    at += n;
  }
  return true;
}

// Colour channel `c` into its byte lane of the RGBA pixels.
bool read_psd_channel(const ChannelData& d, std::size_t c, std::uint8_t* rgba, std::vector<std::uint8_t>& row) {
  return read_psd_rows(d, c, rgba + c, 4, row);
}

// The transparency channel, the one after the `colors` colour channels,
// into the alpha plane (one byte a pixel).
bool read_psd_alpha_channel(const ChannelData& d, std::size_t colors, std::uint8_t* alpha,
                            std::vector<std::uint8_t>& row) {
  return read_psd_rows(d, colors, alpha, 1, row);
}

std::uint8_t clamp_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

bool unpack_packbits(std::span<const std::uint8_t> in, std::span<std::uint8_t> row) {
  std::size_t i = 0, o = 0;
  while (i < in.size()) {
    const int n = static_cast<std::int8_t>(in[i++]);
    if (n == -128) continue;
    if (n >= 0) {
      const std::size_t len = std::size_t(n) + 1;
      if (len > in.size() - i || len > row.size() - o) return false;
      std::memcpy(row.data() + o, in.data() + i, len);
      i += len;
      o += len;
    } else {
      const std::size_t len = std::size_t(1 - n);
      if (i >= in.size() || len > row.size() - o) return false;
      std::memset(row.data() + o, in[i++], len);
      o += len;
    }
  }
  return o == row.size();
}

std::optional<std::int16_t> psd_layer_count(std::span<const std::uint8_t> s, bool psb) {
  const std::size_t len_bytes = psb ? 8 : 4;
  if (s.size() < len_bytes) return std::nullopt;
  const std::uint64_t info_len = read_be(s, 0, len_bytes);
  if (info_len > s.size() - len_bytes) return std::nullopt;
  if (info_len >= 2) return static_cast<std::int16_t>(read_be(s, len_bytes, 2));
  if (info_len == 1) return std::nullopt;
  // No layer info: the count may sit in an additional information block
  // after the global layer mask info (16-bit and 32-bit documents do this).
  std::size_t pos = len_bytes;
  if (s.size() - pos < 4) return std::nullopt;
  const std::uint64_t mask_len = read_be(s, pos, 4);
  if (mask_len > s.size() - pos - 4) return std::nullopt;
  pos += 4 + mask_len;
  for (;;) {
    while (pos < s.size() && s[pos] == 0) ++pos;
    if (s.size() - pos < 4) return std::nullopt;
    const std::string_view sig(reinterpret_cast<const char*>(s.data() + pos), 4);
    if (sig != "8BIM" && sig != "8B64") return std::nullopt;
    if (s.size() - pos < 8) return std::nullopt;
    const std::string_view key(reinterpret_cast<const char*>(s.data() + pos + 4), 4);
    const std::size_t n = psb && is_long_key_in_psb(key) ? 8 : 4;
    pos += 8;
    if (s.size() - pos < n) return std::nullopt;
    const std::uint64_t block_len = read_be(s, pos, n);
    pos += n;
    if (block_len > s.size() - pos) return std::nullopt;
    if (key == "Layr" || key == "Lr16" || key == "Lr32") {
      if (block_len < 2) return std::nullopt;
      return static_cast<std::int16_t>(read_be(s, pos, 2));
    }
    pos += block_len;
  }
}

std::array<float, 3> lab_to_srgb(float l, float a, float b) {
  constexpr float kEpsilon = 0.008856f, kKappa = 903.3f;
  const float fy = (l + 16.0f) / 116.0f, fx = fy + a / 500.0f, fz = fy - b / 200.0f;
  const float fx3 = fx * fx * fx, fz3 = fz * fz * fz;
  const float xr = fx3 > kEpsilon ? fx3 : (116.0f * fx - 16.0f) / kKappa;
  const float yr = l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa;
  const float zr = fz3 > kEpsilon ? fz3 : (116.0f * fz - 16.0f) / kKappa;
  const float x = xr * 0.96422f, y = yr, z = zr * 0.82521f;
  const float lin[3] = {3.133856f * x - 1.6168667f * y - 0.4906146f * z,
                        -0.9787684f * x + 1.9161415f * y + 0.033454f * z,
                        0.0719453f * x - 0.2289914f * y + 1.4052427f * z};
  std::array<float, 3> out;
  for (int i = 0; i < 3; ++i)
    out[i] = lin[i] <= 0.0031308f ? 12.92f * lin[i] : 1.055f * std::pow(lin[i], 1.0f / 2.4f) - 0.055f;
  return out;
}

}  // namespace detail

namespace detail {
namespace {

// The sections between the header and the image data: the colour mode
// data, the image resources (skipped) and the layer and mask information;
// `pos` where the image data begins.
struct PsdSections {
  Bytes color_data, layer_section;
  std::size_t pos = 0;
};

std::optional<PsdSections> read_psd_sections(Bytes b, bool psb) {
  PsdSections out;
  std::size_t& pos = out.pos;
  pos = 26;
  const std::uint64_t color_len = read_be(b, pos, 4);
  if (color_len > b.size() - pos - 4) return std::nullopt;
  out.color_data = b.subspan(pos + 4, color_len);
  pos += 4 + color_len;
  if (b.size() - pos < 4) return std::nullopt;
  const std::uint64_t resources_len = read_be(b, pos, 4);
  if (resources_len > b.size() - pos - 4) return std::nullopt;
  pos += 4 + resources_len;
  const std::size_t len_bytes = psb ? 8 : 4;
  if (b.size() - pos < len_bytes) return std::nullopt;
  const std::uint64_t layers_len = read_be(b, pos, len_bytes);
  if (layers_len > b.size() - pos - len_bytes) return std::nullopt;
  out.layer_section = b.subspan(pos + len_bytes, layers_len);
  pos += len_bytes + layers_len;
  return out;
}

// A pixel of the colour mode `mode` as RGBA of coverage `a`: its colour
// unmatted where it was stored matted, then converted. False for a mode
// that is not read.
bool psd_pixel_to_rgba(std::uint8_t* p, unsigned mode, unsigned colors, std::uint8_t a, Bytes color_data) {
  // The stored colour of partly transparent pixels was matted against
  // white (mid grey for Lab's a and b); undo that, then convert.
  const bool matted = mode != 0 && mode != 2;
  if (matted && a >= 1 && a <= 254) {
    for (unsigned c = 0; c < colors; ++c) {
      const float m = (mode == 9 && (c == 1 || c == 2)) ? 128.0f : 255.0f;
      p[c] = detail::clamp_byte((float(p[c]) - m) * 255.0f / float(a) + m);
    }
  }
  switch (mode) {
    case 0: case 1: case 8: p[1] = p[2] = p[0]; break;
    case 2: {
      const std::size_t idx = p[0];
      p[0] = color_data[idx];
      p[1] = color_data[256 + idx];
      p[2] = color_data[512 + idx];
      break;
    }
    case 3: break;
    case 4: {
      const float k = p[3] / 255.0f;
      for (int c = 0; c < 3; ++c) p[c] = detail::clamp_byte(255.0f * std::clamp(p[c] / 255.0f * k, 0.0f, 1.0f));
      break;
    }
    case 9: {
      const auto rgb = detail::lab_to_srgb(p[0] * 100.0f / 255.0f, float(p[1]) - 128.0f, float(p[2]) - 128.0f);
      for (int c = 0; c < 3; ++c) p[c] = detail::clamp_byte(255.0f * std::clamp(rgb[c], 0.0f, 1.0f));
      break;
    }
    default: return false;
  }
  p[3] = a;
  return true;
}

}  // namespace
}  // namespace detail

template <detail::RgbaImage Image>
std::optional<Image> detail::decode_psd(Bytes b) {
  using detail::read_be;
  if (b.size() < 4 || !detail::starts_with(b, "8BPS")) return std::nullopt;
  if (b.size() < 6) return std::nullopt;
  const std::uint64_t version = read_be(b, 4, 2);
  if (version != 1 && version != 2) return std::nullopt;
  const bool psb = version == 2;
  if (b.size() < 26) return std::nullopt;
  const std::size_t channels = read_be(b, 12, 2);
  const std::uint32_t height = static_cast<std::uint32_t>(read_be(b, 14, 4));
  const std::uint32_t width = static_cast<std::uint32_t>(read_be(b, 18, 4));
  const unsigned depth = static_cast<unsigned>(read_be(b, 22, 2));
  const unsigned mode = static_cast<unsigned>(read_be(b, 24, 2));
  const unsigned colors = detail::color_channels(static_cast<std::uint16_t>(mode), static_cast<std::uint16_t>(depth));
  if (colors == 0 || channels < 1 || channels > 56 || channels < colors) return std::nullopt;
  const std::uint32_t limit = psb ? 300000 : 30000;
  if (width == 0 || height == 0 || width > limit || height > limit) return std::nullopt;
  if (std::uint64_t(width) * height > detail::kMaxPixels) return std::nullopt;
  if (b.size() < 30) return std::nullopt;

  const std::optional<detail::PsdSections> sections = detail::read_psd_sections(b, psb);
  if (!sections) return std::nullopt;
  const Bytes color_data = sections->color_data;
  std::size_t pos = sections->pos;
  bool transparent = false;
  if (channels > colors) {
    auto count = detail::psd_layer_count(sections->layer_section, psb);
    transparent = count && *count < 0;
  }
  if (b.size() - pos < 2) return std::nullopt;
  const std::uint64_t compression = read_be(b, pos, 2);
  if (compression > 1) return std::nullopt;
  pos += 2;
  if (mode == 2 && color_data.size() < 768) return std::nullopt;

  detail::ChannelData d;
  d.data = b.subspan(pos);
  d.packbits = compression == 1;
  d.width = width;
  d.height = height;
  d.depth = depth;
  d.row_bytes = (std::size_t(depth) * width + 7) / 8;
  d.count_bytes = psb ? 4 : 2;
  d.channels = channels;
  d.table_bytes = d.packbits ? channels * height * d.count_bytes : 0;
  const std::size_t used = colors + (transparent ? 1 : 0);
  if (!detail::check_psd_channel_data(d, used)) return std::nullopt;

  Image image = detail::cleared_image<Image>(width, height);
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint8_t> row;
  for (std::size_t c = 0; c < colors; ++c)
    if (!detail::read_psd_channel(d, c, image.pixels.data(), row)) return std::nullopt;
  if (transparent) {
    alpha.resize(std::size_t(width) * height);
    if (!detail::read_psd_alpha_channel(d, colors, alpha.data(), row)) return std::nullopt;
  }

  const std::size_t pixels = std::size_t(width) * height;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t a = transparent ? alpha[i] : 255;
    if (!detail::psd_pixel_to_rgba(image.pixels.data() + i * 4, mode, colors, a, color_data)) return std::nullopt;
  }
  return image;
}
template std::optional<DecodedImage> detail::decode_psd(Bytes);
template std::optional<Pixmap> detail::decode_psd(Bytes);

std::optional<DecodedImage> decode_psd(Bytes bytes) { return detail::decode_psd<DecodedImage>(bytes); }

}  // namespace qw::images
