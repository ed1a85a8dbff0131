// One long text placed with autoflow, as File › Place does with a text
// file and "autoflow": a million characters of body text (1,639 paragraphs
// of 60 to 140 words) into a new Letter document, which adds the pages and
// threaded frames until the text fits (228 pages), then written as PDF.
// The engine is the command line's (with its composition cache); the
// processor time counted is the process's. The command line's peak memory
// for the same text into A4 pages, written as PDF, is measured as a
// program of its own ("--cli=PATH" measures another build of it, for a
// before and after in one run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/tools/tools.hpp"
#include "command_peak.hpp"

namespace {

using namespace qw;

std::string million_characters() {
  static const char* const words[] = {"the",     "quick",   "brown", "fox",     "jumps",   "over",     "a",
                                      "lazy",    "dog",     "while", "seven",   "wizards", "quietly",  "judge",
                                      "boxing",  "matches", "under", "pale",    "northern", "lights", "and",
                                      "remember", "every",  "movement"};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < 1000000) {
    if (!text.empty()) text += '\n';
    const int count = std::uniform_int_distribution<int>(60, 140)(random);
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += words[std::uniform_int_distribution<std::size_t>(0, std::size(words) - 1)(random)];
    }
    text += '.';
  }
  text.resize(1000000);
  return text;
}

