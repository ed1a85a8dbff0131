// "file.exportPdf": the page selection, the option readers, the row and the
// command's output to a file or into its result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/rasterize.hpp"
#include "qw/compose/cache_release.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/base/testing/tools.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"
#include "qw/pdf/export.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::commands {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

std::string pages_result(std::string_view pages_json, std::uint64_t n = 6) {
  const json::Value params = parse(fmt::format("{{\"pages\": {}}}", pages_json));
  auto r = parse_pages_param("file.exportPdf", qw::engine::DeclaredView(params), n);
  if (!r) return r.error().display();
  if (!*r) return "all";
  std::string out = "[";
  for (std::uint64_t p : **r) out += (out.size() > 1 ? "," : "") + std::to_string(p);
  return out + "]";
}

TEST(PageSelection, ReadsNumbersRangesAndArrays) {
  struct Case {
    const char* pages;
    const char* expected;
  };
  const Case cases[] = {
      {"null", "all"},
      {"\"\"", "[0,1,2,3,4,5]"},
      {"\"   \"", "[0,1,2,3,4,5]"},
      {"\"ALL\"", "[0,1,2,3,4,5]"},
      {"\"1-3,5\"", "[0,1,2,4]"},
      {"\"5,1-3\"", "[4,0,1,2]"},
      {"\"2-4,3\"", "[1,2,3]"},
      {"\"-2\"", "[0,1]"},
      {"\"4-\"", "[3,4,5]"},
      {"\"-\"", "[0,1,2,3,4,5]"},
      {"\"2 - 3\"", "[1,2]"},
      {"\"+2\"", "[1]"},
      {"\"3-2\"", "invalid parameters for `file.exportPdf`: bad page range `3-2`"},
      {"\"0-2\"", "invalid parameters for `file.exportPdf`: bad page range `0-2`"},
      {"\"1,x\"", "invalid parameters for `file.exportPdf`: bad page range `1,x`"},
      {"\"1-2-3\"", "invalid parameters for `file.exportPdf`: bad page range `1-2-3`"},
      {"\"5-9\"", "invalid parameters for `file.exportPdf`: page 7 does not exist"},
      {"\"9\"", "invalid parameters for `file.exportPdf`: page 9 does not exist"},
      {"\",\"", "[]"},
      {"[3, 1, 3]", "[2,0,2]"},
      {"[]", "[]"},
      {"3", "[2]"},
      {"0", "invalid parameters for `file.exportPdf`: bad page 0"},
      {"7", "invalid parameters for `file.exportPdf`: bad page 7"},
      {"-1", "invalid parameters for `file.exportPdf`: bad page -1"},
      {"2.5", "invalid parameters for `file.exportPdf`: bad page 2.5"},
      {"2.0", "invalid parameters for `file.exportPdf`: bad page 2.0"},
      {"[0]", "invalid parameters for `file.exportPdf`: bad page 0"},
      {"[\"2\"]", "invalid parameters for `file.exportPdf`: bad page \"2\""},
      {"true", "invalid parameters for `file.exportPdf`: bad `pages`: true"},
      {"{\"a\": 1}", "invalid parameters for `file.exportPdf`: bad `pages`: {\"a\":1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(pages_result(c.pages), c.expected) << c.pages;
}

TEST(PdfOptions, StandardsMarksAndLenientKeys) {
  EXPECT_EQ(parse_pdf_standard("PDF/X-4"), pdf::PdfStandard::kX4);
  EXPECT_EQ(parse_pdf_standard("pdf x4"), pdf::PdfStandard::kX4);
  EXPECT_EQ(parse_pdf_standard("pdf-x4:2010"), pdf::PdfStandard::kX4);
  EXPECT_EQ(parse_pdf_standard("PDF/A-2b"), pdf::PdfStandard::kA2b);
  EXPECT_EQ(parse_pdf_standard(""), pdf::PdfStandard::kNone);
  EXPECT_EQ(parse_pdf_standard("x3"), std::nullopt);
  EXPECT_EQ(parse_pdf_standard("pdfx3"), std::nullopt);
  // The words `describe` offers for the standard are taken, the names of
  // PDF/X-4 and PDF/A-2b among them; they are examples, not an enumeration,
  // since "PDF/X-4" is taken too.
  const auto rows = export_commands();
  const auto row = std::ranges::find(rows, std::string_view("file.exportPdf"), &engine::CommandDescriptor::id);
  ASSERT_NE(row, rows.end());
  const json::Value schema = engine::declared_params_schema(*row->declared);
  const json::Array* words = schema["properties"]["standard"]["examples"].as_array();
  EXPECT_EQ(schema["properties"]["standard"]["enum"].as_array(), nullptr);
  ASSERT_NE(words, nullptr);
  std::map<std::string, pdf::PdfStandard> listed;
  for (const json::Value& w : *words) {
    const std::optional<pdf::PdfStandard> taken = parse_pdf_standard(*w.as_string());
    ASSERT_TRUE(taken) << *w.as_string();
    listed[*w.as_string()] = *taken;
  }
  using S = pdf::PdfStandard;
  EXPECT_EQ(listed, (std::map<std::string, S>{{"none", S::kNone},
                                              {"x4", S::kX4},
                                              {"pdfx4", S::kX4},
                                              {"pdfx42008", S::kX4},
                                              {"pdfx42010", S::kX4},
                                              {"a2b", S::kA2b},
                                              {"pdfa2b", S::kA2b}}));
  auto bad = parse_pdf_options(qw::engine::DeclaredView(parse(R"({"standard": "x3"})")), 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "invalid parameters for `file.exportPdf`: unknown standard `x3` (none, x4, a2b)");

  auto crop = parse_pdf_options(qw::engine::DeclaredView(parse(R"({"marks": {"crop": true}, "bleed": 1, "spreads": true, "title": 5})")), 1);
  ASSERT_TRUE(crop);
  EXPECT_TRUE(crop->crop_marks);
  EXPECT_FALSE(crop->bleed_marks);
  EXPECT_FALSE(crop->page_info);
  EXPECT_EQ(crop->mark_weight, 0.25);
  EXPECT_EQ(crop->mark_offset, 6.0);
  EXPECT_FALSE(crop->bleed) << "a number is not true";
  EXPECT_TRUE(crop->spreads);
  EXPECT_FALSE(crop->title) << "a title of the wrong type is absent";

  auto all = parse_pdf_options(qw::engine::DeclaredView(parse(R"({"marks": true})")), 1);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->crop_marks && all->bleed_marks && all->page_info);
  auto heavy = parse_pdf_options(qw::engine::DeclaredView(parse(R"({"marks": {"bleed": true, "pageInfo": true, "weight": 1, "offset": 9}})")), 1);
  ASSERT_TRUE(heavy);
  EXPECT_FALSE(heavy->crop_marks);
  EXPECT_TRUE(heavy->bleed_marks && heavy->page_info);
  EXPECT_EQ(heavy->mark_weight, 1.0);
  EXPECT_EQ(heavy->mark_offset, 9.0);
  // Parameters that are not an object read as none.
  EXPECT_TRUE(parse_pdf_options(qw::engine::DeclaredView(parse("[1, 2]")), 1));
}

TEST(PdfOptions, FirstPageObjectNumber) {
  auto num = [](std::string_view s) { return first_page_object_number(std::vector<std::uint8_t>(s.begin(), s.end())); };
  EXPECT_EQ(num("<</Kids[ 12 0 R 15 0 R]>>"), 12u);
  EXPECT_EQ(num("<</Kids[+7 0 R"), 7u);
  EXPECT_EQ(num("<</Kids[]>>"), std::nullopt);
  EXPECT_EQ(num("no pages"), std::nullopt);
  EXPECT_EQ(num("/Kids[\xC2\xA0" "3 0 R]"), 3u);
  EXPECT_EQ(num("/Kids[99999999999999999999 0 R]"), std::nullopt);
}

TEST(ObjectRasterisation, MarginsAndSizes) {
  doc::Item item = doc::new_item(ItemId(1), LayerId{}, doc::Shape::kRectangle, geom::make_rect_path({0, 0}, {100, 50}));
  item.stroke->weight = 1;
  EXPECT_DOUBLE_EQ(export_object_margin(item), 3);
  const Box b{-3, -3, 103, 53};
  EXPECT_EQ(export_picture_size(b, kEpubRasterScale), std::make_pair(212u, 112u));
  EXPECT_EQ(export_picture_size(b, kPptxRasterScale), std::make_pair(442u, 234u));
  item.stroke->weight = 0.2;
  item.stroke->end = doc::Arrowhead::kTriangle;
  EXPECT_DOUBLE_EQ(export_object_margin(item) - 2, 2.75);
  item.stroke = doc::default_stroke();
  item.stroke->weight = 0;
  item.extras.mut().effects->drop_shadow.on = true;
  item.extras.mut().effects->drop_shadow.size = 5;
  item.extras.mut().effects->drop_shadow.distance = 4;
  EXPECT_DOUBLE_EQ(export_object_margin(item) - 2, 13);
  item.extras.mut().effects->outer_glow.on = true;
  item.extras.mut().effects->outer_glow.size = 10;
  EXPECT_DOUBLE_EQ(export_object_margin(item) - 2, 17);
  EXPECT_EQ(export_picture_size({0, 0, 5000, 5000}, kPptxRasterScale), std::nullopt);
}

TEST(ObjectRasterisation, FlattenedItemsStretchTheRasterOrRefuseAnEmptyOne) {
  doc::Document d = doc::new_document({});
  d.next_id = 10;
  const std::size_t assets_before = d.assets.size();
  const images::Pixmap raster{400, 200, images::PixelBytes(400 * 200 * 4, 255)};
  auto first = make_flattened_item(d, {50, 60, 250, 160}, raster, LayerId{3});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->id, ItemId(12));
  EXPECT_EQ(first->layer, LayerId{3});
  const doc::Graphic& g = *first->content.graphic();
  EXPECT_EQ(g.asset, 11u);
  EXPECT_EQ(g.size.width, 400);
  EXPECT_EQ(g.size.height, 200);
  EXPECT_EQ(g.xf, (Transform{0.5, 0, 0, 0.5, 50, 60}));
  const doc::Asset& asset = *d.assets.at(11);
  EXPECT_EQ(asset.name, "flattened-11");
  EXPECT_EQ(asset.mime, "image/png");
  ASSERT_GE(asset.data->size(), 8u);
  EXPECT_EQ((*asset.data)[1], 'P');
  auto second = make_flattened_item(d, {0, 0, 10, 10}, raster, LayerId{3});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, ItemId(14));
  EXPECT_EQ(second->content.graphic()->asset, 13u);

  // Nothing rendered: an error instead of an empty picture, the document
  // untouched.
  for (const images::Pixmap& empty : {images::Pixmap{0, 0, {}}, images::Pixmap{4, 0, {}}}) {
    auto refused = make_flattened_item(d, {0, 0, 10, 10}, empty, LayerId{3});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the rendered area is empty");
    EXPECT_EQ(d.next_id, 14u);
    EXPECT_EQ(d.assets.size(), assets_before + 2);
  }
}

class ExportPdfCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<engine::GroupBuilder> groups{export_commands};
    table_ = engine::build_command_table(groups);
    engine_ = std::make_unique<engine::Engine>(engine::create_engine(table_));
    doc::NewDocumentOptions o;
    o.pages = 3;
    o.facing_pages = false;
    doc::Document d = doc::new_document(o);
    doc::Item box = doc::new_item(ItemId(900), d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({50, 50}, {200, 200}));
    box.fill->swatch = "[Black]";
    d.spreads.front().mut().items.push_back(doc::ItemRef(box));
    engine::add_document_slot(*engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view params) {
    return engine::execute_command(*engine_, "file.exportPdf", parse(params));
  }
  engine::CommandTable table_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ExportPdfCommand, TheRowIsListedAsTheTableCarriesIt) {
  const engine::CommandDescriptor* row = table_.find("file.exportPdf");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label, "Export PDF\u2026");
  ASSERT_EQ(row->menu.size(), 1u);
  EXPECT_EQ(row->menu[0], "File");
  EXPECT_FALSE(row->shortcut);
  EXPECT_TRUE(row->changes_state);
  EXPECT_FALSE(row->edits_document);
  EXPECT_TRUE(row->params.starts_with("{path?, pages?: \"1-3,5\" | [1,3] (1-based positions; default all), flatten?"));
  EXPECT_TRUE(row->params.ends_with("title?, author?} \u2192 {path, bytes, pages, warnings} (no path: {base64, \u2026})"));
}

TEST_F(ExportPdfCommand, WithoutAPathTheBytesComeBackInBase64) {
  auto refused = run(R"({"pages": "2-3", "path": 7})");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `file.exportPdf`: `path` must be a string");
  auto r = run(R"({"pages": "2-3"})");
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(r->find("base64"));
  EXPECT_FALSE(r->find("path"));
  const auto decoded = engine::decode_base64(*r->find("base64")->get_string());
  EXPECT_EQ(r->find("bytes")->get_u64(), decoded.size());
  EXPECT_EQ(r->find("pages")->get_u64(), 2u);
  EXPECT_TRUE(std::string(decoded.begin(), decoded.end()).starts_with("%PDF-1.7"));
  EXPECT_TRUE(r->find("warnings")->is_array());
}

