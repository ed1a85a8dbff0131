// Image samples as the file carries them: predictor-filtered rows read back
// to the samples they were made of, PNG rows taken over as they are read
// back to the pixels the decoder gives, and the files whose rows must be
// decoded instead.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pdf_fixture.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"
#include "qw/pdf/image_streams.hpp"

namespace qw::pdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- reading an encoded image back as a viewer does ----

std::string inflate_all(const std::string& z) {
  std::string out(1 << 20, '\0');
  z_stream s{};
  EXPECT_EQ(inflateInit(&s), Z_OK);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  std::size_t used = 0;
  int r = Z_OK;
  while (r == Z_OK) {
    if (used == out.size()) out.resize(out.size() * 2);
    s.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    s.avail_out = static_cast<uInt>(out.size() - used);
    r = inflate(&s, Z_NO_FLUSH);
    used = out.size() - s.avail_out;
  }
  EXPECT_EQ(r, Z_STREAM_END);
  inflateEnd(&s);
  out.resize(used);
  return out;
}

// The rows of a predictor-filtered stream, unfiltered: bytes per pixel
// `bpp` (at least 1), `row_bytes` a row.
Bytes unfilter(const std::string& z, std::size_t rows, std::size_t row_bytes, std::size_t bpp) {
  const std::string raw = inflate_all(z);
  EXPECT_EQ(raw.size(), rows * (row_bytes + 1));
  Bytes out(rows * row_bytes, 0);
  for (std::size_t y = 0; y < rows && (y + 1) * (row_bytes + 1) <= raw.size(); ++y) {
    const auto filter = static_cast<std::uint8_t>(raw[y * (row_bytes + 1)]);
    const auto* in = reinterpret_cast<const std::uint8_t*>(raw.data()) + y * (row_bytes + 1) + 1;
    std::uint8_t* cur = out.data() + y * row_bytes;
    const std::uint8_t* up = y ? cur - row_bytes : nullptr;
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: ADD_FAILURE() << "filter " << int{filter};
      }
      cur[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  return out;
}

// The image as straight RGBA, the way a viewer shows it.
Bytes shown_pixels(const EncodedImage& image) {
  const std::size_t w = image.width, h = image.height;
  const std::size_t comps = static_cast<std::size_t>(image.components);
  const std::size_t row_bytes = (w * comps * static_cast<std::size_t>(image.bits) + 7) / 8;
  const std::size_t bpp = std::max<std::size_t>(1, comps * static_cast<std::size_t>(image.bits) / 8);
  const Bytes rows = unfilter(image.data, h, row_bytes, bpp);
  const Bytes alpha = image.alpha.empty() ? Bytes{} : unfilter(image.alpha, h, w, 1);
  Bytes out(w * h * 4, 255);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      int sample[4] = {0, 0, 0, 0};
      for (std::size_t c = 0; c < comps; ++c) {
        const std::size_t bit = (x * comps + c) * static_cast<std::size_t>(image.bits);
        const std::uint8_t byte = rows[y * row_bytes + bit / 8];
        sample[c] = (byte >> (8 - image.bits - bit % 8)) & ((1 << image.bits) - 1);
      }
      std::uint8_t* o = out.data() + (y * w + x) * 4;
      if (!image.palette.empty()) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(image.palette[sample[0] * 3 + c]);
      } else if (comps == 1) {
        o[0] = o[1] = o[2] = static_cast<std::uint8_t>(sample[0] * 255 / ((1 << image.bits) - 1));
      } else {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(sample[c]);
      }
      bool keyed = !image.color_key.empty();
      for (std::size_t c = 0; keyed && c < comps; ++c)
        keyed = sample[c] >= image.color_key[c * 2] && sample[c] <= image.color_key[c * 2 + 1];
      if (keyed) o[3] = 0;
      if (!alpha.empty()) o[3] = alpha[y * w + x];
    }
  return out;
}

// The decoder shows a pixel whose alpha is 0 with whatever colour it has;
// a viewer masks it out. Compared, such pixels count by their alpha alone.
Bytes masked(Bytes rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
  return rgba;
}

