// Image samples filtered with PNG's predictors and deflated, and the rows
// of PNG files taken over as they are.
#include "qw/pdf/image_streams.hpp"

#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "deflate.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"

namespace qw::pdf {
namespace {

// zlib's default, for the pictures too large to deflate whole: pictures
// are encoded side by side on threads, and filtered rows at this level take
// a third of the bytes bare samples took.
constexpr int kDeflateLevel = 6;

// PNG's predictor: of left (a), up (b) and upper left (c), the one nearest
// to a + b - c, written with selections the compiler can do on many bytes
// at once.
std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const int pa = std::abs(int{b} - c), pb = std::abs(int{a} - c), pc = std::abs(int{a} + b - 2 * c);
  const std::uint8_t bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : bc;
}

// A filtered byte taken as a signed value, its size: the smaller the sum
// over a row, the better the row compresses (the choice a PNG encoder
// makes).
std::uint32_t signed_size(std::uint8_t v) { return v < 128 ? v : 256u - v; }

class Deflater {
 public:
  // A stream made only when `used`: the rows of most pictures are deflated
  // whole instead.
  explicit Deflater(bool used) { ok_ = used && deflateInit(&z_, kDeflateLevel) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void feed(const std::uint8_t* data, std::size_t n, bool last) {
    if (!ok_) return;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      if (out_.size() - used_ < 65536) out_.resize(std::max<std::size_t>(out_.size() * 2, used_ + 65536));
      z_.next_out = reinterpret_cast<Bytef*>(out_.data() + used_);
      z_.avail_out = static_cast<uInt>(out_.size() - used_);
      const int r = deflate(&z_, flush);
      used_ = out_.size() - z_.avail_out;
      if (r == Z_STREAM_END) return;
      if (r != Z_OK && r != Z_BUF_ERROR) {
        ok_ = false;
        return;
      }
      if (z_.avail_in == 0 && z_.avail_out != 0) return;
    }
  }

  std::string take() {
    if (!ok_) return {};
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  z_stream z_{};
  bool ok_ = false;
  std::string out_;
  std::size_t used_ = 0;
};

bool whole(std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height, int components) {
  return samples.size() >= std::uint64_t{width} * height * static_cast<std::uint64_t>(components);
}

// Filtered rows of at most this many bytes are gathered and deflated as one
// buffer; larger pictures go to zlib a row at a time, so that pictures
// encoded side by side on threads hold no second copy of their samples
// beyond this much each.
constexpr std::uint64_t kWholeBufferBytes = 16u << 20;

// Over a row, the sums of the signed sizes of its bytes filtered with none,
// sub, up and paeth.
struct RowSums {
  std::uint64_t of[4] = {0, 0, 0, 0};
};

// Bytes [from, to) of the row, one at a time; `from` is at least `bpp`.
void filter_bytes(const std::uint8_t* cur, const std::uint8_t* up, std::size_t from, std::size_t to, std::size_t bpp,
                  std::uint8_t* sub, std::uint8_t* vert, std::uint8_t* pae, RowSums& sums) {
  for (std::size_t i = from; i < to; ++i) {
    const std::uint8_t left = cur[i - bpp], corner = up[i - bpp];
    sub[i] = static_cast<std::uint8_t>(cur[i] - left);
    vert[i] = static_cast<std::uint8_t>(cur[i] - up[i]);
    pae[i] = static_cast<std::uint8_t>(cur[i] - paeth(left, up[i], corner));
    sums.of[0] += signed_size(cur[i]);
    sums.of[1] += signed_size(sub[i]);
    sums.of[2] += signed_size(vert[i]);
    sums.of[3] += signed_size(pae[i]);
  }
}

#if defined(__SSE2__)
// Sixteen bytes at a time from `from` on (at least `bpp`); returns where the
// bytes left over, fewer than sixteen, begin. The same bytes and sums as
// one at a time: paeth's choice made on 16-bit lanes with the same ties.
std::size_t filter_blocks(const std::uint8_t* cur, const std::uint8_t* up, std::size_t from, std::size_t to,
                          std::size_t bpp, std::uint8_t* sub, std::uint8_t* vert, std::uint8_t* pae, RowSums& sums) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total[4] = {zero, zero, zero, zero};
  // |v| of 16-bit lanes (SSE2 has no such instruction).
  auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  // Of a, b, c (16-bit lanes), the one paeth predicts.
  auto predict = [&](__m128i a, __m128i b, __m128i c) {
    const __m128i pa = magnitude(_mm_sub_epi16(b, c)), pb = magnitude(_mm_sub_epi16(a, c));
    const __m128i pc = magnitude(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    // pb <= pc ? b : c
    const __m128i take_c = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_andnot_si128(take_c, b), _mm_and_si128(take_c, c));
    // pa <= pb && pa <= pc ? a : bc
    const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    return _mm_or_si128(_mm_andnot_si128(not_a, a), _mm_and_si128(not_a, bc));
  };
  // Each byte's signed size, min(v, 256 - v), summed in two 64-bit halves.
  auto add_sizes = [&](__m128i& sum, __m128i v) {
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
  };
  auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  std::size_t i = from;
  for (; i + 16 <= to; i += 16) {
    const __m128i x = load(cur + i), a = load(cur + i - bpp), b = load(up + i), c = load(up + i - bpp);
    const __m128i low = predict(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i high = predict(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    const __m128i s = _mm_sub_epi8(x, a), u = _mm_sub_epi8(x, b), p = _mm_sub_epi8(x, _mm_packus_epi16(low, high));
    store(sub + i, s);
    store(vert + i, u);
    store(pae + i, p);
    add_sizes(total[0], x);
    add_sizes(total[1], s);
    add_sizes(total[2], u);
    add_sizes(total[3], p);
  }
  for (int f = 0; f < 4; ++f) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), total[f]);
    sums.of[f] += halves[0] + halves[1];
  }
  return i;
}
#endif

