// What a placed picture drawn far smaller than its pixels costs the canvas
// on first sight: a 6000 × 4000 PNG (96 MiB of pixels) and JPEG in a frame
// 100 points wide at one device pixel a point, which draws the picture's
// copy halved five times (187 × 125). `whole`: decoded at its full size and
// halved step by step; `straight`: decoded row by row straight to the copy
// drawn. Each iteration starts from an empty cache; peak_KiB is the growth
// of the process's resident set while it runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "qw/base/resident_peak.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/image_cache.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace {

using namespace qw;

constexpr std::uint32_t kWidth = 6000, kHeight = 4000;

images::Pixmap picture() {
  images::Pixmap p{kWidth, kHeight, images::PixelBytes(std::size_t{kWidth} * kHeight * 4)};
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* o = p.pixels.data() + (std::size_t{y} * kWidth + x) * 4;
      o[0] = static_cast<std::uint8_t>(x * 7 + y);
      o[1] = static_cast<std::uint8_t>((x ^ y) * 3);
      o[2] = static_cast<std::uint8_t>(y / 16);
      o[3] = 255;
    }
  return p;
}

const doc::AssetBytes& file(bool jpeg) {
  static const doc::AssetBytes png_file = [] {
    const images::Pixmap p = picture();
    return doc::AssetBytes(*images::encode_pixmap_png(p, images::PngEffort::kFast));
  }();
  static const doc::AssetBytes jpeg_file = [] { return doc::AssetBytes(render::encode_pixmap_jpeg(picture(), 90)); }();
  return jpeg ? jpeg_file : png_file;
}

void BM_PlacedPictureFirstDrawnSmall(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1, straight = state.range(1) == 1;
  const doc::AssetBytes& bytes = file(jpeg);
  render::ImageDecoder whole = [](images::Bytes b, std::uint32_t page) {
    return images::render_placed_preview(b, page);
  };
  render::HalvedImageDecoder halved;
  if (straight)
    halved = {[](images::Bytes b, std::uint32_t) { return images::halvable_preview_size(b); },
              [](images::Bytes b, std::uint32_t, std::uint8_t level) { return images::render_halved_preview(b, level); }};
  double peak = 0;
  std::uint32_t drawn_width = 0;
  for (auto _ : state) {
    render::DecodedImageCache cache(whole, {}, halved);
    const auto grew = resident_peak_growth([&] {
      render::PixmapRef p = cache.image_for_resolution(bytes, 0, 100, 1.0);
      drawn_width = p ? p->width : 0;
    });
    peak = std::max(peak, grew ? static_cast<double>(*grew) : 0.0);
  }
  if (drawn_width != kWidth >> 5) state.SkipWithError("not the copy halved five times");
  state.counters["peak_KiB"] = peak / 1024;
}
BENCHMARK(BM_PlacedPictureFirstDrawnSmall)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"jpeg", "straight"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