// ---- PNG files made to order ----

void put32(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& png, std::string_view name, const Bytes& body, bool good_crc = true) {
  put32(png, static_cast<std::uint32_t>(body.size()));
  const std::size_t tag = png.size();
  png.insert(png.end(), name.begin(), name.end());
  png.insert(png.end(), body.begin(), body.end());
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + tag, static_cast<uInt>(4 + body.size())));
  put32(png, good_crc ? crc : crc ^ 1);
}

Bytes deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
  out.resize(size);
  return out;
}

struct PngSpec {
  std::string name;
  int type = 2;   // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int depth = 8;
  std::uint32_t width = 13, height = 7;
  int interlace = 0;
  int palette_entries = 0;  // 0: 2^depth
  Bytes trns;               // the tRNS chunk's body, when there is one
  bool key_first = false;   // a tRNS chunk making the first pixel's colour transparent
  int bad_filter_row = -1;  // a row led by filter byte 5
  bool bad_idat_crc = false;
  bool split_idat = false;           // image data in two chunks
  bool chunk_between_idats = false;  // and a text chunk between them
  bool cut_rows = false;             // the compressed rows cut short
  bool extra_rows = false;           // a row more than the height
  bool unknown_critical = false;
  bool grey_allowed = true;
};

int samples_of(int type) { return type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4; }

Bytes make_png(const PngSpec& spec, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t bits = static_cast<std::size_t>(samples_of(spec.type) * spec.depth);
  const std::size_t row_bytes = (std::size_t{spec.width} * bits + 7) / 8;
  const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(samples_of(spec.type) * spec.depth) / 8);
  const std::size_t rows = spec.height + (spec.extra_rows ? 1 : 0);
  // Smooth samples with some noise, every filter type in turn.
  Bytes plain(rows * row_bytes);
  for (std::size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<std::uint8_t>((i * 7 + (random() % 5)) & 0xFF);
  if (spec.type == 3 && spec.depth == 8) {
    const int entries = spec.palette_entries ? spec.palette_entries : 256;
    for (std::uint8_t& b : plain) b = static_cast<std::uint8_t>(b % (entries + 2));  // some past the palette
  }
  Bytes trns = spec.trns;
  if (spec.key_first) {
    trns.clear();
    for (int c = 0; c < samples_of(spec.type); ++c) {
      const int bit = c * spec.depth;
      trns.insert(trns.end(), {0, static_cast<std::uint8_t>((plain[bit / 8] >> (8 - spec.depth - bit % 8)) &
                                                             ((1 << spec.depth) - 1))});
    }
  }
  Bytes raw;
  for (std::size_t y = 0; y < rows; ++y) {
    const int filter = static_cast<int>(y % 5);
    raw.push_back(static_cast<std::uint8_t>(static_cast<int>(y) == spec.bad_filter_row ? 5 : filter));
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const int cur = plain[y * row_bytes + i];
      const int a = i >= bpp ? plain[y * row_bytes + i - bpp] : 0, b = y ? plain[(y - 1) * row_bytes + i] : 0;
      const int c = y && i >= bpp ? plain[(y - 1) * row_bytes + i - bpp] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int pred[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      raw.push_back(static_cast<std::uint8_t>(cur - pred[filter]));
    }
  }
  Bytes z = deflated(raw);
  if (spec.cut_rows) z.resize(z.size() / 2);

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(ihdr, spec.width);
  put32(ihdr, spec.height);
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(spec.depth), static_cast<std::uint8_t>(spec.type), 0, 0,
                           static_cast<std::uint8_t>(spec.interlace)});
  chunk(png, "IHDR", ihdr);
  if (spec.type == 3) {
    const int entries = spec.palette_entries ? spec.palette_entries : 1 << spec.depth;
    Bytes plte;
    for (int e = 0; e < entries; ++e)
      plte.insert(plte.end(), {static_cast<std::uint8_t>(e * 37), static_cast<std::uint8_t>(255 - e),
                               static_cast<std::uint8_t>(e * 11 + 3)});
    chunk(png, "PLTE", plte);
  }
  if (!trns.empty()) chunk(png, "tRNS", trns);
  if (spec.unknown_critical) chunk(png, "ABCD", {1, 2, 3});
  if (spec.split_idat) {
    const Bytes first(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
    const Bytes second(z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2), z.end());
    chunk(png, "IDAT", first);
    if (spec.chunk_between_idats) chunk(png, "tEXt", {'a', 0, 'b'});
    chunk(png, "IDAT", second);
  } else {
    chunk(png, "IDAT", z, !spec.bad_idat_crc);
  }
  chunk(png, "IEND", {});
  return png;
}

