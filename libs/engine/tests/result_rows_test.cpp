/*
 * Checks the builders that turn document data into result rows, warnings, outline items and XML
 * text. The cases set up a small document or list, call a builder and compare exact values, so a
 * renamed key or a changed type fails like a wrong number. Helpers further down build square image
 * frames and assets whose sizes agree, which is what makes the expected resolutions come out
 * round. Null and the empty array are distinct results here, and callers can rely on the
 * difference.
 */
#include <gtest/gtest.h>

#include "qw/engine/content_model.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/result_rows.hpp"
#include "doc_fixture.hpp"

namespace qw::engine {
namespace {

TEST(ResultRows, ContoursBecomeClosedCornerSubpaths) {
  // The empty second contour keeps its place as a subpath without anchors, so indexes into the
  // result still match the contours.
  auto sub = contours_to_subpaths({{{0, 0}, {10, 0}, {10, 10}}, {}}, 1, 1, Transform{});
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_TRUE(sub[0].closed);
  ASSERT_EQ(sub[0].anchors.size(), 3u);
  EXPECT_EQ(sub[0].anchors[1], doc::AnchorRepr::corner(Point{10, 0}));
  EXPECT_TRUE(sub[1].anchors.empty());
  // The two factors scale the point before the transform moves it: x is 1 * 2 + 5 = 7 and y is 1 *
  // 3 + 0 = 3. Moving first would give x = 12.
  auto scaled = contours_to_subpaths({{{1, 1}}}, 2, 3, Transform::translate(5, 0));
  EXPECT_EQ(scaled[0].anchors[0].p, (Point{7, 3}));
}

TEST(ResultRows, PlaceIntoFrameCombinesTransforms) {
  doc::Item item;
  item.xf = Transform::translate(1, 2);
  // The origin passes through three steps: the item's own transform gives (1, 2), the offset makes
  // it (4, 6), and the outer transform doubles that and adds 100 to x. Applying the offset last
  // would give (105, 8).
  auto placed = place_into_frame({doc::ItemRef(item)}, Transform{2, 0, 0, 2, 100, 0}, {3, 4});
  EXPECT_EQ(placed[0]->xf.apply({0, 0}), (Point{108, 12}));
}

TEST(ResultRows, CellRangeWritesEveryCorner) {
  // Rows and columns stay apart and a zero corner is written too.
  EXPECT_EQ(json::to_compact(cell_range_to_value(doc::CellRange{0, 1, 2, 3})).value(),
            R"({"c0":1,"c1":3,"r0":0,"r1":2})");
}

TEST(ResultRows, RowsAndWarnings) {
  EXPECT_EQ(missing_alt_text_warning("photo.jpg"),
            "photo.jpg: no alt text (Object Export Options); exported as decorative (alt=\"\")");
  EXPECT_EQ(document_fonts_warning("x.ttf skipped"), "Document Fonts: x.ttf skipped");
  EXPECT_EQ(toc_entry_rows({{2, "Intro", "iv"}})[0],
            json::Value::object({{"level", 2}, {"page", "iv"}, {"text", "Intro"}}));

  // An empty list of names leaves the layers at their defaults, so B stays off. A list with names
  // replaces the defaults outright: with A listed, A goes off and B comes on.
  std::vector<PdfLayer> layers = {{"A", true}, {"B", false}};
  auto shown = pdf_layer_rows(layers, {});
  EXPECT_EQ(shown[1], json::Value::object({{"default", false}, {"name", "B"}, {"visible", false}}));
  auto with_hidden = pdf_layer_rows(layers, {"A"});
  EXPECT_EQ(with_hidden[0]["visible"], json::Value(false));
  EXPECT_EQ(with_hidden[1]["visible"], json::Value(true));

  // The key 7 beside the object wins over the uid 1 inside it; the path passes through unchanged.
  auto rec = recovery_entry_rows({{7, json::Value::object({{"uid", 1}, {"path", "x"}})}});
  EXPECT_EQ(rec[0], json::Value::object({{"path", "x"}, {"uid", 7}}));

  std::vector<doc::ParagraphStyle> generated = {{"TOC Level 1"}, {"TOC Level 2"}}, existing = {{"TOC Level 1"}};
  auto missing = missing_toc_level_styles(generated, existing);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].name, "TOC Level 2");

