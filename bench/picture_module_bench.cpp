// The cost of the first placed SVG or PDF page in a run: the picture
// module (librsvg, poppler and what they bring) is opened then. Each
// iteration forks a fresh process that reads and draws one small picture;
// BM_FreshProcess is the same fork with nothing drawn, so the difference is
// the module's opening plus the first drawing (for an SVG, that includes
// setting up its fonts, which a linked program paid too). The last two rows draw the
// same pictures in this process once the module is open.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pdf_fixture.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/svg.hpp"
#include "qw/images/vector_module.hpp"

namespace {

using namespace qw;

const std::string kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'><rect width='120' height='80' fill='#c03'/></svg>";

std::string small_pdf() {
  const std::string content = "1 0 0 rg 0 0 200 100 re f";
  return images::testing::pdf_file({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
                                    "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                        "\nendstream"});
}

images::Bytes bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

bool draw_svg() { return images::rasterize_svg(bytes_of(kSvg), 256).has_value(); }

bool draw_pdf() {
  static const std::string pdf = small_pdf();
  return images::render_pdf_page(bytes_of(pdf), 0, 256).has_value();
}

// Runs `work` in a child process and waits for it.
template <class Work>
void in_fresh_process(benchmark::State& state, Work work) {
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the picture was not drawn");
      return;
    }
  }
}

void BM_FreshProcess(benchmark::State& state) {
  in_fresh_process(state, [] { return true; });
}
BENCHMARK(BM_FreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The module opened and nothing drawn: the part of the rows below that a
// program linked with the libraries paid at its start instead.
void BM_OpenModuleInFreshProcess(benchmark::State& state) {
  in_fresh_process(state, [] { return images::vector_module().has_value(); });
}
BENCHMARK(BM_OpenModuleInFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstSvgInFreshProcess(benchmark::State& state) { in_fresh_process(state, draw_svg); }
BENCHMARK(BM_FirstSvgInFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstPdfInFreshProcess(benchmark::State& state) { in_fresh_process(state, draw_pdf); }
BENCHMARK(BM_FirstPdfInFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registered last: these open the module in this process.
template <class Draw>
void in_this_process(benchmark::State& state, Draw draw) {
  for (auto _ : state) {
    if (!draw()) {
      state.SkipWithError("the picture was not drawn");
      return;
    }
  }
}

void BM_SvgWithModuleOpen(benchmark::State& state) { in_this_process(state, draw_svg); }
BENCHMARK(BM_SvgWithModuleOpen)->Unit(benchmark::kMillisecond);

void BM_PdfWithModuleOpen(benchmark::State& state) { in_this_process(state, draw_pdf); }
BENCHMARK(BM_PdfWithModuleOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
