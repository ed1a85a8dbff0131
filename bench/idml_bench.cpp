// IDML import speed: a 36-page manual (one story threaded through a frame
// on every page, numbered headings with rules, body text, and a picture
// with its caption anchored every few paragraphs) read from its package
// and exported to PDF with a fresh composition cache, as opening a file
// and exporting it does. The aim is well under a second.
//
// Opening a package whose story holds many anchored text frames (each a
// caption of its own small story) costs time linear in their number. So
// does opening, as the user does, a package of many text frames on one
// spread, or of a chain of frames each anchored in the story of the one
// before, to the composed document with its overset warnings. The peak
// memory of opening 100,000 anchored frames with the command-line
// program, and of opening and saving them, each measured as a program of
// its own (--cli=PATH measures another build's program).
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_idml_bench
//   build-bench/bench/qw_idml_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/commands/registry.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/idml/import.hpp"
#include "qw/pdf/export.hpp"
#include "command_peak.hpp"
#include "zip_entries.hpp"

namespace {

using namespace qw;

constexpr int kPages = 36;
const std::string kPkg = "xmlns:idPkg=\"http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging\"";

std::string rect_path(double x0, double y0, double x1, double y1) {
  std::string points;
  for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}})
    points += "<PathPointType Anchor=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
  return "<Properties><PathGeometry><GeometryPathType PathOpen=\"false\"><PathPointArray>" + points +
         "</PathPointArray></GeometryPathType></PathGeometry></Properties>";
}

// A 2 × 2 RGB PNG, base64.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4oaEBRAwQCgAhLgRhHuBtwgAAAABJRU5ErkJggg==";

std::string manual() {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("mimetype", "application/vnd.adobe.indesign-idml-package");
  std::string listed = "<idPkg:Preferences src=\"Resources/Preferences.xml\"/><idPkg:Styles src=\"Resources/Styles.xml\"/>";
  entries.emplace_back("Resources/Preferences.xml",
                       "<idPkg:Preferences " + kPkg +
                           "><DocumentPreference PageWidth=\"612\" PageHeight=\"792\" FacingPages=\"false\"/>"
                           "</idPkg:Preferences>");
  entries.emplace_back(
      "Resources/Styles.xml",
      "<idPkg:Styles " + kPkg +
          "><RootParagraphStyleGroup Self=\"g\">"
          "<ParagraphStyle Self=\"ParagraphStyle/H1\" Name=\"H1\" PointSize=\"18\" BulletsAndNumberingListType="
          "\"NumberedList\" NumberingExpression=\"^1 \" RuleAbove=\"true\" RuleAboveLineWeight=\"2\"/>"
          "<ParagraphStyle Self=\"ParagraphStyle/H2\" Name=\"H2\" PointSize=\"13\" NumberingLevel=\"2\" "
          "NumberingExpression=\"^1.^2 \"><Properties><BasedOn type=\"object\">ParagraphStyle/H1</BasedOn>"
          "</Properties></ParagraphStyle>"
          "<ParagraphStyle Self=\"ParagraphStyle/Body\" Name=\"Body\" PointSize=\"10\" Justification="
          "\"LeftJustified\"/></RootParagraphStyleGroup></idPkg:Styles>");
  std::string body;
  int figure = 0;
  for (int i = 0; body.size() < kPages * 2600; ++i) {
    const char* style = i % 12 == 0 ? "H1" : i % 4 == 0 ? "H2" : "Body";
    body += std::string("<ParagraphStyleRange AppliedParagraphStyle=\"ParagraphStyle/") + style +
            "\"><CharacterStyleRange><Content>";
    body += style == std::string("Body") ? std::string(doc::kSampleBodyText) : "Section heading " + std::to_string(i);
    body += "</Content>";
    if (i % 9 == 5) {
      const std::string cap = "cap" + std::to_string(++figure);
      body += "<Group Self=\"grp" + std::to_string(figure) +
              "\" ItemTransform=\"1 0 0 1 0 0\"><AnchoredObjectSetting AnchoredPosition=\"AboveLine\"/>"
              "<Rectangle Self=\"pic" + std::to_string(figure) + "\">" + rect_path(0, 0, 200, 100) +
              "<Image ItemTransform=\"100 0 0 50 0 0\"><Properties><Contents><![CDATA[" + kPng +
              "]]></Contents><GraphicBounds Left=\"0\" Top=\"0\" Right=\"2\" Bottom=\"2\"/></Properties></Image>"
              "</Rectangle><TextFrame Self=\"f" + cap + "\" ParentStory=\"" + cap + "\">" +
              rect_path(0, 104, 200, 124) + "</TextFrame></Group>";
      entries.emplace_back("Stories/Story_" + cap + ".xml",
                           "<idPkg:Story " + kPkg + "><Story Self=\"" + cap +
                               "\"><ParagraphStyleRange><CharacterStyleRange PointSize=\"8\"><Content>Figure " +
                               std::to_string(figure) + "</Content></CharacterStyleRange></ParagraphStyleRange>"
                               "</Story></idPkg:Story>");
      listed += "<idPkg:Story src=\"Stories/Story_" + cap + ".xml\"/>";
    }
    body += "<Br/></CharacterStyleRange></ParagraphStyleRange>";
  }
  entries.emplace_back("Stories/Story_main.xml",
                       "<idPkg:Story " + kPkg + "><Story Self=\"main\">" + body + "</Story></idPkg:Story>");
  listed += "<idPkg:Story src=\"Stories/Story_main.xml\"/>";
  for (int p = 0; p < kPages; ++p) {
    const std::string id = std::to_string(p);
    const std::string prev = p == 0 ? "n" : "fr" + std::to_string(p - 1);
    const std::string next = p + 1 == kPages ? "n" : "fr" + std::to_string(p + 1);
    entries.emplace_back("Spreads/Spread_" + id + ".xml",
                         "<idPkg:Spread " + kPkg + "><Spread Self=\"sp" + id + "\"><Page Self=\"pg" + id +
                             "\" GeometricBounds=\"0 0 792 612\" ItemTransform=\"1 0 0 1 0 -396\"/>"
                             "<TextFrame Self=\"fr" + id + "\" ParentStory=\"main\" PreviousTextFrame=\"" + prev +
                             "\" NextTextFrame=\"" + next + "\">" + rect_path(54, -342, 558, 342) +
                             "</TextFrame></Spread></idPkg:Spread>");
    listed += "<idPkg:Spread src=\"Spreads/Spread_" + id + ".xml\"/>";
  }
  entries.emplace(entries.begin() + 1, "designmap.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document " + kPkg +
                      " DOMVersion=\"8.0\" Self=\"d\">" + listed + "</Document>");
  return bench::zip_entries(entries);
}

