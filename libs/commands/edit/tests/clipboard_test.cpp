#include <gtest/gtest.h>

#include "qw/commands/edit/edit.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

using engine::Engine;

struct Fixture {
  Engine e;
  ItemId rect;
  ItemId frame;
  StoryId story;
};

// A document with a rectangle at (100, 200) and a text frame holding
// "Hello world", plus a data-merge source and placeholder.
Fixture make_fixture() {
  static const engine::GroupBuilder groups[] = {edit_commands};
  Fixture f{engine::create_engine(engine::build_command_table(groups)), {}, {}, {}};
  doc::Document d = doc::new_document({});
  LayerId layer = d.layers.front().id;
  doc::Item rect = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                 geom::make_rect_path({0, 0}, {50, 40}));
  rect.xf = Transform::translate(100, 200);
  f.rect = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(rect));
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {300, 300}, {500, 400}, layer,
                                                "Hello world", doc::default_para_format());
  f.frame = made->first;
  f.story = made->second;
  d.data_merge.sources.push_back(doc::DataSource{.id = 1, .name = "people.csv", .rows = {{{"Ann"}}}});
  d.data_merge.placeholders.push_back(doc::Placeholder{.id = 2, .source_id = 1, .field = "name"});
  engine::add_document_slot(f.e, engine::make_document_slot(std::move(d), std::nullopt));
  return f;
}

engine::CommandResult run(Engine& e, std::string_view id, json::Value params = json::Value::empty_object()) {
  return engine::execute_command(e, id, params);
}

void select_items(Engine& e, std::vector<ItemId> ids) {
  auto& sel = e.slots[0].selection;
  sel = {};
  for (ItemId id : ids) sel.items.push_back(id.value);
}

void select_text(Engine& e, StoryId story, std::size_t anchor, std::size_t focus) {
  auto& sel = e.slots[0].selection;
  sel = {};
  sel.text = engine::TextCaret{story, anchor, focus, std::nullopt, std::nullopt};
}

const doc::Document& document(const Engine& e) { return *e.slots[0].document; }

TEST(EditClipboard, ThreePastesLandTwelvePointsRightAndDownOfTheCopies) {
  Fixture f = make_fixture();
  select_items(f.e, {f.rect});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  std::set<std::uint64_t> seen{f.rect.value};
  for (int i = 0; i < 3; ++i) {
    auto r = run(f.e, "edit.paste");
    ASSERT_TRUE(r) << r.error().display();
    const json::Array& ids = *(*r)["ids"].as_array();
    ASSERT_EQ(ids.size(), 1u);
    std::uint64_t id = *ids[0].as_u64();
    EXPECT_TRUE(seen.insert(id).second) << "fresh id each time";
    auto item = doc::item_by_id(document(f.e), ItemId{id});
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)->xf, Transform::translate(112, 212));
    EXPECT_EQ(f.e.slots[0].selection.items, std::vector<std::uint64_t>{id});
  }
  EXPECT_EQ(document(f.e).spreads[0]->items.size(), 5u);
  auto in_place = run(f.e, "edit.pasteInPlace");
  ASSERT_TRUE(in_place) << in_place.error().display();
  auto item = doc::item_by_id(document(f.e), ItemId{*(*in_place)["ids"].as_array()->at(0).as_u64()});
  EXPECT_EQ((*item)->xf, Transform::translate(100, 200));
}

