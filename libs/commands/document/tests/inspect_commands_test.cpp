// The inspection group through the engine's entry point: the document
// description, the open documents, the undo history and the canvas tools.
#include <gtest/gtest.h>

#include "qw/engine/tool.hpp"

#include <string>

#include "qw/base/web_links.hpp"
#include "qw/commands/document/inspect_commands.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

// Drives the inspection commands through execute_command and checks the JSON they answer, the
// refusals and the tool left active. The table also includes the preference commands, because the
// inspection group has no document edit of its own and the dirty and history tests need real undo
// entries. Fixture starts with no document; tests call open() as often as they need, then use ok()
// for expected successes and error() for expected refusals. A few tests call handlers or
// selection_to_json directly to reach what the table's own checks would hide.
const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::preference_commands, inspect_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

struct Fixture {
  engine::Engine engine = engine::create_engine(module_table());

  // Adds the new document at the end and makes it active, so after three calls slot 2 is the
  // active one.
  void open(std::uint64_t pages = 1) {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = false;
    engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt));
    engine::activate_document_slot(engine, engine.slots.size() - 1);
  }
  engine::CommandResult run(std::string_view id, std::string_view params = "{}") {
    return engine::execute_command(engine, id, json::parse(params).value());
  }
  // A failure is recorded with the command's message and a null value is returned, so the test
  // carries on and reports its other checks too.
  json::Value ok(std::string_view id, std::string_view params = "{}") {
    auto r = run(id, params);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
    return r ? *r : json::Value();
  }
  // An unexpected success yields a fixed text instead of reading an error that is not there, so
  // the comparison fails with a clear message.
  std::string error(std::string_view id, std::string_view params = "{}") {
    auto r = run(id, params);
    return r ? std::string("(succeeded)") : r.error().display();
  }
};

TEST(DocumentInspect, NewDocumentThenOneEdit) {
  Fixture f;
  f.open(3);
  json::Value v = f.ok("document.inspect");
  EXPECT_TRUE(v["path"].is_null());
  EXPECT_EQ(v["dirty"], json::Value(false));
  EXPECT_EQ(v["canUndo"], json::Value(false));
  EXPECT_EQ(v["title"], json::Value("Untitled-1"));
  EXPECT_EQ(v["pageCount"], json::Value(3));
  EXPECT_EQ(v["tool"], json::Value("selection"));
  EXPECT_EQ(v["settings"]["intent"], json::Value("print"));
  EXPECT_EQ(v["settings"]["facingPages"], json::Value(false));
  // Page width, page height, facing pages and intent; a new setting in the answer needs this count
  // raised.
  EXPECT_EQ(v["settings"].size(), 4u);
  EXPECT_EQ(v["selection"], json::parse(R"({"content":false,"items":[]})").value());
  EXPECT_EQ(v["paragraphStyles"].size(), f.engine.slots[0].document->styles->paragraph.size());
  EXPECT_EQ(v["paragraphStyles"][0], json::Value(f.engine.slots[0].document->styles->paragraph[0].name));
  EXPECT_FALSE((v["swatches"].size() == 0));
  // In a new document the active layer is the first one.
  EXPECT_EQ(v["layers"][0]["id"], v["activeLayer"]);
  EXPECT_EQ(v["spreads"].size(), f.engine.slots[0].document->spreads.size());
  // Counts the members of the whole answer, so one added to the handler must be counted here too.
  EXPECT_EQ(v.size(), 16u);
  // Members come out in ascending key order: "activeLayer" first, "tool" last.
  std::string text = json::to_compact(v).value();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("{\"activeLayer\":", 0), 0u) << text;
  EXPECT_NE(text.find(",\"tool\":\"selection\"}"), std::string::npos) << text;

  // Inspecting changes nothing; one edit makes the document dirty and undoable.
  EXPECT_TRUE(f.engine.slots[0].undo_list.empty());
  // The edit goes through the engine, which records the undo entry that both "dirty" and "canUndo"
  // are then expected to reflect.
  f.ok("edit.transparencyBlendSpace", R"({"space":"rgb"})");
  v = f.ok("document.inspect");
  EXPECT_EQ(v["dirty"], json::Value(true));
  EXPECT_EQ(v["canUndo"], json::Value(true));
}