void BM_ImportAndExportManual(benchmark::State& state) {
  const std::string file = manual();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  std::size_t pages = 0;
  for (auto _ : state) {
    auto imported = idml::import_idml(bytes, {});
    if (!imported) {
      state.SkipWithError(imported.error().message.c_str());
      break;
    }
    compose::CompositionCacheRef cache = compose::make_composition_cache();
    auto pdf = pdf::export_pdf_guarded(imported->document, *cache, {});
    if (!pdf) {
      state.SkipWithError(pdf.error().display().c_str());
      break;
    }
    pages = pdf->pages;
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["package_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ImportAndExportManual)->Unit(benchmark::kMillisecond);

// One page whose frame shows a story with `frames` anchored text frames,
// each showing a caption story of its own.
std::string anchored_frames(int frames) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("mimetype", "application/vnd.adobe.indesign-idml-package");
  std::string listed;
  std::string body = "<ParagraphStyleRange><CharacterStyleRange>";
  std::string captions;
  for (int i = 0; i < frames; ++i) {
    const std::string n = std::to_string(i);
    body += "<Content>" + n + "</Content><TextFrame Self=\"f" + n + "\" ParentStory=\"c" + n +
            "\" ItemTransform=\"1 0 0 1 0 0\"/>";
    captions += "<Story Self=\"c" + n + "\"><Content>" + n + "</Content></Story>";
  }
  body += "</CharacterStyleRange></ParagraphStyleRange>";
  entries.emplace_back("Stories/Story_main.xml",
                       "<idPkg:Story " + kPkg + "><Story Self=\"main\">" + body + "</Story></idPkg:Story>");
  entries.emplace_back("Stories/Story_captions.xml", "<idPkg:Story " + kPkg + ">" + captions + "</idPkg:Story>");
  listed += "<idPkg:Story src=\"Stories/Story_main.xml\"/><idPkg:Story src=\"Stories/Story_captions.xml\"/>";
  entries.emplace_back("Spreads/Spread_0.xml",
                       "<idPkg:Spread " + kPkg + "><Spread Self=\"sp\"><Page Self=\"pg\" GeometricBounds=\"0 0 792 612\" "
                       "ItemTransform=\"1 0 0 1 0 -396\"/><TextFrame Self=\"fr\" ParentStory=\"main\">" +
                           rect_path(54, -342, 558, 342) + "</TextFrame></Spread></idPkg:Spread>");
  listed += "<idPkg:Spread src=\"Spreads/Spread_0.xml\"/>";
  entries.emplace(entries.begin() + 1, "designmap.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document " + kPkg +
                      " DOMVersion=\"8.0\" Self=\"d\">" + listed + "</Document>");
  return bench::zip_entries(entries);
}

void BM_OpenManyAnchoredFrames(benchmark::State& state) {
  const std::string file = anchored_frames(static_cast<int>(state.range(0)));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  for (auto _ : state) {
    auto imported = idml::import_idml(bytes, {});
    if (!imported) {
      state.SkipWithError(imported.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(imported);
  }
  state.counters["package_bytes"] = static_cast<double>(file.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenManyAnchoredFrames)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// One spread of `frames` small text frames in rows of a hundred, each
// showing a story of its own of a few words.
std::string frames_on_one_spread(int frames) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("mimetype", "application/vnd.adobe.indesign-idml-package");
  const int rows = (frames + 99) / 100;
  const double height = 30.0 * rows + 72;
  std::string stories, items;
  for (int i = 0; i < frames; ++i) {
    const std::string n = std::to_string(i);
    const double x = 36 + 60.0 * (i % 100), y = 36 + 30.0 * (i / 100) - height / 2;
    stories += "<Story Self=\"s" + n + "\"><ParagraphStyleRange><CharacterStyleRange PointSize=\"8\"><Content>Item " +
               n + "</Content></CharacterStyleRange></ParagraphStyleRange></Story>";
    items += "<TextFrame Self=\"f" + n + "\" ParentStory=\"s" + n + "\">" + rect_path(x, y, x + 56, y + 26) +
             "</TextFrame>";
  }
  entries.emplace_back("Stories/Story_all.xml", "<idPkg:Story " + kPkg + ">" + stories + "</idPkg:Story>");
  entries.emplace_back("Spreads/Spread_0.xml",
                       "<idPkg:Spread " + kPkg + "><Spread Self=\"sp\"><Page Self=\"pg\" GeometricBounds=\"0 0 " +
                           std::to_string(height) + " 6072\" ItemTransform=\"1 0 0 1 0 " + std::to_string(-height / 2) +
                           "\"/>" + items + "</Spread></idPkg:Spread>");
  entries.emplace(entries.begin() + 1, "designmap.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document " + kPkg +
                      " DOMVersion=\"8.0\" Self=\"d\"><idPkg:Story src=\"Stories/Story_all.xml\"/>"
                      "<idPkg:Spread src=\"Spreads/Spread_0.xml\"/></Document>");
  return bench::zip_entries(entries);
}

// A frame on the page whose story anchors the first of `frames` text
// frames; each of them shows a story that anchors the next.
std::string anchored_chain(int frames) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("mimetype", "application/vnd.adobe.indesign-idml-package");
  std::string stories;
  for (int i = 0; i <= frames; ++i) {
    const std::string n = std::to_string(i), next = std::to_string(i + 1);
    stories += "<Story Self=\"c" + n + "\"><ParagraphStyleRange><CharacterStyleRange><Content>" + n + "</Content>";
    if (i < frames)
      stories += "<TextFrame Self=\"f" + next + "\" ParentStory=\"c" + next + "\" ItemTransform=\"1 0 0 1 0 0\">" +
                 rect_path(0, 0, 40, 14) + "</TextFrame>";
    stories += "</CharacterStyleRange></ParagraphStyleRange></Story>";
  }
  entries.emplace_back("Stories/Story_all.xml", "<idPkg:Story " + kPkg + ">" + stories + "</idPkg:Story>");
  entries.emplace_back("Spreads/Spread_0.xml",
                       "<idPkg:Spread " + kPkg + "><Spread Self=\"sp\"><Page Self=\"pg\" GeometricBounds=\"0 0 792 612\" "
                       "ItemTransform=\"1 0 0 1 0 -396\"/><TextFrame Self=\"f0\" ParentStory=\"c0\">" +
                           rect_path(54, -342, 558, 342) + "</TextFrame></Spread></idPkg:Spread>");
  entries.emplace(entries.begin() + 1, "designmap.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document " + kPkg +
                      " DOMVersion=\"8.0\" Self=\"d\"><idPkg:Story src=\"Stories/Story_all.xml\"/>"
                      "<idPkg:Spread src=\"Spreads/Spread_0.xml\"/></Document>");
  return bench::zip_entries(entries);
}

// The open as the user runs it: the package read into a fresh engine's
// document and every story composed for the open's overset warnings.
void open_idml_to_composed(benchmark::State& state, const std::string& file) {
  const json::Value params = json::Value::object({{"base64", engine::encode_base64(std::string_view(file))}});
  std::size_t warnings = 0;
  for (auto _ : state) {
    engine::Engine engine = commands::make_engine();
    auto opened = engine::execute_command(engine, "file.openIdml", params);
    if (!opened) {
      state.SkipWithError(opened.error().display().c_str());
      break;
    }
    if (const json::Value* w = opened->find("warnings"); w && w->as_array()) warnings = w->as_array()->size();
    benchmark::DoNotOptimize(opened);
  }
  state.counters["package_bytes"] = static_cast<double>(file.size());
  state.counters["warnings"] = static_cast<double>(warnings);
  state.SetComplexityN(state.range(0));
}

// Argument: frames on the spread.
void BM_OpenFramesOnOneSpread(benchmark::State& state) {
  open_idml_to_composed(state, frames_on_one_spread(static_cast<int>(state.range(0))));
}
// 1,000, 3,000 and 10,000, fitted to a line.
void three_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
}
BENCHMARK(BM_OpenFramesOnOneSpread)->Apply(three_sizes);

// Argument: anchored frames in the chain.
void BM_OpenAnchoredChain(benchmark::State& state) {
  open_idml_to_composed(state, anchored_chain(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OpenAnchoredChain)->Apply(three_sizes);

// The command-line program to measure (--cli=PATH: another build's, for
// figures old and new side by side).
std::string g_cli = QW_CLI_PROGRAM;

// The peak memory of opening the package of 100,000 anchored text frames
// with "quirewright-cli script EMPTY --in FILE", and of opening it and
// saving it with "--save OUT" added, each a program of its own: a save
// that streams its document.json peaks no higher than the open; and of
// opening the package that save wrote, whose stories are read from their
// bytes. Argument: 0 opens, 1 opens and saves, 2 opens the saved package.
void BM_OpenThenSaveAnchoredFramesPeak(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qw-idml-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path in = folder / "anchored.idml", script = folder / "empty.qws",
                              out = folder / "anchored.quirewright";
  std::ofstream(in, std::ios::binary) << anchored_frames(100000);
  std::ofstream(script) << "";
  std::vector<std::string> command = {g_cli, "script", script.string(), "--in", in.string()};
  if (state.range(0) == 1) command.insert(command.end(), {"--save", out.string()});
  if (state.range(0) == 2) {
    command.insert(command.end(), {"--save", out.string()});
    if (!bench::command_peak_kib(command)) state.SkipWithError("the package was not saved");
    command = {g_cli, "script", script.string(), "--in", out.string()};
  }
  double peak_kib = 0;
  for (auto _ : state) {
    const std::optional<double> peak = bench::command_peak_kib(command);
    if (!peak) {
      state.SkipWithError("the command failed");
      break;
    }
    peak_kib = *peak;
  }
  state.counters["peak_MiB"] = peak_kib / 1024.0;
  std::error_code ignored;
  if (state.range(0) >= 1)
    state.counters["package_MiB"] = static_cast<double>(std::filesystem::file_size(out, ignored)) / 1048576.0;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_OpenThenSaveAnchoredFramesPeak)->Arg(0)->Arg(1)->Arg(2)->ArgName("save")->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return qw::bench::peak_benchmarks_main(argc, argv, g_cli); }