// Copies go to the spread named (the desktop names the one in view) and on
// the active layer: pasted with page 2 in view and layer 1 active, they went
// to page 1 and kept layer 2, out of sight. Unnamed, the first spread.
// Select All with a spread takes that spread's objects only.
TEST(EditClipboard, PastesAndSelectAllTakeTheNamedSpreadAndTheActiveLayer) {
  static const engine::GroupBuilder groups[] = {edit_commands};
  Engine e = engine::create_engine(engine::build_command_table(groups));
  doc::NewDocumentOptions options;
  options.pages = 2;
  doc::Document d = doc::new_document(options);
  ASSERT_EQ(d.spreads.size(), 2u);
  doc::Layer top = d.layers.front();
  top.id = LayerId{++d.next_id};
  top.name = "Fold marks";
  d.layers.insert(d.layers.begin(), top);
  const LayerId first = d.layers.back().id, second = top.id;
  doc::Item rect = doc::new_item(ItemId{++d.next_id}, second, doc::Shape::kRectangle,
                                 geom::make_rect_path({0, 0}, {50, 40}));
  rect.xf = Transform::translate(100, 200);
  const ItemId copied = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(rect));
  doc::Item other = doc::new_item(ItemId{++d.next_id}, first, doc::Shape::kRectangle,
                                  geom::make_rect_path({0, 0}, {10, 10}));
  const ItemId on_second = *doc::add_item_to_spread(d, doc::SpreadRef::doc(1), std::move(other));
  engine::add_document_slot(e, engine::make_document_slot(std::move(d), std::nullopt));
  e.slots[0].active_layer = first.value;
  select_items(e, {copied});
  ASSERT_TRUE(run(e, "edit.copy"));

  struct Case {
    const char* name;
    const char* command;
    const char* params;
    std::size_t spread;
    Transform at;
  };
  const Case cases[] = {
      {"paste onto spread 2", "edit.paste", R"({"spread": 1})", 1, Transform::translate(112, 212)},
      {"paste in place onto spread 2", "edit.pasteInPlace", R"({"spread": {"kind": "doc", "index": 1}})", 1,
       Transform::translate(100, 200)},
      {"paste with no spread", "edit.paste", "{}", 0, Transform::translate(112, 212)},
      // Given a point (the middle of the view, where the copy would land
      // out of sight), the copy is centred on it.
      {"paste at a point", "edit.paste", R"({"spread": 1, "at": [300, 400]})", 1, Transform::translate(275, 380)},
  };
  for (const Case& c : cases) {
    auto r = run(e, c.command, json::parse(c.params).value());
    ASSERT_TRUE(r) << c.name << ": " << r.error().display();
    const ItemId id{*(*r)["ids"].as_array()->at(0).as_u64()};
    const std::optional<doc::ItemLocation> where = doc::locate_item_by_id(document(e), id);
    ASSERT_TRUE(where) << c.name;
    EXPECT_EQ(where->spread, doc::SpreadRef::doc(c.spread)) << c.name;
    const doc::Item& item = **doc::item_by_id(document(e), id);
    EXPECT_EQ(item.layer, first) << c.name << ": not on the active layer";
    EXPECT_EQ(item.xf, c.at) << c.name;
  }
  auto missing = run(e, "edit.paste", json::parse(R"({"spread": 7})").value());
  ASSERT_FALSE(missing);
  // In place, the copy keeps its place: a point is no key of it.
  auto in_place_at = run(e, "edit.pasteInPlace", json::parse(R"({"spread": 1, "at": [300, 400]})").value());
  ASSERT_FALSE(in_place_at);
  EXPECT_NE(in_place_at.error().display().find("unknown parameter `at` (spread)"), std::string::npos)
      << in_place_at.error().display();

  select_items(e, {});
  ASSERT_TRUE(run(e, "edit.selectAll", json::parse(R"({"spread": 1})").value()));
  std::vector<std::uint64_t> want;
  for (const doc::ItemRef& item : document(e).spreads[1]->items) want.push_back(item->id.value);
  EXPECT_EQ(e.slots[0].selection.items, want);
  EXPECT_NE(std::find(want.begin(), want.end(), on_second.value), want.end());
  EXPECT_EQ(want.size(), 4u);
  ASSERT_TRUE(run(e, "edit.selectAll"));
  EXPECT_EQ(e.slots[0].selection.items.size(), 6u) << "without a spread, the objects of every spread";
  EXPECT_FALSE(run(e, "edit.selectAll", json::parse(R"({"spread": 9})").value()));
}

TEST(EditClipboard, CopiedTextFrameBringsOnlyItsStoryAndNoDataMergeRecords) {
  Fixture f = make_fixture();
  select_items(f.e, {f.frame});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  const doc::Document& clip = *f.e.clipboard_document;
  ASSERT_EQ(clip.spreads[0]->items.size(), 1u);
  EXPECT_EQ(clip.stories.size(), 1u);
  EXPECT_TRUE(clip.data_merge.sources.empty());
  EXPECT_TRUE(clip.data_merge.placeholders.empty());
  // The source keeps everything.
  EXPECT_EQ(document(f.e).data_merge.sources.size(), 1u);
  EXPECT_EQ(document(f.e).spreads[0]->items.size(), 2u);

  auto r = run(f.e, "edit.paste");
  ASSERT_TRUE(r) << r.error().display();
  auto pasted = doc::item_by_id(document(f.e), ItemId{*(*r)["ids"].as_array()->at(0).as_u64()});
  const doc::TextFrame* text = (*pasted)->content.text();
  ASSERT_TRUE(text);
  const doc::Story* story = doc::story_by_id(document(f.e), text->story);
  ASSERT_TRUE(story);
  EXPECT_NE(text->story, f.story);
  EXPECT_EQ(story->text, "Hello world");
}

