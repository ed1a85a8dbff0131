// What other readers of an exported package go by where they do not compose
// it themselves: an embedded picture's resolution, stated in the picture
// too; a table row as tall as the page shows it; a font's own PostScript
// name and whether it is installed. Read back by our own importer.
#include <gtest/gtest.h>

#include <regex>

#include "idml_test_support.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/testing/test_doc.hpp"
#include "qw/idml/import.hpp"
#include "qw/images/placed.hpp"
#include "qw/package/package.hpp"

namespace qw::idml {
namespace {

std::string entry(const std::vector<testing::ZipEntry>& entries, std::string_view prefix) {
  std::string out;
  for (const testing::ZipEntry& e : entries)
    if (e.name.starts_with(prefix)) out += e.content;
  return out;
}

std::string attr(const std::string& xml, const std::string& element, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<" + element + "[^>]* " + name + "=\"([^\"]*)\""))) return {};
  return m[1];
}

TEST(IdmlExportReaders, PicturesRowsAndFontsAsAnotherReaderNeedsThem) {
  doc::testing::TestDoc t(1);
  // A 40 × 20 pixel picture of 20 × 10 points (144 ppi), placed at half
  // its size (288 ppi on the page).
  images::Pixmap pixels{40, 20, images::PixelBytes(40 * 20 * 4, 128)};
  const std::vector<std::uint8_t> png = images::encode_pixmap_png(pixels).value();
  doc::Asset& asset = t.d.assets[t.asset("pic.png", "image/png", png)].mut();
  asset.pixels = std::pair{40u, 20u};
  t.graphic(0, {36, 36, 46, 41}, asset.id, Transform{0.5, 0, 0, 0.5, 36, 36}, 20, 10);
  // A table whose row grows with its text past its stored 3 points, in an
  // installed face, and a paragraph in a face that is not installed.
  doc::Story& story = t.text_frame(0, {36, 100, 400, 400}, "Before\nMissing face");
  story.paras.resize(2);
  story.paras.edit(0).chars.font_family = "DejaVu Sans";
  story.paras.edit(0).chars.font_style = "Book";
  story.paras.edit(1).chars.font_family = "No Such Family";
  doc::ParaFormat cell_format = story.paras[0];
  cell_format.chars.size = 18;
  doc::insert_table_into_story(story, story.text.find('\n'),
                               doc::table_from_text(70, {{"Tall cell text"}}, cell_format, doc::default_char_format(), 200));
  ++story.rev;
  ASSERT_EQ(story.extras->tables.begin()->second->rows.front().height, 3);

  auto bytes = export_idml(t.d, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const std::vector<testing::ZipEntry> entries = testing::read_zip(*bytes);

  const std::string spread = entry(entries, "Spreads/");
  EXPECT_EQ(attr(spread, "Image", "ActualPpi"), "144 144");
  EXPECT_EQ(attr(spread, "Image", "EffectivePpi"), "288 288");
  std::smatch contents;
  ASSERT_TRUE(std::regex_search(spread, contents, std::regex(R"(<Contents><!\[CDATA\[([^\]]*)\]\]>)")));
  const std::vector<std::uint8_t> embedded = package::decode_base64_lenient(contents[1].str());
  const std::string text(embedded.begin(), embedded.end());
  const std::size_t phys = text.find("pHYs");
  ASSERT_NE(phys, std::string::npos) << "the embedded picture states its resolution";
  auto get32 = [&](std::size_t at) {
    return std::uint32_t{embedded[at]} << 24 | std::uint32_t{embedded[at + 1]} << 16 |
           std::uint32_t{embedded[at + 2]} << 8 | embedded[at + 3];
  };
  EXPECT_EQ(get32(phys + 4), 5669u) << "144 ppi in pixels per metre";
  EXPECT_EQ(get32(phys + 8), 5669u);
  EXPECT_EQ(embedded[phys + 12], 1);
  EXPECT_LT(phys, text.find("IDAT"));

  const std::string stories = entry(entries, "Stories/");
  const double row = std::stod(attr(stories, "Row", "MinimumHeight"));
  EXPECT_GT(row, 18) << "as tall as its 18-point line";
  EXPECT_EQ(attr(stories, "Row", "SingleRowHeight"), attr(stories, "Row", "MinimumHeight"));

  const std::string fonts = entry(entries, "Resources/Fonts.xml");
  std::smatch dejavu, missing;
  ASSERT_TRUE(std::regex_search(fonts, dejavu, std::regex(R"(<Font [^>]*Name="DejaVu Sans Book"[^>]*>)"))) << fonts;
  EXPECT_NE(dejavu.str().find(R"(PostScriptName="$ID/DejaVuSans")"), std::string::npos) << dejavu.str();
  EXPECT_NE(dejavu.str().find(R"(Status="Installed")"), std::string::npos) << dejavu.str();
  ASSERT_TRUE(std::regex_search(fonts, missing, std::regex(R"(<Font [^>]*FontFamily="No Such Family"[^>]*>)")))
      << fonts;
  EXPECT_NE(missing.str().find(R"(Status="NotAvailable")"), std::string::npos) << missing.str();

  // Our own importer: the picture at its size and pixels, the row as tall.
  auto back = import_idml(*bytes, {});
  ASSERT_TRUE(back) << back.error().display();
  const doc::Document& r = back->document;
  const doc::Graphic* graphic = nullptr;
  for (const doc::ItemRef& item : r.spreads.front()->items)
    if (item->content.graphic()) graphic = item->content.graphic();
  ASSERT_TRUE(graphic);
  EXPECT_NEAR(graphic->size.width, 20, 1e-6);
  EXPECT_NEAR(graphic->xf.a, 0.5, 1e-6);
  ASSERT_TRUE(r.assets.at(graphic->asset)->pixels);
  EXPECT_EQ(*r.assets.at(graphic->asset)->pixels, (std::pair{40u, 20u}));
  const doc::Table* table = nullptr;
  for (const auto& [id, s] : r.stories)
    for (const auto& [tid, tb] : s->extras->tables) table = &*tb;
  ASSERT_TRUE(table);
  EXPECT_NEAR(table->rows.front().height, row, 1e-6);
}

// The rows' heights come from the composition the other readers of the
// document share: the export with the engine's cache writes the package
// the export alone writes and leaves the story composed there, for the
// check after it, where it composed every cell of the table again.
TEST(IdmlExportReaders, RowHeightsComeFromTheSharedComposition) {
  doc::testing::TestDoc t(1);
  doc::Story& story = t.text_frame(0, {36, 100, 400, 400}, "Before\nAfter");
  doc::ParaFormat cell_format = story.paras[0];
  cell_format.chars.size = 18;
  doc::insert_table_into_story(story, story.text.find('\n'),
                               doc::table_from_text(70, {{"Tall cell text", "b"}}, cell_format, doc::default_char_format(), 200));
  ++story.rev;
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  auto shared = export_idml(t.d, true, cache.get());
  ASSERT_TRUE(shared) << shared.error().message;
  auto alone = export_idml(t.d, true);
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_EQ(*shared, *alone);
  std::lock_guard guard(cache->stories_lock);
  EXPECT_TRUE(cache->stories.contains(compose::StoryMapKey{story.id, std::nullopt}));
}

}  // namespace
}  // namespace qw::idml
