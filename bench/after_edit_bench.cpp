// The passes that run after every edit, typing included: the flex-layout
// refresh and the live-caption pass over the perf document, as it is (no
// container, no live caption: one walk, nothing copied) and with 100 of
// each; and the desktop's live preflight after a keystroke in the
// 300-page book held in one story.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "story_document.hpp"
#include "qw/cli/perf.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/commands/object/flex_commands.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/engine.hpp"
#include "qw/geom/shapes.hpp"

namespace {

using namespace qw;

// The perf document, with `extra` flex containers of three children and
// as many live captions added to its first spread.
doc::Document perf_document(int extra) {
  auto built = cli::build_synthetic_document(cli::PerfOptions{});
  if (!built) return doc::Document{};
  doc::Document d = std::move(*built);
  const LayerId layer = d.layers.front().id;
  for (int i = 0; i < extra; ++i) {
    const double y = 10.0 * i;
    std::vector<doc::ItemRef> children;
    for (int k = 0; k < 3; ++k)
      children.emplace_back(doc::new_item(ItemId(++d.next_id), layer, doc::Shape::kRectangle,
                                          geom::make_rect_path({20.0 * k, y}, {20.0 * k + 10, y + 8})));
    doc::Item container = doc::new_item(ItemId(++d.next_id), layer, doc::Shape::kRectangle,
                                        geom::make_rect_path({0, y}, {60, y + 8}));
    container.extras.mut().flex = doc::FlexLayout{};
    container.extras.mut().flex->gap_h = 5;
    const ItemId source = container.id;
    container.content.value = doc::Content::Group{std::move(children)};
    (void)doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(container));
    auto caption = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {100, y}, {200, y + 8}, layer,
                                                     "", doc::default_para_format());
    if (caption)
      doc::item_by_id_mut(d, caption->first)->extras.mut().live_caption = doc::LiveCaption{source, "{label} {altText}"};
  }
  commands::refresh_flex_layouts(d);
  commands::refresh_live_captions(d);
  return d;
}

// The snapshot each edit makes anyway: what the passes below add to it.
void BM_SnapshotOnly(benchmark::State& state) {
  const doc::Document original = perf_document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    doc::Document snapshot = engine::clone_document_snapshot(original);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_SnapshotOnly)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_FlexRefresh(benchmark::State& state) {
  const doc::Document original = perf_document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    doc::Document snapshot = engine::clone_document_snapshot(original);
    commands::refresh_flex_layouts(snapshot);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_FlexRefresh)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_LiveCaptionPass(benchmark::State& state) {
  const doc::Document original = perf_document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    doc::Document snapshot = engine::clone_document_snapshot(original);
    benchmark::DoNotOptimize(commands::refresh_live_captions(snapshot));
  }
}
BENCHMARK(BM_LiveCaptionPass)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Times the status bar's preflight check of each new snapshot after a
// character typed into `story` at `at`, following a check of the document
// as given, with the checking engine's memo kept between checks; gives the
// last check's count of issues.
std::size_t time_preflight_after_typing(benchmark::State& state, doc::Document document, StoryId story,
                                        std::size_t at) {
  engine::Engine engine = engine::create_engine();
  engine::add_document_slot(engine, engine::make_document_slot(std::move(document), std::nullopt));
  commands::PreflightMemo memo;
  std::size_t issues = commands::run_preflight_checks(engine, 150, &memo).size();
  for (auto _ : state) {
    state.PauseTiming();
    doc::Document edited = *engine.slots[0].document;
    bench::type_into_story(edited, story, at);
    engine.slots[0].document = std::make_shared<const doc::Document>(std::move(edited));
    state.ResumeTiming();
    issues = commands::run_preflight_checks(engine, 150, &memo).size();
  }
  return issues;
}

// The status bar's preflight count after each typed character, as its
// worker runs it: the check of the new snapshot (the story composed again
// from the edit in the checking engine's own cache, then every check) after
// a check of the snapshot before.
void BM_LivePreflightAfterTypingInABook(benchmark::State& state) {
  doc::Document book = bench::make_book_document(300, bench::BookShape::kOneFlow);
  const StoryId story = book.stories.begin()->first;
  std::size_t at = book.stories.begin()->second->text.size() / 2;
  state.counters["issues"] = static_cast<double>(time_preflight_after_typing(state, std::move(book), story, at));
}
BENCHMARK(BM_LivePreflightAfterTypingInABook)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same check after a character typed into one of `frames` small text
// frames on one page, each of its own story and each overset: every story
// is looked up, and every overset one found on its page, in time that grows
// with the frames, not their square. Argument: frames.
void BM_LivePreflightFramesOnOneSpread(benchmark::State& state) {
  const auto frames = static_cast<int>(state.range(0));
  doc::Document d = doc::new_document({});
  const int side = static_cast<int>(std::ceil(std::sqrt(frames)));
  const double w = 540.0 / side, h = 720.0 / side;
  for (int i = 0; i < frames; ++i) {
    const double x = 36 + w * (i % side), y = 36 + h * (i / side);
    if (!doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {x, y}, {x + w, y + h}, d.layers.front().id,
                                           "Words that do not fit", doc::default_para_format()))
      state.SkipWithError("the frames could not be made");
  }
  const StoryId story = d.stories.begin()->first;
  state.counters["issues"] = static_cast<double>(time_preflight_after_typing(state, std::move(d), story, 0));
  state.SetComplexityN(frames);
}
BENCHMARK(BM_LivePreflightFramesOnOneSpread)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