TEST(EditClipboard, CutThenPasteGivesWhatWasCut) {
  // Text: cut removes the range, paste puts it back with its formats.
  Fixture f = make_fixture();
  select_text(f.e, f.story, 0, 6);
  auto cut = run(f.e, "edit.cut");
  ASSERT_TRUE(cut) << cut.error().display();
  EXPECT_EQ(*(*cut)["text"].as_string(), "Hello ");
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "world");
  select_text(f.e, f.story, 5, 5);
  auto pasted = run(f.e, "edit.paste");
  ASSERT_TRUE(pasted) << pasted.error().display();
  EXPECT_EQ(*pasted, json::Value::object({{"pos", 11}, {"formatted", true}}));
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "worldHello ");

  // Objects: the cut leaves the text clipboard as it was (a copy of items
  // empties it), so a paste at an insertion point gives the old text with
  // its formats, and a paste in place gives the cut items.
  select_items(f.e, {f.rect});
  auto cut_items = run(f.e, "edit.cut");
  ASSERT_TRUE(cut_items) << cut_items.error().display();
  EXPECT_EQ(*cut_items, json::Value::object({{"deleted", 1}}));
  EXPECT_FALSE(doc::item_by_id(document(f.e), f.rect));
  ASSERT_TRUE(f.e.clipboard_text);
  EXPECT_EQ(f.e.clipboard_text->plain, "Hello ");
  select_text(f.e, f.story, 0, 0);
  auto text_again = run(f.e, "edit.paste");
  ASSERT_TRUE(text_again) << text_again.error().display();
  EXPECT_EQ(*text_again, json::Value::object({{"pos", 6}, {"formatted", true}}));
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "Hello worldHello ");
  select_items(f.e, {});
  auto back = run(f.e, "edit.pasteInPlace");
  ASSERT_TRUE(back) << back.error().display();
  auto item = doc::item_by_id(document(f.e), ItemId{*(*back)["ids"].as_array()->at(0).as_u64()});
  EXPECT_EQ((*item)->xf, Transform::translate(100, 200));
  EXPECT_EQ((*item)->path, geom::make_rect_path({0, 0}, {50, 40}));
}

// A graphic frame inside a moved group whose picture is scaled, offset,
// cropped and auto-fitted within it.
ItemId add_grouped_graphic(Engine& e, doc::Graphic& graphic, Transform& group_xf, Transform& frame_xf) {
  doc::Document d = *e.slots[0].document;
  const LayerId layer = d.layers.front().id;
  doc::Asset asset;
  asset.id = ++d.next_id;
  asset.name = "photo.png";
  asset.mime = "image/png";
  graphic.asset = doc::intern_asset(d.assets, std::move(asset));
  graphic.size = {600, 400};
  graphic.xf = Transform{0.5, 0, 0, 0.5, -20, -10};
  graphic.auto_fit = doc::Fitting::kFillProportionally;
  graphic.fit_align = 2;
  graphic.crop = doc::Insets{5, 5, 5, 5};
  doc::Item frame = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kOval, geom::make_rect_path({0, 0}, {200, 100}));
  frame_xf = Transform{0, 1, -1, 0, 300, 50};  // a quarter turn, then moved
  frame.xf = frame_xf;
  frame.content.value = graphic;
  const ItemId frame_id = frame.id;
  doc::Item group = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kGroup, {});
  group_xf = Transform::translate(40, 60);
  group.xf = group_xf;
  doc::Content::Group members;
  members.items.emplace_back(std::move(frame));
  group.content.value = std::move(members);
  EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(group)));
  e.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  return frame_id;
}

