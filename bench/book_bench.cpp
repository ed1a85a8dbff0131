// A book at scale: 200 to 1,000 Letter pages of running text at 5,000
// characters a page (5 M characters at 1,000 pages) over a vocabulary of
// 20,000 words, as chapters of 10 to 100 pages or as one story through
// every page. Cold composition of every story, as the perf command's first
// scenarios compose them, should cost the same per character at every
// size; a keystroke in the book's longest story goes through the warm
// cache, alone and typed through the engine with its undo list. Timed rows
// report the minimum and median of five repetitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "qw/base/cores.hpp"
#include "qw/cli/perf.hpp"
#include "qw/commands/registry.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/piece_text.hpp"
#include "qw/engine/execute.hpp"
#include "qw/render/page_renderer.hpp"
#include "repetitions.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;

// Longest story first, for the keystroke.
StoryId longest_story(const doc::Document& d) {
  StoryId longest = d.stories.begin()->first;
  for (const auto& [id, story] : d.stories)
    if (story->text.size() > d.stories.at(longest)->text.size()) longest = id;
  return longest;
}

// The book's text must fit its pages for the density to mean anything.
bool book_fits(benchmark::State& state, const doc::Document& d) {
  compose::CompositionCacheRef cache = cli::compose_all_stories_cold(d, qw::usable_cores());
  for (const auto& [id, story] : d.stories)
    if (compose::compose_story_cached(*cache, d, id)->overset) {
      state.SkipWithError("the book's text does not fit its pages");
      return false;
    }
  return true;
}