TEST_F(ExportPdfCommand, WritesTheFileOrNothing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw_export_pdf_command-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.pdf").string();
  auto r = run(fmt::format(R"({{"path": "{}"}})", path));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->find("path")->get_string(), path);
  EXPECT_EQ(r->find("bytes")->get_u64(), std::filesystem::file_size(path));
  EXPECT_FALSE(r->find("base64"));

  // A failed export writes no file.
  const std::string other = (dir / "none.pdf").string();
  auto failed = run(fmt::format(R"({{"path": "{}", "pages": []}})", other));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(), "nothing to export (no pages selected)");
  EXPECT_FALSE(std::filesystem::exists(other));
  auto bad_view = run(fmt::format(R"({{"path": "{}", "view": "zoom"}})", other));
  ASSERT_FALSE(bad_view);
  EXPECT_EQ(bad_view.error().display(), "invalid parameters for `file.exportPdf`: unknown view `zoom` (fitPage, fitWidth, actual)");
  EXPECT_FALSE(std::filesystem::exists(other));

  // A folder that does not exist: the write error, nothing else written.
  auto unwritable = run(fmt::format(R"({{"path": "{}"}})", (dir / "missing" / "x.pdf").string()));
  ASSERT_FALSE(unwritable);
  EXPECT_NE(unwritable.error().display().find("missing"), std::string::npos) << unwritable.error().display();
  std::filesystem::remove_all(dir);
}

TEST_F(ExportPdfCommand, FlattenValuesAreChecked) {
  const char* bad[] = {R"("HIGH")", R"("ultra")", "35.9", "1201", "[1]", "{}"};
  for (const char* v : bad) {
    auto r = run(fmt::format(R"({{"flatten": {}}})", v));
    ASSERT_FALSE(r) << v;
    EXPECT_EQ(r.error().display(), "invalid parameters for `file.exportPdf`: `flatten`: high|medium|low or 36–1200 ppi");
  }
  for (const char* v : {"36", "1200", "false", "true", R"("low")"}) {
    auto r = run(fmt::format(R"({{"flatten": {}}})", v));
    ASSERT_TRUE(r) << v << ": " << r.error().display();
    EXPECT_TRUE(r->find("warnings")->as_array()->empty()) << "nothing transparent, nothing flattened";
  }
}

TEST_F(ExportPdfCommand, TheOpenDocumentIsLeftAsItWas) {
  auto& slot = *engine::active_slot(*engine_);
  doc::Document edited = *slot.document;
  edited.spreads.front().mut().items.front().mut().extras.mut().effects->drop_shadow.on = true;
  slot.document = std::make_shared<const doc::Document>(edited);
  const doc::Document before = *slot.document;
  auto r = run("{}");
  ASSERT_TRUE(r) << r.error().display();
  const auto& warnings = *r->find("warnings")->as_array();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(*warnings[0].get_string(), "1 drop shadow(s) and outer glow(s) exported as images under their objects");
  EXPECT_EQ(*slot.document, before);
}

// Only the soft effects of the pages exported are drawn, and a parent
// page's item once for all the pages that show it; a parent's text frame
// (which may show each page's number) is not made one picture.
TEST_F(ExportPdfCommand, EffectsAreDrawnForThePagesExportedAndParentItemsOnce) {
  auto& slot = *engine::active_slot(*engine_);
  doc::Document edited = *slot.document;
  doc::Item& box = edited.spreads.front().mut().items.front().mut();
  box.extras.mut().effects->feather = 4;
  const std::uint64_t parent = doc::add_parent_spread(edited, "A", "Parent", 1, 12, doc::Margins{36, 36, 36, 36});
  doc::Item star = doc::new_item(ItemId(901), edited.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({300, 300}, {400, 400}));
  star.fill->swatch = "[Black]";
  star.extras.mut().effects->outer_glow.on = true;
  edited.parents.back().mut().items.push_back(doc::ItemRef(star));
  for (std::size_t s = 0; s < edited.spreads.size(); ++s)
    for (doc::Page& page : edited.spreads[s].mut().pages) page.parent = parent;
  slot.document = std::make_shared<const doc::Document>(edited);
  auto warnings_of = [&](std::string_view params) {
    std::vector<std::string> out;
    auto r = run(params);
    if (!r) return std::vector<std::string>{r.error().display()};
    for (const json::Value& w : *r->find("warnings")->as_array()) out.emplace_back(*w.get_string());
    return out;
  };
  const std::string feathered =
      "1 object(s) with soft effects (shadows, glows, feathers, bevels) or knockout groups exported as images";
  const std::string glow = "1 drop shadow(s) and outer glow(s) exported as images under their objects";
  EXPECT_EQ(warnings_of("{}"), (std::vector<std::string>{feathered, glow}));
  EXPECT_EQ(warnings_of(R"({"pages": "2-3"})"), (std::vector<std::string>{glow}));
  EXPECT_EQ(warnings_of(R"({"pages": "1"})"), (std::vector<std::string>{feathered, glow}));
  // Pages that hide their parent's items draw none of its effects.
  for (std::size_t s = 0; s < edited.spreads.size(); ++s)
    for (doc::Page& page : edited.spreads[s].mut().pages) page.show_parent_items = false;
  slot.document = std::make_shared<const doc::Document>(edited);
  EXPECT_EQ(warnings_of(R"({"pages": "2-3"})"), std::vector<std::string>{});
  // A parent's text frame with a shadow is drawn on each page as before.
  for (std::size_t s = 0; s < edited.spreads.size(); ++s)
    for (doc::Page& page : edited.spreads[s].mut().pages) page.show_parent_items = true;
  auto made = doc::create_text_frame_with_story(edited, doc::SpreadRef::parent(edited.parents.size() - 1), {40, 40},
                                                {200, 80}, edited.layers.front().id, "Page", doc::default_para_format());
  ASSERT_TRUE(made);
  edited.parents.back().mut().items.back().mut().extras.mut().effects->drop_shadow.on = true;
  slot.document = std::make_shared<const doc::Document>(edited);
  EXPECT_EQ(warnings_of(R"({"pages": "2-3"})"), (std::vector<std::string>{glow}));
}

// The RGB bytes of a binary PPM file, with its width and height.
struct Ppm {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  int at(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
};
Ppm read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Ppm p;
  in >> magic >> p.width >> p.height >> maxval;
  in.get();
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (magic != "P6" || maxval != 255 || !in) p.rgb.clear();
  return p;
}

// A new document of `pages` pages, each a spread of its own.
doc::Document single_pages(std::uint64_t pages) {
  doc::NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = false;
  return doc::new_document(o);
}