TEST(EditClipboard, SelectedGraphicIsCopiedAsAFrameOfItsOwn) {
  for (const char* copy : {"edit.copy", "edit.cut"}) {
    Fixture f = make_fixture();
    doc::Graphic graphic;
    Transform group_xf, frame_xf;
    const ItemId frame = add_grouped_graphic(f.e, graphic, group_xf, frame_xf);
    select_items(f.e, {frame});
    f.e.slots[0].selection.content = true;
    ASSERT_TRUE(run(f.e, copy)) << copy;
    auto pasted = run(f.e, "edit.pasteInPlace");
    ASSERT_TRUE(pasted) << pasted.error().display();
    auto item = doc::item_by_id(document(f.e), ItemId{*(*pasted)["ids"].as_array()->at(0).as_u64()});
    ASSERT_TRUE(item) << copy;
    // Exactly the picture's extent and place on the page: its placement,
    // then the frame's, then the group's.
    EXPECT_EQ((*item)->path, geom::make_rect_path({0, 0}, {600, 400})) << copy;
    EXPECT_EQ((*item)->shape, doc::Shape::kRectangle) << copy;
    EXPECT_EQ((*item)->xf, graphic.xf.then(frame_xf).then(group_xf)) << copy;
    const doc::Graphic* shown = (*item)->content.graphic();
    ASSERT_NE(shown, nullptr) << copy;
    ASSERT_TRUE(document(f.e).assets.contains(shown->asset)) << copy;
    EXPECT_EQ(document(f.e).assets.at(shown->asset)->name, "photo.png") << copy;
    EXPECT_EQ(shown->size, graphic.size) << copy;
    EXPECT_EQ(shown->fit_align, 2) << copy;
    EXPECT_EQ(shown->xf, Transform{}) << copy;
    EXPECT_EQ(shown->auto_fit, doc::Fitting::kNone) << copy;
    EXPECT_EQ(shown->crop, doc::Insets{}) << copy;
    // The pasted frame covers the same page area as the picture did.
    const Box b = doc::item_bounds(**item);
    EXPECT_NEAR(b.x0, 40 + 300 - 0.5 * 400 + 10, 1e-9) << copy;
    EXPECT_NEAR(b.y0, 60 + 50 - 20, 1e-9) << copy;
  }

  // Without the content flag the whole frame is copied, picture and all.
  Fixture f = make_fixture();
  doc::Graphic graphic;
  Transform group_xf, frame_xf;
  const ItemId frame = add_grouped_graphic(f.e, graphic, group_xf, frame_xf);
  select_items(f.e, {frame});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  auto pasted = run(f.e, "edit.pasteInPlace");
  ASSERT_TRUE(pasted);
  auto item = doc::item_by_id(document(f.e), ItemId{*(*pasted)["ids"].as_array()->at(0).as_u64()});
  EXPECT_EQ((*item)->shape, doc::Shape::kOval);
  EXPECT_EQ((*item)->xf, frame_xf.then(group_xf));
  EXPECT_EQ((*item)->content.graphic()->xf, graphic.xf);
}

TEST(EditClipboard, NoteMarkersAreStrippedForNotesAndCells) {
  doc::Story slice;
  // table, footnote, anchor, cross-reference, index, anchored object,
  // endnote, editorial note
  slice.text = "a\uE009b\uE00Ac\uE00Bd\uE00Ce\uE00Df\uE00Eg\uE00Fh\uE010";
  doc::StorySlice stripped = strip_nested_markers(slice);
  EXPECT_EQ(stripped.text, "abc\uE00Bde\uE00Df\uE00Egh");
  EXPECT_EQ(slice.text.size(), 8u + 8u * 3u) << "the copy on the clipboard is untouched";
  EXPECT_EQ(plain_text_of(slice), "abcdefgh");
}

// A 3 × 3 table after the story's text, cell (r, c) reading "r<r>c<c>",
// and the cells given selected; the table's id.
std::uint64_t table_with_cells_selected(Fixture& f, doc::CellRange range) {
  doc::Document d = document(f.e);
  doc::Story* story = doc::story_by_id_mut(d, f.story);
  doc::Table table = doc::new_table(7, 3, 3, 0, 0, 300);
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c)
      doc::table_cell(table, r, c)->text = doc::new_story_with_text(0, "r" + std::to_string(r) + "c" + std::to_string(c), {});
  doc::insert_table_into_story(*story, story->text.size(), std::move(table));
  f.e.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  auto& sel = f.e.slots[0].selection;
  sel = {};
  const auto n = [](std::size_t v) { return static_cast<std::uint32_t>(v); };
  sel.cells = engine::CellSelection{f.story, 7, n(range.r0), n(range.c0), n(range.r1), n(range.c1)};
  // The caret stays in the cell first clicked, as a click in another cell leaves it.
  sel.text = engine::TextCaret{f.story, 0, 0, std::nullopt, engine::CellRef{7, range.r0, range.c0}};
  return 7;
}

std::string cell_text(const Engine& e, StoryId story, std::size_t r, std::size_t c) {
  const doc::Table& table = *doc::story_by_id(document(e), story)->extras->tables.at(7);
  return doc::table_cell(table, r, c)->text.text;
}

