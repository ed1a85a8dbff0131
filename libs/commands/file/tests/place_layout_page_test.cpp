/*
 * Packages a small document as bytes, hands it to `place_graphic_file` and checks which page is
 * taken, where its objects land in a target document and what comes along with them. `LayoutPages`
 * holds the source bytes and an engine with the target. Grouping goes through the command table,
 * where a recorder answers for "object.group" and leaves its parameters in a global that the tests
 * read. That global outlives a test, so `reset` clears it along with the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/place_graphics.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/idml/export.hpp"

namespace qw::commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A stand-in for "object.group" that remembers what it was asked to group.
json::Value g_group_params;
// The document is left as it is, so the placed items stay ungrouped and can be looked up by the
// recorded ids. The fixed reply id lets a test see that it was passed on.
engine::CommandResult record_group(engine::Engine&, const engine::DeclaredView& params) {
  g_group_params = params.call();
  return json::Value::object({{"id", 4242}});
}

// Three facing pages, 600 wide: page 1 alone on the first spread holds a
// rectangle; page 2 (left) holds only a hidden rectangle; page 3 (right,
// from x 600) holds a rectangle and a text frame in the paragraph style
// "Layout Body" with the swatch "Layout Teal", and the style "Shared" the
// target also has.
Bytes source_document() {
  doc::NewDocumentOptions options;
  options.page_width = 600;
  options.pages = 3;
  doc::Document d = doc::new_document(options);
  const LayerId layer = d.layers.front().id;
  // Takes spread coordinates and returns the new item's id. `next_id` is raised before use, so
  // each rectangle gets its own. The swatch is named here before it is added below.
  auto rect = [&](std::size_t spread, Box b) {
    doc::Item item = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                   geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    item.fill->swatch = "Layout Teal";
    return *doc::add_item_to_spread(d, doc::SpreadRef::doc(spread), std::move(item));
  };
  rect(0, {100, 100, 200, 150});
  const ItemId hidden = rect(1, {100, 100, 200, 150});
  // The refusal test needs this: page 2 has an item on it, yet must count as having no objects.
  doc::item_by_id_mut(d, hidden)->hidden = true;
  rect(1, {700, 300, 800, 400});
  doc::ParaFormat body = doc::default_para_format();
  body.style = "Layout Body";
  EXPECT_TRUE(doc::create_text_frame_with_story(d, doc::SpreadRef::doc(1), {650, 500}, {900, 600}, layer, "Words",
                                                body));
  d.swatches.push_back(color::Swatch{.name = "Layout Teal"});
  doc::Styles& styles = d.styles.mut();
  styles.paragraph.push_back(doc::ParagraphStyle{.name = "Layout Body"});
  styles.paragraph.push_back(doc::ParagraphStyle{.name = "Shared", .based_on = "from the source"});
  // No item refers to this source, so a test can check that placing objects leaves the target
  // without data sources.
  d.data_merge.sources.push_back(doc::DataSource{.id = 90, .name = "people.csv", .rows = {{{"Ann"}}}});
  EXPECT_EQ(d.spreads.size(), 2u);
  // The expected positions rest on this offset: x 700 on the spread is x 100 on page 3.
  EXPECT_EQ(d.spreads[1]->pages[1].x, 600);
  return *package_document_bytes(d);
}

class LayoutPages : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // A fresh engine over a one-page document that has the style "Shared".
  void reset() {
    g_group_params = json::Value();
    engine_ = engine::create_engine(table_);
    doc::Document d = doc::new_document({});
    d.styles.mut().paragraph.push_back(doc::ParagraphStyle{.name = "Shared"});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult place(json::Value params, std::string name = "layout.quirewright") {
    return place_graphic_file(engine_, qw::engine::DeclaredView(params), name, source_, std::nullopt);
  }
  const doc::Document& document() const { return *engine_.slots[0].document; }
  Box bounds(std::uint64_t id) const { return doc::item_bounds(**doc::item_by_id(document(), ItemId{id})); }

  Bytes source_ = source_document();
  // The descriptor in the table keeps a pointer to `kGroup`, so both declarations are static and
  // outlive it.
  static constexpr engine::ParamDecl kGroupMembers[] = {engine::kIdsParam};
  static constexpr engine::ParamList kGroup{kGroupMembers, true};
  engine::CommandTable table_{std::vector<engine::CommandDescriptor>{
      {std::nullopt, "object.group", "Group", {}, "{ids}", engine::require_document, record_group, true, true, {},
       &kGroup}}};
  engine::Engine engine_;
};

TEST_F(LayoutPages, RefusedPagesLeaveTheDocumentAlone) {
  // Holds on to the document the slot refers to now, so the checks below notice a slot that was
  // given another document, even one with equal contents.
  const auto before = engine_.slots[0].document;
  struct Case {
    std::string params;
    std::string error;
  } cases[] = {
      {R"({"layoutPage": 0})", "invalid parameters for `file.place`: the document has 3 page(s)"},
      {R"({"layoutPage": 4})", "invalid parameters for `file.place`: the document has 3 page(s)"},
      {R"({"layoutPage": 2})", "invalid parameters for `file.place`: page 2 has no objects"},
      {R"({"layoutPage": 1, "spread": 7})", "no spread 7"},
  };
  // The cases share one engine without a reset, since a refusal must change nothing. The last case
  // asks for page 1, which has an object, so only its spread can be refused.
  for (const Case& c : cases) {
    auto r = place(*json::parse(c.params));
    ASSERT_FALSE(r) << c.params;
    EXPECT_EQ(r.error().display(), c.error) << c.params;
    EXPECT_EQ(engine_.slots[0].document, before) << c.params;
  }
  auto junk = place_graphic_file(engine_, qw::engine::DeclaredView(json::Value::empty_object()), "junk.quirewright", Bytes{1, 2, 3}, std::nullopt);
  ASSERT_FALSE(junk);
  EXPECT_EQ(engine_.slots[0].document, before);
}

TEST_F(LayoutPages, OneObjectIsPlacedAloneAtItsPagePosition) {
  // A fractional page number reads as the default, page 1; the name's case
  // does not matter.
  auto r = place(*json::parse(R"({"layoutPage": 2.0})"), "Layout.QUIREWRIGHT");
  // Success proves the fallback to page 1: read as 2, the number would be refused, since page 2
  // has no visible object.
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["items"], json::Value(1));
  // Still null from `reset`, so no group was made for a single object and the reply's id is that
  // of the rectangle itself.
  EXPECT_TRUE(g_group_params.is_null());
  const Box b = bounds(*(*r)["id"].as_u64());
  EXPECT_EQ(b.x0, 100);
  EXPECT_EQ(b.y0, 100);
  EXPECT_EQ(engine_.slots[0].selection.items, std::vector<std::uint64_t>{*(*r)["id"].as_u64()});
  EXPECT_TRUE(document().data_merge.sources.empty());
}

// The page-3 rectangle starts at (700, 300) on its spread, which is (100, 300) on the page. With
// `x` 10 and `y` 20 it lands at (110, 320); with `x` alone the 50 is ignored and it stays at (100,
// 300).
TEST_F(LayoutPages, SeveralObjectsAreGroupedAndTheirPageCornerLandsOnXY) {
  struct Case {
    std::string params;
    Point rect;  // where the page-3 rectangle's corner lands
  } cases[] = {
      // x without y: page-relative, from the spread's origin.
      {R"({"layoutPage": 3, "x": 50})", {100, 300}},
      {R"({"layoutPage": 3, "x": 10, "y": 20})", {110, 320}},
  };
  for (const Case& c : cases) {
    reset();
    auto r = place(*json::parse(c.params));
    ASSERT_TRUE(r) << r.error().display();
    // The id is the recorder's answer, so the reply names the group, while `items` counts its two
    // members.
    EXPECT_EQ(*r, json::Value::object({{"id", 4242}, {"items", 2}})) << c.params;
    // Refers into the recorded global, so it holds only until the next `reset`. The order is that
    // of the source: the rectangle, then the text frame.
    const json::Array& ids = *g_group_params["ids"].as_array();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(bounds(*ids[0].as_u64()).x0, c.rect.x) << c.params;
    EXPECT_EQ(bounds(*ids[0].as_u64()).y0, c.rect.y) << c.params;
    const doc::Item& frame = **doc::item_by_id(document(), ItemId{*ids[1].as_u64()});
    EXPECT_EQ(doc::story_by_id(document(), frame.content.text()->story)->text, "Words");
    // Missing swatches and styles come along; a style the document has
    // keeps its own definition.
    const doc::Styles& styles = *document().styles;
    EXPECT_EQ(std::count_if(document().swatches.begin(), document().swatches.end(),
                            [](const color::Swatch& s) { return s.name == "Layout Teal"; }),
              1);
    auto shared = std::find_if(styles.paragraph.begin(), styles.paragraph.end(),
                               [](const doc::ParagraphStyle& s) { return s.name == "Shared"; });
    ASSERT_NE(shared, styles.paragraph.end());
    // The source's "Shared" is based on another style and the target's is not, so an empty
    // `based_on` shows that the target's definition was kept.
    EXPECT_FALSE(shared->based_on);
    EXPECT_TRUE(std::any_of(styles.paragraph.begin(), styles.paragraph.end(),
                            [](const doc::ParagraphStyle& s) { return s.name == "Layout Body"; }));
  }
}

TEST_F(LayoutPages, AnIdmlPageIsPlacedAsANativeOneIs) {
  // The IDML is exported from the same source document, so the expected numbers are those of the
  // native case with `x` 10 and `y` 20.
  auto source = load_document_bytes(source_);
  ASSERT_TRUE(source);
  auto idml = idml::export_idml(*source, true);
  ASSERT_TRUE(idml);
  const Bytes idml_bytes(idml->begin(), idml->end());

  auto r = place_graphic_file(engine_, qw::engine::DeclaredView(*json::parse(R"({"layoutPage": 3, "x": 10, "y": 20})")), "Layout.IDML",
                              idml_bytes, std::nullopt);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["items"], json::Value(2));
  const json::Array& ids = *g_group_params["ids"].as_array();
  ASSERT_EQ(ids.size(), 2u);
  const Box rect = bounds(*ids[0].as_u64());
  // The coordinates have been written to IDML and read back, so a small tolerance replaces the
  // exact comparison used for the native file.
  EXPECT_NEAR(rect.x0, 110, 1e-6);
  EXPECT_NEAR(rect.y0, 320, 1e-6);
  const doc::Item& frame = **doc::item_by_id(document(), ItemId{*ids[1].as_u64()});
  EXPECT_EQ(doc::story_by_id(document(), frame.content.text()->story)->text, "Words");

  // The page checks hold for IDML too; a broken package is the import's
  // error, and neither changes the document.
  reset();
  const auto before = engine_.slots[0].document;
  auto past = place_graphic_file(engine_, qw::engine::DeclaredView(*json::parse(R"({"layoutPage": 4})")), "layout.idml", idml_bytes,
                                 std::nullopt);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().display(), "invalid parameters for `file.place`: the document has 3 page(s)");
  auto junk = place_graphic_file(engine_, qw::engine::DeclaredView(json::Value::empty_object()), "junk.idml", Bytes{1, 2, 3}, std::nullopt);
  ASSERT_FALSE(junk);
  EXPECT_NE(junk.error().display().find("not an IDML package"), std::string::npos) << junk.error().display();
  EXPECT_EQ(engine_.slots[0].document, before);
}

}  // namespace
}  // namespace qw::commands
