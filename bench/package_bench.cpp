// Saving and reopening a large document package: 200 pages, one story of
// about a million characters threaded through them, and 25 placed PNG
// images of 800 × 600 pixels (already compressed, so stored as they are);
// and the 1,000-page synthetic document of perf. Every row also gives the
// processor time of every thread of the process ("cpu_ms") beside the wall
// time, and the size of the package ("bytes").
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_package_bench
//   build-bench/bench/qw_package_bench
#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>
#include <random>

#include "qw/base/background_release.hpp"
#include "qw/cli/perf.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_text.hpp"
#include "qw/package/package.hpp"

namespace {

using namespace qw;

doc::Document large_document() {
  doc::NewDocumentOptions options;
  options.pages = 200;
  options.primary_text_frame = true;
  doc::Document d = doc::new_document(options);

  std::string text;
  text.reserve(1'050'000);
  std::mt19937 rng(7);
  static constexpr std::string_view kWords[] = {"layout", "page", "frame", "story", "type", "grid",
                                                "column", "baseline", "swatch", "margin"};
  while (text.size() < 1'000'000) {
    for (int w = 0; w < 60; ++w) {
      text += kWords[rng() % std::size(kWords)];
      text += ' ';
    }
    text += '\n';
  }
  text.pop_back();
  if (!d.stories.empty()) (void)doc::set_story_text(d, d.stories.begin()->first, text);

  // Image bytes that do not compress, as a PNG's do not.
  for (doc::AssetId id = 1; id <= 25; ++id) {
    std::vector<std::uint8_t> bytes(600'000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    const std::uint8_t magic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::copy(std::begin(magic), std::end(magic), bytes.begin());
    doc::Asset a;
    a.id = 1000 + id;
    a.name = "image" + std::to_string(id) + ".png";
    a.mime = "image/png";
    a.pixels = std::pair<std::uint32_t, std::uint32_t>{800, 600};
    a.data = doc::AssetBytes(std::move(bytes));
    d.assets.emplace(a.id, doc::AssetRef(std::move(a)));
    ItemId item{++d.next_id};
    doc::Item frame = doc::new_item(item, d.layers.front().id, doc::Shape::kRectangle, {});
    doc::Graphic g;
    g.asset = 1000 + id;
    frame.content.value = g;
    d.spreads[id % d.spreads.size()].mut().items.push_back(doc::ItemRef(std::move(frame)));
  }
  return d;
}

const doc::Document& document() {
  static const doc::Document d = large_document();
  return d;
}

const doc::Document& perf_document() {
  static const doc::Document d = [] {
    cli::PerfOptions options;
    options.pages = 1000;
    return cli::build_synthetic_document(options).value();
  }();
  return d;
}

// The processor time of every thread of the process so far, in ms.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Each iteration starts once what the one before handed to the releasing
// thread is destroyed, and its processor time goes on until what it handed
// over itself is destroyed too (neither wait is timed).
void settle(benchmark::State& state) {
  state.PauseTiming();
  wait_for_background_releases();
  state.ResumeTiming();
}

// `d` saved each iteration; beside the time, the processor time of every
// thread ("cpu_ms") and the size of the package ("bytes").
void save_rows(benchmark::State& state, const doc::Document& d) {
  double cpu = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    settle(state);
    const double before = process_cpu_ms();
    auto bytes = package::save_document_package(d);
    settle(state);
    cpu += process_cpu_ms() - before;
    if (!bytes) state.SkipWithError(package::fmt_package_error(bytes.error()).c_str());
    else size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = static_cast<double>(size);
}

// `d`'s package opened each iteration, with the same counters. The
// document opened is kept until the next iteration and let go of outside
// the time: that is closing it.
void open_rows(benchmark::State& state, const doc::Document& d) {
  auto bytes = package::save_document_package(d);
  if (!bytes) {
    state.SkipWithError(package::fmt_package_error(bytes.error()).c_str());
    return;
  }
  double cpu = 0;
  std::optional<doc::Document> opened;
  for (auto _ : state) {
    state.PauseTiming();
    opened.reset();
    wait_for_background_releases();
    state.ResumeTiming();
    const double before = process_cpu_ms();
    auto loaded = package::load_document_package(*bytes);
    settle(state);
    cpu += process_cpu_ms() - before;
    if (!loaded) state.SkipWithError(package::fmt_package_error(loaded.error()).c_str());
    else opened = std::move(*loaded);
  }
  opened.reset();
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = static_cast<double>(bytes->size());
}

void BM_SavePackage(benchmark::State& state) { save_rows(state, document()); }
BENCHMARK(BM_SavePackage)->Unit(benchmark::kMillisecond);

void BM_LoadPackage(benchmark::State& state) { open_rows(state, document()); }
BENCHMARK(BM_LoadPackage)->Unit(benchmark::kMillisecond);

void BM_SavePerfDocument1000(benchmark::State& state) { save_rows(state, perf_document()); }
BENCHMARK(BM_SavePerfDocument1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPerfDocument1000(benchmark::State& state) { open_rows(state, perf_document()); }
BENCHMARK(BM_OpenPerfDocument1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
