// The placeholder upkeep that runs after every edit: a keystroke into a
// template with 200 text placeholders (typing in front of them, so each
// is found again), the upkeep alone on that template, and the upkeep on a
// document without placeholders, which must cost nothing. Also the merge
// of one-page records at 1,000, 10,000 and 100,000 records, and the heap a
// merged document of an eleven-frame template keeps for each of its items,
// and the merge of 1,000, 10,000 and 100,000 records exported to PDF, as a
// user merges and then exports the merged document. Last, the peak memory
// of the command-line program merging a letter template made as a user
// makes it, alone and with its PDF export (--cli=PATH measures another
// build's program).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/commands/datamerge/testing/eleven_frame_template.hpp"
#include "qw/commands/datamerge/testing/user_made_letter.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"
#include "command_peak.hpp"
#include "counted_heap.hpp"
#include "keystroke.hpp"

namespace {

using namespace qw;
using bench::g_counting;
using bench::g_live;
using bench::g_peak;

// A one-page template whose story holds `count` markers, each bound to a
// text placeholder; returns the story id through `story`.
doc::Document template_with_placeholders(int count, StoryId& story) {
  doc::Document d = doc::new_document({});
  std::string text = "Letter\n";
  for (int i = 0; i < count; ++i) text += fmt::format("Field {}: <<F{}>>\n", i, i);
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {36, 36}, {576, 756}, d.layers.front().id,
                                                text, doc::default_para_format());
  story = made->second;
  doc::DataSource source;
  source.id = ++d.next_id;
  source.name = "people.csv";
  for (int i = 0; i < count; ++i) source.fields.push_back({fmt::format("F{}", i), doc::DataFieldKind::kText});
  d.data_merge.sources.push_back(source);
  const std::string& t = d.stories.at(story)->text;
  for (int i = 0; i < count; ++i) {
    const std::string marker = fmt::format("<<F{}>>", i);
    const std::size_t at = t.find(marker);
    doc::Placeholder p{++d.next_id, source.id, fmt::format("F{}", i), doc::PlaceholderRole::kText, {}};
    p.anchor.value = doc::PlaceholderAnchor::Text{story, at, at + marker.size()};
    d.data_merge.placeholders.push_back(std::move(p));
  }
  return d;
}

void BM_KeystrokeInTemplateWith200Placeholders(benchmark::State& state) {
  StoryId story;
  engine::Engine engine = commands::make_engine();
  engine::add_document_slot(engine, engine::make_document_slot(template_with_placeholders(200, story), std::nullopt));
  bench::time_typed_character(state, engine,
                              json::Value::object({{"story", story.value}, {"anchor", 3}, {"focus", 3}}));
  if (engine.slots[0].document->data_merge.placeholders.size() != 200) state.SkipWithError("placeholders lost");
}
BENCHMARK(BM_KeystrokeInTemplateWith200Placeholders)->Unit(benchmark::kMillisecond);

void BM_ReconcileAfterTypingIn200Placeholders(benchmark::State& state) {
  StoryId story;
  doc::Document d = template_with_placeholders(200, story);
  doc::insert_text_at(d.stories.at(story).mut(), 3, "x");  // every range is now one byte off
  for (auto _ : state) {
    doc::Document copy = d;
    commands::reconcile_merge_placeholders(copy);
    benchmark::DoNotOptimize(copy.data_merge.placeholders.data());
  }
}
BENCHMARK(BM_ReconcileAfterTypingIn200Placeholders)->Unit(benchmark::kMicrosecond);

void BM_ReconcileWithoutPlaceholders(benchmark::State& state) {
  StoryId story;
  doc::Document d = template_with_placeholders(0, story);
  for (auto _ : state) {
    commands::reconcile_merge_placeholders(d);
    benchmark::DoNotOptimize(d.data_merge.placeholders.data());
  }
}
BENCHMARK(BM_ReconcileWithoutPlaceholders);