// Selected cells copy as their text, tabs between cells and line feeds
// between rows; a cut empties them where they stand; a paste into a cell
// selection fills the cells from its top-left one, a copied table with its
// cells' texts, other text a line a row and a tab a cell, and what runs
// past the table's edge is left out; pasted at an insertion point the
// copied cells make a table of their own.
TEST(EditClipboard, SelectedCellsCopyCutAndPasteAsCells) {
  Fixture f = make_fixture();
  table_with_cells_selected(f, {0, 1, 1, 2});
  const engine::DocumentRef before = f.e.slots[0].document;
  auto copied = run(f.e, "edit.copy");
  ASSERT_TRUE(copied) << copied.error().display();
  EXPECT_EQ((*copied)["text"], json::Value("r0c1\tr0c2\nr1c1\tr1c2"));
  EXPECT_EQ(f.e.slots[0].document, before);

  f.e.slots[0].selection.cells = engine::CellSelection{f.story, 7, 2, 0, 2, 0};
  auto pasted = run(f.e, "edit.paste");
  ASSERT_TRUE(pasted) << pasted.error().display();
  EXPECT_EQ((*pasted)["cells"], json::Value(2));
  EXPECT_EQ(cell_text(f.e, f.story, 2, 0), "r0c1");
  EXPECT_EQ(cell_text(f.e, f.story, 2, 1), "r0c2");
  EXPECT_EQ(cell_text(f.e, f.story, 2, 2), "r2c2");

  // Text from elsewhere, given as the system clipboard's.
  f.e.slots[0].selection.cells = engine::CellSelection{f.story, 7, 1, 1, 1, 1};
  ASSERT_TRUE(run(f.e, "edit.paste", json::Value::object({{"text", "x\ty\tz\r\nw\n"}})));
  EXPECT_EQ(cell_text(f.e, f.story, 1, 1), "x");
  EXPECT_EQ(cell_text(f.e, f.story, 1, 2), "y");
  EXPECT_EQ(cell_text(f.e, f.story, 2, 1), "w");
  EXPECT_EQ(cell_text(f.e, f.story, 1, 0), "r1c0");

  f.e.slots[0].selection.cells = engine::CellSelection{f.story, 7, 0, 0, 0, 1};
  auto cut = run(f.e, "edit.cut");
  ASSERT_TRUE(cut) << cut.error().display();
  EXPECT_EQ((*cut)["text"], json::Value("r0c0\tr0c1"));
  EXPECT_EQ(cell_text(f.e, f.story, 0, 0), "");
  EXPECT_EQ(cell_text(f.e, f.story, 0, 1), "");
  EXPECT_EQ(cell_text(f.e, f.story, 0, 2), "r0c2");
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->extras->tables.at(7)->rows.size(), 3u);

  select_text(f.e, f.story, 0, 0);
  ASSERT_TRUE(run(f.e, "edit.paste"));
  const doc::Story& story = *doc::story_by_id(document(f.e), f.story);
  ASSERT_EQ(story.extras->tables.size(), 2u);
  for (const auto& [id, table] : story.extras->tables) {
    if (id == 7) continue;
    ASSERT_EQ(table->rows.size(), 1u);
    ASSERT_EQ(table->columns.size(), 2u);
    EXPECT_EQ(doc::table_cell(*table, 0, 1)->text.text, "r0c1");
  }
}

// Cells copied and pasted at a caret in a cell fill the cells from that
// one, past the table's edge left out, with the caret at the end of the
// first cell's text: they took the text path and set a table inside the
// cell. Text copied still goes in at the caret.
TEST(EditClipboard, CellsPastedAtACaretInACellFillTheCellsFromIt) {
  Fixture f = make_fixture();
  table_with_cells_selected(f, {0, 0, 1, 1});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  auto caret_in = [&](std::size_t r, std::size_t c, std::size_t at) {
    auto& sel = f.e.slots[0].selection;
    sel = {};
    sel.text = engine::TextCaret{f.story, at, at, std::nullopt, engine::CellRef{7, r, c}};
  };
  struct Case {
    std::size_t row, column;
    json::Value params;  // the system clipboard's text, when given
  };
  for (const Case& c : {Case{2, 1, json::Value::empty_object()},
                        Case{2, 1, json::Value::object({{"text", "r0c0\tr0c1\r\nr1c0\tr1c1"}})}}) {
    table_with_cells_selected(f, {0, 0, 0, 0});
    caret_in(c.row, c.column, 2);
    auto pasted = run(f.e, "edit.paste", c.params);
    ASSERT_TRUE(pasted) << pasted.error().display();
    EXPECT_EQ((*pasted)["cells"], json::Value(2));
    const doc::Story& story = *doc::story_by_id(document(f.e), f.story);
    EXPECT_EQ(story.extras->tables.size(), 1u);
    EXPECT_EQ(cell_text(f.e, f.story, 2, 1), "r0c0");
    EXPECT_EQ(cell_text(f.e, f.story, 2, 2), "r0c1");
    EXPECT_EQ(cell_text(f.e, f.story, 2, 0), "r2c0");
    EXPECT_EQ(cell_text(f.e, f.story, 1, 1), "r1c1");
    const auto& caret = f.e.slots[0].selection.text;
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->focus, 4u);
    EXPECT_EQ(caret->anchor, 4u);
    EXPECT_EQ(caret->cell, (engine::CellRef{7, 2, 1}));
  }

  // Text copied goes in at the caret, as text.
  select_text(f.e, f.story, 0, 5);
  ASSERT_TRUE(run(f.e, "edit.copy"));
  caret_in(0, 0, 2);
  ASSERT_TRUE(run(f.e, "edit.paste"));
  EXPECT_EQ(cell_text(f.e, f.story, 0, 0), "r0Helloc0");
  EXPECT_EQ(cell_text(f.e, f.story, 0, 1), "r0c1");
}