void BM_PlaceMillionCharactersWithAutoflow(benchmark::State& state) {
  const bool export_pdf = state.range(0) == 1;
  const std::string encoded = engine::encode_base64(million_characters());
  const std::string pdf = (std::filesystem::temp_directory_path() / "qw_autoflow_bench.pdf").string();
  std::uint64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<engine::Engine>(tools::make_engine());
    (void)engine::execute_command(*engine, "file.new", json::Value::empty_object());
    state.ResumeTiming();
    auto placed = engine::execute_command(
        *engine, "file.place", json::Value::object({{"base64", encoded}, {"name", "text.txt"}, {"autoflow", true}}));
    if (!placed) {
      state.SkipWithError(placed.error().display().c_str());
      break;
    }
    pages = placed->find("pagesAdded")->get_u64().value_or(0) + 1;
    if (export_pdf) {
      auto written = engine::execute_command(*engine, "file.exportPdf", json::Value::object({{"path", pdf}}));
      if (!written) {
        state.SkipWithError(written.error().display().c_str());
        break;
      }
    }
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  std::remove(pdf.c_str());
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PlaceMillionCharactersWithAutoflow)
    ->ArgName("pdf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

// "quirewright-cli run" placing the text with autoflow into a new A4
// document and exporting it as PDF: the most memory it held at once and
// its processor time.
std::string g_cli = QW_CLI_PROGRAM;

// The million characters in a text file of the run's own, and the PDF
// it is written to; both removed when the run ends.
struct MillionCharacterFiles {
  std::string text, pdf;
  explicit MillionCharacterFiles(std::string_view name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    text = (dir / fmt::format("qw_{}_bench_{}.txt", name, ::getpid())).string();
    pdf = (dir / fmt::format("qw_{}_bench_{}.pdf", name, ::getpid())).string();
    std::ofstream(text, std::ios::binary) << million_characters();
  }
  MillionCharacterFiles(const MillionCharacterFiles&) = delete;
  MillionCharacterFiles& operator=(const MillionCharacterFiles&) = delete;
  ~MillionCharacterFiles() {
    std::remove(text.c_str());
    std::remove(pdf.c_str());
  }
};

// Runs `command` once an iteration and reports the last run's peak memory
// and processor time; `failure` is the row's error when it cannot run.
void report_command_usage(benchmark::State& state, const std::vector<std::string>& command, const char* failure) {
  bench::CommandUsage usage;
  for (auto _ : state) {
    const std::optional<bench::CommandUsage> run = bench::command_usage(command);
    if (!run) {
      state.SkipWithError(failure);
      break;
    }
    usage = *run;
  }
  state.counters["peak_MiB"] = usage.peak_kib / 1024.0;
  state.counters["cpu_s"] = usage.cpu_seconds;
}

// The two faces the text is set in beside pango: the default style's
// (built in) and one of the system's, which the command line finds in its
// catalogue of installed fonts.
constexpr const char* kMillionCharacterFaces[] = {"Source Serif 4", "Noto Sans"};

// A row for each face (noto/0, noto/1), five runs of each.
void million_character_rows(benchmark::internal::Benchmark* rows) {
  rows->ArgName("noto")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
}

void BM_CommandLineMillionCharactersPeak(benchmark::State& state) {
  const MillionCharacterFiles files("autoflow");
  const std::string& text = files.text;
  const std::string& pdf = files.pdf;
  std::vector<std::string> command{g_cli, "run", "--cmd", R"(file.new={"preset":"A4"})"};
  if (state.range(0) == 1)
    command.insert(command.end(), {"--cmd", fmt::format(R"(style.paragraph.edit={{"name":"[Basic Paragraph]","chars":{{"fontFamily":"{}"}}}})",
                                                        kMillionCharacterFaces[1])});
  command.insert(command.end(),
                 {"--cmd", fmt::format(R"(file.place={{"path":"{}","autoflow":true}})", text), "--export", pdf});
  report_command_usage(state, command, "the command-line export failed");
}
BENCHMARK(BM_CommandLineMillionCharactersPeak)->Apply(million_character_rows);

// The same text set by pango and cairo through their Python bindings
// (bench/pango_cairo_pages.py) a paragraph at a time into the lines the
// export sets: the face at 12 pt on 14.4 pt, one column of an A4 page
// inside its 36 pt margins, as the A4 preset and the default style give
// it, written as PDF: the most memory that program held at once, the
// interpreter and its libraries included, and its processor time.
void BM_PangoCairoMillionCharactersPeak(benchmark::State& state) {
  const MillionCharacterFiles files("pango_cairo");
  report_command_usage(state,
                       {"/usr/bin/python3", QW_PANGO_CAIRO_PAGES, QW_BUILTIN_FONTS, files.text, files.pdf,
                        kMillionCharacterFaces[state.range(0)], "12", "14.4", "595.2756", "841.8898", "36", "36",
                        "523.2756", "769.8898"},
                       "pango and cairo's Python bindings are not installed (python3-gi-cairo, gir1.2-pango-1.0)");
}
BENCHMARK(BM_PangoCairoMillionCharactersPeak)->Apply(million_character_rows);

// One story of 4.5 million characters (the paragraphs made as above)
// placed with autoflow into a new A4 document, about 1,000 pages, by
// "quirewright-cli run", then written as PDF (pdf/1) or as a PNG file a
// page (pdf/0, "--all-pages"): the command's wall time, the processor time
// of all its threads and its peak memory.
void BM_CommandLineThousandPageStory(benchmark::State& state) {
  const bool pdf = state.range(0) == 1;
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string text = (dir / fmt::format("qw_long_story_bench_{}.txt", ::getpid())).string();
  const std::string out = (dir / fmt::format("qw_long_story_bench_{}{}", ::getpid(), pdf ? ".pdf" : "")).string();
  {
    std::ofstream file(text, std::ios::binary);
    for (int i = 0; i < 4; ++i) file << million_characters() << '\n';
    file << million_characters().substr(0, 499999);
  }
  bench::CommandUsage usage;
  for (auto _ : state) {
    const std::optional<bench::CommandUsage> run =
        bench::command_usage({g_cli, "run", "--cmd", R"(file.new={"preset":"A4"})", "--cmd",
                              fmt::format(R"(file.place={{"path":"{}","autoflow":true}})", text),
                              pdf ? "--export" : "--all-pages", out});
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    if (!run) {
      state.SkipWithError("the command-line export failed");
      break;
    }
    usage = *run;
  }
  std::remove(text.c_str());
  state.counters["cpu_s"] = usage.cpu_seconds;
  state.counters["peak_MiB"] = usage.peak_kib / 1024.0;
}
BENCHMARK(BM_CommandLineThousandPageStory)
    ->ArgName("pdf")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return qw::bench::peak_benchmarks_main(argc, argv, g_cli); }