// A merge of one-page records, each filling three text placeholders of the
// template's frame: its time grows with the records, not their square.
// Argument: records.
// The merge's parameters: `records` rows of three fields.
json::Value one_page_records(std::size_t records) {
  std::string csv = "F0,F1,F2\n";
  for (std::size_t i = 0; i < records; ++i) csv += fmt::format("Name {},Street {},{}\n", i, i, 10000 + i);
  return json::Value::object({{"csv", csv}});
}

// A fresh engine with the template open and active.
std::unique_ptr<engine::Engine> engine_with(const doc::Document& templ) {
  auto engine = std::make_unique<engine::Engine>(commands::make_engine());
  engine::activate_document_slot(*engine,
                                 engine::add_document_slot(*engine, engine::make_document_slot(templ, std::nullopt)));
  return engine;
}

void BM_MergeOneRecordPerPage(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  StoryId story;
  const doc::Document templ = template_with_placeholders(3, story);
  const json::Value params = one_page_records(records);
  std::uint64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = engine_with(templ);
    state.ResumeTiming();
    auto merged = engine::execute_command(*engine, "data.merge", params);
    if (!merged) state.SkipWithError(merged.error().display().c_str());
    else pages = merged->find("pages")->get_u64().value_or(0);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  if (pages != records) state.SkipWithError("a page a record expected");
  state.counters["records"] = static_cast<double>(records);
}
// 1,000, 10,000 and 100,000 records, each size merged once a run.
void record_counts(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}
BENCHMARK(BM_MergeOneRecordPerPage)->Apply(record_counts)->Repetitions(3);

// The merge of one-page records (as above) and the merged document's
// export to a PDF file: both grow with the records, not faster. The
// highest heap of the merge alone and of the merge and export together
// are given against the CSV's bytes. Argument: records.
void BM_MergeThenExportPdf(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  StoryId story;
  const doc::Document templ = template_with_placeholders(3, story);
  const json::Value params = one_page_records(records);
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / fmt::format("qw-merge-bench-{}.pdf", ::getpid());
  const json::Value export_params = json::Value::object({{"path", out.string()}});
  std::int64_t merge_peak = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = engine_with(templ);
    state.ResumeTiming();
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    auto merged = engine::execute_command(*engine, "data.merge", params);
    merge_peak = g_peak.load();
    if (!merged) {
      g_counting = false;
      state.SkipWithError(merged.error().display().c_str());
      break;
    }
    engine::activate_document_slot(*engine, engine->slots.size() - 1);
    auto exported = engine::execute_command(*engine, "file.exportPdf", export_params);
    g_counting = false;
    peak = g_peak.load();
    if (!exported) {
      state.SkipWithError(exported.error().display().c_str());
      break;
    }
    state.PauseTiming();
    g_counting = true;
    engine.reset();
    g_counting = false;
    state.ResumeTiming();
  }
  const double csv_bytes = static_cast<double>(params.find("csv")->get_string().value_or("").size());
  state.counters["csv_bytes"] = csv_bytes;
  state.counters["merge_peak_MiB"] = static_cast<double>(merge_peak) / 1048576.0;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1048576.0;
  state.counters["peak_per_csv"] = static_cast<double>(peak) / csv_bytes;
  std::error_code ignored;
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(out, ignored));
  std::filesystem::remove(out, ignored);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeThenExportPdf)->Apply(record_counts)->Complexity(benchmark::oN);

