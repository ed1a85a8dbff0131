/*
 * Checks the selection commands on a document whose items each stand for one case: plain, locked,
 * hidden, grouped, or on a layer that is hidden, locked or unknown. The tests send ids or a text
 * caret through the engine and compare the slot's selection exactly, order included. They also
 * watch the slot's generation, which rises with a successful command and stays put on a refusal.
 * Select All is tested for items and for text, including the text of a table cell and of a
 * footnote.
 */
#include <gtest/gtest.h>

#include "qw/commands/edit/edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

using engine::Engine;

doc::ItemRef item(std::uint64_t id, std::uint64_t layer) {
  return doc::ItemRef(doc::new_item(ItemId{id}, LayerId{layer}, doc::Shape::kRectangle, {}));
}

// Items 5 and 6 on spread 0; 7 locked, 8 hidden, 9 on a hidden layer, 10 on
// a locked layer, 11 a group holding 12, 13 on an unknown layer; 20 on a
// second spread. A story 1 of ten bytes.
Engine engine_with_items() {
  static const engine::GroupBuilder groups[] = {edit_commands};
  Engine e = engine::create_engine(engine::build_command_table(groups));
  doc::Document d = doc::new_document({});
  // All other layer ids are offsets from the first layer's id, so the fixture does not depend on
  // which id new_document hands out.
  std::uint64_t base = d.layers.front().id.value;
  doc::Layer hidden = d.layers.front(), locked = d.layers.front();
  hidden.id = LayerId{base + 100};
  hidden.visible = false;
  locked.id = LayerId{base + 101};
  locked.locked = true;
  d.layers.push_back(hidden);
  d.layers.push_back(locked);
  auto& items = d.spreads.front().mut().items;
  for (std::uint64_t id : {5, 6}) items.push_back(item(id, base));
  doc::Item locked_item = doc::new_item(ItemId{7}, LayerId{base}, doc::Shape::kRectangle, {});
  locked_item.locked = true;
  items.push_back(doc::ItemRef(locked_item));
  doc::Item hidden_item = doc::new_item(ItemId{8}, LayerId{base}, doc::Shape::kRectangle, {});
  hidden_item.hidden = true;
  items.push_back(doc::ItemRef(hidden_item));
  items.push_back(item(9, base + 100));
  items.push_back(item(10, base + 101));
  doc::Item group = doc::new_item(ItemId{11}, LayerId{base}, doc::Shape::kGroup, {});
  doc::Content::Group members;
  // Item 12 exists only inside the group's content and not in the spread's own list. That is why
  // selection.set can find it while Select All passes it over.
  members.items.push_back(item(12, base));
  group.content.value = std::move(members);
  items.push_back(doc::ItemRef(group));
  // No layer has this id. The item checks that a missing layer does not count as hidden or locked.
  items.push_back(item(13, 999999));
  // Starts as a copy of the first spread, so the item list is replaced at once. Otherwise items 5
  // to 13 would be on both spreads.
  doc::Spread second = *d.spreads.front();
  second.items = {item(20, base)};
  d.spreads.push_back(doc::SpreadHandle(second));
  doc::Story story;
  story.id = 1;
  story.text = "0123456789";
  // The character run must be as long as the text, here 10, so that its formatting covers every
  // byte.
  story.chars.front().len = story.text.size();
  d.stories[StoryId{1}] = doc::StoryRef(story);
  engine::add_document_slot(e, engine::make_document_slot(std::move(d), std::nullopt));
  return e;
}

// Returns nothing because ASSERT_TRUE needs a void function, and it ends only this helper, not the
// calling test. The selection commands run here must all answer with null.
void run(Engine& e, std::string_view id, json::Value params = json::Value::empty_object()) {
  auto r = engine::execute_command(e, id, params);
  ASSERT_TRUE(r) << id << ": " << r.error().display();
  EXPECT_TRUE(r->is_null());
}

using Ids = std::vector<std::uint64_t>;