// ---- the tests ----

TEST(ImageStreams, FilteredRowsReadBackToTheirSamples) {
  std::mt19937 random(7);
  for (int components : {1, 3, 4})
    for (std::uint32_t width : {1u, 7u, 64u})
      for (std::uint32_t height : {1u, 5u}) {
        Bytes samples(std::size_t{width} * height * static_cast<std::size_t>(components));
        // Half smooth ramps (where sub, up and paeth win), half noise.
        for (std::size_t i = 0; i < samples.size(); ++i)
          samples[i] = static_cast<std::uint8_t>(i < samples.size() / 2 ? i * 3 : random());
        const std::string z = encode_sample_rows(samples, width, height, components);
        EXPECT_EQ(unfilter(z, height, std::size_t{width} * static_cast<std::size_t>(components),
                           static_cast<std::size_t>(components)),
                  samples)
            << components << " components, " << width << " × " << height;
      }
}

// The rows as a PNG encoder filters them: each with whichever of none,
// sub, up and paeth makes the least sum of its bytes taken as signed
// values, the first of them on a tie, led by the filter's byte.
std::string filtered_rows(const Bytes& samples, std::size_t rows, std::size_t row_bytes, std::size_t bpp) {
  std::string out;
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint8_t* cur = samples.data() + y * row_bytes;
    std::array<std::string, 4> f;
    for (std::string& row : f) row.reserve(row_bytes);
    std::array<std::uint64_t, 4> sum{};
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const int x = cur[i], a = i >= bpp ? cur[i - bpp] : 0, b = y ? cur[i - row_bytes] : 0,
                c = y && i >= bpp ? cur[i - row_bytes - bpp] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predicted[4] = {0, a, b, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      for (int k = 0; k < 4; ++k) {
        const auto v = static_cast<std::uint8_t>(x - predicted[k]);
        f[k] += static_cast<char>(v);
        sum[k] += v < 128 ? v : 256 - v;
      }
    }
    const std::size_t best = static_cast<std::size_t>(std::min_element(sum.begin(), sum.end()) - sum.begin());
    out += static_cast<char>(best == 3 ? 4 : best);
    out += f[best];
  }
  return out;
}

// The encoder's rows are the plain rule's, byte for byte, for rows that
// leave every remainder of sixteen bytes, one to four samples a pixel, and a
// picture past what is deflated as one buffer (deflated a row at a time).
TEST(ImageStreams, RowsAreFilteredAsThePlainRuleFiltersThem) {
  std::mt19937 random(11);
  struct Case {
    std::uint32_t width, height;
    int components;
  };
  std::vector<Case> cases;
  for (int components : {1, 2, 3, 4})
    for (std::uint32_t width = 1; width <= 40; width += components == 1 ? 1 : 3) cases.push_back({width, 8, components});
  cases.push_back({4200, 4200, 1});
  for (const Case& c : cases) {
    const std::size_t row_bytes = std::size_t{c.width} * static_cast<std::size_t>(c.components);
    Bytes samples(row_bytes * c.height);
    // Ramps of several slopes with noise of several sizes over them, where
    // each filter wins somewhere and paeth's candidates often tie.
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const std::size_t x = i % row_bytes, y = i / row_bytes;
      const std::size_t noise = c.height > 8 ? 0 : random() % (y % 4 * 3 + 1);
      samples[i] = static_cast<std::uint8_t>(x * (y % 3) + y * 7 + x / 3 + noise + (y == 7 ? random() : 0));
    }
    const std::string z = encode_sample_rows(samples, c.width, c.height, c.components);
    EXPECT_TRUE(inflate_all(z) == filtered_rows(samples, c.height, row_bytes, static_cast<std::size_t>(c.components)))
        << c.components << " components, " << c.width << " × " << c.height;
  }
}

