// Making the sample magazine, as "file.newSample" does with --sample: its
// two generated pictures, drawn and encoded at once on threads of their
// own, and the document built once they are made (what the desktop program
// waits for, having started the pictures with its window).
#include <benchmark/benchmark.h>

#include <optional>
#include <thread>
#include <vector>

#include "qw/commands/file/sample.hpp"
#include "qw/images/png_encode.hpp"
#include "repetitions.hpp"

namespace {

using namespace qw;

std::optional<std::vector<std::uint8_t>> sample_picture(std::uint32_t width, std::uint32_t height, float variant) {
  return images::encode_rgba_png(commands::draw_sample_image(width, height, variant), width, height,
                                 images::PngEffort::kFast);
}

void BM_SamplePictures(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<std::vector<std::uint8_t>> hills;
    std::thread second([&] { hills = sample_picture(1200, 760, 0.6f); });
    auto cover = sample_picture(1400, 1812, 0);
    second.join();
    if (!cover || !hills) state.SkipWithError("a picture was not encoded");
    benchmark::DoNotOptimize(cover);
  }
}
BENCHMARK(BM_SamplePictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", bench::min_of_repetitions);

void BM_SampleDocumentPicturesMade(benchmark::State& state) {
  commands::prepare_sample_pictures();
  for (auto _ : state) {
    auto doc = commands::build_sample_document();
    if (!doc) state.SkipWithError(doc.error().message.c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_SampleDocumentPicturesMade)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ComputeStatistics("min", bench::min_of_repetitions);

}  // namespace

BENCHMARK_MAIN();