// Arguments: pages, shape (0 chapters, 1 one flow), workers (0: one per
// processor).
void BM_BookComposeCold(benchmark::State& state) {
  const auto [pages, shape, workers] = bench::book_args(state.range(0), state.range(1), state.range(2));
  const doc::Document d = bench::make_book_document(pages, shape);
  if (!book_fits(state, d)) return;
  for (auto _ : state) benchmark::DoNotOptimize(cli::compose_all_stories_cold(d, workers));
  const auto chars = bench::text_size(d);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
  state.counters["stories"] = static_cast<double>(d.stories.size());
  state.counters["workers"] = workers;
  state.counters["ns_per_char"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_BookComposeCold)
    ->ArgsProduct({{200, 400, 600, 800, 1000}, {0}, {1, 0}})
    ->ArgsProduct({{200, 400, 600, 800, 1000}, {1}, {1}})
    ->ArgNames({"pages", "one_flow", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// The frame of a composition that holds a text offset, and the one after
// it: a spread's worth of the book, what a view of the edit shows.
std::uint64_t frame_after_offset(const compose::ComposedStory& composed, std::uint64_t offset) {
  for (std::size_t i = 0; i < composed.frames.size(); ++i)
    if (composed.frames[i].text_end > offset)
      return composed.frames[std::min(i + 1, composed.frames.size() - 1)].frame_id;
  return composed.frames.back().frame_id;
}

// One typed character (five letters, then a space) in the middle of the
// book's longest story, recomposed through the warm cache as the engine
// does after a keystroke: the composition before the edit is the cache's.
// Most keystrokes leave the paragraph's line count alone and recompose it
// alone; one that adds a line moves every later line of the story. Read in
// view (as the drawing of the edited spread reads it), the recomposition
// stops once that spread's frames are set and the rest waits for whoever
// reads it; read whole, it runs on until the story's lines settle where
// they were (in one flow through every page: to the story's end, where the
// paragraphs that stay whole in a frame keep their lines and only those
// pushed across a frame's foot are set again). A run types a fixed number
// of characters, so the mean holds the same share of such keystrokes every
// time, and reports the single keystrokes' median, 90th percentile and
// slowest beside it. Arguments: pages, shape, read in view (1) or whole (0).
void BM_BookKeystrokeLongestStory(benchmark::State& state) {
  const auto [pages, shape, workers] = bench::book_args(state.range(0), state.range(1), 1);
  const bool in_view = state.range(2) != 0;
  doc::Document d = bench::make_book_document(pages, shape);
  const StoryId target = longest_story(d);
  compose::CompositionCacheRef cache = cli::compose_all_stories_cold(d, 1);
  std::size_t at = d.stories.at(target)->text.size() / 2;
  const std::uint64_t view = frame_after_offset(*compose::compose_story_cached(*cache, d, target), at);
  std::vector<double> each;
  std::uint64_t partial = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const doc::Document before = d;  // the undo snapshot shares the story
    bench::type_into_story(d, target, at);
    const compose::ComposedStoryRef now = in_view ? compose::compose_story_through(*cache, d, target, view)
                                                  : compose::compose_story_cached(*cache, d, target);
    benchmark::DoNotOptimize(now);
    each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    partial += now->partial;
  }
  std::sort(each.begin(), each.end());
  auto percentile = [&](std::size_t pct) { return each.empty() ? 0.0 : each[(each.size() - 1) * pct / 100]; };
  state.counters["p50_ms"] = percentile(50);
  state.counters["p90_ms"] = percentile(90);
  state.counters["max_ms"] = percentile(100);
  state.counters["story_chars"] = static_cast<double>(d.stories.at(target)->text.size());
  state.counters["resumed"] = static_cast<double>(cache->resumed.load());
  state.counters["stopped_in_view"] = static_cast<double>(partial);
}
BENCHMARK(BM_BookKeystrokeLongestStory)
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->ArgNames({"pages", "one_flow", "in_view"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// The book in one flow (1,000 pages unless told) composed cold into a
// cache, with the middle of its story where typing goes and the frame in
// view after it.
struct BookTyping {
  explicit BookTyping(std::size_t pages = 1000) : d(bench::make_book_document(pages, bench::BookShape::kOneFlow)) {}
  doc::Document d;
  StoryId target = longest_story(d);
  compose::CompositionCacheRef cache = cli::compose_all_stories_cold(d, 1);
  std::size_t at = d.stories.at(target)->text.size() / 2;
  std::uint64_t view = frame_after_offset(*compose::compose_story_cached(*cache, d, target), at);
};

// The resident memory of the process, in megabytes.
double resident_megabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The keystrokes of the row above in view, typed through the engine as the
// program types them: each "text.insert" is a step of its own on the undo
// list (which keeps every state typed through), then the spread in view is
// composed. Reports the same figures and how much resident memory the run
// added. Argument: pages (200 hold 1 M characters, 1,000 hold 5 M): a
// keystroke should cost the same at both.
void BM_BookKeystrokeThroughEngine(benchmark::State& state) {
  BookTyping book(static_cast<std::size_t>(state.range(0)));
  auto& [d, target, cache, at, view] = book;
  engine::Engine engine = commands::make_engine();
  // The engine tells its composition cache each keystroke's edit, as the
  // desktop draws through the engine's cache: the spread is composed in it.
  engine.composition_cache = cache;
  engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
  if (!engine::execute_command(engine, "text.select",
                               json::Value::object({{"story", target.value}, {"anchor", at}, {"focus", at}}))) {
    state.SkipWithError("the caret could not be placed");
    return;
  }
  const double resident_before = resident_megabytes();
  std::vector<double> each;
  const std::uint64_t joins_before = doc::piece_text_joins();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto typed = engine::execute_command(
        engine, "text.insert", json::Value::object({{"text", at % 6 == 5 ? " " : "x"}, {"raw", true}}));
    if (!typed) {
      state.SkipWithError(typed.error().display().c_str());
      return;
    }
    ++at;
    benchmark::DoNotOptimize(compose::compose_story_through(*cache, *engine.slots[0].document, target, view));
    each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(each.begin(), each.end());
  auto percentile = [&](std::size_t pct) { return each.empty() ? 0.0 : each[(each.size() - 1) * pct / 100]; };
  state.counters["p50_ms"] = percentile(50);
  state.counters["p90_ms"] = percentile(90);
  state.counters["max_ms"] = percentile(100);
  state.counters["resident_added_mb"] = resident_megabytes() - resident_before;
  // The story's whole text joined into one string, per keystroke: none.
  state.counters["joins_per_key"] =
      each.empty() ? 0.0 : static_cast<double>(doc::piece_text_joins() - joins_before) / static_cast<double>(each.size());
  state.counters["story_chars"] = static_cast<double>(engine.slots[0].document->stories.at(target)->text.size());
}
BENCHMARK(BM_BookKeystrokeThroughEngine)
    ->Arg(200)
    ->Arg(1000)
    ->ArgName("pages")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// The rest of the story, composed when it is read after keystrokes that
// stopped in view: each run types the letters of a word in view (the last
// of which adds a line often enough), then reads the whole story once, as
// an export or a query after typing does. Reports the whole read alone.
void BM_BookWholeReadAfterTyping(benchmark::State& state) {
  BookTyping book;
  auto& [d, target, cache, at, view] = book;
  std::uint64_t partial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool stopped = false;
    // Letters until one keystroke's recomposition stopped in view.
    for (int letters = 0; letters < 400 && !stopped; ++letters) {
      bench::type_into_story(d, target, at);
      stopped = compose::compose_story_through(*cache, d, target, view)->partial;
    }
    partial += stopped;
    state.ResumeTiming();
    benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, target));
  }
  state.counters["stopped_in_view"] = static_cast<double>(partial);
}
BENCHMARK(BM_BookWholeReadAfterTyping)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// perf's row on a book held in one story: its pages as single pages at
// about 4,700 characters a page (1.36 M characters at 289 pages), a letter
// typed in the middle of the story (five letters, then a space), then what
// it changed in the view of the spread that holds it at 100 % drawn, as
// perf's row does. Reported: the processor time of the whole process a
// keystroke, and its median, 90th percentile and slowest wall time.
void BM_OneStoryBookKeystrokeAndDamage(benchmark::State& state) {
  auto built = cli::build_one_story_book(static_cast<std::uint64_t>(state.range(0)), 4700);
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  doc::Document d = std::move(*built);
  const StoryId target = longest_story(d);
  compose::CompositionCacheRef cache = cli::compose_all_stories_cold(d, qw::usable_cores());
  std::size_t at = d.stories.at(target)->text.size() / 2;
  const std::vector<cli::SpreadPlacement> layout = cli::perf_spread_layout(d);
  const cli::SpreadPlacement& shown = layout[cli::spread_holding(d, *cache, target, at).value_or(layout.size() / 2)];
  const Box& b = shown.bounds;
  const Transform view = cli::perf_view_transform(2, (b.x0 + b.x1) / 2 - (b.x1 - b.x0) / 4, (b.y0 + b.y1) / 2 - 100);
  const render::StoryComposer composer = render::cached_story_composer(*cache);
  const render::RenderOptions options = cli::perf_screen_options();
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  std::vector<double> each;
  timespec cpu_start{}, cpu_end{};
  const std::uint64_t joins_before = doc::piece_text_joins();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const doc::Document before = d;
    bench::type_into_story_told(d, target, at, *cache);
    benchmark::DoNotOptimize(cli::repaint_damage(*renderer, before, d, *cache, composer, layout, view, options));
    each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
  const double cpu_ms = static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec) * 1e3 +
                        static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e6;
  std::sort(each.begin(), each.end());
  auto percentile = [&](std::size_t pct) { return each.empty() ? 0.0 : each[(each.size() - 1) * pct / 100]; };
  state.counters["cpu_ms"] = each.empty() ? 0.0 : cpu_ms / static_cast<double>(each.size());
  state.counters["p50_ms"] = percentile(50);
  state.counters["p90_ms"] = percentile(90);
  state.counters["max_ms"] = percentile(100);
  state.counters["story_chars"] = static_cast<double>(d.stories.at(target)->text.size());
  state.counters["joins_per_key"] =
      each.empty() ? 0.0 : static_cast<double>(doc::piece_text_joins() - joins_before) / static_cast<double>(each.size());
}
BENCHMARK(BM_OneStoryBookKeystrokeAndDamage)
    ->Arg(289)
    ->Arg(1000)
    ->ArgName("pages")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(3)
    ->ComputeStatistics("min", bench::min_of_repetitions);

}  // namespace

BENCHMARK_MAIN();