// Filters one row into the three buffers and returns the filter of the
// least sum (0 none, 1 sub, 2 up, 3 paeth), the first in that order on a tie.
std::size_t filter_row(const std::uint8_t* cur, const std::uint8_t* up, std::size_t row_bytes, std::size_t bpp,
                       std::uint8_t* sub, std::uint8_t* vert, std::uint8_t* pae) {
  RowSums sums;
  // The first pixel, with no left neighbour, apart so that the loops over
  // the rest have no test.
  const std::size_t lead = std::min(bpp, row_bytes);
  for (std::size_t i = 0; i < lead; ++i) {
    sub[i] = cur[i];
    vert[i] = static_cast<std::uint8_t>(cur[i] - up[i]);
    pae[i] = static_cast<std::uint8_t>(cur[i] - paeth(0, up[i], 0));
    sums.of[0] += signed_size(cur[i]);
    sums.of[1] += signed_size(sub[i]);
    sums.of[2] += signed_size(vert[i]);
    sums.of[3] += signed_size(pae[i]);
  }
  std::size_t rest = lead;
#if defined(__SSE2__)
  rest = filter_blocks(cur, up, lead, row_bytes, bpp, sub, vert, pae, sums);
#endif
  filter_bytes(cur, up, rest, row_bytes, bpp, sub, vert, pae, sums);
  std::size_t best = 0;
  for (std::size_t f = 1; f < 4; ++f)
    if (sums.of[f] < sums.of[best]) best = f;
  return best;
}

}  // namespace