  auto paras = styled_xml_paragraphs({{"title", "  Hello "}, {"p", "x"}}, {{"title", "Heading"}});
  EXPECT_EQ(paras[0], (std::pair<std::optional<std::string>, std::string>{"Heading", "Hello"}));
  EXPECT_FALSE(paras[1].first);

  EXPECT_EQ(content_model_names({"(", "title", "|", "#PCDATA", ")", "para", ")|*", ""}),
            (std::vector<std::string>{"title", "para"}));
  EXPECT_TRUE(reserved_device_name("COM1", 1));
  EXPECT_TRUE(reserved_device_name("Lpt9", 9));
  // The number has to be the whole rest of the name: comparing just the first four characters
  // would take com10 for COM1 when d is 1.
  for (int d = 1; d <= 9; ++d) EXPECT_FALSE(reserved_device_name("com10", d));
}

// Each exported PDF page takes the transition of its spread's first page,
// and nothing for a spread without one or an index past the spreads.
TEST(ResultRows, PageTransitionRecordsFollowTheExportedSpreads) {
  doc::Document d = doc::new_document({});
  d.spreads.push_back(doc::SpreadHandle(testing::spread_with_pages({{0, 612}, {612, 612}})));
  doc::PageTransition wipe;
  wipe.duration = 2;
  d.spreads[1].mut().pages[0].transition = wipe;
  d.spreads[1].mut().pages[1].transition = doc::PageTransition{};
  // The list holds one spread index per exported page, and the records answer it position by
  // position: spread 1 gives wipe both times, spread 0 has no transition, and 7 lies past the two
  // spreads.
  const auto records = page_transition_records(d, {1, 0, 7, 1});
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], wipe);
  EXPECT_FALSE(records[1]);
  EXPECT_FALSE(records[2]);
  EXPECT_EQ(records[3], wipe);
}

}  // namespace
}  // namespace qw::engine

#include "qw/doc/geom_color.hpp"
#include "qw/engine/json_forms.hpp"

namespace qw::engine {
namespace {

std::string fmt_name(doc::AssetId id) { return "asset " + std::to_string(id); }

// A graphic frame showing `asset` scaled to `width` points across.
doc::Item graphic_frame(std::uint64_t id, doc::AssetId asset, double pixels, double width, double x = 0) {
  doc::Item it = testing::rect_item(id, x, 0, x + width, width);
  doc::Graphic g;
  g.asset = asset;
  g.size = {pixels, pixels};
  // Fits the image to the frame: 3000 pixels over 720 points is a scale of 0.24. At 72 points to
  // the inch that is 10 inches, hence the 300 ppi expected below.
  g.xf = Transform::translate(x, 0) * Transform::scale(width / pixels, width / pixels);
  it.content.value = g;
  return it;
}

doc::AssetRef raster_asset(doc::AssetId id, std::string mime, std::optional<std::string> link = std::nullopt) {
  doc::Asset a;
  a.id = id;
  a.name = fmt_name(id);
  a.mime = std::move(mime);
  a.link = std::move(link);
  a.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 3000};
  return doc::AssetRef(std::move(a));
}

TEST(ResultRows, LinkUseRowsGivePageAndEffectiveResolution) {
  doc::Document d = testing::doc_with_items({graphic_frame(10, 1, 3000, 720)});
  // The same image once more, inside a group that halves it: twice the ppi.
  doc::Item inner = graphic_frame(12, 1, 3000, 720);
  doc::Item group = testing::group_item(11, {inner});
  // The group brings 720 points down to 360, or 5 inches, and 3000 / 5 = 600 ppi. The resolution
  // therefore depends on the enclosing group's transform as well as the graphic's own.
  group.xf = Transform::scale(0.5, 0.5);
  d.spreads.front().mut().items.push_back(doc::ItemRef(group));
  // On a parent spread: on no page.
  d.parents.front().mut().items.push_back(doc::ItemRef(graphic_frame(13, 1, 3000, 720)));

  auto rows = link_use_rows(d, *raster_asset(1, "image/png"), {10, 12, 13, 99});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], json::Value::object({{"id", 10}, {"page", "1"}, {"ppi", 300.0}}));
  EXPECT_EQ(rows[1]["ppi"], json::Value(600.0));
  EXPECT_TRUE(rows[2]["page"].is_null());
  EXPECT_EQ(rows[2]["ppi"], json::Value(300.0));
  EXPECT_TRUE(rows[3]["page"].is_null());  // no such item
  EXPECT_TRUE(rows[3]["ppi"].is_null());

  // These assets still carry a pixel size, so the null comes from the mime type alone.
  for (const char* vector_mime : {"image/svg+xml", "application/pdf"})
    EXPECT_TRUE(link_use_rows(d, *raster_asset(1, vector_mime), {10})[0]["ppi"].is_null()) << vector_mime;
  doc::Asset unknown = *raster_asset(1, "image/png");
  unknown.pixels.reset();
  EXPECT_TRUE(link_use_rows(d, unknown, {10})[0]["ppi"].is_null());
}