TEST(DocumentInspect, RefusedWithoutADocument) {
  Fixture f;
  EXPECT_EQ(f.error("document.inspect"), "command `document.inspect` is not available right now: no document open");
  EXPECT_EQ(f.error("document.history"), "command `document.history` is not available right now: no document open");
  // Called directly, the handlers bypass the table's availability check and must refuse through
  // their own test for a missing slot.
  EXPECT_FALSE(cmd_document_inspect(f.engine, qw::engine::DeclaredView(json::Value())));
  EXPECT_EQ(cmd_document_history(f.engine, qw::engine::DeclaredView(json::Value())).error(), engine::CommandError::no_active_document());
  // Listing needs no document and answers an empty array instead of an error.
  EXPECT_EQ(f.ok("document.list"), json::Value::empty_array());
}

TEST(DocumentInspect, SelectionForm) {
  engine::SelectionState s;
  // Deliberately not ascending: the order of selection must survive into the JSON.
  s.items = {4, 2};
  s.anchors = {{4, 0, 1}};
  s.text = engine::TextCaret{StoryId{7}, 1, 3, ItemId{4}, engine::CellRef{9, 1, 2}};
  // After the story and table come the two corners, row 0 column 0 and row 1 column 2, which
  // reappear as r0, c0, r1 and c1.
  s.cells = engine::CellSelection{StoryId{7}, 9, 0, 0, 1, 2};
  EXPECT_EQ(selection_to_json(s), json::parse(R"({"items":[4,2],"content":false,"anchors":[[4,0,1]],
      "text":{"story":7,"anchor":1,"focus":3,"frame":4,"cell":{"table":9,"row":1,"col":2}},
      "cells":{"story":7,"table":9,"range":{"r0":0,"c0":0,"r1":1,"c1":2}}})")
                                      .value());
  // With frame and cell gone, their keys must vanish from "text" and not turn into null.
  s.text->frame.reset();
  s.text->cell.reset();
  EXPECT_EQ(selection_to_json(s)["text"], json::parse(R"({"story":7,"anchor":1,"focus":3})").value());
  // The key object and the selected page only when there is one.
  EXPECT_FALSE(selection_to_json(s).find("key"));
  EXPECT_FALSE(selection_to_json(s).find("page"));
  s.key = 2;
  // Zero is the telling value, since a check for truth instead of presence would drop it.
  s.page = 0;
  EXPECT_EQ(selection_to_json(s)["key"], json::Value(std::uint64_t{2}));
  EXPECT_EQ(selection_to_json(s)["page"], json::Value(std::uint64_t{0}));
}

TEST(DocumentList, MarksOnlyTheActiveSlot) {
  Fixture f;
  f.open();
  f.open();
  f.open();
  // Opening left slot 2 active; choosing the middle one shows that the mark follows activation and
  // not the newest document.
  engine::activate_document_slot(f.engine, 1);
  json::Value rows = f.ok("document.list");
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]["index"], json::Value(i));
    EXPECT_EQ(rows[i]["active"], json::Value(i == 1));
    EXPECT_EQ(rows[i]["dirty"], json::Value(false));
  }
}

TEST(DocumentHistory, LabelsOldestFirstAndRedo) {
  Fixture f;
  f.open();
  EXPECT_EQ(f.ok("document.history"), json::parse(R"({"redo":[],"undo":[]})").value());
  f.ok("edit.transparencyBlendSpace", R"({"space":"rgb"})");
  f.ok("document.preferences", R"({"keyboardIncrement":2})");
  EXPECT_EQ(f.ok("document.history"),
            json::parse(R"({"redo":[],"undo":["Transparency Blend Space","Document Preferences"]})").value());
  // An entry moved to the redo list keeps its label.
  engine::DocumentSlot& slot = f.engine.slots[0];
  // The entry is moved by hand, as an undo would move it. The push comes before the pop because
  // back() refers to the entry that the pop destroys.
  slot.redo_list.push_back(slot.undo_list.back());
  slot.undo_list.pop_back();
  EXPECT_EQ(f.ok("document.history"),
            json::parse(R"({"redo":["Document Preferences"],"undo":["Transparency Blend Space"]})").value());
}

TEST(Tools, ListHoldsTheToolboxInOrder) {
  Fixture f;
  json::Value groups = f.ok("tool.list");
  // Empty groups count as well: 19 groups hold the 37 tools, and groups 5, 12 and 17 are empty but
  // keep their places, so the indexes below depend on them.
  ASSERT_EQ(groups.size(), 22u);
  std::size_t empty = 0, tools = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if ((groups[i].size() == 0)) ++empty;
    tools += groups[i].size();
  }
  EXPECT_EQ(empty, 3u);
  EXPECT_EQ(tools, 37u);
  EXPECT_TRUE((groups[5].size() == 0));
  EXPECT_TRUE((groups[12].size() == 0));
  EXPECT_TRUE((groups[17].size() == 0));
  EXPECT_EQ(groups[0][0], json::parse(R"({"icon":"tool-selection","id":"selection","label":"Selection Tool",
      "shortcut":"V"})")
                              .value());
  EXPECT_EQ(groups[7][0]["shortcut"], json::Value("\\"));
  // A tool without a shortcut still has the key, with null as its value.
  EXPECT_TRUE(groups[6][2]["shortcut"].is_null());
  EXPECT_EQ(groups[21][0]["id"], json::Value("zoom"));
  // placeGun is not in the toolbox, though tool.select accepts it, as the next test shows.
  EXPECT_FALSE(engine::tool_info("placeGun"));
  ASSERT_TRUE(engine::tool_info("measure"));
  EXPECT_EQ(engine::tool_info("measure")->shortcut, std::optional<std::string_view>("K"));
}

