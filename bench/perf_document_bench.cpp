// The perf command's synthetic document on the paths users take with it:
// a PDF export as "quirewright-cli run --in perf.quirewright --export
// perf.pdf" runs it (the package opened, every story composed, soft
// effects drawn as pictures, placed images, the file written), the export
// alone through a warm composition, saving and opening the package and
// composing every story cold at 200 and 1,000 pages, and the command's own
// peak memory on the document's text alone.
//
//   build/bench/qw_perf_document_bench --write-perf-document=perf.quirewright [--pages=N] [--images=N]
// writes the document for timing the command itself instead (--images=0:
// its million characters of text alone, for the export's peak memory).
// "--save-and-open-on-one-core=PAGES" is the one-core row's own process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "qw/base/cores.hpp"
#include "qw/cli/perf.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/package/package.hpp"
#include "qw/render/drawing_caches.hpp"
#include "qw/render/glyph_masks.hpp"
#include "qw/render/image_cache.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/tools/tools.hpp"
#include "command_peak.hpp"
#include "repetitions.hpp"

namespace {

using namespace qw;

std::uint64_t g_images = cli::PerfOptions{}.images;

const doc::Document& perf_document(std::uint64_t pages) {
  static std::map<std::uint64_t, doc::Document> made;
  auto it = made.find(pages);
  if (it == made.end()) {
    cli::PerfOptions options;
    options.pages = pages;
    options.images = g_images;
    it = made.emplace(pages, cli::build_synthetic_document(options).value()).first;
  }
  return it->second;
}

const package::Bytes& perf_package(std::uint64_t pages) {
  static std::map<std::uint64_t, package::Bytes> made;
  auto it = made.find(pages);
  if (it == made.end()) it = made.emplace(pages, package::save_document_package(perf_document(pages)).value()).first;
  return it->second;
}

std::filesystem::path scratch(std::string_view name) {
  return std::filesystem::temp_directory_path() / fmt::format("qw-perf-bench-{}-{}", ::getpid(), name);
}

// The time of a run over its pages: a rate of pages / 1000 a second,
// inverted, reads as milliseconds a page (Google Benchmark prints it with
// the unit "s").
void count_ms_per_page(benchmark::State& state, double pages) {
  state.counters["ms_per_page"] =
      benchmark::Counter(pages / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Five runs in milliseconds of real time, the least of them reported
// beside the mean.
void five_times(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", bench::min_of_repetitions);
}
void once_five_times(benchmark::internal::Benchmark* b) { five_times(b->Iterations(1)); }

// The command-line export: a fresh engine opens the package file and exports
// every page, pages 1-10 or page 1 alone to a file (a page range must cost
// in proportion to its pages whatever the document's length, the opening
// aside). Arguments: the document's pages, and the range (0 every page, 1
// pages 1-10, 2 page 1).
void BM_OpenAndExportPdf(benchmark::State& state) {
  const std::uint64_t pages = static_cast<std::uint64_t>(state.range(0));
  const int range = static_cast<int>(state.range(1));
  const std::filesystem::path in = scratch("in.quirewright"), out = scratch("out.pdf");
  {
    const package::Bytes& bytes = perf_package(pages);
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  }
  json::Value params = json::Value::object({{"path", out.string()}});
  if (range != 0) params.set("pages", range == 1 ? "1-10" : "1");
  for (auto _ : state) {
    engine::Engine engine = tools::make_engine();
    auto opened = engine::execute_command(engine, "file.open", json::Value::object({{"path", in.string()}}));
    if (!opened) state.SkipWithError(opened.error().display().c_str());
    auto exported = engine::execute_command(engine, "file.exportPdf", params);
    if (!exported) state.SkipWithError(exported.error().display().c_str());
  }
  count_ms_per_page(state, static_cast<double>(range == 0 ? pages : range == 1 ? 10 : 1));
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}
BENCHMARK(BM_OpenAndExportPdf)->ArgsProduct({{200, 1000}, {0, 1, 2}})->ArgNames({"pages", "range"})->Apply(once_five_times);

// The command-line export's peak memory: "quirewright-cli run --in
// perf.quirewright --export perf.pdf" on the document's million characters
// of text alone (no pictures), run as a program of its own: the most
// memory it held resident at once, code and libraries included. Argument:
// the document's pages.
void BM_CommandLinePdfPeak(benchmark::State& state) {
  const std::filesystem::path in = scratch("text.quirewright"), out = scratch("text.pdf");
  {
    cli::PerfOptions options;
    options.pages = static_cast<std::uint64_t>(state.range(0));
    options.images = 0;
    auto document = cli::build_synthetic_document(options);
    if (!document) return state.SkipWithError(document.error().c_str());
    auto bytes = package::save_document_package(*document);
    if (!bytes) return state.SkipWithError("the document could not be saved");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  double peak_kib = 0;
  for (auto _ : state) {
    const std::optional<double> peak = bench::command_peak_kib({QW_CLI_PROGRAM, "run", "--in", in.string(), "--export", out.string()});
    if (!peak) {
      state.SkipWithError("the command-line export failed");
      break;
    }
    peak_kib = *peak;
  }
  state.counters["peak_MiB"] = peak_kib / 1024.0;
  std::error_code ignored;
  state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(out, ignored)) / 1048576.0;
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}
BENCHMARK(BM_CommandLinePdfPeak)->Arg(200)->Arg(1000)->Apply(once_five_times);

// What perf's PDF row times: "file.exportPdf" of the first 100 pages to a
// file through the warm composition of every story. Argument: the
// document's pages.
void BM_ExportPdfWarm(benchmark::State& state) {
  const doc::Document& d = perf_document(static_cast<std::uint64_t>(state.range(0)));
  const std::filesystem::path out = scratch("warm.pdf");
  engine::Engine engine = tools::make_engine();
  engine.composition_cache = cli::compose_all_stories_cold(d, qw::usable_cores());
  engine::activate_document_slot(engine,
                                 engine::add_document_slot(engine, engine::make_document_slot(d, std::nullopt)));
  const json::Value params = json::Value::object({{"pages", "1-100"}, {"path", out.string()}});
  for (auto _ : state) {
    auto exported = engine::execute_command(engine, "file.exportPdf", params);
    if (!exported) state.SkipWithError(exported.error().display().c_str());
  }
  count_ms_per_page(state, 100);
  std::filesystem::remove(out);
}
BENCHMARK(BM_ExportPdfWarm)->Arg(200)->Arg(1000)->Apply(once_five_times);

// Pages 1-10 exported from a document just opened (no story composed yet),
// with a picture every other page whatever the document's length: the
// range costs its own pages, not the document's. Argument: the
// document's pages.
void BM_ExportPageRangeCold(benchmark::State& state) {
  const auto pages = static_cast<std::uint64_t>(state.range(0));
  static std::map<std::uint64_t, doc::Document> made;
  if (!made.contains(pages)) {
    cli::PerfOptions options;
    options.pages = pages;
    options.images = pages / 2;
    made.emplace(pages, cli::build_synthetic_document(options).value());
  }
  const doc::Document& d = made.at(pages);
  const std::filesystem::path out = scratch("range.pdf");
  const json::Value params = json::Value::object({{"pages", "1-10"}, {"path", out.string()}});
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<engine::Engine>(tools::make_engine());
    engine::activate_document_slot(*engine,
                                   engine::add_document_slot(*engine, engine::make_document_slot(d, std::nullopt)));
    state.ResumeTiming();
    auto exported = engine::execute_command(*engine, "file.exportPdf", params);
    if (!exported) state.SkipWithError(exported.error().display().c_str());
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  count_ms_per_page(state, 10);
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(out);
}
BENCHMARK(BM_ExportPageRangeCold)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Complexity(benchmark::o1);

// perf's save and open rows on its document, with the processor time of
// the whole process (every thread the writer deflates on or the reader
// inflates and parses on) in the CPU column, as perf reports it.
// Argument: pages.
void BM_SavePackage(benchmark::State& state) {
  const doc::Document& d = perf_document(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(package::save_document_package(d));
  state.counters["bytes"] = static_cast<double>(perf_package(static_cast<std::uint64_t>(state.range(0))).size());
}
BENCHMARK(BM_SavePackage)->Arg(200)->Arg(1000)->MeasureProcessCPUTime()->Apply(five_times);

void BM_OpenPackage(benchmark::State& state) {
  const package::Bytes& bytes = perf_package(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(package::load_document_package(bytes));
}
BENCHMARK(BM_OpenPackage)->Arg(200)->Arg(1000)->MeasureProcessCPUTime()->Apply(five_times);

// The processor time of every thread of the process so far, in ms.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr std::string_view kOnOneCore = "--save-and-open-on-one-core=";

// In a process of its own held to one processor (its thread pools sized
// before anything asks): the median wall and processor times of five saves
// and five opens of the document at `pages`, printed as
// "save_wall save_cpu open_wall open_cpu" in ms.
int save_and_open_on_one_core(std::uint64_t pages) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0 || qw::usable_cores() != 1) return 1;
  const doc::Document& d = perf_document(pages);
  const package::Bytes& bytes = perf_package(pages);
  auto median_of_five = [](auto&& work) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = process_cpu_ms();
      work();
      cpus.push_back(process_cpu_ms() - cpu);
      walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return std::pair{walls[2], cpus[2]};
  };
  const auto [save_wall, save_cpu] = median_of_five([&] { benchmark::DoNotOptimize(package::save_document_package(d)); });
  const auto [open_wall, open_cpu] = median_of_five([&] { benchmark::DoNotOptimize(package::load_document_package(bytes)); });
  std::printf("%.3f %.3f %.3f %.3f\n", save_wall, save_cpu, open_wall, open_cpu);
  return 0;
}

// The save and open rows' work on a single thread: the same processor
// time (deflating and parsing are the work, the threads only share it
// out) against the wall time the rows above take on every processor.
// Argument: pages.
void BM_SaveAndOpenOnOneCore(benchmark::State& state) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::array<double, 4> ms{};
  for (auto _ : state) {
    const std::optional<std::string> said =
        bench::output_of({self, fmt::format("{}{}", kOnOneCore, state.range(0)), fmt::format("--images={}", g_images)});
    if (!said || std::sscanf(said->c_str(), "%lf %lf %lf %lf", &ms[0], &ms[1], &ms[2], &ms[3]) != 4) {
      state.SkipWithError("the one-core run failed");
      break;
    }
  }
  state.counters["save_wall_ms"] = ms[0];
  state.counters["save_cpu_ms"] = ms[1];
  state.counters["open_wall_ms"] = ms[2];
  state.counters["open_cpu_ms"] = ms[3];
}
BENCHMARK(BM_SaveAndOpenOnOneCore)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// perf's cold composition rows on its document: every story composed from
// nothing, on as many threads as the machine has or on one. Arguments:
// pages, workers (0 one thread, 1 as many as the machine has).
void BM_ComposePerfDocumentCold(benchmark::State& state) {
  const doc::Document& d = perf_document(static_cast<std::uint64_t>(state.range(0)));
  const unsigned workers = state.range(1) != 0 ? qw::usable_cores() : 1;
  for (auto _ : state) benchmark::DoNotOptimize(cli::compose_all_stories_cold(d, workers));
}
BENCHMARK(BM_ComposePerfDocumentCold)
    ->ArgsProduct({{200, 1000}, {0, 1}})
    ->ArgNames({"pages", "workers"})
    ->Apply(five_times);

// perf's drawing rows on its document at 200 and 1,000 pages: the middle
// spread fitted to the 2880 × 1800 view, at 100 %, at 100 % while panning,
// and at 100 % with a fresh renderer, drawn on the renderer's workers or on
// the calling thread alone. Arguments: pages, view (0 fit, 1 100 %, 2 pan,
// 3 fresh renderer), workers (0 none, 1 as many as the renderer takes).
// Every story of the document at `pages` composed once, kept for the rows.
compose::CompositionCache& warm_composition(std::uint64_t pages) {
  static std::map<std::uint64_t, compose::CompositionCacheRef> warm;
  if (!warm.contains(pages))
    warm[pages] = cli::compose_all_stories_cold(perf_document(pages), qw::usable_cores());
  return *warm[pages];
}

void BM_DrawPerfView(benchmark::State& state) {
  const std::uint64_t pages = static_cast<std::uint64_t>(state.range(0));
  const int view = static_cast<int>(state.range(1));
  const bool workers = state.range(2) != 0;
  const doc::Document& d = perf_document(pages);
  const render::StoryComposer composer = render::cached_story_composer(warm_composition(pages));
  const std::vector<cli::SpreadPlacement> layout = cli::perf_spread_layout(d);
  std::vector<render::RenderTarget> targets;
  for (const cli::SpreadPlacement& p : layout) targets.push_back({p.spread, p.placement});
  const Box& b = layout[layout.size() / 2].bounds;
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, w = b.x1 - b.x0, h = b.y1 - b.y0;
  if (workers) ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  else ::setenv("QUIREWRIGHT_RENDER_THREADS", "0", 1);
  const render::RenderOptions options = cli::perf_screen_options();
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  const double fit = std::min(2800 / w, 1720 / h);
  const double s = view == 0 ? fit : 2;
  const double x = view == 0 ? cx : cx - w / 4, y = view == 0 ? cy : cy - 100;
  auto draw = [&](render::PageRenderer& with, double dy) {
    return render::rasterize_page(with, d, composer, targets, 2880, 1800, cli::perf_view_transform(s, x, y + dy),
                                  options);
  };
  benchmark::DoNotOptimize(draw(*renderer, 0));
  double pan = 0;
  for (auto _ : state) {
    if (view == 3) {
      std::unique_ptr<render::PageRenderer> fresh = render::create_page_renderer();
      benchmark::DoNotOptimize(draw(*fresh, 0));
    } else {
      // As the canvas does: the picture's storage goes back for the next.
      if (view == 2) pan += 37;
      images::Pixmap picture = draw(*renderer, pan);
      benchmark::DoNotOptimize(picture.pixels.data());
      render::recycle_picture(*renderer, std::move(picture));
    }
  }
  ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  state.counters["workers"] = renderer->worker_count;
}
BENCHMARK(BM_DrawPerfView)
    ->ArgsProduct({{200, 1000}, {0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"pages", "view", "workers"})
    ->Apply(five_times);

// Scrolling back at 1,000 pages: the middle spread at 100 % drawn again
// after the view showed the first spread, as the canvas draws it (a mark of
// the drawing caches taken before each view drawn whole), with what the
// caches held kept (`released` 0) and after the view stood still on the
// first spread long enough for them to let go of what it did not show (1):
// the middle spread's pictures decode again and its glyph masks are drawn
// again. held_MiB: what the decoded-image and glyph-mask caches hold while
// the view stands on the first spread.
void BM_DrawPerfViewBack(benchmark::State& state) {
  const bool released = state.range(0) != 0;
  const doc::Document& d = perf_document(1000);
  const render::StoryComposer composer = render::cached_story_composer(warm_composition(1000));
  const std::vector<cli::SpreadPlacement> layout = cli::perf_spread_layout(d);
  std::vector<render::RenderTarget> targets;
  for (const cli::SpreadPlacement& p : layout) targets.push_back({p.spread, p.placement});
  auto centre = [&](const Box& b) { return Point{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; };
  const Point middle = centre(layout[layout.size() / 2].bounds), first = centre(layout[1].bounds);
  const render::RenderOptions options = cli::perf_screen_options();
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  auto draw = [&](Point at) {
    render::mark_drawing_caches();
    images::Pixmap picture = render::rasterize_page(*renderer, d, composer, targets, 2880, 1800,
                                                    cli::perf_view_transform(2, at.x, at.y), options);
    benchmark::DoNotOptimize(picture.pixels.data());
    render::recycle_picture(*renderer, std::move(picture));
  };
  draw(middle);
  double held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const render::DrawingCachesMark mark = render::mark_drawing_caches();
    draw(first);
    if (released) render::release_drawing_caches_unused_since(mark);
    held = static_cast<double>(render::decoded_image_cache().total_bytes() + render::glyph_mask_cache().total_bytes());
    state.ResumeTiming();
    draw(middle);
  }
  state.counters["held_MiB"] = held / 1048576;
}
BENCHMARK(BM_DrawPerfViewBack)->Arg(0)->Arg(1)->ArgName("released")->Apply(five_times);

}  // namespace

int main(int argc, char** argv) {
  if (const int peak = bench::peak_of_main(argc, argv); peak >= 0) return peak;
  std::uint64_t pages = 200;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--pages=", 8) == 0)
      pages = std::stoull(argv[i] + 8);
    else if (std::strncmp(argv[i], "--images=", 9) == 0)
      g_images = std::stoull(argv[i] + 9);
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(kOnOneCore))
      return save_and_open_on_one_core(std::stoull(argv[i] + kOnOneCore.size()));
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--write-perf-document=", 22) == 0) {
      const package::Bytes& bytes = perf_package(pages);
      std::ofstream(argv[i] + 22, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
