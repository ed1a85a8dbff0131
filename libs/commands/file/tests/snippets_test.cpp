/*
 * Sends selections through the snippet commands: export turns the selected objects into a base64
 * package, and place puts such a package into the active document. The fixture gives each test its
 * own engine with one open document, holding a rectangle, a text frame, a swatch and data merge
 * records. Tests play source and target in turn by replacing the document of slot 0 between export
 * and place. What they check is which parts travel, where objects land, and what is refused.
 */
#include <gtest/gtest.h>

#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

class Snippets : public ::testing::Test {
 protected:
  void SetUp() override {
    doc::Document d = doc::new_document({});
    // Copied out now because `d` is moved into the engine at the end of the setup, as are the two
    // item ids kept in members.
    LayerId layer = d.layers.front().id;
    doc::Item rect = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                   geom::make_rect_path({100, 200}, {150, 240}));
    rect.fill->swatch = "Snippet Teal";
    rect_ = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(rect));
    frame_ = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {300, 300}, {500, 400}, layer, "Hello",
                                               doc::default_para_format())
                 ->first;
    // The rectangle's fill refers to this swatch by name, so the entry can be added after the
    // item.
    d.swatches.push_back(color::Swatch{.name = "Snippet Teal"});
    // These merge records exist so that the export has something to leave behind.
    d.data_merge.sources.push_back(doc::DataSource{.id = 1, .name = "people.csv", .rows = {{{"Ann"}}}});
    d.data_merge.placeholders.push_back(doc::Placeholder{.id = 2, .source_id = 1, .field = "name"});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
    engine_.slots[0].selection.items = {rect_.value, frame_.value};
  }
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  // Looks the document up anew on each call. A reference kept from before slot 0 got another
  // document would still lead to the old one, which may be gone.
  const doc::Document& document() const { return *engine_.slots[0].document; }

  ItemId rect_, frame_;
  engine::CommandTable table_{snippet_commands()};
  // Declared after `table_` because members are initialised in declaration order and the engine is
  // created from the table.
  engine::Engine engine_ = engine::create_engine(table_);
};

TEST_F(Snippets, ExportedSelectionPlacesBackWithoutMergeRows) {
  auto exported = run("snippet.export");
  ASSERT_TRUE(exported) << exported.error().display();
  const std::string base64(*(*exported)["base64"].as_string());
  engine::Bytes bytes = engine::decode_base64(base64);
  EXPECT_EQ(*(*exported)["bytes"].as_u64(), bytes.size());
  // A zip whose first entry is "mimetype", stored (compression method 0).
  ASSERT_GT(bytes.size(), 38u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PK\x03\x04");
  EXPECT_EQ(bytes[8] | (bytes[9] << 8), 0);
  EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 38), "mimetype");
  auto snippet = load_document_bytes(bytes);
  ASSERT_TRUE(snippet);
  EXPECT_TRUE(snippet->data_merge.sources.empty());
  EXPECT_TRUE(snippet->data_merge.placeholders.empty());
  EXPECT_EQ(snippet->spreads[0]->items.size(), 2u);
  EXPECT_EQ(snippet->stories.size(), 1u);

  // Into a fresh document: the swatch comes along; x, y move the top-left
  // of the objects' box.
  engine_.slots[0].document = std::make_shared<const doc::Document>(doc::new_document({}));
  auto placed = run("snippet.place", json::Value::object({{"base64", base64}, {"x", 10}, {"y", 20}}));
  ASSERT_TRUE(placed) << placed.error().display();
  const json::Array& ids = *(*placed)["ids"].as_array();
  ASSERT_EQ(ids.size(), 2u);
  const doc::Item& rect = **doc::item_by_id(document(), ItemId{*ids[0].as_u64()});
  EXPECT_EQ(doc::item_bounds(rect).x0, 10);
  EXPECT_EQ(doc::item_bounds(rect).y0, 20);
  // The box of both objects starts at (100, 200), so placing it at (10, 20) shifts everything by
  // (-90, -180). The frame's left edge goes from 300 to 210, which shows that the objects move
  // together.
  const doc::Item& frame = **doc::item_by_id(document(), ItemId{*ids[1].as_u64()});
  EXPECT_EQ(doc::item_bounds(frame).x0, 210);
  EXPECT_EQ(doc::story_by_id(document(), frame.content.text()->story)->text, "Hello");
  EXPECT_TRUE(std::any_of(document().swatches.begin(), document().swatches.end(),
                          [](const color::Swatch& s) { return s.name == "Snippet Teal"; }));
  EXPECT_TRUE(document().data_merge.sources.empty());
  EXPECT_EQ(engine_.slots[0].selection.items.size(), 2u);

  // Without x and y the objects keep their places.
  auto again = run("snippet.place", json::Value::object({{"base64", base64}}));
  ASSERT_TRUE(again);
  EXPECT_EQ(doc::item_bounds(**doc::item_by_id(document(), ItemId{*(*again)["ids"][0].as_u64()})).x0, 100);
}

