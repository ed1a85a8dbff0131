#pragma once
// Helpers for tests that make their fixtures with outside tools
// (ImageMagick, Ghostscript, qpdf, poppler's and librsvg's converters) in a
// scratch folder, and compare pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qw::images::testing {

using ByteVec = std::vector<std::uint8_t>;

// The real ImageMagick, by path, so that no wrapper earlier on PATH is used.
inline const char* kConvert = "/usr/bin/convert";

inline bool have_tool(const std::string& path) { return std::filesystem::exists(path); }

// A scratch folder removed with the object.
class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/qw-images-XXXXXX";
    if (char* p = mkdtemp(tmpl)) dir_ = p;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline ByteVec read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const ByteVec& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline ByteVec bytes_of(std::string_view text) { return ByteVec(text.begin(), text.end()); }

// ImageMagick's own straight RGBA reading of the first picture of a file
// (for a PSD, its merged image), 8 bits a channel.
inline std::optional<ByteVec> magick_rgba(const std::string& file) {
  Scratch s;
  const std::string out = s.path("out.rgba");
  if (!run(std::string(kConvert) + " '" + file + "[0]' -depth 8 rgba:'" + out + "'")) return std::nullopt;
  return read_file(out);
}

// The largest difference of any channel between two equally sized pictures.
inline int max_channel_difference(const ByteVec& a, const ByteVec& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// Straight RGBA premultiplied as the canvas's pictures are: each colour of
// a pixel of alpha a becomes (c × a + 127) / 255.
inline ByteVec premultiplied(ByteVec rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255);
  return rgba;
}

// Premultiplied RGBA composited over white, as three bytes a pixel.
inline ByteVec over_white(const ByteVec& premultiplied) {
  ByteVec out;
  out.reserve(premultiplied.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < premultiplied.size(); i += 4)
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<std::uint8_t>(premultiplied[i + c] + 255 - premultiplied[i + 3]));
  return out;
}

// The share of channel values that differ by more than `tolerance`.
inline double share_differing(const ByteVec& a, const ByteVec& b, int tolerance) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > tolerance;
  return double(n) / double(a.size());
}

// A bottom-up RLE8 (bits 8) or RLE4 (bits 4) BMP of width × height with a
// palette of `colors` (r, g, b each) and `runs` as its compressed stream.
inline ByteVec rle_bmp(std::uint32_t width, std::uint32_t height, int bits,
                       const std::vector<std::array<std::uint8_t, 3>>& colors, const ByteVec& runs) {
  ByteVec b;
  auto put16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  const std::uint32_t pixels_at = 54 + 4 * static_cast<std::uint32_t>(colors.size());
  b = {'B', 'M'};
  put32(pixels_at + static_cast<std::uint32_t>(runs.size()));
  put32(0);
  put32(pixels_at);
  put32(40);
  put32(width);
  put32(height);
  put16(1);
  put16(static_cast<std::uint32_t>(bits));
  put32(bits == 8 ? 1 : 2);
  put32(static_cast<std::uint32_t>(runs.size()));
  put32(2835);
  put32(2835);
  put32(static_cast<std::uint32_t>(colors.size()));
  put32(0);
  for (const auto& c : colors) b.insert(b.end(), {c[2], c[1], c[0], 0});
  b.insert(b.end(), runs.begin(), runs.end());
  return b;
}

}  // namespace qw::images::testing