// A document whose id counter is behind its ids (a hand-edited
// document.json) gets pictures whose ids it does not hold: counted from
// the counter, the picture took the id of the graphic's asset, which then
// showed the picture in the graphic's place, and of the graphic's frame.
TEST(ObjectRasterisation, PicturesTakeIdsTheDocumentDoesNotHold) {
  doc::Document d = single_pages(1);
  const LayerId layer = d.layers.front().id;
  doc::Item box = doc::new_item(ItemId(20), layer, doc::Shape::kRectangle, geom::make_rect_path({72, 72}, {200, 200}));
  box.fill->swatch = "[Black]";
  box.extras.mut().effects->feather = 6;
  box.opacity = 0.5f;
  d.spreads[0].mut().items.push_back(doc::ItemRef(box));
  doc::Asset photo;
  photo.id = 21;
  photo.name = "photo.png";
  photo.mime = "image/png";
  photo.data = doc::AssetBytes(*images::encode_pixmap_png(images::Pixmap{2, 2, images::PixelBytes(16, 255)}));
  photo.pixels = {2, 2};
  const std::vector<std::uint8_t> photo_bytes(photo.data->data(), photo.data->data() + photo.data->size());
  d.assets[21] = doc::AssetRef(photo);
  doc::Item frame = doc::new_item(ItemId(22), layer, doc::Shape::kRectangle, geom::make_rect_path({300, 72}, {400, 172}));
  doc::Graphic g;
  g.asset = 21;
  g.size = {2, 2};
  frame.content.value = g;
  d.spreads[0].mut().items.push_back(doc::ItemRef(frame));
  d.next_id = 20;  // behind the asset and the frame

  auto cache = compose::make_composition_cache();
  const auto check = [&](const char* what, const doc::Document& copy) {
    SCOPED_TRACE(what);
    const std::vector<doc::ItemRef>& items = copy.spreads[0]->items;
    ASSERT_EQ(items.size(), 2u);
    std::set<std::uint64_t> ids;
    for (const doc::ItemRef& item : items) ids.insert(item->id.value);
    EXPECT_EQ(ids.size(), 2u) << "two items of one id";
    EXPECT_TRUE(ids.contains(22));
    const doc::Asset& kept = *copy.assets.at(21);
    EXPECT_EQ(kept.name, "photo.png");
    EXPECT_TRUE(std::vector<std::uint8_t>(kept.data->data(), kept.data->data() + kept.data->size()) == photo_bytes);
    for (const doc::ItemRef& item : items)
      if (item->id.value != 22) {
        const doc::Graphic* picture = item->content.graphic();
        ASSERT_NE(picture, nullptr) << "the box is its picture";
        EXPECT_NE(picture->asset, 21u);
        EXPECT_TRUE(copy.assets.contains(picture->asset));
      }
  };
  auto [copy, replaced] = rasterize_export_objects(d, *cache, {RasterCandidate{0, ItemId(20)}}, kEpubRasterScale);
  ASSERT_TRUE(copy);
  EXPECT_EQ(replaced, 1u);
  check("as a PNG", *copy);
  const PreparedExport effects = prepare_pdf_export(d, *cache, std::nullopt);
  ASSERT_TRUE(effects.document);
  check("as the PDF's picture of its effects", *effects.document);
  doc::Document flat = d;
  flat.spreads[0].mut().items.front().mut().extras.mut().effects->feather = 0;
  const PreparedExport flattened = prepare_pdf_export(flat, *cache, 72.0);
  ASSERT_TRUE(flattened.document);
  check("flattened", *flattened.document);
}