TEST(EditClipboard, FailedCommandsChangeNothing) {
  Fixture f = make_fixture();
  auto before = f.e.slots[0].document;
  auto generation = f.e.slots[0].generation;
  struct Case {
    std::string_view id;
    json::Value params;
    bool caret;
    std::string_view message;
  };
  const Case cases[] = {
      {"edit.paste", json::Value::empty_object(), false, "clipboard is empty"},
      {"edit.paste", json::Value::empty_object(), true, "clipboard is empty"},
      {"edit.paste", json::Value::object({{"text", "\uE00A"}}), false, "the clipboard holds no text"},
      {"edit.paste", json::Value::object({{"text", "x"}, {"spread", 9}}), false,
       "invalid parameters for `edit.paste`: no such spread"},
      // The spread reader's own errors name the parameter, and come before
      // the text is checked.
      {"edit.paste", json::Value::object({{"text", "\uE00A"}, {"spread", "a"}}), false,
       "invalid parameters for `spread`: `spread` must be a non-negative integer"},
      {"edit.pasteWithoutFormatting", json::Value::object({{"text", "\uE00A\uE010"}}), true, "the clipboard holds no text"},
      {"edit.pasteWithoutFormatting", json::Value::object({{"text", ""}}), true, "the clipboard holds no text"},
      {"edit.pasteInPlace", json::Value::empty_object(), false, "clipboard is empty"},
      {"edit.copy", json::Value::empty_object(), false, "nothing selected"},
      {"edit.cut", json::Value::empty_object(), false, "nothing selected"},
  };
  for (const Case& c : cases) {
    if (c.caret) select_text(f.e, f.story, 2, 2);
    else select_items(f.e, {});
    auto r = run(f.e, c.id, c.params);
    ASSERT_FALSE(r) << c.id;
    EXPECT_NE(r.error().display().find(c.message), std::string::npos) << r.error().display();
    EXPECT_TRUE(f.e.slots[0].document.get() == before.get()) << c.id;
    EXPECT_EQ(f.e.slots[0].generation, generation) << c.id;
    EXPECT_TRUE(f.e.slots[0].undo_list.empty()) << c.id;
  }
  EXPECT_FALSE(f.e.clipboard_document);
  EXPECT_FALSE(f.e.clipboard_text);
}

TEST(EditClipboard, TextPastedWithoutInsertionPointGetsAFrameOfItsOwn) {
  Fixture f = make_fixture();
  select_text(f.e, f.story, 0, 5);
  ASSERT_TRUE(run(f.e, "edit.copy"));
  struct Case {
    json::Value params;
    std::string text;
    Point centre;  // of the new frame
  };
  const Case cases[] = {
      // The copied text (CR LF or not) comes with its formats.
      {json::Value::object({{"text", "Hello"}, {"at", json::Value::array({300, 400})}}), "Hello", {300, 400}},
      // Without `at`: the middle of the first page's first column (36 to 576
      // across, 36 to 756 down on the letter page).
      {json::Value::object({{"text", "a\r\nb\uE00A"}}), "a\nb", {306, 396}},
  };
  for (const Case& c : cases) {
    select_items(f.e, {});
    auto r = run(f.e, "edit.paste", c.params);
    ASSERT_TRUE(r) << r.error().display();
    const std::uint64_t id = *(*r)["id"].as_u64();
    EXPECT_EQ(f.e.slots[0].selection.items, std::vector<std::uint64_t>{id});
    const doc::Story* story = doc::story_by_id(document(f.e), StoryId{*(*r)["story"].as_u64()});
    ASSERT_TRUE(story);
    EXPECT_EQ(story->text, c.text);
    Box b = doc::item_bounds(**doc::item_by_id(document(f.e), ItemId{id}));
    EXPECT_NEAR((b.x0 + b.x1) / 2, c.centre.x, 1) << c.text;
    EXPECT_NEAR((b.y0 + b.y1) / 2, c.centre.y, 1) << c.text;
    // As wide as the column, only as high as the text (it was a fixed
    // 288 × 144 frame).
    EXPECT_NEAR(b.x1 - b.x0, 540, 0.01) << c.text;
    EXPECT_GE(b.y1 - b.y0, 12) << c.text;
    EXPECT_LT(b.y1 - b.y0, 40) << c.text;
  }
  // A place past any spread is refused by name, nothing pasted.
  const engine::DocumentRef before = f.e.slots[0].document;
  auto far = run(f.e, "edit.paste", json::Value::object({{"text", "far"}, {"at", json::Value::array({1e9, -1e9})}}));
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().display(), "invalid parameters for `edit.paste`: `at[0]` must be from -155520 to 155520 pt, not 1000000000.0");
  EXPECT_EQ(f.e.slots[0].document.get(), before.get());
}

