// Composition speed: one long story through a chain of Letter frames, the
// recomposition after one keystroke, and 40 such stories on 7 threads
// (about 1 M characters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/geom/shapes.hpp"
#include "repetitions.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;

constexpr std::size_t kStoryChars = 25000;
constexpr std::size_t kPagesPerStory = 24;

doc::Document make_document(std::size_t stories, std::size_t story_chars = kStoryChars,
                            std::size_t pages_per_story = kPagesPerStory) {
  return bench::make_story_document(stories, story_chars, pages_per_story);
}

void BM_ComposeLongStory(benchmark::State& state) {
  const doc::Document d = make_document(1);
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStoryChars));
}
BENCHMARK(BM_ComposeLongStory)->Unit(benchmark::kMillisecond);

// A story of one table, two columns of 256 to 4,096 rows whose cells hold
// a few lines each, in a Letter frame that takes some twenty rows: the
// rows past the frame are never shown, and the time should not grow with
// them (every cell was composed, whether it was placed or not).
// A one-page document whose story 1, in a Letter frame, is one table 540
// pt wide holding the cells' texts.
doc::Document table_document(const std::vector<std::vector<std::string>>& cells) {
  doc::NewDocumentOptions o;
  o.pages = 1;
  doc::Document d = doc::new_document(o);
  doc::Story story = doc::new_story_with_text(1, "", {});
  doc::insert_table_into_story(story, 0,
                               doc::table_from_text(7, cells, doc::default_para_format(), doc::default_char_format(), 540));
  std::uint64_t next = 100000;
  bench::thread_story_through_pages(d, story, 0, 1, next);
  d.stories[StoryId(1)] = doc::StoryRef(std::move(story));
  return d;
}

void BM_ComposeTableRunningPastItsFrame(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const std::string text(doc::kSampleBodyText.substr(0, 300));
  const doc::Document d = table_document(std::vector<std::vector<std::string>>(rows, std::vector<std::string>(2, text)));
  std::size_t placed = 0;
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    placed = 0;
    for (const compose::ComposedFrame& f : c.frames)
      for (const auto& table : f.tables) placed += table->cells.size() / 2;
    benchmark::DoNotOptimize(c);
  }
  state.counters["rows placed"] = static_cast<double>(placed);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ComposeTableRunningPastItsFrame)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Complexity();

// A story of one table of two rows and 500 columns in a Letter frame, so
// each cell is set a point wide and shows some twenty characters, every
// cell holding 10,000 to 1,000,000 characters: the time should not grow
// with the length of the cells' text (each was shaped whole at every
// composition, minutes for a thousand cells of 100,000 characters).
void BM_ComposeTableOfNarrowCellsHoldingLongTexts(benchmark::State& state) {
  const auto chars = static_cast<std::size_t>(state.range(0));
  const doc::Document d =
      table_document(std::vector<std::vector<std::string>>(2, std::vector<std::string>(500, std::string(chars, 'a'))));
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_ComposeTableOfNarrowCellsHoldingLongTexts)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One story of 25,000 to 400,000 characters with a page per thousand
// characters: the time per character should not grow with the length.
void BM_ComposeStoryLength(benchmark::State& state) {
  const auto chars = static_cast<std::size_t>(state.range(0));
  const doc::Document d = make_document(1, chars, chars / 1000);
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}
BENCHMARK(BM_ComposeStoryLength)->Arg(25000)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond);

// The same lengths through a fixed thread of 24 pages: most of the text is
// overset.
void BM_ComposeOversetLength(benchmark::State& state) {
  const auto chars = static_cast<std::size_t>(state.range(0));
  const doc::Document d = make_document(1, chars, kPagesPerStory);
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chars));
}
BENCHMARK(BM_ComposeOversetLength)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Text that is not one paragraph repeated: `words` distinct words of the
// shipped dictionary, each used about twice in a shuffled order, in
// paragraphs of about 600 characters, a page per 1000 characters. Past the
// word cache's limit its eviction shows.
doc::Document make_vocabulary_document(std::size_t words) {
  const std::string text = bench::vocabulary_text(words, 2 * words);
  doc::Document d = make_document(1, 0, text.size() / 1000 + 1);
  doc::Story story = *d.stories[StoryId(1)];
  doc::Story fresh = doc::new_story_with_text(1, text, {});
  fresh.frames = story.frames;
  d.stories[StoryId(1)] = doc::StoryRef(std::move(fresh));
  return d;
}

