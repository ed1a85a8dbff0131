// Typing, searching and spelling at interactive speed: one "text.insert"
// into a story of a million characters, one keystroke with its changed
// regions in the perf document (alone and with its damage repaint), and
// "find.find" and "spelling.check" over the perf document.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "qw/cli/perf.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "keystroke.hpp"
#include "repetitions.hpp"
#include "qw/engine/execute.hpp"
#include "qw/render/changed_regions.hpp"
#include "qw/render/page_renderer.hpp"

namespace {

using namespace qw;

engine::Engine engine_with(doc::Document document) {
  engine::Engine engine = commands::make_engine();
  engine::add_document_slot(engine, engine::make_document_slot(std::move(document), std::nullopt));
  return engine;
}

// One keystroke in the middle of a 1 M-character story; the document is
// put back after each so every iteration types into the same text.
void BM_TextInsertIntoMillionCharacterStory(benchmark::State& state) {
  doc::Document document = doc::new_document({});
  cli::PerfRandom random;
  document.stories[StoryId{1}] =
      doc::new_story_with_text(1, cli::generate_story_text(1'000'000, random), doc::ParaFormat{});
  engine::Engine engine = engine_with(std::move(document));
  const std::size_t middle = doc::normalize_offset(engine.slots[0].document->stories.begin()->second->text, 500'000);
  bench::time_typed_character(state, engine,
                              json::Value::object({{"story", 1}, {"anchor", middle}, {"focus", middle}}));
}
BENCHMARK(BM_TextInsertIntoMillionCharacterStory)->Unit(benchmark::kMillisecond);

// An engine over the perf document, or nothing (the benchmark skipped).
std::optional<engine::Engine> perf_engine(benchmark::State& state) {
  auto document = cli::build_synthetic_document(cli::PerfOptions{});
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return std::nullopt;
  }
  return engine_with(std::move(*document));
}

// The perf document composed through a warm cache, and the story the
// typing scenarios type into: that of the middle spread's first text frame.
struct TypingScene {
  doc::Document working;
  compose::CompositionCacheRef warm = compose::make_composition_cache();
  std::vector<cli::SpreadPlacement> layout;
  StoryId target{};
};

// The scene, or nothing (the benchmark skipped).
std::optional<TypingScene> typing_scene(benchmark::State& state) {
  auto built = cli::build_synthetic_document(cli::PerfOptions{});
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return std::nullopt;
  }
  TypingScene scene{std::move(*built)};
  for (const auto& [id, story] : scene.working.stories)
    (void)compose::compose_story_cached(*scene.warm, scene.working, id);
  scene.layout = cli::perf_spread_layout(scene.working);
  const doc::Spread& middle = *scene.working.spreads[scene.layout[scene.layout.size() / 2].spread.index];
  for (const doc::ItemRef& item : middle.items)
    if (const doc::TextFrame* frame = item->content.text()) {
      scene.target = frame->story;
      return scene;
    }
  state.SkipWithError("the middle spread has no text frame");
  return std::nullopt;
}

// The keystroke of the perf scenarios without the drawing: a snapshot, one
// letter typed into the middle spread's first story, and the changed
// regions found through a warm composition cache (which composes the story
// again from the edited paragraph). Minimum and median of five repetitions.
void BM_KeystrokeChangedRegionsPerfDocument(benchmark::State& state) {
  std::optional<TypingScene> scene = typing_scene(state);
  if (!scene) return;
  doc::Document& working = scene->working;
  std::uint64_t keystrokes = 0;
  std::size_t regions = 0;
  for (auto _ : state) {
    const doc::Document before = engine::clone_document_snapshot(working);
    cli::type_perf_keystroke(doc::story_make_mut(working.stories[scene->target]), keystrokes++);
    auto changed = render::compute_changed_regions(before, working, scene->warm.get());
    regions = changed ? changed->size() : 0;
    benchmark::DoNotOptimize(changed);
  }
  state.counters["resumed"] = static_cast<double>(scene->warm->resumed.load());
  state.counters["regions"] = static_cast<double>(regions);  // of the last keystroke
}
BENCHMARK(BM_KeystrokeChangedRegionsPerfDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

// The keystroke of the perf scenarios with its damage repaint at 100 %:
// the same keystroke and changed regions as above, then only the damaged
// pixels of the 2880 × 1800 view drawn by a renderer that drew the whole
// view before. Minimum and median of five repetitions.
void BM_KeystrokeDamageRepaintPerfDocument(benchmark::State& state) {
  std::optional<TypingScene> scene = typing_scene(state);
  if (!scene) return;
  doc::Document& working = scene->working;
  const Box& b = scene->layout[scene->layout.size() / 2].bounds;
  const Transform view = cli::perf_view_transform(2, (b.x0 + b.x1) / 2 - (b.x1 - b.x0) / 4, (b.y0 + b.y1) / 2 - 100);
  const render::RenderOptions options = cli::perf_screen_options();
  const render::StoryComposer composer = render::cached_story_composer(*scene->warm);
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  std::vector<render::RenderTarget> targets;
  for (const cli::SpreadPlacement& p : scene->layout) targets.push_back({p.spread, p.placement});
  (void)render::rasterize_page(*renderer, working, composer, targets, 2880, 1800, view, options);
  std::uint64_t keystrokes = 0;
  double pixels = 0;
  for (auto _ : state) {
    const doc::Document before = engine::clone_document_snapshot(working);
    cli::type_perf_keystroke(doc::story_make_mut(working.stories[scene->target]), keystrokes++);
    auto drawn = cli::repaint_damage(*renderer, before, working, *scene->warm, composer, scene->layout, view, options);
    pixels = drawn ? static_cast<double>(drawn->width) * drawn->height : 0;
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["pixels"] = pixels;  // of the last repaint
  state.counters["workers"] = renderer->worker_count;
}
BENCHMARK(BM_KeystrokeDamageRepaintPerfDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::min_of_repetitions);

void BM_FindOverPerfDocument(benchmark::State& state) {
  std::optional<engine::Engine> perf = perf_engine(state);
  if (!perf) return;
  engine::Engine& engine = *perf;
  const json::Value find = json::Value::object({{"find", state.range(0) ? "\\bth\\w+" : "the"},
                                                {"grep", state.range(0) != 0}});
  for (auto _ : state) {
    auto found = engine::execute_command(engine, "find.find", find);
    if (!found) state.SkipWithError(found.error().display().c_str());
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindOverPerfDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every story of the perf document checked, without (0) and with (1)
// suggestions for each unknown word.
void BM_SpellingCheckPerfDocument(benchmark::State& state) {
  std::optional<engine::Engine> perf = perf_engine(state);
  if (!perf) return;
  engine::Engine& engine = *perf;
  const json::Value check = json::Value::object({{"suggestions", state.range(0) != 0}});
  for (auto _ : state) {
    auto found = engine::execute_command(engine, "spelling.check", check);
    if (!found) state.SkipWithError(found.error().display().c_str());
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SpellingCheckPerfDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