// The heap the merged document keeps for each of its page items once the
// merge is done (the merged document held open, the template beside it),
// and the highest heap during the merge, per item. Argument: records, each
// a page of eleven items; about 14 bytes of CSV a record.
void BM_MergedDocumentBytesPerItem(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  const doc::Document templ = commands::datamerge::testing::eleven_frame_template();
  const std::string csv = commands::datamerge::testing::eleven_frame_records(records);
  const json::Value params = json::Value::object({{"csv", csv}});
  std::int64_t kept = 0, peak = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<engine::Engine>(commands::make_engine());
    engine::activate_document_slot(*engine,
                                   engine::add_document_slot(*engine, engine::make_document_slot(templ, std::nullopt)));
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    auto merged = engine::execute_command(*engine, "data.merge", params);
    g_counting = false;
    if (!merged) state.SkipWithError(merged.error().display().c_str());
    kept = g_live.load();
    peak = g_peak.load();
    g_counting = true;
    engine.reset();
    g_counting = false;
  }
  const double items = static_cast<double>(records * 11);
  state.counters["bytes_per_item"] = static_cast<double>(kept) / items;
  state.counters["peak_bytes_per_item"] = static_cast<double>(peak) / items;
  state.counters["kept_MiB"] = static_cast<double>(kept) / 1048576.0;
  state.counters["csv_bytes"] = static_cast<double>(csv.size());
  state.counters["kept_per_csv"] = static_cast<double>(kept) / static_cast<double>(csv.size());
  state.counters["peak_per_csv"] = static_cast<double>(peak) / static_cast<double>(csv.size());
}
BENCHMARK(BM_MergedDocumentBytesPerItem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The command-line program to measure (--cli=PATH: another build's, for
// figures old and new side by side).
std::string g_cli = QW_CLI_PROGRAM;

// The peak memory of "quirewright-cli script" making the letter template
// as a user makes it (ten text frames with a field each put in by Insert
// Field, paragraph styles, a placed logo; the data source selected first,
// so every step's undo snapshot holds it), then merging `records` records
// into it and, with export 1, exporting the merged document to PDF: a
// program of its own each time, its peak against the CSV's bytes.
// Arguments: records, export.
void BM_MergeUserMadeLetterPeak(benchmark::State& state) {
  namespace letter = commands::datamerge::testing;
  const auto records = static_cast<std::size_t>(state.range(0));
  const bool pdf = state.range(1) == 1;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / fmt::format("qw-merge-letter-{}", ::getpid());
  std::filesystem::create_directories(folder);
  const std::filesystem::path csv = folder / "people.csv", logo = folder / "logo.png", script = folder / "merge.qws",
                              out = folder / "merged.pdf";
  const std::string records_text = letter::letter_records(records);
  std::ofstream(csv, std::ios::binary) << records_text;
  images::Pixmap picture{64, 64, images::PixelBytes(64 * 64 * 4, 255)};
  for (std::size_t k = 0; k < 64 * 64; ++k) picture.pixels[k * 4] = static_cast<std::uint8_t>(k * 5);
  const std::vector<std::uint8_t> png = images::encode_pixmap_png(picture).value_or(std::vector<std::uint8_t>{});
  std::ofstream(logo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  std::string steps = letter::letter_script(
      letter::user_made_letter_steps(json::Value::object({{"path", csv.string()}}), logo.string()));
  steps += "data.merge {}\n";
  // The program starts with an untitled document: the template is the
  // second, the merged document the third.
  if (pdf) steps += fmt::format("file.activate {{\"index\": 2}}\nfile.exportPdf {{\"path\": \"{}\"}}\n", out.string());
  std::ofstream(script) << steps;
  double peak_kib = 0;
  for (auto _ : state) {
    const std::optional<double> peak = bench::command_peak_kib({g_cli, "script", script.string()});
    if (!peak) {
      state.SkipWithError("the command failed");
      break;
    }
    peak_kib = *peak;
  }
  const double csv_bytes = static_cast<double>(records_text.size());
  state.counters["csv_MiB"] = csv_bytes / 1048576.0;
  state.counters["peak_MiB"] = peak_kib / 1024.0;
  state.counters["peak_per_csv"] = peak_kib * 1024.0 / csv_bytes;
  std::error_code ignored;
  if (pdf) state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(out, ignored)) / 1048576.0;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MergeUserMadeLetterPeak)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"records", "export"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qw::bench::peak_benchmarks_main(argc, argv, g_cli); }