TEST(EditClipboard, PlainTextPastedAsAFrameTakesTheDefaultParagraphStyle) {
  Fixture f = make_fixture();
  doc::Document d = document(f.e);
  doc::Styles& styles = doc::styles_make_mut(d);
  doc::ParagraphStyle body;
  body.name = "Body";
  styles.paragraph.push_back(body);
  styles.default_paragraph = "Body";
  f.e.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  select_items(f.e, {});
  auto r = run(f.e, "edit.paste", json::Value::object({{"text", "from elsewhere"}}));
  ASSERT_TRUE(r) << r.error().display();
  const doc::Story* story = doc::story_by_id(document(f.e), StoryId{*(*r)["story"].as_u64()});
  ASSERT_TRUE(story);
  ASSERT_EQ(story->paras.size(), 1u);
  EXPECT_EQ(story->paras[0].style, "Body");
}

TEST(EditClipboard, CopiedObjectsPasteAsAnchoredObjectsAtTheInsertionPoint) {
  Fixture f = make_fixture();
  select_items(f.e, {f.rect});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  select_text(f.e, f.story, 5, 11);  // " world" is replaced
  auto r = run(f.e, "edit.paste");
  ASSERT_TRUE(r) << r.error().display();
  const doc::Story& story = *doc::story_by_id(document(f.e), f.story);
  ASSERT_EQ(story.extras->objects.size(), 1u);
  EXPECT_EQ(*r, json::Value::object({{"anchored", 1}, {"pos", story.text.size()}}));
  EXPECT_TRUE(story.text.starts_with("Hello"));
  EXPECT_EQ(story.text.size(), 5u + 3u);
  const doc::Item& anchored = story.extras->objects.front()->item;
  EXPECT_NE(anchored.id, f.rect) << "a copy with a fresh id";
  EXPECT_EQ(doc::item_bounds(anchored).x0, 0);
  EXPECT_TRUE(doc::item_by_id(document(f.e), f.rect)) << "the original stays";

  // A caret in a table cell: no anchored objects there, and nothing changes.
  const engine::DocumentRef before = f.e.slots[0].document;
  f.e.slots[0].selection.text = engine::TextCaret{f.story, 0, 0, std::nullopt, engine::CellRef{1, 0, 0}};
  auto in_cell = run(f.e, "edit.paste");
  ASSERT_FALSE(in_cell);
  EXPECT_EQ(in_cell.error().display(), "invalid parameters for `edit.paste`: select text outside tables");
  EXPECT_EQ(f.e.slots[0].document, before);

  // A text frame among the copies: plain text, and with no text copied
  // nothing to paste.
  select_items(f.e, {f.frame});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  select_text(f.e, f.story, 0, 0);
  auto refused = run(f.e, "edit.paste");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `edit.paste`: clipboard is empty");
}

TEST(EditClipboard, PasteIntoCentresFarCopiesInTheFrameAndRefusesTextFrames) {
  Fixture f = make_fixture();
  select_items(f.e, {f.frame});
  ASSERT_TRUE(run(f.e, "edit.copy"));
  select_items(f.e, {f.rect});
  auto r = run(f.e, "edit.pasteInto");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, json::Value::object({{"id", f.rect.value}, {"items", 1}}));
  auto rect = doc::item_by_id(document(f.e), f.rect);
  const auto* group = (*rect)->content.group();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->items.size(), 1u);
  // The 200 x 100 copy, far from the 50 x 40 frame, is centred in it: in
  // the frame's own space its centre is the frame's centre.
  Box inside = doc::item_bounds(*group->items[0]);
  EXPECT_DOUBLE_EQ(inside.center().x, 25);
  EXPECT_DOUBLE_EQ(inside.center().y, 20);
  EXPECT_EQ(f.e.slots[0].selection.items, std::vector<std::uint64_t>{f.rect.value});
  const doc::TextFrame* text = group->items[0]->content.text();
  ASSERT_TRUE(text);
  EXPECT_EQ(doc::story_by_id(document(f.e), text->story)->text, "Hello world");

  auto before = f.e.slots[0].document;
  for (auto [params, message] : {std::pair{json::Value::object({{"id", f.frame.value}}),
                                           "paste into a graphic or empty frame (not a group or text frame)"},
                                 std::pair{json::Value::object({{"id", 4040}}), "no such item"}}) {
    auto refused = run(f.e, "edit.pasteInto", params);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().display().find(message), std::string::npos) << refused.error().display();
    EXPECT_TRUE(f.e.slots[0].document.get() == before.get());
  }
  select_items(f.e, {f.rect, f.frame});
  EXPECT_FALSE(run(f.e, "edit.pasteInto"));
}