TEST(ResultRows, LinkRowsListPlacedAssetsOnly) {
  doc::Document d = testing::doc_with_items({graphic_frame(10, 2, 3000, 720), graphic_frame(11, 2, 3000, 360)});
  d.assets[1] = raster_asset(1, "image/png", "/pics/unused.png");  // placed by nothing
  d.assets[2] = raster_asset(2, "image/png");                      // embedded
  d.assets[3] = raster_asset(3, "image/jpeg", "/pics/poster.jpg");
  doc::Item media = testing::rect_item(20, 0, 0, 10, 10);
  media.extras.mut().media.emplace();
  media.extras.mut().media->poster = 3;
  d.parents.front().mut().items.push_back(doc::ItemRef(media));

  std::vector<std::string> asked;
  // The callback supplies the status and is asked once per listed asset: asset 2 has two frames
  // but one call, and unplaced asset 1 gets none.
  auto rows = link_rows(d, [&](const doc::Asset& a) {
    asked.push_back(a.name);
    return std::string(a.link ? "missing" : "embedded");
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["asset"], json::Value(2));
  EXPECT_TRUE(rows[0]["path"].is_null());
  EXPECT_EQ(rows[0]["status"], json::Value("embedded"));
  EXPECT_EQ(rows[0]["pixels"], json::Value::array({3000, 3000}));
  EXPECT_EQ(rows[0]["uses"].size(), 2u);
  EXPECT_EQ(rows[0]["uses"][1]["ppi"], json::Value(600.0));
  // A poster is placed but shown by no graphic frame.
  EXPECT_EQ(rows[1]["path"], json::Value("/pics/poster.jpg"));
  EXPECT_EQ(rows[1]["uses"], json::Value::empty_array());
  EXPECT_EQ(asked, (std::vector<std::string>{"asset 2", "asset 3"}));
}

TEST(ResultRows, IndexReferenceRows) {
  doc::Document d = doc::new_document({});
  doc::IndexRef ref{{"Animals", "Cats"}, {}, doc::IndexRange{doc::IndexRange::Kind::kNextParagraphs, 2, {}}};
  // Page indexes count from zero, so PageRange{0, 0} reads as page "1". A reference without a page
  // range keeps its row, with a null page.
  auto rows = index_reference_rows(d, {{StoryId{4}, 12, ref, doc::PageRange{0, 0}}, {StoryId{5}, 0, {}, {}}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], json::parse(R"({"story":4,"pos":12,"topics":["Animals","Cats"],
                                     "range":{"type":"nextParagraphs","value":2},"page":"1"})")
                         .value());
  EXPECT_TRUE(rows[1]["page"].is_null());
  EXPECT_EQ(rows[1]["topics"], json::Value::empty_array());
}

