// Drawing a text-heavy facing spread into a 2880 × 1800 picture: fitted to
// the picture, and at 100 % while panning across it. The stories are
// composed once before timing (through the composition cache), so the
// figures are those of drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/render/glyph_masks.hpp"
#include "qw/render/page_renderer.hpp"

namespace {

using namespace qw;

constexpr std::uint32_t kWidth = 2880, kHeight = 1800;

doc::Document text_heavy_spread() {
  doc::NewDocumentOptions o;
  o.pages = 3;
  o.facing_pages = true;
  o.primary_text_frame = true;
  doc::Document d = doc::new_document(o);
  std::string text;
  const std::string paragraph =
      "Typesetting is the composition of text by means of arranging physical type or its digital "
      "equivalents. Stored letters and other symbols are retrieved and ordered according to a "
      "language's orthography for visual display, with kerning, tracking and hyphenation applied "
      "where the measure asks for them.\n";
  while (text.size() < 20000) text += paragraph;
  for (auto& [id, story] : d.stories) doc::insert_text_at(story.mut(), 0, text);
  return d;
}

struct Scene {
  doc::Document document = text_heavy_spread();
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  render::StoryComposer composer = render::cached_story_composer(*cache);
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  render::RenderOptions options;
  Scene() {
    options.paper = true;
    options.page_shadows = true;
    options.background = std::array<std::uint8_t, 4>{200, 200, 200, 255};
  }
  images::Pixmap draw(const Transform& view) {
    const render::RenderTarget target{doc::SpreadRef::doc(1), Transform{}};
    return render::rasterize_page(*renderer, document, composer, std::span(&target, 1), kWidth, kHeight, view,
                                  options);
  }
};

void BM_DrawSpreadToFit(benchmark::State& state) {
  Scene scene;
  // The spread (two Letter pages, 1224 × 792 points) fitted with a margin.
  const double scale = std::min(kWidth / 1300.0, kHeight / 850.0);
  const Transform view{scale, 0, 0, scale, (kWidth - 1224 * scale) / 2, (kHeight - 792 * scale) / 2};
  scene.draw(view);  // composes the stories
  for (auto _ : state) benchmark::DoNotOptimize(scene.draw(view));
  state.counters["glyphs"] = static_cast<double>(scene.renderer->glyphs_drawn);
  state.counters["workers"] = scene.renderer->worker_count;
}
BENCHMARK(BM_DrawSpreadToFit)->Unit(benchmark::kMillisecond);

// The first picture at a new zoom: no glyph mask of that size is kept yet.
void BM_DrawSpreadToFitNewSize(benchmark::State& state) {
  Scene scene;
  const double scale = std::min(kWidth / 1300.0, kHeight / 850.0);
  const Transform view{scale, 0, 0, scale, (kWidth - 1224 * scale) / 2, (kHeight - 792 * scale) / 2};
  scene.draw(view);
  for (auto _ : state) {
    state.PauseTiming();
    render::glyph_mask_cache().clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.draw(view));
  }
  state.counters["masks"] = static_cast<double>(render::glyph_mask_cache().size());
}
BENCHMARK(BM_DrawSpreadToFitNewSize)->Unit(benchmark::kMillisecond);

// A renderer made for the picture, as a new canvas makes one: its workers
// start and its text is outlined afresh; the glyph masks are kept.
void BM_DrawSpreadColdRenderer(benchmark::State& state) {
  Scene scene;
  const Transform view{2, 0, 0, 2, 100, 50};
  scene.draw(view);
  for (auto _ : state) {
    scene.renderer = render::create_page_renderer();
    benchmark::DoNotOptimize(scene.draw(view));
    scene.renderer.reset();
  }
}
BENCHMARK(BM_DrawSpreadColdRenderer)->Unit(benchmark::kMillisecond);

void BM_DrawSpreadPanning(benchmark::State& state) {
  Scene scene;
  scene.draw(Transform{});
  double x = 0;
  for (auto _ : state) {
    x = x > 600 ? 0 : x + 37;  // a new offset every frame, as a pan gives
    benchmark::DoNotOptimize(scene.draw(Transform{1, 0, 0, 1, -x, -x / 4}));
  }
  state.counters["glyphs"] = static_cast<double>(scene.renderer->glyphs_drawn);
}
BENCHMARK(BM_DrawSpreadPanning)->Unit(benchmark::kMillisecond);

// The fixed cost of a picture: background, paper and shadows only.
void BM_DrawEmptySpread(benchmark::State& state) {
  Scene scene;
  for (auto& [id, story] : scene.document.stories) story.mut().text.clear();
  scene.document.stories.clear();
  const Transform view{2, 0, 0, 2, 100, 50};
  for (auto _ : state) benchmark::DoNotOptimize(scene.draw(view));
}
BENCHMARK(BM_DrawEmptySpread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