TEST(EditClipboard, ClearDeletesItemsOrSelectedText) {
  Fixture f = make_fixture();
  select_text(f.e, f.story, 0, 6);
  auto ids = run(f.e, "edit.clear", json::Value::object({{"ids", json::Value::array({f.rect.value})}}));
  ASSERT_TRUE(ids) << ids.error().display();
  EXPECT_EQ(*ids, json::Value::object({{"deleted", 1}}));
  EXPECT_FALSE(doc::item_by_id(document(f.e), f.rect));
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "Hello world");

  select_text(f.e, f.story, 6, 0);
  ASSERT_TRUE(run(f.e, "edit.clear"));
  EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "world");
  EXPECT_EQ(f.e.slots[0].selection.text->focus, 0u);

  select_items(f.e, {});
  auto none = run(f.e, "edit.clear");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, json::Value::object({{"deleted", 0}}));
}

// With change tracking on, clearing or cutting text leaves it in the story
// marked deleted; a piece that was itself a tracked insertion goes for good.
TEST(EditClipboard, ClearAndCutOfTrackedTextRecordDeletions) {
  for (std::string_view command : {"edit.clear", "edit.cut"}) {
    SCOPED_TRACE(command);
    Fixture f = make_fixture();
    {
      doc::Document d = *f.e.slots[0].document;
      d.settings.track_changes = true;
      doc::Story& story = doc::story_make_mut(d.stories.at(f.story));
      // "Hello" typed under tracking: a tracked insertion.
      doc::split_char_run_at(story, 5);
      story.chars.front().format.mut().over.change = doc::ChangeMark::kInserted;
      f.e.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
    }
    select_text(f.e, f.story, 3, 11);
    auto r = run(f.e, command);
    ASSERT_TRUE(r) << r.error().display();
    const doc::Story& story = *doc::story_by_id(document(f.e), f.story);
    // "lo" was an insertion and is gone; " world" stays, marked deleted.
    EXPECT_EQ(story.text, "Hel world");
    std::size_t at = 0;
    for (const doc::CharRun& run : story.chars) {
      doc::ChangeMark mark = run.format->over.change.value_or(doc::ChangeMark::kNone);
      EXPECT_EQ(mark, at < 3 ? doc::ChangeMark::kInserted : doc::ChangeMark::kDeleted) << at;
      at += run.len;
    }
    EXPECT_EQ(f.e.slots[0].selection.text->focus, 3u);
    if (command == "edit.cut") {
      EXPECT_EQ(*r, json::Value::object({{"text", "lo world"}}));
    }
    ASSERT_TRUE(run(f.e, "edit.undo"));
    EXPECT_EQ(doc::story_by_id(document(f.e), f.story)->text, "Hello world");
  }
}

// Pasting over selected text replaces it outright, change tracking on or
// not: copied objects go in as anchored objects, copied text formatted, and
// no deleted text stays behind.
TEST(EditClipboard, PastingOverTrackedTextReplacesItOutright) {
  struct Case {
    const char* what;
    bool objects;
    std::size_t pasted;  // bytes the paste put in
  };
  for (const Case& c : {Case{"objects", true, 3}, Case{"text", false, 5}}) {
    SCOPED_TRACE(c.what);
    Fixture f = make_fixture();
    if (c.objects) {
      select_items(f.e, {f.rect});
    } else {
      select_text(f.e, f.story, 0, 5);  // "Hello"
    }
    ASSERT_TRUE(run(f.e, "edit.copy"));
    {
      doc::Document d = *f.e.slots[0].document;
      d.settings.track_changes = true;
      f.e.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
    }
    select_text(f.e, f.story, 5, 11);  // " world"
    auto r = run(f.e, "edit.paste");
    ASSERT_TRUE(r) << r.error().display();
    const doc::Story& story = *doc::story_by_id(document(f.e), f.story);
    EXPECT_EQ(story.text.size(), 5u + c.pasted);
    EXPECT_EQ(story.text.find("world"), std::string::npos);
    for (const doc::CharRun& run : story.chars)
      EXPECT_NE(run.format->over.change.value_or(doc::ChangeMark::kNone), doc::ChangeMark::kDeleted);
    EXPECT_EQ(f.e.slots[0].selection.text->focus, story.text.size());
  }
}

}  // namespace
}  // namespace qw::commands