TEST(ResultRows, OutlineItemsTakeFreshIdsAndTheTextPaint) {
  doc::Document d = doc::new_document({});
  // The counter holds the last id handed out and is raised before use: from 40 the two items get
  // 41 and 42, and it stops at 42.
  d.next_id = 40;
  geom::CurvePath square;
  square.move_to({0, 0});
  square.line_to({10, 0});
  square.line_to({10, 10});
  square.close_path();
  TextOutline plain{square};
  plain.fill_swatch = "Red";
  plain.fill_tint = 0.5f;
  TextOutline stroked{square};
  stroked.stroke_swatch = "Blue";
  stroked.stroke_weight = 3;
  stroked.stroke_tint = 0.25f;

  auto items = outline_items(d, LayerId{7}, {plain, stroked}, Transform::translate(5, 5));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(d.next_id, 42u);
  EXPECT_EQ(items[0]->id, ItemId{41});
  EXPECT_EQ(items[1]->id, ItemId{42});
  EXPECT_EQ(items[0]->layer, LayerId{7});
  EXPECT_EQ(items[0]->shape, doc::Shape::kPath);
  EXPECT_EQ(items[0]->xf, Transform::translate(5, 5));
  ASSERT_EQ(items[0]->path.subpaths.size(), 1u);
  EXPECT_EQ(items[0]->path.subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(items[0]->fill->swatch, "Red");
  EXPECT_EQ(items[0]->fill->tint, 0.5f);
  // An outline without a stroke swatch gets the plain default stroke. One with a swatch starts
  // from the black default and then takes its own swatch, weight and tint.
  EXPECT_EQ(items[0]->stroke, doc::default_stroke());
  doc::Stroke expected = doc::default_black_stroke();
  expected.swatch = "Blue";
  expected.weight = 3;
  expected.tint = 0.25f;
  EXPECT_EQ(items[1]->stroke, expected);
  // A stroke the text drew behind its fill shows only outside the outline.
  TextOutline behind = stroked;
  behind.stroke_behind_fill = true;
  EXPECT_EQ(outline_items(d, LayerId{7}, {behind}, Transform{})[0]->stroke->align, doc::StrokeAlign::kOutside);
}

TEST(ResultRows, XmlParagraphElementsGroupRunsByTheirTags) {
  doc::Story s;
  // Run lengths and paragraph ranges count UTF-8 bytes: the marker takes three, so the text has 16
  // and the break sits at byte 14. The literal is split because the e after \x8D would otherwise
  // be read as another hex digit of the escape.
  s.text = "A & \"B\"\xEE\x80\x8D" "em b\nC";  // an index marker inside the first paragraph
  auto run = [](std::uint64_t len, std::optional<std::string> tag) {
    doc::CharRun r;
    r.len = len;
    r.format.mut().over.xml_tag = std::move(tag);
    return r;
  };
  // "A & \"B\"" untagged, the marker and "em" tagged em (two runs), " b" tagged b,
  // then an empty tag across the paragraph break.
  s.chars = {run(7, std::nullopt), run(4, "em"), run(1, "em"), run(2, "b"), run(2, ""), };
  s.paras = {doc::ParaFormat{}, doc::ParaFormat{}};
  s.paras.edit(1).style = "Head";
  // Head is mapped twice and the first entry wins, giving h. The two em runs of 4 and 1 bytes come
  // out as one element, without the marker that the first of them begins with.
  auto elements = xml_paragraph_elements(s, {{0, 14}, {15, 16}}, {{"Body", "p"}, {"Head", "h"}, {"Head", "x"}});
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0], (XmlParagraphElement{std::nullopt, "A &amp; &quot;B&quot;<em>em</em><b> b</b>"}));
  EXPECT_EQ(elements[1], (XmlParagraphElement{"h", "C"}));

  // A tag running across the break closes at the paragraph's end and opens again.
  s.chars = {run(16, "q")};
  auto across = xml_paragraph_elements(s, {{0, 14}, {15, 16}}, {});
  EXPECT_EQ(across[0].content, "<q>A &amp; &quot;B&quot;em b</q>");
  EXPECT_EQ(across[1].content, "<q>C</q>");
  EXPECT_EQ(escape_xml_text("it's <&>"), "it's &lt;&amp;&gt;");
}

}  // namespace
}  // namespace qw::engine
