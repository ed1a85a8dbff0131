// PDF export speed: 100 Letter pages, each with a column of text of one
// story running through all of them and a placed image (ten images, each
// placed ten times), exported with a warm composition cache. The budget is
// 20 ms a page. Also: page transitions appended to a file of 10,000 pages
// (objects found through the cross-reference table, not by searching), and
// the PDF/X-4 check of the 100-page export.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/pdf/update.hpp"

namespace {

using namespace qw;

// Times exporting, updating and checking PDF files in memory. The export and the check both start
// from the document of make_document, while the transitions benchmark writes its own file of empty
// pages. Setup is done before each timed loop, and the iterations all work on the same unchanged
// input. kPages sets the number of pages, the length of the text and the export's page counters
// together, so a change to it keeps them in step.
constexpr std::size_t kPages = 100;

doc::Document make_document() {
  doc::NewDocumentOptions o;
  o.pages = kPages;
  // The loop below uses the page number as the spread number, which needs every page on a spread
  // of its own.
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text;
  while (text.size() < kPages * 2200) {
    if (!text.empty()) text += '\n';
    text += doc::kSampleBodyText;
  }
  // One counter numbers images and items alike, so none of them share an id: images take 100001 to
  // 100010, then page 0 takes 100011 for its text frame and 100012 for its picture.
  std::uint64_t next = 100000;
  doc::Story story = doc::new_story_with_text(1, text, {});
  std::vector<doc::AssetId> assets;
  for (int i = 0; i < 10; ++i) {
    images::Pixmap p{240, 160, images::PixelBytes(240 * 160 * 4, 0)};
    for (std::size_t k = 0; k < 240 * 160; ++k) {
      // The casts keep the low eight bits, so colours wrap: in image 0, pixel 100 has red 300 -
      // 256 = 44. The factor i + 3 and the blue value make each of the ten images different.
      p.pixels[k * 4] = static_cast<std::uint8_t>(k * (i + 3));
      p.pixels[k * 4 + 1] = static_cast<std::uint8_t>(k / 240 * 2);
      p.pixels[k * 4 + 2] = static_cast<std::uint8_t>(40 * i);
      p.pixels[k * 4 + 3] = 255;
    }
    doc::Asset a;
    a.id = ++next;
    a.name = "picture-" + std::to_string(i) + ".png";
    a.mime = "image/png";
    a.data = doc::AssetBytes(images::encode_pixmap_png(p).value());
    d.assets[a.id] = doc::AssetRef(a);
    assets.push_back(a.id);
  }
  for (std::size_t page = 0; page < kPages; ++page) {
    auto& items = d.spreads.at(page).mut().items;
    doc::Item frame = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({36, 36}, {576, 540}));
    doc::TextFrame tf;
    tf.story = StoryId(1);
    tf.options = doc::default_text_frame_options();
    frame.content.value = tf;
    items.push_back(doc::ItemRef(std::move(frame)));
    // Here next is still the text frame's id; the picture below advances it, so this line must
    // come first. Pushing in page order also sets the order in which the story runs through its
    // frames.
    story.frames.push_back(next);
    doc::Item picture = doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                                      geom::make_rect_path({36, 560}, {396, 800}));
    doc::Graphic g;
    g.asset = assets[page % assets.size()];
    g.size = {240, 160};
    // Fits the picture to its frame exactly: 240 × 1.5 = 360 reaches from 36 to 396, and 160 × 1.5
    // = 240 from 560 to 800.
    g.xf = Transform{1.5, 0, 0, 1.5, 36, 560};
    picture.content.value = g;
    items.push_back(doc::ItemRef(std::move(picture)));
  }
  // Stored only now because the loop above was still adding frames to it.
  d.stories[StoryId(1)] = doc::StoryRef(std::move(story));
  return d;
}

void BM_ExportHundredPagesOfTextAndImages(benchmark::State& state) {
  const doc::Document d = make_document();
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  (void)compose::compose_story_cached(*cache, d, StoryId(1));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = pdf::export_pdf_guarded(d, *cache, {});
    // SkipWithError does not leave the loop, so the else is what keeps a failed result from being
    // read.
    if (!r) state.SkipWithError(r.error().display().c_str());
    else bytes = r->bytes.size();
    benchmark::DoNotOptimize(r);
  }
  // Seconds per page, shown as a time by the counter's inversion.
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pages"] = static_cast<double>(kPages);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportHundredPagesOfTextAndImages)->Unit(benchmark::kMillisecond);

void BM_TransitionsOnTenThousandPages(benchmark::State& state) {
  constexpr std::size_t kMany = 10000;
  pdf::PdfWriter writer;
  for (std::size_t i = 0; i < kMany; ++i) writer.end_page(writer.begin_page({}));
  const pdf::ByteVec file = writer.finish().value();
  doc::PageTransition fade;
  fade.kind = doc::TransitionKind::kFade;
  const std::vector<std::optional<doc::PageTransition>> transitions(kMany, fade);
  for (auto _ : state) {
    // The input file is const, so every iteration updates the original and the updates do not pile
    // up.
    auto out = pdf::add_page_transitions(file, transitions);
    if (!out) state.SkipWithError("no update");
    benchmark::DoNotOptimize(out);
  }
  state.counters["pages"] = static_cast<double>(kMany);
}
BENCHMARK(BM_TransitionsOnTenThousandPages)->Unit(benchmark::kMillisecond);

void BM_CheckHundredPageX4Export(benchmark::State& state) {
  const doc::Document d = make_document();
  // Left cold, unlike in the export benchmark, because the export here is setup and only the check
  // is timed.
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  pdf::PdfOptions o;
  o.standard = pdf::PdfStandard::kX4;
  const auto r = pdf::export_pdf_guarded(d, *cache, o);
  if (!r) {
    state.SkipWithError(r.error().display().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(pdf::check_pdfx4(r->bytes));
  state.counters["file_bytes"] = static_cast<double>(r->bytes.size());
}
BENCHMARK(BM_CheckHundredPageX4Export)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