// Soft effects drawn side by side on threads and handed to the PDF writer
// as pixels show as they do drawn one by one and placed as PNG files, and
// as the page renderer draws them: a drop shadow alone is a blurred picture
// under its object, which the PDF draws itself.
TEST(ExportPdfEffects, PicturesOfEffectsShowAsTheRendererDrawsThem) {
  doc::Document d = single_pages(2);
  std::vector<RasterCandidate> candidates;
  std::uint64_t id = 900;
  for (std::size_t spread = 0; spread < 2; ++spread)
    for (int k = 0; k < 3; ++k) {
      doc::Item box = doc::new_item(ItemId(++id), d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({60.0 + 150 * k, 80}, {180.0 + 150 * k, 200}));
      box.fill->swatch = k == 1 ? "[Black]" : "C=100 M=0 Y=0 K=0";
      box.extras.mut().effects->drop_shadow.on = true;
      box.extras.mut().effects->drop_shadow.size = 4.0 + 8 * k;
      box.extras.mut().effects->drop_shadow.distance = 6;
      box.extras.mut().effects->feather = k == 2 ? 5.0 : 0.0;
      d.spreads[spread].mut().items.push_back(doc::ItemRef(box));
      candidates.push_back({spread, ItemId(id)});
    }
  qw::testing::ProcessTempDir dir("qw_export_effects");
  auto cache = compose::make_composition_cache();

  // The export as the command runs it: the feathered boxes as pictures, the
  // others over pictures of their shadows.
  const PreparedExport prepared = prepare_pdf_export(d, *cache, std::nullopt);
  ASSERT_TRUE(prepared.document);
  ASSERT_TRUE(prepared.pictures);
  EXPECT_EQ(prepared.pictures->images.size(), 6u);
  EXPECT_EQ(prepared.warnings,
            (std::vector<std::string>{
                "2 object(s) with soft effects (shadows, glows, feathers, bevels) or knockout groups exported as images",
                "4 drop shadow(s) and outer glow(s) exported as images under their objects"}));
  const doc::Spread& first = *prepared.document->spreads[0];
  ASSERT_EQ(first.items.size(), 3u) << "the spread keeps its items in their places";
  EXPECT_FALSE(first.items[0]->extras->effects->drop_shadow.on) << "the box keeps no shadow of its own";
  EXPECT_EQ(first.items[0]->fill->swatch, "C=100 M=0 Y=0 K=0");
  const doc::Item* under = pdf::picture_under(*prepared.pictures, first.items[0]->id);
  ASSERT_NE(under, nullptr) << "its shadow's picture lies under it";
  EXPECT_TRUE(under->content.graphic());
  pdf::PdfOptions with_pictures;
  with_pictures.pictures = prepared.pictures;
  auto drawn = pdf::export_pdf_guarded(*prepared.document, *cache, with_pictures);
  ASSERT_TRUE(drawn) << drawn.error().display();
  EXPECT_TRUE(drawn->warnings.empty()) << drawn->warnings.front();
  const std::string a = qw::testing::write_file(dir.path, "pixels.pdf", drawn->bytes);
  EXPECT_NE(qw::testing::run_tool("qpdf --check " + a).find("No syntax or stream encoding errors"), std::string::npos);

  // The feathered boxes as PNG assets show the same pixels.
  auto [copy, replaced] =
      rasterize_export_objects(d, *cache, {candidates[2], candidates[5]}, kPptxRasterScale);
  ASSERT_TRUE(copy);
  EXPECT_EQ(replaced, 2u);
  for (std::size_t spread = 0; spread < 2; ++spread)
    for (int k = 0; k < 2; ++k) copy->spreads[spread].mut().items[k].mut().hidden = true;
  doc::Document feathered = *prepared.document;
  for (std::size_t spread = 0; spread < 2; ++spread)
    for (std::size_t i = 0; i < 2; ++i) feathered.spreads[spread].mut().items[i].mut().hidden = true;
  auto alone = pdf::export_pdf_guarded(feathered, *cache, with_pictures);
  auto placed = pdf::export_pdf_guarded(*copy, *cache, pdf::PdfOptions{});
  ASSERT_TRUE(alone && placed);
  const std::string b = qw::testing::write_file(dir.path, "feathered.pdf", alone->bytes);
  const std::string c = qw::testing::write_file(dir.path, "pngs.pdf", placed->bytes);
  for (const std::string& f : {a, b, c}) qw::testing::run_tool("pdftoppm -r 72 " + f + " " + f);
  for (const char* page : {"-1.ppm", "-2.ppm"}) {
    const std::vector<std::uint8_t> pb = qw::testing::file_bytes(b + page), pc = qw::testing::file_bytes(c + page);
    EXPECT_GT(pb.size(), 1000u) << page;
    EXPECT_TRUE(pb == pc) << "page" << page;
  }

  // Every page as the renderer draws it, shadows blurred alike: around the
  // boxes the colours agree closely, and across a shadow's edge they change
  // in many small steps, not at once.
  auto renderer = render::create_page_renderer(0);
  const render::StoryComposer composer = render::cached_story_composer(*cache);
  render::RenderOptions ro;
  ro.output = true;
  ro.paper = true;
  // At 2.5 pixels a point, where a blur of 2 points spans several pixels.
  qw::testing::run_tool("pdftoppm -r 180 " + a + " " + a + "-fine");
  for (std::size_t page = 0; page < 2; ++page) {
    const auto png = render::render_page_to_pixmap(*renderer, d, composer, page, false, 2.5, ro);
    ASSERT_TRUE(png);
    const Ppm pdf_page = read_ppm(a + (page == 0 ? "-fine-1.ppm" : "-fine-2.ppm"));
    ASSERT_EQ(pdf_page.width, static_cast<int>(png->width));
    ASSERT_EQ(pdf_page.height, static_cast<int>(png->height));
    auto rendered = [&](int x, int y, int ch) {
      return static_cast<int>(png->pixels[(static_cast<std::size_t>(y) * png->width + x) * 4 + ch]);
    };
    int worst = 0;
    for (int py = 150; py < 600; ++py)
      for (int px = 100; px < 1350; ++px) {
        const double x = px / 2.5, y = py / 2.5;
        // Only the shadows around the boxes: a box's own colour is the
        // PDF reader's conversion of CMYK, and the feathered box is
        // compared above.
        const bool on_box = [&] {
          for (int k = 0; k < 3; ++k)
            if (x >= 58 + 150 * k && x <= 182 + 150 * k && y >= 78 && y <= 202) return true;
          return false;
        }();
        if (on_box || (x >= 330 && x < 490)) continue;
        for (int ch = 0; ch < 3; ++ch)
          worst = std::max(worst, std::abs(pdf_page.at(px, py, ch) - rendered(px, py, ch)));
      }
    // Drawn at 300 ppi the pictures differ as much: the rest is the reader's
    // resampling and the blur's steps at the page's own resolution.
    EXPECT_LE(worst, 16) << "page " << page;
    // Below the black box (size 12): its shadow's lower edge, row by row.
    std::set<int> levels;
    for (int py = 500; py < 575; ++py) levels.insert(pdf_page.at(600, py, 0));
    EXPECT_GE(levels.size(), 8u) << "a soft edge";
  }
}

// A black box on the document's first layer casting the default drop shadow.
doc::Item shadowed_box(const doc::Document& d, ItemId id) {
  doc::Item box =
      doc::new_item(id, d.layers.front().id, doc::Shape::kRectangle, geom::make_rect_path({60, 80}, {260, 200}));
  box.fill->swatch = "[Black]";
  box.extras.mut().effects->drop_shadow.on = true;
  return box;
}

// The rows of pdfimages' list of a PDF file's images, cell by cell (page,
// number, type, ..., object number at 10).
std::vector<std::vector<std::string>> image_rows(const std::string& pdf) {
  std::istringstream list(qw::testing::run_tool("pdfimages -list " + pdf));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(list, line); ++skip) {
  }
  while (std::getline(list, line)) {
    std::istringstream row(line);
    std::vector<std::string> cells{std::istream_iterator<std::string>(row), std::istream_iterator<std::string>()};
    if (cells.size() > 10) rows.push_back(std::move(cells));
  }
  return rows;
}

// Of each type of image ("image", "smask"), how many objects the file holds.
std::map<std::string, std::size_t> image_objects(const std::string& pdf) {
  std::map<std::string, std::set<std::string>> seen;
  for (const std::vector<std::string>& row : image_rows(pdf)) seen[row[2]].insert(row[10]);
  std::map<std::string, std::size_t> out;
  for (const auto& [type, objects] : seen) out[type] = objects.size();
  return out;
}