std::string encode_sample_rows(std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
                               int components) {
  const std::size_t bpp = static_cast<std::size_t>(components);
  const std::size_t row_bytes = std::size_t{width} * bpp;
  if (!whole(samples, width, height, components)) return {};
  // The filtered rows of sub, up and paeth (average is seldom the best and
  // the dearest after paeth); none is the row itself.
  std::array<std::vector<std::uint8_t>, 3> rows;
  for (std::vector<std::uint8_t>& r : rows) r.resize(row_bytes);
  static constexpr std::uint8_t kFilterByte[4] = {0, 1, 2, 4};
  const std::vector<std::uint8_t> zeros(row_bytes, 0);
  const std::uint64_t filtered = std::uint64_t{height} * (row_bytes + 1);
  std::string gathered;
  if (filtered <= kWholeBufferBytes) gathered.resize(filtered);
  Deflater z(gathered.empty() && filtered != 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* cur = samples.data() + y * row_bytes;
    const std::uint8_t* up = y == 0 ? zeros.data() : cur - row_bytes;
    const std::size_t best = filter_row(cur, up, row_bytes, bpp, rows[0].data(), rows[1].data(), rows[2].data());
    const std::uint8_t* chosen = best == 0 ? cur : rows[best - 1].data();
    if (!gathered.empty()) {
      char* at = gathered.data() + std::size_t{y} * (row_bytes + 1);
      at[0] = static_cast<char>(kFilterByte[best]);
      if (row_bytes != 0) std::memcpy(at + 1, chosen, row_bytes);
      continue;
    }
    const std::uint8_t tag = kFilterByte[best];
    z.feed(&tag, 1, false);
    z.feed(chosen, row_bytes, y + 1 == height);
  }
  if (filtered <= kWholeBufferBytes) return deflate_whole(gathered);
  return z.take();
}

EncodedImage encode_samples(std::span<const std::uint8_t> samples, std::span<const std::uint8_t> alpha,
                            std::uint32_t width, std::uint32_t height, int components) {
  EncodedImage image;
  image.width = width;
  image.height = height;
  image.components = components;
  image.data = encode_sample_rows(samples, width, height, components);
  if (!alpha.empty()) image.alpha = encode_sample_rows(alpha, width, height, 1);
  return image;
}

EncodedImage encode_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  const std::size_t px = std::size_t{width} * height;
  if (rgba.size() < px * 4) return encode_samples({}, {}, width, height, 3);
  bool opaque = true;
  for (std::size_t i = 0; i < px && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
  std::vector<std::uint8_t> rgb(px * 3), alpha(opaque ? 0 : px);
  for (std::size_t i = 0; i < px; ++i) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
    if (!opaque) alpha[i] = rgba[i * 4 + 3];
  }
  return encode_samples(rgb, alpha, width, height, 3);
}

EncodedImage encode_picture(const images::Pixmap& picture) {
  const std::vector<std::uint8_t> straight = images::unpremultiplied_rgba(picture);
  return encode_rgba(straight, picture.width, picture.height);
}

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Inflates a zlib stream to check it: exactly `rows` rows of `row_bytes`,
// each led by a filter byte of 0 to 4, and nothing after them.
bool rows_are_whole(std::string_view stream, std::uint64_t rows, std::uint64_t row_bytes) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::array<std::uint8_t, 65536> chunk;
  const std::uint64_t expected = rows * (row_bytes + 1);
  std::uint64_t at = 0;  // bytes inflated so far
  bool ok = true;
  int r = Z_OK;
  while (ok && r != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) ok = false;
    const std::size_t got = chunk.size() - z.avail_out;
    if (at + got > expected) ok = false;
    // The filter bytes of the rows that start in this chunk.
    for (std::uint64_t row = (at + row_bytes) / (row_bytes + 1); ok && row < rows; ++row) {
      const std::uint64_t start = row * (row_bytes + 1);
      if (start < at) continue;
      if (start >= at + got) break;
      if (chunk[start - at] > 4) ok = false;
    }
    at += got;
    if (ok && r == Z_OK && got == 0 && z.avail_in == 0) ok = false;  // cut short
  }
  const bool complete = ok && r == Z_STREAM_END && at == expected && z.avail_in == 0;
  inflateEnd(&z);
  return complete;
}

}  // namespace

