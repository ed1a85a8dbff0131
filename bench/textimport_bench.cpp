// Reading long text files: a Word document and an RTF file of n paragraphs,
// each with a plain and a bold run, and writing such a story back as RTF.
// Readers append run by run, so the time grows with the file, not with its
// square.
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_textimport_bench
//   build-bench/bench/qw_textimport_bench
#include <benchmark/benchmark.h>

#include <string>

#include "qw/doc/document.hpp"
#include "qw/textimport/export.hpp"
#include "qw/textimport/import.hpp"
#include "zip_entries.hpp"

namespace {

using namespace qw;

std::string zip_one(const std::string& name, const std::string& data) { return bench::zip_entries({{name, data}}); }

std::string word_file(std::int64_t paragraphs) {
  std::string body;
  for (std::int64_t i = 0; i < paragraphs; ++i)
    body += "<w:p><w:r><w:t xml:space=\"preserve\">Paragraph " + std::to_string(i) +
            " with some text. </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold part</w:t></w:r></w:p>";
  return zip_one("word/document.xml",
                 "<w:document xmlns:w=\"w\"><w:body>" + body + "</w:body></w:document>");
}

std::string rtf_file(std::int64_t paragraphs) {
  std::string s = "{\\rtf1 ";
  for (std::int64_t i = 0; i < paragraphs; ++i)
    s += "Paragraph " + std::to_string(i) + " with some text. {\\b bold part}\\par\n";
  return s + "}";
}

void BM_ImportDocx(benchmark::State& state) {
  const std::string file = word_file(state.range(0));
  for (auto _ : state) {
    auto r = textimport::import_text_file("long.docx", textimport::as_bytes(file));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ImportDocx)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ImportRtf(benchmark::State& state) {
  const std::string file = rtf_file(state.range(0));
  for (auto _ : state) {
    auto r = textimport::import_text_file("long.rtf", textimport::as_bytes(file));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ImportRtf)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ExportRtf(benchmark::State& state) {
  const std::string file = rtf_file(state.range(0));
  const auto story = textimport::import_text_file("long.rtf", textimport::as_bytes(file))->story;
  const doc::Document document;
  for (auto _ : state) benchmark::DoNotOptimize(textimport::export_story_rtf(document, story));
}
BENCHMARK(BM_ExportRtf)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
