// Making the sample magazine, as "file.newSample" does with --sample: its
// two generated pictures, drawn and encoded at once on threads of their
// own, and the document built once they are made (what the desktop program
// waits for, having started the pictures with its window).
#include <benchmark/benchmark.h>

#include <optional>
#include <thread>
#include <vector>

#include "qw/commands/file/sample.hpp"
#include "repetitions.hpp"

namespace {

using namespace qw;

void BM_SamplePictures(benchmark::State& state) {
  for (auto _ : state) {
    // The pictures after the first on threads of their own, as the sample makes them.
    std::vector<std::optional<doc::AssetBytes>> made(std::size(commands::kSamplePictures));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < made.size(); ++i)
      threads.emplace_back([&made, i] { made[i] = commands::encode_sample_image(commands::kSamplePictures[i]); });
    made[0] = commands::encode_sample_image(commands::kSamplePictures[0]);
    for (std::thread& thread : threads) thread.join();
    for (const auto& picture : made)
      if (!picture) state.SkipWithError("a picture was not encoded");
    benchmark::DoNotOptimize(made);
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