// The same item with a shadow on every page is drawn once and its picture
// encoded once; a box that differs only in its colour is drawn apart but
// casts the same pixels, so it shares that picture; a larger shadow is a
// picture of its own. Text frames are drawn page by page (their text may
// show the page's number) and their equal pictures encoded once. The file
// holds one image (and soft mask) of each picture.
TEST(ExportPdfEffects, PicturesDrawnAlikeAreDrawnAndEncodedOnce) {
  doc::Document d = single_pages(4);
  std::vector<RasterCandidate> candidates;
  std::uint64_t id = 900;
  for (std::size_t page = 0; page < 4; ++page) {
    doc::Item box = shadowed_box(d, ItemId(++id));
    if (page == 2) box.fill->swatch = "C=100 M=0 Y=0 K=0";
    box.extras.mut().effects->drop_shadow.size = page == 3 ? 12 : 5;
    d.spreads[page].mut().items.push_back(doc::ItemRef(box));
    candidates.push_back({page, ItemId(id), false, true});
  }
  for (std::size_t page = 0; page < 2; ++page) {
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(page), {60, 300}, {260, 340},
                                                  d.layers.front().id, "Text", doc::default_para_format());
    ASSERT_TRUE(made);
    d.spreads[page].mut().items.back().mut().extras.mut().effects->drop_shadow.on = true;
    candidates.push_back({page, made->first, false, false});
  }
  auto cache = compose::make_composition_cache();
  const ExportObjectPictures drawn = draw_export_object_pictures(d, *cache, candidates, kPptxRasterScale);
  ASSERT_TRUE(drawn.document && drawn.pictures);
  EXPECT_EQ(drawn.under, 4u);
  EXPECT_EQ(drawn.replaced, 2u);
  EXPECT_EQ(drawn.pictures->images.size(), 6u) << "each item shows its own asset";
  EXPECT_EQ(drawn.pictures->under.size(), 4u);
  EXPECT_EQ(drawn.drawn, 5u) << "boxes on pages 1 and 2 drawn once";
  EXPECT_EQ(drawn.encoded, 3u) << "black and cyan boxes share a shadow, the text frames a picture";

  pdf::PdfOptions with_pictures;
  with_pictures.pictures = drawn.pictures;
  auto exported = pdf::export_pdf_guarded(*drawn.document, *cache, with_pictures);
  ASSERT_TRUE(exported) << exported.error().display();
  qw::testing::ProcessTempDir dir("qw_export_alike");
  const std::string file = qw::testing::write_file(dir.path, "alike.pdf", exported->bytes);
  EXPECT_NE(qw::testing::run_tool("qpdf --check " + file).find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_EQ(image_objects(file), (std::map<std::string, std::size_t>{{"image", 3}, {"smask", 3}}));
  // The pages that show the same items show the same pixels.
  qw::testing::run_tool("pdftoppm -r 72 " + file + " " + file);
  const std::vector<std::uint8_t> one = qw::testing::file_bytes(file + "-1.ppm"),
                                  two = qw::testing::file_bytes(file + "-2.ppm");
  EXPECT_GT(one.size(), 1000u);
  EXPECT_TRUE(one == two);
}

// The pictures of shadows leave the spreads' items where they were: a text
// frame after a shadowed box on its spread is read from the composition
// the open document already has, not composed again for the export.
TEST(ExportPdfEffects, ShadowPicturesKeepTheTextCompositionsOfTheDocument) {
  doc::Document d = single_pages(1);
  doc::Item box = shadowed_box(d, ItemId(901));
  d.spreads[0].mut().items.push_back(doc::ItemRef(box));
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {60, 300}, {260, 340},
                                                d.layers.front().id, "Text", doc::default_para_format());
  ASSERT_TRUE(made);
  auto cache = compose::make_composition_cache();
  const compose::ComposedStoryRef before = compose::compose_story_cached(*cache, d, made->second);
  const PreparedExport prepared = prepare_pdf_export(d, *cache, std::nullopt);
  ASSERT_TRUE(prepared.document && prepared.pictures);
  EXPECT_EQ(prepared.pictures->under.size(), 1u);
  EXPECT_EQ(compose::compose_story_cached(*cache, *prepared.document, made->second), before);
}

// Shadows follow their items: a parent's shadowed item is not shown with its
// shadow on a page that overrides it, and a nonprinting item's effects are
// not drawn at all (the export leaves out the item itself).
TEST(ExportPdfEffects, ShadowPicturesAreShownOnlyWhereTheirItemsAre) {
  doc::Document d = single_pages(3);
  const std::uint64_t parent = doc::add_parent_spread(d, "A", "Parent", 1, 12, doc::Margins{36, 36, 36, 36});
  doc::Item box = shadowed_box(d, ItemId(901));
  d.parents.back().mut().items.push_back(doc::ItemRef(box));
  for (std::size_t s = 0; s < d.spreads.size(); ++s)
    for (doc::Page& page : d.spreads[s].mut().pages) page.parent = parent;
  d.spreads[1].mut().pages[0].overridden.push_back(ItemId(901));
  doc::Item hidden_effects = box;
  hidden_effects.id = ItemId(902);
  hidden_effects.nonprinting = true;
  hidden_effects.extras.mut().effects->feather = 4;
  d.spreads[2].mut().items.push_back(doc::ItemRef(hidden_effects));
  hidden_effects.id = ItemId(903);
  hidden_effects.extras.mut().effects->feather = 0;
  d.spreads[2].mut().items.push_back(doc::ItemRef(hidden_effects));

  auto cache = compose::make_composition_cache();
  const PreparedExport prepared = prepare_pdf_export(d, *cache, std::nullopt);
  ASSERT_TRUE(prepared.pictures);
  EXPECT_EQ(prepared.pictures->images.size(), 1u) << "the parent's box alone";
  pdf::PdfOptions with_pictures;
  with_pictures.pictures = prepared.pictures;
  auto exported = pdf::export_pdf_guarded(prepared.document ? *prepared.document : d, *cache, with_pictures);
  ASSERT_TRUE(exported) << exported.error().display();
  qw::testing::ProcessTempDir dir("qw_export_under");
  const std::string file = qw::testing::write_file(dir.path, "under.pdf", exported->bytes);
  std::set<std::string> pages;
  for (const std::vector<std::string>& row : image_rows(file)) pages.insert(row[0]);
  EXPECT_EQ(pages, (std::set<std::string>{"1", "3"}));
}

// An item drawn as a picture for its effects keeps its text wrap: the text
// around it breaks into the same lines as around the item itself, in the
// PDF and in the PNG-asset exports, whatever the wrap's mode and offsets.
TEST(ExportPdfEffects, PicturesOfEffectsKeepTheTextWrapOfTheirItems) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
  for (const doc::WrapMode mode : {doc::WrapMode::kBoundingBox, doc::WrapMode::kContour, doc::WrapMode::kJumpObject,
                                   doc::WrapMode::kJumpToNextColumn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    doc::Document d = single_pages(1);
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {60, 60}, {540, 720},
                                                  d.layers.front().id, text, doc::default_para_format());
    ASSERT_TRUE(made);
    doc::Item box =
        doc::new_item(ItemId(901), d.layers.front().id, doc::Shape::kRectangle, geom::make_rect_path({220, 200}, {380, 330}));
    box.fill->swatch = "[Black]";
    box.extras.mut().effects->feather = 6;
    box.extras.mut().wrap->mode = mode;
    box.extras.mut().wrap->offsets = doc::Insets{4, 9, 14, 3};
    d.spreads[0].mut().items.push_back(doc::ItemRef(box));

    auto cache = compose::make_composition_cache();
    const compose::ComposedStoryRef wrapped = compose::compose_story_cached(*cache, d, made->second);
    doc::Document unwrapped = d;
    unwrapped.spreads[0].mut().items.back().mut().extras.mut().wrap->mode = doc::WrapMode::kNone;
    ASSERT_FALSE(*compose::compose_story_cached(*cache, unwrapped, made->second) == *wrapped)
        << "the wrap moves the text";

    const PreparedExport prepared = prepare_pdf_export(d, *cache, std::nullopt);
    ASSERT_TRUE(prepared.document && prepared.pictures);
    ASSERT_EQ(prepared.pictures->images.size(), 1u);
    ASSERT_TRUE(prepared.pictures->under.empty()) << "the item is replaced by its picture";
    EXPECT_TRUE(*compose::compose_story_cached(*cache, *prepared.document, made->second) == *wrapped);

    auto [copy, replaced] = rasterize_export_objects(d, *cache, {RasterCandidate{0, ItemId(901)}}, kEpubRasterScale);
    ASSERT_TRUE(copy);
    ASSERT_EQ(replaced, 1u);
    EXPECT_TRUE(*compose::compose_story_cached(*cache, *copy, made->second) == *wrapped);
  }
}

