// Splitting every cell of a two-column table one above the other (what
// table.splitHorizontally does with the whole table selected), at 256 to
// 4,096 rows, and every cell of a two-row table side by side, at 256 to
// 4,096 columns: the split is one pass over the grid, so the time grows
// with the cells, not with their square.
#include <benchmark/benchmark.h>

#include "qw/doc/table_model.hpp"

namespace {

using namespace qw;

void BM_SplitEveryRowOfTheTable(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const doc::Table table = doc::new_table(1, rows, 2, 0, 0, 200);
  for (auto _ : state) {
    doc::Table t = table;
    auto done = doc::split_table_cells(t, {0, 0, rows - 1, 1}, true);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(t.cells.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitEveryRowOfTheTable)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SplitEveryColumnOfTheTable(benchmark::State& state) {
  const auto columns = static_cast<std::size_t>(state.range(0));
  const doc::Table table = doc::new_table(1, 2, columns, 0, 0, 200);
  for (auto _ : state) {
    doc::Table t = table;
    auto done = doc::split_table_cells(t, {0, 0, 1, columns - 1}, false);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(t.cells.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitEveryColumnOfTheTable)->RangeMultiplier(4)->Range(256, 4096)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