void BM_ComposeVocabulary(benchmark::State& state) {
  const doc::Document d = make_vocabulary_document(static_cast<std::size_t>(state.range(0)));
  (void)compose::compose_story(d, StoryId(1), {});
  for (auto _ : state) {
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.stories.at(StoryId(1))->text.size()));
}
BENCHMARK(BM_ComposeVocabulary)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_ComposeAfterKeystroke(benchmark::State& state) {
  doc::Document d = make_document(1);
  (void)compose::compose_story(d, StoryId(1), {});
  std::size_t at = 100;
  for (auto _ : state) {
    doc::Story& s = d.stories[StoryId(1)].mut();
    doc::insert_text_at(s, at++, "x");
    compose::ComposedStory c = compose::compose_story(d, StoryId(1), {});
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ComposeAfterKeystroke)->Unit(benchmark::kMillisecond);

// One typed character in the middle of a story of 1 M characters over
// 1,000 pages, recomposed through the cache as the engine does after a
// keystroke (the composition before the edit is the cache's): only the
// edited paragraph and those it pushes are composed again. Reported with
// the minimum and median of five repetitions.
void BM_CachedKeystrokeMillionCharacterStory(benchmark::State& state) {
  doc::Document d = make_document(1, 1'000'000, 1000);
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  (void)compose::compose_story_cached(*cache, d, StoryId(1));
  std::size_t at = d.stories[StoryId(1)]->text.size() / 2;
  for (auto _ : state) {
    const doc::Document before = d;  // the undo snapshot shares the story
    bench::type_into_story(d, StoryId(1), at);
    benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(1)));
  }
  state.counters["resumed"] = static_cast<double>(cache->resumed.load());
}
BENCHMARK(BM_CachedKeystrokeMillionCharacterStory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// A story shaped as one of the perf document's: 25,000 characters of the
// sample text threaded through 50 frames of 260 × 108 points, ten a page in
// two columns; one typed character recomposed through the cache.
void BM_CachedKeystrokePerfShapedStory(benchmark::State& state) {
  doc::NewDocumentOptions o;
  o.pages = 5;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text;
  while (text.size() < kStoryChars) text += std::string(doc::kSampleBodyText);
  doc::Story story = doc::new_story_with_text(1, text, {});
  std::uint64_t next = 100000;
  for (std::size_t page = 0; page < 5; ++page)
    for (std::size_t k = 0; k < 10; ++k) {
      const double left = 36 + (k % 2 == 1 ? 280 : 0), top = 48 + static_cast<double>(k / 2) * 114;
      doc::Item it = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                   geom::make_rect_path({left, top}, {left + 260, top + 108}));
      doc::TextFrame tf;
      tf.story = StoryId(1);
      tf.options = doc::default_text_frame_options();
      it.content.value = tf;
      d.spreads.at(page).mut().items.push_back(doc::ItemRef(std::move(it)));
      story.frames.push_back(next);
    }
  d.stories[StoryId(1)] = doc::StoryRef(std::move(story));
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  (void)compose::compose_story_cached(*cache, d, StoryId(1));
  std::size_t at = kStoryChars / 2;
  for (auto _ : state) {
    const doc::Document before = d;
    bench::type_into_story(d, StoryId(1), at);
    benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(1)));
  }
  state.counters["resumed"] = static_cast<double>(cache->resumed.load());
}
BENCHMARK(BM_CachedKeystrokePerfShapedStory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// The budget: every story of about 1 M characters on 7 threads in 833 ms.
void BM_ComposeFortyStoriesOnSevenThreads(benchmark::State& state) {
  const doc::Document d = make_document(40);
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 7; ++t)
      threads.emplace_back([&d, t] {
        for (std::size_t s = t; s < 40; s += 7) {
          compose::ComposedStory c = compose::compose_story(d, StoryId(s + 1), {});
          benchmark::DoNotOptimize(c);
        }
      });
    for (std::thread& th : threads) th.join();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 40 * kStoryChars));
}
BENCHMARK(BM_ComposeFortyStoriesOnSevenThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the engine does after a keystroke: one story changed, every story
// asked of the composition cache (39 hits, one composition).
void BM_CachedKeystrokeOverFortyStories(benchmark::State& state) {
  doc::Document d = make_document(40);
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  for (std::uint64_t s = 1; s <= 40; ++s) (void)compose::compose_story_cached(*cache, d, StoryId(s));
  std::size_t at = 100;
  for (auto _ : state) {
    const doc::Document before = d;  // the undo snapshot shares the story
    doc::Story& s = d.stories[StoryId(1)].mut();
    doc::insert_text_at(s, at++, "x");
    ++s.rev;
    for (std::uint64_t id = 1; id <= 40; ++id) benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(id)));
  }
}
BENCHMARK(BM_CachedKeystrokeOverFortyStories)->Unit(benchmark::kMillisecond);

// Every story of a document composed cold through a new cache, one thread,
// with stories of 5,000 characters over 5 pages each: 4 times the stories
// should cost 4 times the time.
void BM_ComposeAllStoriesCold(benchmark::State& state) {
  const auto stories = static_cast<std::size_t>(state.range(0));
  doc::Document d = make_document(stories, 5000, 5);
  // With a footnote in every story, each story's numbering depends on the
  // stories before it in page order.
  if (state.range(1) != 0)
    for (auto& [id, story] : d.stories) (void)doc::insert_footnote(story.mut(), 100, "A note.", {});
  for (auto _ : state) {
    compose::CompositionCacheRef cache = compose::make_composition_cache();
    for (std::uint64_t id = 1; id <= stories; ++id) benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(id)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stories * 5000));
}
BENCHMARK(BM_ComposeAllStoriesCold)->Args({40, 0})->Args({160, 0})->Args({40, 1})->Args({160, 1})->Unit(benchmark::kMillisecond);


// Forty hits: the cost of the key lists alone.
void BM_CacheHitsOverFortyStories(benchmark::State& state) {
  const doc::Document d = make_document(40);
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  for (std::uint64_t s = 1; s <= 40; ++s) (void)compose::compose_story_cached(*cache, d, StoryId(s));
  for (auto _ : state)
    for (std::uint64_t id = 1; id <= 40; ++id) benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(id)));
}
BENCHMARK(BM_CacheHitsOverFortyStories)->Unit(benchmark::kMicrosecond);

// The key list of one story threaded through 500 to 2,000 frames, one a
// page: finding its frames should cost time linear in their number.
void BM_CacheHitLongThread(benchmark::State& state) {
  const auto frames = static_cast<std::size_t>(state.range(0));
  const doc::Document d = make_document(1, frames * 200, frames);
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  (void)compose::compose_story_cached(*cache, d, StoryId(1));
  for (auto _ : state) benchmark::DoNotOptimize(compose::compose_story_cached(*cache, d, StoryId(1)));
}
BENCHMARK(BM_CacheHitLongThread)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