TEST(Selection, SetKeepsItemsOfTheDocumentInOrder) {
  Engine e = engine_with_items();
  engine::DocumentSlot& slot = e.slots[0];
  std::uint64_t generation = slot.generation;
  // What is no id names no object: the selection stays as it was.
  for (json::Value wrong : {json::Value("6"), json::Value(-1)}) {
    // The list starts with the valid id 5, so this also shows that one bad entry refuses the whole
    // call and nothing is selected in part.
    auto refused = engine::execute_command(e, "selection.set", json::Value::object({{"ids", json::Value::array({5, wrong})}}));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().display().find("no object with id"), std::string::npos) << refused.error().display();
  }
  EXPECT_EQ(slot.generation, generation);
  // An id list is a set: an id named twice is selected once.
  run(e, "selection.set", json::Value::object({{"ids", json::Value::array({5, 5})}}));
  EXPECT_EQ(slot.selection.items, (Ids{5}));
  EXPECT_EQ(slot.generation, generation + 1);

  // Set by hand so that the next call can show that adding keeps both and the later replacing call
  // clears both.
  slot.selection.key = 5;
  slot.selection.page = 0;
  // Starting from {5}, the 6 is appended, the 5 is already there and keeps its place, and the
  // second 6 is ignored, which gives {5, 6}.
  run(e, "selection.set", json::Value::object({{"ids", json::Value::array({6, 5, 6})}, {"add", true}}));
  EXPECT_EQ(slot.selection.items, (Ids{5, 6}));
  EXPECT_EQ(slot.selection.key, 5u);
  EXPECT_EQ(slot.selection.page, 0u);

  run(e, "selection.set", json::Value::object({{"ids", json::Value::array({12})}, {"content", true}}));
  EXPECT_EQ(slot.selection.items, (Ids{12}));  // group members are items too
  EXPECT_TRUE(slot.selection.content);
  EXPECT_EQ(slot.selection.key, std::nullopt);
  EXPECT_EQ(slot.selection.page, std::nullopt);

  // Not an array: refused by name, the selection kept.
  auto refused = engine::execute_command(e, "selection.set", json::Value::object({{"ids", 5}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `selection.set`: `ids` must be an array");
  EXPECT_EQ(slot.selection.items, Ids{12});
  // An empty array is a valid request and clears the selection, in contrast to the number refused
  // just above.
  run(e, "selection.set", json::Value::object({{"ids", json::Value::empty_array()}}));
  EXPECT_EQ(slot.selection.items, Ids{});
  // None of the calls above edited the document, so there is nothing to undo.
  EXPECT_TRUE(slot.undo_list.empty());
}

TEST(Selection, ToggleAddsOrRemovesOneId) {
  Engine e = engine_with_items();
  engine::DocumentSlot& slot = e.slots[0];
  run(e, "selection.set", json::Value::object({{"ids", json::Value::array({5, 6})}}));
  // An id that names no object is refused, never selected.
  auto refused = engine::execute_command(e, "selection.toggle", json::Value::object({{"id", 404}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `selection.toggle`: no object with id 404");
  EXPECT_EQ(slot.selection.items, (Ids{5, 6}));
  run(e, "selection.toggle", json::Value::object({{"id", 5}}));
  run(e, "selection.toggle", json::Value::object({{"id", 5}}));
  // The first toggle leaves {6}, and the second appends 5 at the end. Toggling twice restores the
  // set but not the order.
  EXPECT_EQ(slot.selection.items, (Ids{6, 5}));

  // None of these can be read as an id, so they count as missing. This differs from 404, which is
  // a well-formed id that names no object.
  for (json::Value bad : {json::Value(-1), json::Value(1.5), json::Value("5"), json::Value()}) {
    auto r = cmd_selection_toggle(e, qw::engine::DeclaredView(json::Value::object({{"id", bad}})));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `selection.toggle`: missing id");
  }
  // With no document open the answer is still "missing id", so the parameter is examined before
  // the document is looked up.
  Engine empty = engine::create_engine(engine::CommandTable{});
  EXPECT_EQ(cmd_selection_toggle(empty, qw::engine::DeclaredView(json::Value())).error().display(),
            "invalid parameters for `selection.toggle`: missing id");
}

TEST(Selection, SelectAllTakesTheSelectableItemsOfEverySpreadOrTheWholeText) {
  Engine e = engine_with_items();
  engine::DocumentSlot& slot = e.slots[0];
  slot.selection.content = true;
  run(e, "edit.selectAll");
  // Left out are 7 (locked), 8 (hidden), 9 (hidden layer) and 10 (locked layer). The group 11 is
  // taken as a whole without its member 12, and 20 comes from the second spread.
  EXPECT_EQ(slot.selection.items, (Ids{5, 6, 11, 13, 20}));
  EXPECT_FALSE(slot.selection.content);

  // With a caret present the command works on text instead of items: the range 3 to 4 grows to 0
  // to 10, the whole story, and the frame id 5 is kept.
  slot.selection.text = engine::TextCaret{StoryId{1}, 3, 4, ItemId{5}, std::nullopt};
  std::uint64_t generation = slot.generation;
  run(e, "edit.selectAll");
  EXPECT_EQ(slot.selection.text, (engine::TextCaret{StoryId{1}, 0, 10, ItemId{5}, std::nullopt}));
  run(e, "edit.selectAll");
  EXPECT_EQ(slot.selection.text, (engine::TextCaret{StoryId{1}, 0, 10, ItemId{5}, std::nullopt}));
  // The second run left the range as it was but still raised the generation, so the count follows
  // the runs and not the visible changes.
  EXPECT_EQ(slot.generation, generation + 2);

  run(e, "edit.deselectAll");
  EXPECT_EQ(slot.selection, engine::SelectionState{});
}

// A caret in a table cell or a footnote selects that text, not the story's.
TEST(Selection, SelectAllInACellOrAFootnoteTakesItsOwnText) {
  Engine e = engine_with_items();
  engine::DocumentSlot& slot = e.slots[0];
  // The slot's document is a const record, so the story is changed in a copy that then replaces
  // the record. No step is recorded on the way.
  doc::Document d = *slot.document;
  doc::Story& story = doc::story_make_mut(d.stories[StoryId{1}]);
  const std::uint64_t note = doc::insert_footnote(story, 4, "note", doc::ParaFormat{});
  doc::Table table = doc::new_table(7, 1, 2, 0, 0, 100);
  // In a table of one row and two columns, cell 1 is row 0, column 1, which is what the reference
  // {7, 0, 1} below names.
  table.cells[1].text.text = "cell text";
  table.cells[1].text.chars.front().len = 9;
  doc::insert_table_into_story(story, 0, std::move(table));
  slot.document = std::make_shared<const doc::Document>(std::move(d));
  struct Case {
    engine::CellRef cell;
    // A footnote uses the same kind of reference as a cell, with a special table value and the
    // note's id in the next place. The lengths are those of "note" and "cell text", 4 and 9, not
    // that of the story.
    std::size_t length;
  } cases[] = {{{engine::kFootnoteCellTable, note, 0}, 4}, {{7, 0, 1}, 9}};
  for (const Case& c : cases) {
    // Starts from an empty range at 1, so both ends have to move. The cell reference must survive,
    // or the new range would apply to the story's text.
    slot.selection.text = engine::TextCaret{StoryId{1}, 1, 1, ItemId{5}, c.cell};
    run(e, "edit.selectAll");
    EXPECT_EQ(slot.selection.text, (engine::TextCaret{StoryId{1}, 0, c.length, ItemId{5}, c.cell})) << c.length;
  }
  run(e, "edit.deselectAll");
  EXPECT_EQ(slot.selection, engine::SelectionState{});
}

}  // namespace
}  // namespace qw::commands