TEST_F(ExportPdfCommand, InteractiveUpdatesViewTimingsTransitionsAndBlendSpace) {
  auto& slot = *engine::active_slot(*engine_);
  doc::Document edited = *slot.document;
  doc::PageTransition split;
  split.kind = doc::TransitionKind::kSplit;
  split.horizontal = true;
  split.duration = 2.5;
  edited.spreads[1].mut().pages.front().transition = split;
  edited.spreads.front().mut().items.front().mut().opacity = 0.5f;
  slot.document = std::make_shared<const doc::Document>(edited);
  auto r = run(R"({"fullScreen": true, "bookmarksPanel": true, "pageLayout": "twoUp", "view": "fitWidth",
                  "advanceSeconds": 2.5})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(r->find("warnings")->as_array()->empty());
  const auto bytes = engine::decode_base64(*r->find("base64")->get_string());
  const std::string t(bytes.begin(), bytes.end());
  const std::optional<std::uint64_t> first = first_page_object_number(bytes);
  ASSERT_TRUE(first);
  EXPECT_NE(t.find(fmt::format("/PageMode/FullScreen/PageLayout/TwoPageLeft/OpenAction[{} 0 R/FitH null]>>", *first)),
            std::string::npos);
  EXPECT_EQ(t.find("/UseOutlines"), std::string::npos);
  EXPECT_NE(t.find("/Group<</Type/Group/S/Transparency/CS/DeviceCMYK>>"), std::string::npos) << "page 1 blends in CMYK";
  std::size_t durations = 0;
  for (std::size_t at = t.find("/Dur 2.50"); at != std::string::npos; at = t.find("/Dur 2.50", at + 1)) ++durations;
  EXPECT_EQ(durations, 3u + 1u) << "three pages timed, page 2 written again with its transition";
  EXPECT_NE(t.find("/Dur 2.50/Trans<</Type/Trans/S/Split/Dm/H/M/I/D 2.50>>>>"), std::string::npos);

  // A text duration is refused by name; zero and negative ones do nothing.
  auto text = run(R"({"advanceSeconds": "5"})");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "invalid parameters for `file.exportPdf`: `advanceSeconds` must be a number");
  for (const char* v : {"0", "-1"}) {
    auto none = run(fmt::format(R"({{"advanceSeconds": {}}})", v));
    ASSERT_TRUE(none);
    const auto b = engine::decode_base64(*none->find("base64")->get_string());
    EXPECT_EQ(std::string(b.begin(), b.end()).find("/Dur"), std::string::npos) << v;
  }
}

// The dates a PDF is written with, taken out so that two exports compare.
std::string without_dates(std::vector<std::uint8_t> bytes) {
  std::string t(bytes.begin(), bytes.end());
  // The file's /ID is a hash of its bytes, the date among them, so it goes too.
  for (const auto& [open, close] : {std::pair<std::string, std::string>{"/CreationDate(", ")"},
                                    {"<xmp:CreateDate>", "</xmp:CreateDate>"},
                                    {"/ID[", "]"}})
    for (std::size_t at = t.find(open); at != std::string::npos; at = t.find(open, at + open.size())) {
      const std::size_t end = t.find(close, at + open.size());
      if (end == std::string::npos) break;
      t.erase(at + open.size(), end - at - open.size());
    }
  return t;
}

// Written to a path, the file goes out as its objects are made and the
// updates after it (blend space, view options, timings, a transition) are
// made on the file read back: the file is the one given in memory. A write
// the file system stops midway leaves the old file and no temporary, and
// names the file and the cause.
TEST_F(ExportPdfCommand, AFileWrittenAsItIsMadeIsTheOneMadeInMemory) {
  auto& slot = *engine::active_slot(*engine_);
  doc::Document edited = *slot.document;
  doc::PageTransition wipe;
  wipe.kind = doc::TransitionKind::kWipe;
  edited.spreads[2].mut().pages.front().transition = wipe;
  edited.spreads.front().mut().items.front().mut().opacity = 0.5f;
  slot.document = std::make_shared<const doc::Document>(edited);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qw_export_pdf_streamed-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.pdf").string();
  const std::string options = R"("pageLayout": "twoUp", "view": "fitPage", "advanceSeconds": 3)";
  auto in_memory = run("{" + options + "}");
  ASSERT_TRUE(in_memory) << in_memory.error().display();
  auto to_file = run(fmt::format(R"({{{}, "path": "{}"}})", options, path));
  ASSERT_TRUE(to_file) << to_file.error().display();
  EXPECT_EQ(*to_file->find("warnings"), *in_memory->find("warnings"));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(to_file->find("bytes")->get_u64(), written.size());
  EXPECT_EQ(without_dates(written), without_dates(engine::decode_base64(*in_memory->find("base64")->get_string())));
  EXPECT_NE(qw::testing::run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"),
            std::string::npos);

  // The file system refuses the file past 2 KiB.
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const struct rlimit small {2048, limit.rlim_max};
  const auto signal_was = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto stopped = run(fmt::format(R"({{{}, "path": "{}"}})", options, path));
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signal_was);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().display().starts_with(path + ": ")) << stopped.error().display();
  EXPECT_EQ(std::filesystem::file_size(path), written.size()) << "the old file stays";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary is left";
  std::filesystem::remove_all(dir);
}