TEST(ImageStreams, PicturesKeepAnAlphaPlaneOnlyWhereSomePixelIsNotOpaque) {
  images::Pixmap picture{3, 2, images::PixelBytes(3 * 2 * 4, 255)};
  EncodedImage opaque = encode_picture(picture);
  EXPECT_TRUE(opaque.alpha.empty());
  EXPECT_EQ(opaque.components, 3);
  // Premultiplied half-transparent red: its straight colour is full red.
  picture.pixels[0] = 128, picture.pixels[1] = 0, picture.pixels[2] = 0, picture.pixels[3] = 128;
  EncodedImage translucent = encode_picture(picture);
  ASSERT_FALSE(translucent.alpha.empty());
  const Bytes shown = shown_pixels(translucent);
  EXPECT_EQ((Bytes{shown[0], shown[1], shown[2], shown[3]}), (Bytes{255, 0, 0, 128}));
  EXPECT_EQ(shown, images::unpremultiplied_rgba(picture));
}

TEST(ImageStreams, PngRowsTakenOverShowWhatTheDecoderShows) {
  std::vector<PngSpec> specs;
  for (int depth : {1, 2, 4, 8}) {
    specs.push_back({.name = "grey " + std::to_string(depth), .type = 0, .depth = depth});
    specs.push_back({.name = "palette " + std::to_string(depth), .type = 3, .depth = depth});
  }
  specs.push_back({.name = "RGB", .type = 2});
  specs.push_back({.name = "one pixel", .type = 2, .width = 1, .height = 1});
  specs.push_back({.name = "short palette", .type = 3, .depth = 8, .palette_entries = 40});
  specs.push_back({.name = "grey key", .type = 0, .depth = 8, .key_first = true});
  specs.push_back({.name = "grey 4 key", .type = 0, .depth = 4, .key_first = true});
  specs.push_back({.name = "RGB key", .type = 2, .key_first = true});
  specs.push_back({.name = "split image data", .type = 2, .split_idat = true});
  for (const PngSpec& spec : specs) {
    const Bytes png = make_png(spec, 3);
    const std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(png);
    ASSERT_TRUE(decoded) << spec.name;
    const std::optional<EncodedImage> rows = png_image_data(png, true);
    ASSERT_TRUE(rows) << spec.name;
    EXPECT_EQ(rows->width, spec.width);
    EXPECT_EQ(rows->bits, spec.depth) << spec.name;
    EXPECT_TRUE(rows->alpha.empty());
    EXPECT_EQ(masked(shown_pixels(*rows)), masked(decoded->pixels)) << spec.name;
    if (spec.key_first) {
      EXPECT_EQ(decoded->pixels[3], 0) << "the key colour shows transparent";
    }
  }
}

TEST(ImageStreams, PngsWhoseRowsMustBeDecoded) {
  const std::vector<PngSpec> specs = {
      {.name = "RGBA", .type = 6},
      {.name = "grey and alpha", .type = 4},
      {.name = "16 bits", .type = 2, .depth = 16},
      {.name = "interlaced", .type = 2, .interlace = 1},
      {.name = "palette alpha", .type = 3, .depth = 8, .trns = {0, 128, 255}},
      {.name = "key out of range", .type = 0, .depth = 4, .trns = {0, 16}},
      {.name = "filter byte 5", .type = 2, .bad_filter_row = 3},
      {.name = "damaged image data", .type = 2, .bad_idat_crc = true},
      {.name = "rows cut short", .type = 2, .cut_rows = true},
      {.name = "a row too many", .type = 2, .extra_rows = true},
      {.name = "a chunk between image data", .type = 2, .split_idat = true, .chunk_between_idats = true},
      {.name = "an unknown critical chunk", .type = 2, .unknown_critical = true},
      {.name = "grey where device RGB is mapped", .type = 0, .grey_allowed = false},
  };
  for (const PngSpec& spec : specs)
    EXPECT_FALSE(png_image_data(make_png(spec, 5), spec.grey_allowed)) << spec.name;
  EXPECT_FALSE(png_image_data(Bytes{1, 2, 3}, true));
  Bytes cut = make_png({.name = "RGB", .type = 2}, 5);
  cut.resize(40);
  EXPECT_FALSE(png_image_data(cut, true));
}