// Styles travel by name: a style the document already has keeps the
// document's definition and the placed text takes it; one it lacks comes
// along once, however often the snippet is placed.
TEST_F(Snippets, StylesTheDocumentHasKeepTheirDefinition) {
  doc::Document source = doc::new_document({});
  doc::Styles& styles = source.styles.mut();
  styles.paragraph.push_back(doc::ParagraphStyle{.name = "Body"});
  styles.paragraph.back().para.space_before = 30;
  // No text in the snippet uses this style, so finding it in the target shows that unused styles
  // travel as well.
  styles.paragraph.push_back(doc::ParagraphStyle{.name = "Snippet Only"});
  doc::ParaFormat body = doc::default_para_format();
  body.style = "Body";
  const ItemId frame = doc::create_text_frame_with_story(source, doc::SpreadRef::doc(0), {36, 36}, {300, 100},
                                                         source.layers.front().id, "Words", body)
                           ->first;
  source.swatches.push_back(color::Swatch{.name = "Snippet Teal"});
  engine_.slots[0].document = std::make_shared<const doc::Document>(std::move(source));
  engine_.slots[0].selection.items = {frame.value};
  auto exported = run("snippet.export");
  ASSERT_TRUE(exported) << exported.error().display();
  const json::Value params = json::Value::object({{"base64", (*exported)["base64"]}});

  doc::Document target = doc::new_document({});
  target.styles.mut().paragraph.push_back(doc::ParagraphStyle{.name = "Body"});
  // Differs from the source's 30, so the check after the loop can tell whose definition of Body
  // survived.
  target.styles.mut().paragraph.back().para.space_before = 5;
  engine_.slots[0].document = std::make_shared<const doc::Document>(std::move(target));
  // Fetches the style list inside the lambda, because each placement changes the document that has
  // to be counted.
  auto count = [&](std::string_view name) {
    const auto& list = document().styles->paragraph;
    return std::count_if(list.begin(), list.end(), [&](const doc::ParagraphStyle& s) { return s.name == name; });
  };
  // The first round brings in "Snippet Only"; the second finds it already present and must not add
  // it again.
  for (int time = 0; time < 2; ++time) {
    auto placed = run("snippet.place", params);
    ASSERT_TRUE(placed) << placed.error().display();
    EXPECT_EQ(count("Body"), 1) << time;
    EXPECT_EQ(count("Snippet Only"), 1) << time;
    const doc::Item& copy = **doc::item_by_id(document(), ItemId{*(*placed)["ids"][0].as_u64()});
    EXPECT_EQ(doc::story_by_id(document(), copy.content.text()->story)->paras[0].style, "Body");
  }
  const auto& list = document().styles->paragraph;
  const auto kept = std::find_if(list.begin(), list.end(), [](const doc::ParagraphStyle& s) { return s.name == "Body"; });
  EXPECT_EQ(kept->para.space_before, 5);
  EXPECT_EQ(std::count_if(document().swatches.begin(), document().swatches.end(),
                          [](const color::Swatch& s) { return s.name == "Snippet Teal"; }),
            1);
}

TEST_F(Snippets, EmptyOrForeignBytesAreRefused) {
  engine_.slots[0].selection.items = {};
  auto refused_export = run("snippet.export");
  ASSERT_FALSE(refused_export);
  EXPECT_NE(refused_export.error().display().find("nothing selected"), std::string::npos);
  // The body itself writes an empty snippet, which placing refuses.
  auto empty = cmd_snippet_export(engine_, qw::engine::DeclaredView(json::Value::empty_object()));
  ASSERT_TRUE(empty);
  auto refused = run("snippet.place", json::Value::object({{"base64", *(*empty)["base64"].as_string()}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `snippet.place`: the snippet is empty");
  // Holds a share of the old document, so its address cannot be reused while the test runs. Equal
  // pointers afterwards mean that the refused command did not replace the document at all.
  const auto before = engine_.slots[0].document;
  // The text is properly encoded base64, so the refusal comes from reading the package and not
  // from decoding.
  auto junk = run("snippet.place", json::Value::object({{"base64", engine::encode_base64("not a zip")}}));
  ASSERT_FALSE(junk);
  EXPECT_EQ(engine_.slots[0].document, before);
}

}  // namespace
}  // namespace qw::commands
