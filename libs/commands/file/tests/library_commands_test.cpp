/*
 * Runs the library and conveyor commands by id on an in-memory engine with one small document, and
 * checks their results, refusal texts and the file on disk. The fixture builds the document, moves
 * it into slot 0 and puts the snippet and library rows in one table. A test then sets the
 * selection directly in the slot, runs a command with JSON parameters and looks at
 * engine_.library, engine_.conveyor or the slot's document. Library edits need library.new or
 * library.open first, while the conveyor tests open no library. The kind names are checked without
 * an engine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/library_commands.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, so two reads can be compared byte for byte. A
// file that can't be opened gives an empty string rather than a failure.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A page with a rectangle at (100, 200), an ellipse at (300, 100) and a
// text frame named "Masthead", plus a data-merge source and placeholder.
class Libraries : public ::testing::Test {
 protected:
  // The document has to be finished before it is moved into the slot at the end; after that the
  // tests reach it through document(). Items go on the spread in the order rectangle, ellipse,
  // text frame, which differs from the order some tests select them in.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qw-library-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    doc::Document d = doc::new_document({});
    const LayerId layer = d.layers.front().id;
    rect_ = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0),
                                     doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                                   geom::make_rect_path({100, 200}, {150, 240})));
    ellipse_ = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0),
                                        doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kOval,
                                                      geom::make_rect_path({300, 100}, {360, 140})));
    // At x 50 this frame lies further left than the rectangle at x 100, while the rectangle at y
    // 200 lies above its y 400. The box round both therefore has a top left corner that neither
    // object owns alone.
    frame_ = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, 400}, {250, 500}, layer, "Hello",
                                               doc::default_para_format())
                 ->first;
    doc::item_by_id_mut(d, frame_)->name = "Masthead";
    d.data_merge.sources.push_back(doc::DataSource{.id = 1, .name = "people.csv", .rows = {{{"Ann"}}}});
    d.data_merge.placeholders.push_back(doc::Placeholder{.id = 2, .source_id = 1, .field = "name"});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  void TearDown() override { fs::remove_all(dir_); }

  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  // Folds success and refusal into one string, so that a test can compare either with EXPECT_EQ.
  // The value of a successful call is dropped; run() is used where it matters.
  std::string error_of(std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = run(id, std::move(params));
    return r ? "ok" : r.error().display();
  }
  // Starts from a default SelectionState, so a key object left by an earlier step goes too. The
  // ids keep the given order, which conveyor.collect follows.
  void select(std::vector<ItemId> ids) {
    engine_.slots[0].selection = {};
    for (ItemId id : ids) engine_.slots[0].selection.items.push_back(id.value);
  }
  const doc::Document& document() const { return *engine_.slots[0].document; }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  fs::path dir_;
  ItemId rect_, ellipse_, frame_;
  // Declared before engine_ because members are initialised in declaration order and the engine is
  // created from this table.
  engine::CommandTable table_{[] {
    std::vector<engine::CommandDescriptor> rows = snippet_commands();
    for (const auto& row : library_commands()) rows.push_back(row);
    return rows;
  }()};
  engine::Engine engine_ = engine::create_engine(table_);
};

TEST_F(Libraries, RowsComeInTableOrderWithTheirChecks) {
  const char* ids[] = {"library.new",      "library.open",  "library.list",  "library.json",
                       "library.add",      "library.place", "library.remove", "conveyor.collect",
                       "conveyor.place",   "conveyor.list", "conveyor.clear", "library.close"};
  auto rows = library_commands();
  // Stops the test on a different count, because the loop indexes ids by the row number and would
  // read past its end if there were more rows.
  ASSERT_EQ(rows.size(), std::size(ids));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, ids[i]);
  // Without a library: the queries and edits of the library refuse.
  for (const char* id : {"library.list", "library.json", "library.remove", "library.close"})
    EXPECT_EQ(error_of(id), fmt::format("command `{}` is not available right now: no library open", id));
  select({rect_});
  EXPECT_EQ(error_of("library.add"), "invalid parameters for `library.add`: no library open");
  EXPECT_EQ(error_of("library.place", json::Value::object({{"index", 0}})),
            "invalid parameters for `library.place`: no library open");
}

TEST_F(Libraries, FileIsWrittenAfterEveryChangeAndReadsBackByteForByte) {
  const std::string file = path("parts.qwlib");
  ASSERT_EQ(error_of("library.new", json::Value::object({{"path", file}})), "ok");
  EXPECT_EQ(read_file(file), "{\n  \"items\": []\n}");
  EXPECT_EQ(*run("library.list"), json::Value(json::Array{}));

  // Names: a count for several objects, the object's own name, else its kind.
  select({rect_, ellipse_, frame_});
  // The result is the index of the new item, counted from 0. The three selected objects become one
  // library item, not three.
  EXPECT_EQ(*run("library.add"), json::Value::object({{"index", 0}}));
  select({ellipse_});
  EXPECT_EQ(*run("library.add", json::Value::object({{"description", "round"}})), json::Value::object({{"index", 1}}));
  select({frame_});
  ASSERT_EQ(error_of("library.add"), "ok");
  select({rect_});
  ASSERT_EQ(error_of("library.add", json::Value::object({{"name", "Box"}})), "ok");
  EXPECT_EQ(*run("library.list"), *json::parse(R"([
    {"description": "", "index": 0, "name": "3 objects"},
    {"description": "round", "index": 1, "name": "<ellipse>"},
    {"description": "", "index": 2, "name": "Masthead"},
    {"description": "", "index": 3, "name": "Box"}])"));

  // The file holds what the library holds, and writing what was read
  // gives the same bytes.
  const std::string text = read_file(file);
  // Three steps tie memory and disk together: the file parses, the parsed library equals the one
  // the engine holds, and writing it again gives the same text.
  auto parsed = parse_library_json(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, engine_.library->library);
  EXPECT_EQ(doc::library_to_file_text(*parsed), text);
  EXPECT_EQ(text.find("people.csv"), std::string::npos);

  // Removing item 0 moves the others down and rewrites the file.
  ASSERT_EQ(error_of("library.remove", json::Value::object({{"index", 0}})), "ok");
  EXPECT_EQ((*run("library.list"))[0]["name"], json::Value("<ellipse>"));
  EXPECT_EQ((*run("library.list"))[2]["name"], json::Value("Box"));
  EXPECT_EQ(parse_library_json(read_file(file))->items.size(), 3u);

  // Opened again from the file, and from its compact JSON text.
  ASSERT_EQ(error_of("library.close"), "ok");
  EXPECT_EQ(*run("library.open", json::Value::object({{"path", file}})), json::Value::object({{"items", 3}}));
  // Copied into a string of its own because the command result it comes from is a temporary that
  // ends with this statement.
  const std::string compact(*(*run("library.json"))["json"].as_string());
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  const doc::Library from_file = engine_.library->library;
  ASSERT_EQ(error_of("library.open", json::Value::object({{"json", compact}})), "ok");
  EXPECT_EQ(engine_.library->library, from_file);
  EXPECT_FALSE(engine_.library->path);
}

TEST_F(Libraries, JsonLibraryLivesOnlyInMemory) {
  const std::string file = path("kept.qwlib");
  ASSERT_EQ(error_of("library.new", json::Value::object({{"path", file}})), "ok");
  const std::string before = read_file(file);
  // `json` wins over `path`; its changes never reach the file.
  ASSERT_EQ(error_of("library.open", json::Value::object({{"json", R"({"items": []})"}, {"path", file}})), "ok");
  select({rect_});
  ASSERT_EQ(error_of("library.add"), "ok");
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(engine_.library->library.items.size(), 1u);
}

TEST_F(Libraries, RefusalsChangeNeitherTheLibraryNorTheFile) {
  // The rows run against a library that holds one item, so index 1 is the first past the end. In
  // the third row column 44 is the closing brace of the item: 43 characters come before it, and
  // that is where the field is known to be missing.
  struct Case {
    const char* id;
    std::string params;
    std::string error;
  } cases[] = {
      {"library.open", "{}", "invalid parameters for `library.open`: `path` or `json` required"},
      {"library.open", R"({"json": 5})", "invalid parameters for `library.open`: `json` must be a string"},
      {"library.open", R"({"json": "{\"items\": [{\"name\": \"a\", \"description\": \"b\"}]}"})",
       "invalid parameters for `library.open`: not a library: missing field `snippet` at line 1 column 44"},
      {"library.open", R"({"json": "{\"items\": []} x"})", ""},
      {"library.open", fmt::format(R"({{"path": "{}"}})", path("missing.qwlib")), ""},
      {"library.place", R"({"index": 1.0})", "invalid parameters for `library.place`: `index` must be an integer, not 1.0"},
      {"library.place", R"({"index": -1})", "invalid parameters for `library.place`: `index` must be at least 0, not -1"},
      {"library.place", R"({"index": 1})", "invalid parameters for `library.place`: no item 1"},
      {"library.remove", R"({})", "invalid parameters for `library.remove`: `index` required"},
      {"library.remove", R"({"index": 1})", "invalid parameters for `library.remove`: no item 1"},
      {"library.new", fmt::format(R"({{"path": "{}"}})", path("no/such/folder/x.qwlib")), ""},
  };
  const std::string file = path("one.qwlib");
  ASSERT_EQ(error_of("library.new", json::Value::object({{"path", file}})), "ok");
  select({rect_});
  ASSERT_EQ(error_of("library.add"), "ok");
  const std::string text = read_file(file);
  // A copy of both the library and its path, since a failed library.new or library.open must leave
  // the two as a pair: neither new items under the old path nor the reverse.
  const engine::Engine::OpenLibrary open = *engine_.library;
  for (const Case& c : cases) {
    const std::string got = error_of(c.id, *json::parse(c.params));
    if (c.error.empty())
      EXPECT_NE(got, "ok") << c.id << " " << c.params;
    else
      EXPECT_EQ(got, c.error) << c.params;
    EXPECT_EQ(engine_.library->library, open.library) << c.params;
    EXPECT_EQ(engine_.library->path, open.path) << c.params;
    EXPECT_EQ(read_file(file), text) << c.params;
  }
  // A file that can no longer be written: the add fails and the library
  // keeps its one item.
  fs::remove(file);
  // A directory under the file's name can't be opened for writing as a file. The rectangle is
  // still selected, so the add fails on the write and not for want of a selection.
  fs::create_directory(file);
  EXPECT_NE(error_of("library.add"), "ok");
  EXPECT_EQ(engine_.library->library.items.size(), 1u);
  EXPECT_NE(error_of("library.remove", json::Value::object({{"index", 0}})), "ok");
  EXPECT_EQ(engine_.library->library.items.size(), 1u);
}

TEST_F(Libraries, PlacedItemsComeBackWhereTheyWereOrAtXY) {
  ASSERT_EQ(error_of("library.new"), "ok");
  select({rect_, frame_});
  ASSERT_EQ(error_of("library.add"), "ok");
  // The stored snippet carries no data-merge rows.
  auto snippet = load_document_bytes(engine::decode_base64(engine_.library->library.items[0].snippet));
  ASSERT_TRUE(snippet);
  EXPECT_TRUE(snippet->data_merge.sources.empty());
  EXPECT_TRUE(snippet->data_merge.placeholders.empty());

  auto same = run("library.place", json::Value::object({{"index", 0}}));
  ASSERT_TRUE(same) << same.error().display();
  // A reference into the result, which has to stay alive while it is used. ids[0] is the rectangle
  // and ids[1] the text frame; the placed objects are looked up by these ids, not through rect_
  // and frame_.
  const json::Array& ids = *(*same)["ids"].as_array();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(doc::item_bounds(**doc::item_by_id(document(), ItemId{*ids[0].as_u64()})).x0, 100);
  EXPECT_EQ(doc::item_bounds(**doc::item_by_id(document(), ItemId{*ids[1].as_u64()})).y0, 400);
  EXPECT_EQ(engine_.slots[0].selection.items, (std::vector<std::uint64_t>{*ids[0].as_u64(), *ids[1].as_u64()}));

  // x and y name the top left corner of the box round both objects, which starts at (50, 200).
  // Moving it to (10, 20) shifts both by (-40, -180): the rectangle goes from (100, 200) to (60,
  // 20), the frame from (50, 400) to (10, 220).
  auto moved = run("library.place", json::Value::object({{"index", 0}, {"x", 10}, {"y", 20}}));
  ASSERT_TRUE(moved) << moved.error().display();
  const json::Array& moved_ids = *(*moved)["ids"].as_array();
  const Box rect = doc::item_bounds(**doc::item_by_id(document(), ItemId{*moved_ids[0].as_u64()}));
  const Box frame = doc::item_bounds(**doc::item_by_id(document(), ItemId{*moved_ids[1].as_u64()}));
  EXPECT_EQ(rect.x0, 60);  // the frame at x 50 is the box's left edge
  EXPECT_EQ(rect.y0, 20);
  EXPECT_EQ(frame.x0, 10);
  EXPECT_EQ(frame.y0, 220);
  EXPECT_TRUE(document().data_merge.placeholders.size() == 1);  // the document's own stay
}

TEST(LibraryNames, KindNamesFollowContentThenShape) {
  const LayerId layer{1};
  struct Case {
    doc::Shape shape;
    int content;  // 0 none, 1 text, 2 graphic, 3 group
    std::string name;
  } cases[] = {
      {doc::Shape::kRectangle, 0, "<rectangle>"}, {doc::Shape::kOval, 0, "<ellipse>"},
      {doc::Shape::kPolygon, 0, "<polygon>"},     {doc::Shape::kGraphicLine, 0, "<line>"},
      {doc::Shape::kPath, 0, "<path>"},           {doc::Shape::kOval, 1, "<text frame>"},
      {doc::Shape::kPolygon, 2, "<image>"},       {doc::Shape::kGroup, 3, "<group>"},
  };
  for (const Case& c : cases) {
    // The path is the same rectangle in all cases, so the name can't come from the geometry.
    // Content wins over the shape where both could name the item: an oval holding text is a text
    // frame, a polygon holding a graphic an image.
    doc::Item item = doc::new_item(ItemId{1}, layer, c.shape, geom::make_rect_path({0, 0}, {1, 1}));
    if (c.content == 1) item.content.value = doc::TextFrame{};
    if (c.content == 2) item.content.value = doc::Graphic{};
    if (c.content == 3) item.content.value = doc::Content::Group{};
    EXPECT_EQ(object_kind_name(item), c.name);
  }
}

TEST_F(Libraries, ConveyorCollectsByKindAndPlacesOldestFirst) {
  EXPECT_EQ(*run("conveyor.list"), json::Value(json::Array{}));
  EXPECT_EQ(error_of("conveyor.clear"), "ok");
  select({frame_, ellipse_});
  engine_.slots[0].selection.key = ellipse_.value;
  const engine::SelectionState selection = engine_.slots[0].selection;
  // One entry is made for each selected object, and count is the number held after the call: 2
  // here, then 3 once the rectangle is added through `ids` without being selected.
  EXPECT_EQ(*run("conveyor.collect"), json::Value::object({{"count", 2}}));
  EXPECT_EQ(engine_.slots[0].selection, selection);
  EXPECT_EQ(*run("conveyor.collect", json::Value::object({{"ids", json::Value::array({rect_.value})}})),
            json::Value::object({{"count", 3}}));
  // Entries stand in the order they were collected: the frame comes first because it was selected
  // first, though it is the last item on the spread.
  EXPECT_EQ(*run("conveyor.list"), *json::parse(R"(["<text frame>", "<ellipse>", "<rectangle>"])"));
  EXPECT_EQ(document().spreads[0]->items.size(), 3u);  // collecting leaves the objects

  // Kept: the entry stays and a second placing gives fresh ids.
  auto kept = run("conveyor.place", json::Value::object({{"keep", true}, {"x", 0}, {"y", 0}}));
  ASSERT_TRUE(kept) << kept.error().display();
  auto again = run("conveyor.place", json::Value::object({{"keep", true}}));
  ASSERT_TRUE(again);
  EXPECT_NE((*kept)["ids"], (*again)["ids"]);
  EXPECT_EQ(run("conveyor.list")->as_array()->size(), 3u);
  const doc::Item& at_origin = **doc::item_by_id(document(), ItemId{*(*kept)["ids"][0].as_u64()});
  EXPECT_EQ(doc::item_bounds(at_origin).x0, 0);
  EXPECT_EQ(doc::story_by_id(document(), at_origin.content.text()->story)->text, "Hello");

  // Not kept: the oldest goes, at its collected position.
  auto placed = run("conveyor.place");
  ASSERT_TRUE(placed);
  // 50 is where the frame stood when it was collected; the placing at x 0 above didn't change the
  // stored entry.
  EXPECT_EQ(doc::item_bounds(**doc::item_by_id(document(), ItemId{*(*placed)["ids"][0].as_u64()})).x0, 50);
  EXPECT_EQ(*run("conveyor.list"), *json::parse(R"(["<ellipse>", "<rectangle>"])"));
  // Indexes count the entries still held, so 1 is now the rectangle and the ellipse remains.
  auto by_index = run("conveyor.place", json::Value::object({{"index", 1}}));
  ASSERT_TRUE(by_index);
  EXPECT_EQ(*run("conveyor.list"), *json::parse(R"(["<ellipse>"])"));

  // Past the end of a conveyor that holds an entry, the range is given.
  EXPECT_EQ(error_of("conveyor.place", json::Value::object({{"index", 99}})),
            "invalid parameters for `conveyor.place`: the conveyor is empty past index 0: `index` must be from 0 to "
            "0, not 99");
  EXPECT_EQ(*run("conveyor.list"), *json::parse(R"(["<ellipse>"])"));
  ASSERT_EQ(error_of("conveyor.clear"), "ok");
  EXPECT_EQ(error_of("conveyor.place"), "invalid parameters for `conveyor.place`: the conveyor is empty");
}

// A placing refused for a parameter of the wrong type keeps the entry, the
// document and its undo list as they were: it was read as given, the object
// placed and taken off the conveyor, and only then the call refused.
TEST_F(Libraries, ARefusedPlacingKeepsTheConveyor) {
  select({frame_});
  ASSERT_TRUE(run("conveyor.collect"));
  // Holding the reference keeps the old document alive, so an equal pointer below means the slot
  // still has the very same document and not a new one at a reused address.
  const engine::DocumentRef before = engine_.slots[0].document;
  const std::size_t undo = engine_.slots[0].undo_list.size();
  for (const char* params : {R"({"index": "abc"})", R"({"x": "abc", "y": 0})", R"({"keep": "yes"})"}) {
    SCOPED_TRACE(params);
    auto r = run("conveyor.place", *json::parse(params));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, engine::CommandError::Kind::InvalidParams) << r.error().display();
    EXPECT_EQ(*run("conveyor.list"), *json::parse(R"(["<text frame>"])"));
    EXPECT_EQ(engine_.slots[0].document.get(), before.get());
    EXPECT_EQ(engine_.slots[0].undo_list.size(), undo);
  }
}

TEST_F(Libraries, ConveyorRefusesToCollectAMissingObject) {
  select({rect_});  // the check wants a selection; `ids` then names the targets
  // The refusal comes as unavailability and not as an invalid parameter, although the id was
  // passed as one.
  EXPECT_EQ(error_of("conveyor.collect", json::Value::object({{"ids", json::Value::array({999})}})),
            "command `conveyor.collect` is not available right now: no object with id 999");
  EXPECT_EQ(*run("conveyor.list"), json::Value::empty_array());
  EXPECT_TRUE(engine_.conveyor.empty());
}

}  // namespace
}  // namespace qw::commands
