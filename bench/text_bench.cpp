// Typing, searching and spelling at interactive speed: one "text.insert"
// into a story of a million characters, and "find.find" and
// "spelling.check" over the perf document.
#include <benchmark/benchmark.h>

#include "qw/cli/perf.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "keystroke.hpp"
#include "qw/engine/execute.hpp"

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
