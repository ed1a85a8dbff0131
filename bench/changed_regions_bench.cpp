// Comparing two document snapshots after an edit, as the canvas does after
// every keystroke or drag to find what to redraw: 100 spreads of 50 items
// each, with one rectangle moved. The comparison runs inside the 8 ms
// keystroke repaint budget, so it must cost a small fraction of a render.
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_changed_regions_bench
//   build-bench/bench/qw_changed_regions_bench
#include <benchmark/benchmark.h>

#include "qw/doc/lookup.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/render/changed_regions.hpp"

namespace {

using namespace qw;

doc::Document large_document() {
  doc::Document d;
  doc::Layer layer;
  layer.id = LayerId{1};
  d.layers.push_back(layer);
  std::uint64_t id = 1;
  for (int s = 0; s < 100; ++s) {
    doc::Spread spread;
    doc::Page page;
    page.width = 612;
    page.height = 792;
    spread.pages.push_back(page);
    for (int i = 0; i < 50; ++i) {
      const double x = (i % 10) * 60, y = (i / 10) * 150;
      spread.items.push_back(doc::ItemRef(
          doc::new_item(ItemId{id++}, LayerId{1}, doc::Shape::kRectangle, geom::make_rect_path({x, y}, {x + 50, y + 100}))));
    }
    d.spreads.push_back(doc::SpreadHandle(std::move(spread)));
  }
  return d;
}

void BM_MovedRectangle(benchmark::State& state) {
  const doc::Document before = large_document();
  doc::Document after = before;
  doc::Item& item = doc::item_make_mut(after.spreads[50].mut().items[25]);
  item.xf = Transform::translate(5, 0).then(item.xf);
  for (auto _ : state) benchmark::DoNotOptimize(render::compute_changed_regions(before, after, nullptr));
}
BENCHMARK(BM_MovedRectangle);

}  // namespace

BENCHMARK_MAIN();