// Pages 2 and 3 of four: a story runs through a frame on every page, with
// the current page number in its text, and page 4 holds a story of its own
// set in a family that is not installed. Exported with nothing composed
// before, the pages come out as the composition of the whole document
// gives them (the same bytes but for the dates), and the warnings speak of
// what those pages show: page 4's font only when page 4 is exported.
// Story 1 with `text`, threaded through a frame on each of the first
// pages, from 36, 36 to 576 and the bottom given for the page (frame ids
// 100 on).
void thread_story_1(doc::Document& d, std::string_view text, std::initializer_list<double> bottoms) {
  doc::Story flow = doc::new_story_with_text(1, text, doc::default_para_format());
  std::size_t page = 0;
  for (const double bottom : bottoms) {
    doc::Item frame = doc::new_item(ItemId(100 + page), d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({36, 36}, {576, bottom}));
    doc::TextFrame tf;
    tf.story = StoryId(1);
    tf.options = doc::default_text_frame_options();
    frame.content.value = tf;
    d.spreads.at(page).mut().items.push_back(doc::ItemRef(std::move(frame)));
    flow.frames.push_back(100 + page);
    ++page;
  }
  d.stories[StoryId(1)] = doc::StoryRef(std::move(flow));
}

TEST_F(ExportPdfCommand, APageRangeIsWhatTheWholeCompositionGivesForItsPages) {
  doc::NewDocumentOptions o;
  o.pages = 4;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text = "Page \xEE\x80\x80: ";
  for (int i = 0; i < 12; ++i) text += std::string(doc::kSampleBodyText) + "\n";
  thread_story_1(d, text, {756, 756, 756, 400});
  doc::ParaFormat absent = doc::default_para_format();
  absent.chars.font_family = std::string("Absent Grotesk");
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(3), {36, 420}, {576, 756},
                                                d.layers.front().id, "Set in a family nobody has", absent);
  ASSERT_TRUE(made);
  d.next_id = 1000;
  engine_->slots.clear();
  engine::activate_document_slot(*engine_,
                                 engine::add_document_slot(*engine_, engine::make_document_slot(d, std::nullopt)));

  const auto exported = [&](std::string_view pages) {
    auto r = run(fmt::format(R"({{"pages": "{}"}})", pages));
    EXPECT_TRUE(r) << r.error().display();
    std::string warnings;
    for (const json::Value& w : *r->find("warnings")->as_array()) warnings += std::string(*w.get_string()) + "\n";
    return std::pair{without_dates(engine::decode_base64(*r->find("base64")->get_string())), warnings};
  };
  const auto [cold, cold_warnings] = exported("2-3");
  EXPECT_EQ(cold_warnings.find("Absent Grotesk"), std::string::npos) << cold_warnings;
  EXPECT_NE(exported("1-4").second.find("font `Absent Grotesk` is not installed"), std::string::npos);

  engine_->composition_cache = compose::make_composition_cache();
  for (const auto& [id, story] : d.stories) (void)compose::compose_story_cached(*engine_->composition_cache, d, id);
  const auto [warm, warm_warnings] = exported("2-3");
  EXPECT_TRUE(cold == warm) << "pages 2-3 differ from the whole composition's";
  EXPECT_EQ(cold_warnings, warm_warnings);
  EXPECT_NE(cold.find("/Count 2"), std::string::npos);
}

// The stories an export composes for its pages and lets go after the last
// of them are not composed again for the warnings, which read them from
// the compositions the export drew: the same warnings as when the cache
// held every story before, and the cache left as it was found, where the
// missing glyphs' check composed every story again and kept them all. A
// frame drawn as a picture for its shadow (the export draws a copy of the
// document, where that story is composed otherwise) changes nothing of it.
TEST_F(ExportPdfCommand, TheWarningsOfStoriesLetGoAreReadFromWhatTheExportDrew) {
  doc::NewDocumentOptions o;
  o.pages = 3;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "Text without a glyph \u0645 for it. " + std::string(doc::kSampleBodyText) + "\n";
  thread_story_1(d, text, {756, 756});
  // Overset only because the face it asks for is not installed: a frame
  // taller than the estimated ascent, lower than the fallback's line.
  doc::ParaFormat absent = doc::default_para_format();
  absent.chars.font_family = std::string("Absent Grotesk");
  ASSERT_TRUE(doc::create_text_frame_with_story(d, doc::SpreadRef::doc(2), {36, 420}, {576, 430}, d.layers.front().id,
                                                "Set in a family nobody has", absent));
  ASSERT_TRUE(doc::create_text_frame_with_story(d, doc::SpreadRef::doc(2), {36, 500}, {576, 700}, d.layers.front().id,
                                                "Its own \u0631 story", doc::default_para_format()));
  d.next_id = 1000;
  const auto warnings_of = [&](const doc::Document& document, compose::CompositionCache& cache) {
    engine_->slots.clear();
    engine::activate_document_slot(*engine_,
                                   engine::add_document_slot(*engine_, engine::make_document_slot(document, std::nullopt)));
    engine_->composition_cache = std::shared_ptr<compose::CompositionCache>(&cache, [](compose::CompositionCache*) {});
    auto r = run("{}");
    EXPECT_TRUE(r) << r.error().display();
    std::string out;
    if (r)
      for (const json::Value& w : *r->find("warnings")->as_array()) out += std::string(*w.get_string()) + "\n";
    engine_->composition_cache.reset();
    return out;
  };
  doc::Document shadowed = d;
  shadowed.spreads.at(2).mut().items.back().mut().extras.mut().effects->drop_shadow.on = true;
  for (const doc::Document* document : {&d, &shadowed}) {
    const bool shadow = document == &shadowed;
    auto warm = compose::make_composition_cache();
    for (const auto& [id, story] : document->stories) (void)compose::compose_story_cached(*warm, *document, id);
    const std::string expected = warnings_of(*document, *warm);
    EXPECT_NE(expected.find("lacks 2 character(s)"), std::string::npos) << expected;
    EXPECT_NE(expected.find("font `Absent Grotesk` is not installed, and the first line"), std::string::npos) << expected;
    EXPECT_EQ(expected.find("soft effects") != std::string::npos, shadow) << expected;

    auto cold = compose::make_composition_cache();
    EXPECT_EQ(warnings_of(*document, *cold), expected) << (shadow ? "with a shadow" : "");
    // The shadow's picture is drawn with the composition of the frame's
    // story, which the document keeps as a window's cache does.
    const std::uint64_t shadowed_story = std::get<doc::TextFrame>(document->spreads.at(2)->items.back()->content.value).story.value;
    std::set<std::uint64_t> held;
    for (std::uint64_t s : compose::stories_held(*cold).stories) held.insert(s);
    EXPECT_EQ(held, shadow ? std::set<std::uint64_t>{shadowed_story} : std::set<std::uint64_t>{})
        << (shadow ? "with a shadow" : "");
  }
}

}  // namespace
}  // namespace qw::commands
