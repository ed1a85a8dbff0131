// The placeholder upkeep that runs after every edit: a keystroke into a
// template with 200 text placeholders (typing in front of them, so each
// is found again), the upkeep alone on that template, and the upkeep on a
// document without placeholders, which must cost nothing. Also the merge
// of one-page records at 1,000, 10,000 and 100,000 records, and the heap a
// merged document of an eleven-frame template keeps for each of its items,
// and the merge of 1,000, 10,000 and 100,000 records exported to PDF, as a
// user merges and then exports the merged document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/commands/datamerge/testing/eleven_frame_template.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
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

}  // namespace

BENCHMARK_MAIN();
