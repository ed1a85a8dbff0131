/*
 * Checks the sample document from its structure up to its pixels. Most tests read one shared,
 * constant document through sample(), so they depend on no order among themselves and cannot
 * change it for one another. The structural tests look at pages, styles, stories and swatches. The
 * picture tests compare drawn, decoded and rendered pixels with fixed values. The last test goes
 * through the engine's commands instead, opening the sample twice and checking the saved package
 * with external zip tools.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "qw/base/fnv.hpp"
#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/sample.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/decode.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::commands {
namespace {
namespace fs = std::filesystem;

// Built on the first call and kept for the rest of the run. A failed build is recorded against
// whichever test called first, and an empty document stands in for the result.
const doc::Document& sample() {
  static const doc::Document built = [] {
    auto d = build_sample_document();
    EXPECT_TRUE(d) << d.error().message;
    return d ? std::move(*d) : doc::Document{};
  }();
  return built;
}

// Returns the first match in the order of the story map, or null when no story starts so. The
// pointer leads into `d` and lives no longer than it.
const doc::Story* story_with_text_prefix(const doc::Document& d, std::string_view prefix) {
  for (const auto& [id, story] : d.stories)
    if (story->text.starts_with(prefix)) return &story.get();
  return nullptr;
}

TEST(SampleDocument, PagesParentsAndStyles) {
  const doc::Document& d = sample();
  EXPECT_EQ(d.title, "Quarterly \u2014 Spring Issue");
  EXPECT_EQ(doc::total_pages(d), 4u);
  EXPECT_EQ(d.spreads.size(), 3u);
  EXPECT_FALSE(d.spreads[0]->pages[0].parent.has_value());
  for (std::size_t s = 1; s < 3; ++s)
    for (const auto& page : d.spreads[s]->pages) EXPECT_TRUE(page.parent.has_value());
  EXPECT_EQ(d.parents[0]->items.size(), 4u);  // two rules, two folios
  EXPECT_EQ(d.footnote_options.para_style, "Footnote");
  for (std::string_view name : {"Ink Plum", "Sunset", "Paper Warm", "Dusk Gradient"})
    EXPECT_NE(doc::swatch_by_name(d, name), nullptr) << name;
  std::vector<std::string> names;
  for (const auto& s : d.styles->paragraph) names.push_back(s.name);
  // Stops the test on a short list, since `names.end() - 13` would otherwise point before its
  // beginning. Styles ahead of the last 13 are left open; those 13 must match in order.
  ASSERT_GE(names.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 13, names.end()),
            (std::vector<std::string>{"Body", "Footnote", "Body First", "Headline", "Deck", "Kicker", "Pull Quote",
                                      "Caption", "Table Head", "Table Body", "Folio", "Cover Title", "Cover Deck"}));
  ASSERT_GE(d.styles->character.size(), 2u);
  EXPECT_EQ(d.styles->character.back().name, "Accent");
}

// Only running text takes Body's first-line indent and justification:
// headings, captions, folios and cells start flush with their frame, and
// cells and decks are set ragged.
TEST(SampleDocument, DisplayStylesStartFlushAndCellsAndDecksAreRagged) {
  const doc::Document& d = sample();
  struct Case {
    const char* style;
    double first_line_indent;
    doc::Align align;
  } cases[] = {
      {"Body", 12, doc::Align::kLeftJustified},    {"Body First", 0, doc::Align::kLeftJustified},
      {"Table Head", 0, doc::Align::kLeft},        {"Table Body", 0, doc::Align::kLeft},
      {"Deck", 0, doc::Align::kLeft},              {"Cover Deck", 0, doc::Align::kLeft},
      {"Headline", 0, doc::Align::kLeft},          {"Cover Title", 0, doc::Align::kLeft},
      {"Pull Quote", 0, doc::Align::kLeft},        {"Kicker", 0, doc::Align::kLeftJustified},
      {"Caption", 0, doc::Align::kLeftJustified},  {"Folio", 0, doc::Align::kLeftJustified},
  };
  // Compares resolved values, so a style passes whether it sets a value itself or inherits it.
  // Kicker, Caption and Folio share Body's alignment but not its indent of 12, which is why the
  // two are checked separately.
  for (const Case& c : cases) {
    const doc::ResolvedParagraph r = doc::resolve_paragraph_style(*d.styles, c.style);
    EXPECT_EQ(r.para.first_line_indent, c.first_line_indent) << c.style;
    EXPECT_EQ(r.para.align, c.align) << c.style;
  }
}

TEST(SampleDocument, ArticleFlowsThroughTwoFramesWithItsFootnoteLast) {
  const doc::Document& d = sample();
  const doc::Story* article = story_with_text_prefix(d, "Every page begins as");
  ASSERT_NE(article, nullptr);
  std::string body(doc::kSampleBodyText);
  std::string expected = body + "\n" + body + "\n" + body;
  // Sizes count bytes: U+E00A takes three in UTF-8 (EE 80 8A). The assertion also guards the
  // `substr` calls below, which throw when the start lies past the end.
  ASSERT_EQ(article->text.size(), expected.size() + 3);  // and the footnote marker
  EXPECT_EQ(article->text.substr(0, expected.size()), expected);
  EXPECT_EQ(article->text.substr(expected.size()), "\xEE\x80\x8A");  // U+E00A, the note's reference
  ASSERT_EQ(article->extras->notes.size(), 1u);
  EXPECT_EQ(article->extras->notes[0]->text.paras.front().style, "Footnote");
  EXPECT_EQ(article->frames.size(), 2u);
  EXPECT_EQ(article->paras.front().style, "Body First");
  EXPECT_EQ(article->chars.front().format->style, "Accent");
  // The accented run covers exactly the opening words searched for above: "Every page begins as"
  // is 5+1+4+1+6+1+2 = 20 characters.
  EXPECT_EQ(article->chars.front().len, 20u);
  // The page-4 frame holds the first paragraph and the swatch table.
  const doc::Story* last = nullptr;
  for (const auto& [id, story] : d.stories)
    if (!story->extras->tables.empty()) last = &story.get();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->extras->tables.begin()->second->rows.size(), 5u);
}

TEST(SampleDocument, OnlyThePaperWarmChipHasAStroke) {
  const doc::Document& d = sample();
  int stroked = 0;
  for (const auto& item : d.spreads[2]->items)
    if (item->shape == doc::Shape::kOval && item->stroke->swatch != "[None]") {
      ++stroked;
      EXPECT_EQ(item->fill->swatch, "Paper Warm");
    }
  // Without this count the test would pass even if no oval had a stroke, because the check inside
  // the loop would not run.
  EXPECT_EQ(stroked, 1);
}

TEST(SampleDocument, SunCentreOfTheCoverPicture) {
  auto pixels = draw_sample_image(1400, 1812, 0);
  // Byte offset of row 761, column 952 at four bytes a pixel: (761 * 1400 + 952) * 4 = 4265408.
  // The bytes are compared as ints so that a failure prints numbers rather than characters.
  std::size_t at = (std::size_t{761} * 1400 + 952) * 4;
  EXPECT_EQ(std::vector<int>(pixels.begin() + at, pixels.begin() + at + 4), (std::vector<int>{255, 219, 140, 255}));
}

TEST(SampleDocument, PicturesAreTheDrawnLandscapesUnchanged) {
  // The pictures are drawn in bands of rows on several threads and written
  // by the fast PNG writer: their decoded pixels are the drawing's, whose
  // digests (FNV-1a, 64 bits) are those of the one-thread drawing.
  struct Case {
    std::string_view name;
    std::uint32_t w, h;
    float variant;
    std::uint64_t digest;
  };
  const doc::Document& d = sample();
  for (const Case c : {Case{"dusk-cover.png", 1400, 1812, 0, 0xa60996317a6c30f6},
                       Case{"hills.png", 1200, 760, 0.6f, 0x4442afd503531070}}) {
    const doc::Asset* asset = nullptr;
    for (const auto& [id, a] : d.assets)
      if (a->name == c.name) asset = &a.get();
    ASSERT_NE(asset, nullptr) << c.name;
    EXPECT_EQ(asset->pixels, (std::pair{c.w, c.h})) << c.name;
    auto image = images::decode_image_to_rgba(*asset->data);
    ASSERT_TRUE(image) << c.name;
    const std::vector<std::uint8_t> drawn = draw_sample_image(c.w, c.h, c.variant);
    // Compared inside EXPECT_TRUE, which keeps the buffers, about 10 MB for the cover, out of the
    // failure message. This check covers encoding and decoding; the digest below pins the drawing
    // itself.
    EXPECT_TRUE(image->pixels == drawn) << c.name;
    const std::uint64_t digest =
        fnv1a_64(std::string_view(reinterpret_cast<const char*>(drawn.data()), drawn.size()));
    EXPECT_EQ(digest, c.digest) << c.name;
  }
  // A second sample shares the bytes of the first's pictures.
  auto again = build_sample_document();
  ASSERT_TRUE(again);
  // Compares addresses, not contents. The lookup by id relies on both builds giving their assets
  // the same ids; `at` throws if one is absent.
  for (const auto& [id, a] : again->assets) EXPECT_EQ(a->data.ptr(), d.assets.at(id)->data.ptr()) << a->name;
}

TEST(SampleDocument, SunRendersOnTheCover) {
  const doc::Document& d = sample();
  auto renderer = render::create_page_renderer();
  auto pixmap = render::render_page_to_pixmap(*renderer, d, render::uncached_story_composer(), 0, false, 1.0, {});
  ASSERT_TRUE(pixmap);
  // The picture fills (-9, -9, 621, 801) at 0.45 and is centred: the sun's
  // centre (952, 761.04) in pixels lies at (419.4, 330.8) on the page.
  std::size_t at = (std::size_t{331} * pixmap->width + 419) * 4;
  // Across: 952 * 0.45 - 9 = 419.4. Down: the scaled picture is 1812 * 0.45 = 815.4 high in a
  // frame of 810, so centring lifts it by 2.7, and 761.04 * 0.45 - 9 - 2.7 is about 330.8.
  EXPECT_EQ(std::vector<int>(pixmap->pixels.begin() + at, pixmap->pixels.begin() + at + 4),
            (std::vector<int>{255, 219, 140, 255}));
}

TEST(SampleDocument, NewSampleOpensSeparateDocumentsAndSavesAValidPackage) {
  engine::CommandTable table(file_commands());
  engine::Engine e = engine::create_engine(table);
  auto first = engine::execute_command(e, "file.newSample", json::Value::empty_object());
  auto second = engine::execute_command(e, "file.newSample", json::Value::empty_object());
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)["index"].get_u64(), 0u);
  EXPECT_EQ((*second)["index"].get_u64(), 1u);

  // The process id keeps test runs that overlap in time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("qw_sample_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "sample.quirewright").string();
  auto saved = engine::execute_command(e, "file.save", json::Value::object({{"path", path}}));
  ASSERT_TRUE(saved) << saved.error().display();
  // Needs `zipinfo` and `unzip` on the machine, as a missing tool gives a non-zero status too.
  // These are expectations, not assertions, so a failure here still lets control reach the removal
  // of the directory.
  EXPECT_EQ(std::system(("zipinfo -v '" + path + "' > /dev/null").c_str()), 0);
  EXPECT_EQ(std::system(("unzip -tq '" + path + "' > /dev/null").c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands
