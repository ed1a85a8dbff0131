// "file.exportPdf": the page selection, the option readers, the row and the
// command's output to a file or into its result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/rasterize.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/base/testing/tools.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/pdf/export.hpp"

namespace qw::commands {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

std::string pages_result(std::string_view pages_json, std::uint64_t n = 6) {
  const json::Value params = parse(fmt::format("{{\"pages\": {}}}", pages_json));
  auto r = parse_pages_param("file.exportPdf", params, n);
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
  auto bad = parse_pdf_options(parse(R"({"standard": "x3"})"), 1);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "invalid parameters for `file.exportPdf`: unknown standard `x3` (none, x4, a2b)");

  auto crop = parse_pdf_options(parse(R"({"marks": {"crop": true}, "bleed": 1, "spreads": true, "title": 5})"), 1);
  ASSERT_TRUE(crop);
  EXPECT_TRUE(crop->crop_marks);
  EXPECT_FALSE(crop->bleed_marks);
  EXPECT_FALSE(crop->page_info);
  EXPECT_EQ(crop->mark_weight, 0.25);
  EXPECT_EQ(crop->mark_offset, 6.0);
  EXPECT_FALSE(crop->bleed) << "a number is not true";
  EXPECT_TRUE(crop->spreads);
  EXPECT_FALSE(crop->title) << "a title of the wrong type is absent";

  auto all = parse_pdf_options(parse(R"({"marks": true})"), 1);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->crop_marks && all->bleed_marks && all->page_info);
  // Parameters that are not an object read as none.
  EXPECT_TRUE(parse_pdf_options(parse("[1, 2]"), 1));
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
  item.stroke.weight = 1;
  EXPECT_DOUBLE_EQ(export_object_margin(item), 3);
  const Box b{-3, -3, 103, 53};
  EXPECT_EQ(export_picture_size(b, kEpubRasterScale), std::make_pair(212u, 112u));
  EXPECT_EQ(export_picture_size(b, kPptxRasterScale), std::make_pair(442u, 234u));
  item.stroke.weight = 0.2;
  item.stroke.end = doc::Arrowhead::kTriangle;
  EXPECT_DOUBLE_EQ(export_object_margin(item) - 2, 2.75);
  item.stroke = doc::default_stroke();
  item.stroke.weight = 0;
  item.effects.drop_shadow.on = true;
  item.effects.drop_shadow.size = 5;
  item.effects.drop_shadow.distance = 4;
  EXPECT_DOUBLE_EQ(export_object_margin(item) - 2, 13);
  item.effects.outer_glow.on = true;
  item.effects.outer_glow.size = 10;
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
  EXPECT_EQ(asset.name, "flattened-11.png");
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
    box.fill.swatch = "[Black]";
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
  auto r = run(R"({"pages": "2-3", "path": 7})");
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
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qw_export_pdf_command";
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
  edited.spreads.front().mut().items.front().mut().effects.drop_shadow.on = true;
  slot.document = std::make_shared<const doc::Document>(edited);
  const doc::Document before = *slot.document;
  auto r = run("{}");
  ASSERT_TRUE(r) << r.error().display();
  const auto& warnings = *r->find("warnings")->as_array();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(*warnings[0].get_string(),
            "1 object(s) with soft effects (shadows, glows, feathers, bevels) or knockout groups exported as images");
  EXPECT_EQ(*slot.document, before);
}

// Soft effects drawn side by side on threads and handed to the PDF writer
// as pixels show as they do drawn one by one and placed as PNG files.
TEST(ExportPdfEffects, PicturesOfEffectsShowAsTheirPngsWould) {
  doc::NewDocumentOptions o;
  o.pages = 2;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::vector<RasterCandidate> candidates;
  std::uint64_t id = 900;
  for (std::size_t spread = 0; spread < 2; ++spread)
    for (int k = 0; k < 3; ++k) {
      doc::Item box = doc::new_item(ItemId(++id), d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({60.0 + 150 * k, 80}, {180.0 + 150 * k, 200}));
      box.fill.swatch = k == 1 ? "[Black]" : "C=100 M=0 Y=0 K=0";
      box.effects.drop_shadow.on = true;
      box.effects.drop_shadow.size = 4.0 + k;
      box.effects.drop_shadow.distance = 6;
      box.effects.feather = k == 2 ? 5.0 : 0.0;
      d.spreads[spread].mut().items.push_back(doc::ItemRef(box));
      candidates.push_back({spread, ItemId(id)});
    }
  qw::testing::ProcessTempDir dir("qw_export_effects");
  auto cache = compose::make_composition_cache();

  // The export as the command runs it.
  const PreparedExport prepared = prepare_pdf_export(d, *cache, std::nullopt);
  ASSERT_TRUE(prepared.document);
  ASSERT_TRUE(prepared.pictures);
  EXPECT_EQ(prepared.pictures->size(), 6u);
  pdf::PdfOptions with_pictures;
  with_pictures.pictures = prepared.pictures;
  auto drawn = pdf::export_pdf_guarded(*prepared.document, *cache, with_pictures);
  ASSERT_TRUE(drawn) << drawn.error().display();
  EXPECT_TRUE(drawn->warnings.empty()) << drawn->warnings.front();
  const std::string a = qw::testing::write_file(dir.path, "pixels.pdf", drawn->bytes);
  EXPECT_NE(qw::testing::run_tool("qpdf --check " + a).find("No syntax or stream encoding errors"), std::string::npos);

  // The same objects as PNG assets.
  auto [copy, replaced] = rasterize_export_objects(d, *cache, candidates, kPptxRasterScale);
  ASSERT_TRUE(copy);
  EXPECT_EQ(replaced, 6u);
  auto placed = pdf::export_pdf_guarded(*copy, *cache, pdf::PdfOptions{});
  ASSERT_TRUE(placed);
  const std::string b = qw::testing::write_file(dir.path, "pngs.pdf", placed->bytes);

  for (const std::string& f : {a, b}) qw::testing::run_tool("pdftoppm -r 100 " + f + " " + f);
  for (const char* page : {"-1.ppm", "-2.ppm"}) {
    const std::vector<std::uint8_t> pa = qw::testing::file_bytes(a + page), pb = qw::testing::file_bytes(b + page);
    EXPECT_GT(pa.size(), 1000u) << page;
    EXPECT_TRUE(pa == pb) << "page" << page;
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

  // Zero, negative and text durations do nothing.
  for (const char* v : {"0", "-1", R"("5")"}) {
    auto none = run(fmt::format(R"({{"advanceSeconds": {}}})", v));
    ASSERT_TRUE(none);
    const auto b = engine::decode_base64(*none->find("base64")->get_string());
    EXPECT_EQ(std::string(b.begin(), b.end()).find("/Dur"), std::string::npos) << v;
  }
}

}  // namespace
}  // namespace qw::commands
