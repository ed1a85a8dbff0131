// Snapping speed: snapping runs on every drag event, and equal spacing
// compares pairs of neighbours. A box dragged across a spread of 2 000
// rectangles in a regular grid (many equal gaps), with the default
// switches (guides and smart guides on; the document grid, which answers
// before the objects are searched, off), for each snapping mode the tools
// use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/tools/tools.hpp"

namespace {

using namespace qw;

constexpr int kColumns = 50;
constexpr int kRows = 40;

std::shared_ptr<const doc::Document> make_document() {
  doc::NewDocumentOptions o;
  o.pages = 1;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::uint64_t next = d.next_id;
  auto& items = d.spreads.at(0).mut().items;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const double x = 10 + c * 12.0, y = 10 + r * 19.0;
      items.push_back(doc::ItemRef(doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                                 geom::make_rect_path({x, y}, {x + 8, y + 15}))));
    }
  }
  d.next_id = next;
  return std::make_shared<const doc::Document>(std::move(d));
}

void snap_rect_2000(benchmark::State& state) {
  const auto document = make_document();
  tools::ToolContext ctx;
  ctx.document = document;
  ctx.layout = tools::compute_spread_layout(*document, false).placements;
  ctx.snap = engine::SnapSwitches{};
  const std::uint64_t moved = document->spreads[0]->items[0]->id.value;
  tools::SnapRequest request;
  request.spread = doc::SpreadRef::doc(0);
  request.exclude = std::span(&moved, 1);
  request.mode = static_cast<tools::SnapMode>(state.range(0));
  double step = 0;
  for (auto _ : state) {
    // A drag across the grid: a new position every call.
    step += 0.37;
    const double x = 20 + std::fmod(step * 7, 560), y = 20 + std::fmod(step * 3, 720);
    request.box = Box{x, y, x + 8, y + 15};
    request.label_at = {x, y};
    benchmark::DoNotOptimize(tools::snap_rect(ctx, request));
  }
  state.counters["items"] = static_cast<double>(document->spreads[0]->items.size());
}
BENCHMARK(snap_rect_2000)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->ArgName("mode")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
