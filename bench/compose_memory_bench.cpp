// What a composition keeps in memory and how composition scales with
// threads: 40 stories of 25,000 characters (about 1 M characters) through
// a frame on each of 24 Letter pages.
//
// BM_ComposedBytesPerCharacter counts the heap a held composition keeps
// (every allocation it still owns, measured by the allocator's usable size)
// plus the ComposedStory record itself, divided by the story's characters.
// BM_ComposeOnThreads composes all 40 stories on 1 and 6 threads: the same
// work, so the ratio of the two times is the speed-up.
// BM_BookPeakMemory composes every story of the benchmark book cold, as
// the perf command's first scenarios do, and reports the highest heap in
// use during that composition and what the new cache still holds after it,
// in total and per character of text.
// BM_LongParagraphPeakMemory composes one paragraph of 1 M or 30 M
// characters (no line feed) through four Letter frames, which set a few
// thousand of them: the time and the highest heap in use, the story itself
// not counted.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "qw/cli/perf.hpp"
#include "qw/compose/compose.hpp"
#include "counted_heap.hpp"
#include "repetitions.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;
using bench::g_counting;
using bench::g_live;
using bench::g_peak;

constexpr std::size_t kStories = 40;
constexpr std::size_t kStoryChars = 25000;
constexpr std::size_t kPagesPerStory = 24;

doc::Document make_document() { return bench::make_story_document(kStories, kStoryChars, kPagesPerStory); }

void BM_ComposedBytesPerCharacter(benchmark::State& state) {
  const doc::Document d = make_document();
  // Warm the font database and the process-wide caches outside the count.
  (void)compose::compose_story(d, StoryId(1), {});
  double per_char = 0;
  for (auto _ : state) {
    std::vector<compose::ComposedStory> held;
    held.reserve(kStories);
    std::uint64_t chars = 0;
    g_live.store(0);
    g_counting.store(true);
    for (std::size_t s = 1; s <= kStories; ++s) {
      held.push_back(compose::compose_story(d, StoryId(s), {}));
      chars += d.stories.at(StoryId(s))->text.size();
    }
    g_counting.store(false);
    const auto bytes = static_cast<double>(g_live.load()) + static_cast<double>(kStories * sizeof(compose::ComposedStory));
    per_char = bytes / static_cast<double>(chars);
    state.PauseTiming();
    held.clear();
    state.ResumeTiming();
  }
  state.counters["bytes_per_char"] = per_char;
  state.counters["MB_per_1M_chars"] = per_char;  // 1 M characters × bytes / 1e6
}
BENCHMARK(BM_ComposedBytesPerCharacter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ComposeOnThreads(benchmark::State& state) {
  const doc::Document d = make_document();
  (void)compose::compose_story(d, StoryId(1), {});
  const auto threads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t)
      pool.emplace_back([&d, t, threads] {
        for (std::size_t s = t; s < kStories; s += threads) {
          compose::ComposedStory c = compose::compose_story(d, StoryId(s + 1), {});
          benchmark::DoNotOptimize(c);
        }
      });
    for (std::thread& th : pool) th.join();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStories * kStoryChars));
}
BENCHMARK(BM_ComposeOnThreads)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: pages, shape (0 chapters, 1 one flow), workers (0: one per
// processor). The heap before the composition (the document, the fonts)
// is not counted.
void BM_BookPeakMemory(benchmark::State& state) {
  const auto [pages, shape, workers] = bench::book_args(state.range(0), state.range(1), state.range(2));
  const doc::Document d = bench::make_book_document(pages, shape);
  (void)compose::compose_story(d, d.stories.begin()->first, {});
  const std::uint64_t chars = bench::text_size(d);
  double peak = 0, held = 0;
  for (auto _ : state) {
    g_live.store(0);
    g_peak.store(0);
    g_counting.store(true);
    compose::CompositionCacheRef cache = cli::compose_all_stories_cold(d, workers);
    g_counting.store(false);
    peak = static_cast<double>(g_peak.load());
    held = static_cast<double>(g_live.load());
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  const auto per_char = static_cast<double>(chars);
  state.counters["chars"] = per_char;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_bytes_per_char"] = peak / per_char;
  state.counters["held_bytes_per_char"] = held / per_char;
}
BENCHMARK(BM_BookPeakMemory)
    ->ArgsProduct({{200, 1000}, {0, 1}, {1}})
    ->Args({1000, 0, 0})
    ->ArgNames({"pages", "one_flow", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LongParagraphPeakMemory(benchmark::State& state) {
  const auto chars = static_cast<std::size_t>(state.range(0));
  doc::Document d = bench::make_story_document(1, 1, 4);
  std::string text;
  text.reserve(chars + doc::kSampleBodyText.size());
  while (text.size() < chars)
    for (char c : doc::kSampleBodyText) text += c == '\n' ? ' ' : c;
  text.resize(chars);
  doc::Story story = doc::new_story_with_text(1, text, {});
  story.frames = d.stories.at(StoryId(1))->frames;
  d.stories[StoryId(1)] = doc::StoryRef(std::move(story));
  text = std::string();
  double peak = 0;
  for (auto _ : state) {
    g_live.store(0);
    g_peak.store(0);
    g_counting.store(true);
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    g_counting.store(false);
    peak = static_cast<double>(g_peak.load());
    benchmark::DoNotOptimize(c);
  }
  state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_LongParagraphPeakMemory)
    ->Arg(1000000)
    ->Arg(30000000)
    ->ArgName("chars")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

}  // namespace

BENCHMARK_MAIN();