TEST(Tools, SelectAcceptsToolboxIdsAndThePlaceCursor) {
  struct Case {
    const char* params;
    const char* active;  // the tool afterwards; nullptr: refused
  };
  // One fixture serves all the rows, so their order matters: the refused "Zoom" must leave
  // placeGun active, and the refused "lasso" must leave type. The last row gives no tool and gets
  // the declared fallback, selection.
  const Case cases[] = {
      {R"({"tool":"directSelection"})", "directSelection"},
      {R"({"tool":"placeGun"})", "placeGun"},
      {R"({"tool":"Zoom"})", nullptr},  // ids compare exactly
      {R"({"tool":"type"})", "type"},
      {R"({"tool":"type"})", "type"},  // already active: unchanged
      {R"({"tool":"lasso"})", nullptr},
      {R"({})", "selection"},
  };
  Fixture f;
  std::string expected = "selection";
  for (const Case& c : cases) {
    auto r = f.run("tool.select", c.params);
    if (c.active) {
      expected = c.active;
      ASSERT_TRUE(r) << c.params;
      EXPECT_EQ(*r, json::Value::object({{"tool", expected}})) << c.params;
    } else {
      ASSERT_FALSE(r) << c.params;
      std::string given(json::parse(c.params).value()["tool"].as_string()->c_str());
      EXPECT_EQ(r.error().display(), "invalid parameters for `tool.select`: unknown tool `" + given + "`");
    }
    // A tool object must exist after each call, even though the engine may start without one.
    ASSERT_NE(f.engine.tool, nullptr);
    EXPECT_EQ(f.engine.tool->id(), expected) << c.params;
  }
  // A value of the wrong type is refused with a different message from that for an unknown name,
  // and the active tool stays.
  auto refused = f.run("tool.select", R"({"tool":5})");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `tool.select`: `tool` must be a string");
  EXPECT_EQ(f.engine.tool->id(), "selection");
  // Until here no document was open, so choosing a tool does not need one. The tool belongs to the
  // engine, and the description of a document reports it.
  f.open();
  f.ok("tool.select", R"({"tool":"zoom"})");
  EXPECT_EQ(f.ok("document.inspect")["tool"], json::Value("zoom"));
}

TEST(AppLinks, FiveAddresses) {
  Fixture f;
  json::Value v = f.ok("app.links");
  ASSERT_EQ(v.size(), 5u);
  for (const char* key : {"discord", "website", "appPage", "github", "issues"})
    EXPECT_EQ(v[key].as_string()->rfind("https://", 0), 0u) << key;
  // These keys share one address for now, so giving one of them its own page means changing this
  // check.
  EXPECT_EQ(v["appPage"], v["github"]);
  EXPECT_EQ(v["appPage"], v["issues"]);
  EXPECT_NE(v["discord"], v["website"]);
  // The build's one set, which the command line and the MCP server show too.
  EXPECT_EQ(*v["discord"].as_string(), links::kDesktopSite);
  EXPECT_EQ(*v["website"].as_string(), links::kMakerSite);
  EXPECT_EQ(*v["appPage"].as_string(), links::kProductPage);
}

TEST(InspectGroup, RowsInTableOrder) {
  std::vector<std::string_view> ids;
  for (const auto& row : inspect_commands()) ids.push_back(row.id);
  // The order is compared as well as the names, so moving a row in the table fails here.
  EXPECT_EQ(ids, (std::vector<std::string_view>{"document.inspect", "app.links", "document.list", "tool.select",
                                                 "tool.list", "document.history"}));
  for (const auto& row : inspect_commands()) {
    EXPECT_FALSE(row.edits_document) << row.id;
    // Choosing a tool changes the engine's state but not a document, hence this flag without
    // edits_document.
    EXPECT_EQ(row.changes_state, row.id == "tool.select") << row.id;
  }
}

}  // namespace
}  // namespace qw::commands