std::optional<EncodedImage> png_image_data(std::span<const std::uint8_t> png, bool grey_allowed) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 + 25 || std::memcmp(png.data(), kSignature, 8) != 0) return std::nullopt;
  std::size_t at = 8;
  bool header = false;
  std::uint32_t width = 0, height = 0;
  int depth = 0, type = 0;
  std::string palette, idat;
  std::optional<std::array<std::uint16_t, 3>> key;
  bool rows_ended = false;  // a chunk came after the image data
  while (at + 12 <= png.size()) {
    const std::uint32_t length = be32(png.data() + at);
    if (length > png.size() - at - 12) return std::nullopt;
    const std::uint8_t* tag = png.data() + at + 4;
    const std::uint8_t* body = tag + 4;
    const std::string_view name(reinterpret_cast<const char*>(tag), 4);
    const bool critical = (tag[0] & 0x20) == 0;
    // The decoder refuses a critical chunk whose checksum is wrong and
    // drops an ancillary one; the only ancillary chunk read here must be
    // whole.
    if ((critical || name == "tRNS") && crc32(crc32(0, tag, 4), body, length) != be32(body + length))
      return std::nullopt;
    if (!idat.empty() && name != "IDAT") rows_ended = true;
    if (!header && name != "IHDR") return std::nullopt;
    if (name == "IHDR") {
      if (header || length != 13) return std::nullopt;
      header = true;
      width = be32(body);
      height = be32(body + 4);
      depth = body[8];
      type = body[9];
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return std::nullopt;
      // Compression 0, filter method 0, not interlaced.
      if (body[10] != 0 || body[11] != 0 || body[12] != 0) return std::nullopt;
    } else if (name == "PLTE") {
      // An RGB image's palette is a suggestion the decoder does not use.
      if (type != 2) {
        if (type != 3 || length % 3 != 0 || length == 0 || length / 3 > (1u << depth) || !idat.empty())
          return std::nullopt;
        palette.assign(reinterpret_cast<const char*>(body), length);
      }
    } else if (name == "tRNS") {
      // Per-entry palette alpha needs a soft mask: the decoder makes it.
      if (type == 3 || !idat.empty()) return std::nullopt;
      const std::uint32_t samples = type == 0 ? 1 : 3;
      if (length != samples * 2) return std::nullopt;
      std::array<std::uint16_t, 3> k{};
      for (std::uint32_t c = 0; c < samples; ++c) {
        k[c] = static_cast<std::uint16_t>((body[c * 2] << 8) | body[c * 2 + 1]);
        if (k[c] >> depth) return std::nullopt;  // out of range: the decoder drops it
      }
      key = k;
    } else if (name == "IDAT") {
      if (rows_ended) return std::nullopt;  // the decoder refuses split image data
      idat.append(reinterpret_cast<const char*>(body), length);
    } else if (name == "IEND") {
      break;
    } else if (critical) {
      return std::nullopt;  // a critical chunk the decoder does not know
    }
    at += 12 + std::size_t{length};
  }
  if (!header || idat.empty()) return std::nullopt;
  if (width == 0 || height == 0 || std::uint64_t{width} * height > images::kMaxDecodeBytes / 4) return std::nullopt;
  EncodedImage image;
  image.width = width;
  image.height = height;
  image.bits = depth;
  switch (type) {
    case 0:  // grey
      if (!grey_allowed || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) return std::nullopt;
      image.components = 1;
      break;
    case 2:  // RGB
      if (depth != 8) return std::nullopt;
      image.components = 3;
      break;
    case 3: {  // palette
      if ((depth != 1 && depth != 2 && depth != 4 && depth != 8) || palette.empty()) return std::nullopt;
      image.components = 1;
      // Indices past the palette show black, as the decoder shows them.
      palette.resize(std::size_t{3} << depth, '\0');
      image.palette = std::move(palette);
      break;
    }
    default: return std::nullopt;  // alpha channels need a soft mask
  }
  if (key)
    for (int c = 0; c < image.components; ++c) image.color_key.insert(image.color_key.end(), {(*key)[c], (*key)[c]});
  const std::uint64_t row_bytes = (std::uint64_t{width} * static_cast<std::uint64_t>(image.components) * depth + 7) / 8;
  if (!rows_are_whole(idat, height, row_bytes)) return std::nullopt;
  image.data = std::move(idat);
  return image;
}

}  // namespace qw::pdf
