// Start-up cost of the font database: making the process-wide database
// (the compiled-in faces) and the catalogue walk over the installed font
// folders, which a program's first family lookup waits for. The walk runs
// on the machine's own folders, warm (the files in the page cache).
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_font_scan_bench
//   build-bench/bench/qw_font_scan_bench
#include <benchmark/benchmark.h>

#include "qw/fonts/font_database.hpp"

namespace {

using namespace qw::fonts;

void BM_BuildFontDatabase(benchmark::State& state) {
  for (auto _ : state) {
    auto db = build_font_database({});
    benchmark::DoNotOptimize(db->loaded_faces()->size());
  }
}
BENCHMARK(BM_BuildFontDatabase)->Unit(benchmark::kMillisecond);

void BM_CatalogueWalk(benchmark::State& state) {
  std::size_t faces = 0;
  for (auto _ : state) {
    FontDatabase db(list_font_folders());
    ensure_font_catalogue(db);
    faces = db.catalogue()->size();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_CatalogueWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