// The page as poppler draws it, as PPM bytes.
std::string drawn_page(const Bytes& png, const std::string& name) {
  testing::TestDoc t(1);
  t.graphic(0, {72, 72, 72 + 13 * 20, 72 + 7 * 20}, name + ".png", "image/png", png, 13, 7);
  auto cache = compose::make_composition_cache();
  // Under a standard, so neither picture is smoothed by the viewer.
  PdfOptions options;
  options.standard = PdfStandard::kA2b;
  auto r = export_pdf_guarded(t.d, *cache, options);
  EXPECT_TRUE(r);
  if (!r) return {};
  const std::string path = testing::write_temp(r->bytes, name + ".pdf");
  EXPECT_NE(testing::run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos)
      << name;
  testing::run_tool("pdftoppm -r 36 -singlefile " + path + " " + path);
  std::ifstream in(path + ".ppm", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Without a standard, a PNG whose rows the file takes as they are is marked
// for interpolation, as a JPEG is; the same picture handed over as decoded
// pixels is not, nor is anything under a standard.
TEST(ImageStreams, PngRowsTakenOverAreInterpolatedWithoutAStandard) {
  const Bytes png = make_png(PngSpec{.name = "rgb", .type = 2}, 11);
  ASSERT_TRUE(png_image_data(png, true));
  std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(png);
  ASSERT_TRUE(decoded);
  for (std::size_t i = 3; i < decoded->pixels.size(); i += 4) decoded->pixels[i] = 128;
  const std::optional<Bytes> half = images::encode_rgba_png(decoded->pixels, decoded->width, decoded->height);
  ASSERT_TRUE(half);
  testing::TestDoc t(1);
  t.graphic(0, {72, 72, 332, 212}, "rows.png", "image/png", png, 13, 7);
  t.graphic(0, {72, 300, 332, 440}, "half.png", "image/png", *half, 13, 7);
  auto count = [](const std::string& body) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = body.find("/Interpolate true", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  for (PdfStandard standard : {PdfStandard::kNone, PdfStandard::kX4}) {
    auto cache = compose::make_composition_cache();
    PdfOptions options;
    options.standard = standard;
    auto r = export_pdf_guarded(t.d, *cache, options);
    ASSERT_TRUE(r);
    EXPECT_EQ(count(std::string(r->bytes.begin(), r->bytes.end())), standard == PdfStandard::kNone ? 1u : 0u);
  }
}

TEST(ImageStreams, ViewersShowPngRowsTakenOverAsTheDecodedPicture) {
  // The same pixels once as a file whose rows pass through and once as an
  // RGBA file the export decodes.
  for (const PngSpec& spec : {PngSpec{.name = "rgb", .type = 2}, PngSpec{.name = "palette", .type = 3, .depth = 4},
                              PngSpec{.name = "keyed", .type = 2, .key_first = true}}) {
    const Bytes png = make_png(spec, 11);
    ASSERT_TRUE(png_image_data(png, true)) << spec.name;
    const std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(png);
    ASSERT_TRUE(decoded);
    const std::optional<Bytes> rgba = images::encode_rgba_png(decoded->pixels, decoded->width, decoded->height);
    ASSERT_TRUE(rgba);
    const std::string taken = drawn_page(png, spec.name + "-taken"), made = drawn_page(*rgba, spec.name + "-decoded");
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(taken, made) << spec.name;
  }
}

}  // namespace
}  // namespace qw::pdf
