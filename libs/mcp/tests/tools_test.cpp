// The tool catalogue and the tool calls, against a back end that records
// the requests it is sent.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fake_backend.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::mcp {
namespace {

using testing::FakeBackend;
namespace fs = std::filesystem;

// A text that does not parse marks the test as failed but gives null and lets it go on, so one bad
// answer does not hide the checks that follow.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// `at` throws when the result has fewer items than asked for, while an item whose `text` is not a
// string reads as empty. A successful image result has its text at item 1, after the picture.
std::string text_of(const ToolResult& r, std::size_t item = 0) {
  return std::string(r.content.at(item)["text"].get_string().value_or(""));
}

// Points into `tools`, so the array must outlive the pointer and stay unchanged. Callers
// dereference the result directly, which means that a name passed here must be in the catalogue.
const json::Value* tool_named(const json::Array& tools, std::string_view name) {
  for (const json::Value& t : tools)
    if (t["name"].get_string() == name) return &t;
  return nullptr;
}

TEST(ToolCatalogue, OrderFlagsAndSchemas) {
  json::Array tools = build_tool_list();
  // The count and the two ends pin the catalogue; adding or removing a tool means changing this
  // number.
  ASSERT_EQ(tools.size(), 25u);
  EXPECT_EQ(tools.front()["name"], json::Value("list_commands"));
  EXPECT_EQ(tools.back()["name"], json::Value("dialog_cancel"));
  std::vector<std::string> read_only;
  for (const json::Value& t : tools) {
    // The five members are the name, title, description, input schema and annotations.
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(t["annotations"]["openWorldHint"], json::Value(false));
    EXPECT_EQ(t["annotations"]["title"], t["title"]);
    EXPECT_EQ(t["inputSchema"]["type"], json::Value("object"));
    // Collected in catalogue order, so the comparison below checks both which tools only read and
    // the order they are listed in.
    if (t["annotations"]["readOnlyHint"] == json::Value(true)) read_only.emplace_back(*t["name"].get_string());
  }
  EXPECT_EQ(read_only, (std::vector<std::string>{"list_commands", "inspect_document", "get_story", "menu_list", "ui_inspect"}));
  // These tools take no arguments. Their schemas are compared whole, so a stray `required` or
  // other member would fail as well.
  for (const char* name : {"inspect_document", "menu_list", "ui_inspect", "dialog_confirm", "dialog_cancel"}) {
    const json::Value& schema = (*tool_named(tools, name))["inputSchema"];
    EXPECT_EQ(schema, json::Value::object({{"type", "object"}, {"properties", json::Value::empty_object()}})) << name;
  }
  EXPECT_TRUE((*tool_named(tools, "screenshot"))["description"].get_string()->ends_with(
      "and return it as a PNG image. Optionally also keep it at `path`. Desktop app only (`quirewright-cli mcp "
      "--connect PORT`)."));
  // The input tools say how they reach the program, and nothing more.
  const std::string_view desktop = " Desktop app only (`quirewright-cli mcp --connect PORT`).";
  struct Said {
    const char* tool;
    std::string text;
  };
  // The full descriptions are compared, not a part of them, because an agent chooses and calls a
  // tool by this text. `key` also works headless and so lacks the closing sentence that `click`
  // and `drag` carry.
  for (const Said& said : std::initializer_list<Said>{
           {"key",
            "Press a key with modifiers, e.g. {key:\"Z\", cmd:true} (undo), {key:\"Escape\"}, {key:\"Enter\"}, "
            "{key:\"Left\", shift:true}. In the desktop app it goes through the real keyboard path; headless it goes "
            "to the active tool (caret keys while typing), then command shortcuts, then tool shortcuts."},
           {"click", std::string("Click at a screen point (logical points, top-left of the window = 0,0) through the "
                                 "real pointer path: reaches menus, panels, flyouts and dialogs. Find coordinates "
                                 "with ui_inspect and screenshot.") +
                         std::string(desktop)},
           {"drag", std::string("Press at (x, y), move to (toX, toY) in `steps` moves and release, in screen points "
                                "through the real pointer path.") +
                        std::string(desktop)},
       })
    EXPECT_EQ((*tool_named(tools, said.tool))["description"], json::Value(said.text)) << said.tool;
  const json::Value& mods = (*tool_named(tools, "pointer"))["inputSchema"]["properties"]["mods"];
  EXPECT_EQ(mods["description"], json::Value("Modifier keys held (cmd = Command on macOS / Ctrl elsewhere; alt = Option)"));
  // Without this, a misspelt modifier would still match the schema.
  EXPECT_EQ(mods["additionalProperties"], json::Value(false));
  const json::Value& batch = (*tool_named(tools, "batch"))["inputSchema"];
  // Nothing is required at the top level because a batch is given either as `commands` or as
  // `script`. Inside `commands`, an entry does need its `command`.
  EXPECT_FALSE(batch.find("required"));
  EXPECT_EQ(batch["properties"]["commands"]["items"]["required"], json::Value::array({"command"}));
  const json::Value& value = (*tool_named(tools, "dialog_set"))["inputSchema"]["properties"]["value"];
  // There is no `type`, since a dialog field's value may be of different kinds.
  EXPECT_EQ(value, json::Value::object({{"description", "New value"}}));
  const json::Value& margins = (*tool_named(tools, "new_document"))["inputSchema"]["properties"]["margins"];
  // The margins take more than one shape, so the schema offers alternatives under `anyOf` in place
  // of a single type.
  EXPECT_FALSE(margins.find("type"));
  EXPECT_TRUE(margins.find("anyOf"));
  EXPECT_EQ((*tool_named(tools, "drag"))["inputSchema"]["required"], json::Value::array({"x", "y", "toX", "toY"}));
  // Written in ascending key order.
  auto text = json::to_compact(tools.front());
  // Shows the ascending key order on a real entry: `annotations` comes before `description`, and
  // inside it `openWorldHint` before `readOnlyHint` before `title`.
  EXPECT_TRUE(text->starts_with("{\"annotations\":{\"openWorldHint\":false,\"readOnlyHint\":true,\"title\":\"List "
                                "commands\"},\"description\":"))
      << *text;
}

// One call and the requests it made.
struct CallCase {
  const char* name;
  const char* arguments;
  const char* method;      // the request sent, nullptr for none
  const char* params;      // its parameters as JSON
  const char* error_text;  // nullptr: success
};

// Each row makes one call and states both what the agent is told and what the back end is asked. A
// refused call must send nothing.
TEST(ToolCalls, ArgumentChecksAndRequests) {
  // A null is not treated alike everywhere: for `filter`, `story` and the `path` of
  // `save_document` it counts as not given and is left out of the request, but the `page` of
  // `export_png` is passed on as null. In `new_document`, `sample` picks the command: true sends
  // `file.newSample` and drops the width, false sends `file.new` with the width kept.
  const CallCase cases[] = {
      {"execute", R"({"command":""})", nullptr, nullptr, "execute: missing string argument `command`"},
      {"execute", R"({"command":"a.b","params":[1]})", nullptr, nullptr, "execute: `params` must be an object"},
      {"execute", R"({"command":"a.b","params":null})", "engine.execute", R"({"command":"a.b","params":{}})", nullptr},
      {"new_document", R"({"sample":true,"width":100})", "engine.execute", R"({"command":"file.newSample","params":{}})",
       nullptr},
      {"new_document", R"({"sample":false,"width":100})", "engine.execute",
       R"({"command":"file.new","params":{"width":100}})", nullptr},
      {"place_image", R"({"base64":null})", "engine.execute", R"({"command":"file.place","params":{}})", nullptr},
      {"place_image", R"({"x":1})", nullptr, nullptr, "place_image: give `path` or `base64`"},
      {"export_png", R"({"path":"a.png","page":null})", "app.export", R"({"page":null,"path":"a.png"})", nullptr},
      {"export_png", R"({"path":"a.png"})", "app.export", R"({"path":"a.png"})", nullptr},
      {"export_png", R"({"path":7})", nullptr, nullptr, "export_png: `path` must be a string"},
      // Every tool holds its arguments to the catalogue's schema before it
      // asks anything of the back end.
      {"list_commands", R"({"filter":5})", nullptr, nullptr, "list_commands: `filter` must be a string"},
      {"list_commands", R"({"enabledOnly":"yes"})", nullptr, nullptr, "list_commands: `enabledOnly` must be true or false"},
      {"render_page", R"({"page":"2"})", nullptr, nullptr, "render_page: `page` must be an integer"},
      {"render_page", R"({"page":-1})", nullptr, nullptr, "render_page: `page` must be at least 0"},
      {"key", R"({"key":"Z","shift":"yes"})", nullptr, nullptr, "key: `shift` must be true or false"},
      {"list_commands", R"({"filter":null})", "engine.commands", "{}", nullptr},
      {"get_story", R"({"story":null})", "engine.execute", R"({"command":"story.get","params":{}})", nullptr},
      {"key", R"({"key":"Z","ctrl":false})", "ui.key", R"({"ctrl":false,"key":"Z"})", nullptr},
      {"type_text", R"({"text":""})", nullptr, nullptr, "type_text: missing string argument `text`"},
      {"open_document", R"({})", nullptr, nullptr, "open_document: missing string argument `path`"},
      {"open_document", R"({"path":"a.quirewright"})", "app.open", R"({"path":"a.quirewright"})", nullptr},
      {"save_document", R"({"path":null})", "engine.execute", R"({"command":"file.save","params":{}})", nullptr},
      {"select_tool", R"({"tool":"type"})", "ui.tool.select", R"({"tool":"type"})", nullptr},
      {"ui_inspect", R"({})", nullptr, nullptr,
       "ui_inspect: `ui_inspect` is not available headless; it needs the desktop app: start `quirewright --control "
       "7979` and run the MCP server with `quirewright-cli mcp --connect 7979`"},
      {"dialog_set", R"({"field":"x"})", nullptr, nullptr, "dialog_set: `dialog_set` is not available headless; it needs the desktop app: start `quirewright --control 7979` and run the MCP server with `quirewright-cli mcp --connect 7979`"},
      {"nope", R"({})", nullptr, nullptr, "nope: unknown tool `nope` (see tools/list)"},
      {"pointer", R"({"tool":"type","events":[{"kind":"Down","x":1,"y":2}]})", nullptr, nullptr,
       "pointer: event 0: unknown kind `Down` (down, drag, up, move, doubleclick)"},
      {"pointer", R"({"events":[{"kind":"dblclick","x":1,"y":2},{"kind":"up","x":"1","y":2}]})", nullptr, nullptr,
       "pointer: event 1: numeric `x` and `y` required"},
      {"pointer", R"({"events":[]})", nullptr, nullptr, "pointer: `events` must be a non-empty array"},
      {"pointer", R"({"events":[{"kind":"dblclick","x":1,"y":2}],"mods":{"shift":true}})", "ui.pointer",
       R"({"events":[{"kind":"dblclick","x":1,"y":2}],"mods":{"shift":true}})", nullptr},
      {"batch", R"({"commands":[]})", nullptr, nullptr, "batch: give a non-empty `commands` array or `script` text"},
      {"batch", R"({"commands":[],"script":"# only a comment\n"})", nullptr, nullptr, "batch: the script has no steps"},
  };
  for (const CallCase& c : cases) {
    // A new back end for each row keeps `requests` down to what this one call sent.
    FakeBackend backend;
    ToolResult r = call_tool(backend, c.name, parse(c.arguments));
    std::string label = std::string(c.name) + " " + c.arguments;
    if (c.error_text) {
      EXPECT_TRUE(r.is_error) << label;
      EXPECT_EQ(text_of(r), c.error_text) << label;
    } else {
      // The table of answers is empty here, so the rows that succeed depend on the fake back end
      // also answering requests it has no entry for.
      EXPECT_FALSE(r.is_error) << label << ": " << text_of(r);
    }
    if (!c.method) {
      EXPECT_TRUE(backend.requests.empty()) << label;
    } else {
      // Must stop the test when it fails, since the next two lines read `requests[0]`.
      ASSERT_EQ(backend.requests.size(), 1u) << label;
      EXPECT_EQ(backend.requests[0].first, c.method) << label;
      // Both sides are parsed values, so the order of keys in the table's text does not matter.
      EXPECT_EQ(backend.requests[0].second, parse(c.params)) << label;
    }
  }
}

TEST(ToolCalls, AnswersAsText) {
  FakeBackend backend;
  backend.answers["a.b"] = json::Value("hello");
  ToolResult r = call_tool(backend, "execute", parse(R"({"command":"a.b"})"));
  // The text of a result is JSON, so a string answer keeps its quotes and an agent can tell the
  // string `"1"` from the number 1.
  EXPECT_EQ(text_of(r), "\"hello\"");
  // The JSON text becomes a string inside the reply and is escaped a second time: `"hello"` turns
  // into `\"hello\"`.
  EXPECT_EQ(json::to_compact(tool_result_to_json(r)).value(),
            R"({"content":[{"text":"\"hello\"","type":"text"}],"isError":false})");
  // `b` is given before `a` but written after it, as keys come out in ascending order; an empty
  // array stays on one line.
  backend.answers["a.b"] = json::Value::object({{"b", json::Value::empty_array()}, {"a", 1}});
  EXPECT_EQ(text_of(call_tool(backend, "execute", parse(R"({"command":"a.b"})"))), "{\n  \"a\": 1,\n  \"b\": []\n}");
  backend.answers["a.b"] = fail(std::string("no active document"));
  ToolResult failed = call_tool(backend, "execute", parse(R"({"command":"a.b"})"));
  EXPECT_TRUE(failed.is_error);
  // The tool's name is put in front of the back end's message, which is otherwise passed on
  // unchanged.
  EXPECT_EQ(text_of(failed), "execute: no active document");
}

TEST(ToolCalls, BatchRunsStepsWithReferencesAndStopsAtTheFirstFailure) {
  FakeBackend backend;
  backend.answers["frame.create"] = json::Value::object({{"id", 8}, {"story", 9}});
  backend.answers["bad.step"] = fail(std::string("unknown command `bad.step`"));
  // The second step fails and the third must not run. `script` is given as well, but a `commands`
  // array with entries takes precedence, so `never.run` is not sent.
  ToolResult r = call_tool(
      backend, "batch",
      parse(R"({"commands":[{"command":"frame.create"},{"command":"bad.step","params":{"story":"$0.story"}},{"command":"x.y"}],"script":"never.run"})"));
  EXPECT_TRUE(r.is_error);
  json::Value report = parse(text_of(r));
  // `failedIndex` counts from 0, so here it equals `completed`: one step finished, and the step at
  // index 1 failed. `results` holds the finished step's answer alone, which tells the agent what
  // has already been done.
  EXPECT_EQ(report, parse(R"({"completed":1,"error":"unknown command `bad.step`","failedCommand":"bad.step",
                              "failedIndex":1,"results":[{"id":8,"story":9}]})"));
  // The first step and the failing one were sent; `x.y` was not.
  ASSERT_EQ(backend.requests.size(), 2u);
  // `$0.story` names the member `story` of step 0's answer. It is replaced by the value itself, so
  // the parameter is the number 9 and not the text "9".
  EXPECT_EQ(backend.requests[1].second, parse(R"({"command":"bad.step","params":{"story":9}})"));

  // A reference that cannot be resolved fails its step before anything is sent.
  FakeBackend second;
  // `$5.id` refers to a sixth step, while just one has run by then. The steps are not checked
  // beforehand: `a.b` has already been sent when `c.d` fails.
  BatchOutcome unresolved =
      run_batch_steps(second, {{"a.b", json::Value::empty_object()}, {"c.d", parse(R"({"x":"$5.id"})")}});
  ASSERT_TRUE(unresolved.failure);
  EXPECT_EQ(unresolved.failure->index, 1u);
  EXPECT_EQ(unresolved.failure->command, "c.d");
  // The single request is the one for `a.b`.
  EXPECT_EQ(second.requests.size(), 1u);

  // A script of lines.
  FakeBackend third;
  // The script has three lines: a comment, which is no step, a command with its parameters as
  // JSON, and a command with none. That makes two requests.
  ToolResult lines = call_tool(third, "batch", parse(R"({"script":"# c\na.b {\"k\": 1}\nc.d"})"));
  EXPECT_FALSE(lines.is_error) << text_of(lines);
  EXPECT_EQ(third.requests.size(), 2u);
}

// Connected, a desktop tool's arguments are held to the schema too.
TEST(ToolCalls, DesktopToolsRefuseWrongTypedArguments) {
  FakeBackend backend;
  // Headless, the call would be refused as needing the desktop app, and the check of the arguments
  // would not show.
  backend.connected = true;
  ToolResult r = call_tool(backend, "screenshot", parse(R"({"path":7})"));
  EXPECT_TRUE(r.is_error);
  EXPECT_EQ(text_of(r), "screenshot: `path` must be a string");
  r = call_tool(backend, "ui_set", parse(R"({"zoom":"2"})"));
  EXPECT_EQ(text_of(r), "ui_set: `zoom` must be a number");
  // `width` has the right type, so this refusal comes from the list of allowed values, which the
  // message repeats.
  r = call_tool(backend, "ui_set", parse(R"({"fit":"width"})"));
  EXPECT_EQ(text_of(r), "ui_set: unknown fit `width` (page, spread)");
  EXPECT_TRUE(backend.requests.empty());
}

// Connected, the warnings are the program's, which ran the command: this
// server's table warned about type.char's top-level attributes, which the
// program read.
TEST(ToolCalls, ConnectedTheWarningsComeFromTheProgram) {
  FakeBackend backend;
  // The same call as `execute` without a connection would be checked against this process's own
  // table of parameters.
  backend.connected = true;
  ToolResult r = call_tool(backend, "execute",
                           parse(R"({"command":"type.char","params":{"fontFamily":"Serif","size":12}})"));
  EXPECT_FALSE(r.is_error) << text_of(r);
  // One item means that the answer came without any warning, although `fontFamily` and `size`
  // stand at the top level.
  EXPECT_EQ(r.content.size(), 1u);
  ASSERT_EQ(backend.requests.size(), 1u);
  // `checkParameters` is added to a connected request, asking the program to report parameters it
  // ignores. The headless requests in the tests above go without it.
  EXPECT_EQ(backend.requests[0].second,
            parse(R"({"checkParameters":true,"command":"type.char","params":{"fontFamily":"Serif","size":12}})"));
  // Stands for a warning sent back along with the program's answer. The batch puts the step in
  // front of it, as the program sees a single command and knows nothing of its place in the batch.
  backend.reply_warnings = {"type.char: unknown parameter `sise` (ignored)"};
  r = call_tool(backend, "batch", parse(R"({"commands":[{"command":"type.char","params":{"sise":12}}]})"));
  ASSERT_EQ(r.content.size(), 2u) << text_of(r);
  EXPECT_EQ(text_of(r, 1), "warning: step 0: type.char: unknown parameter `sise` (ignored)");
}

// A tool given an argument it does not take is refused by name before
// anything is sent, as one of the wrong type is.
TEST(ToolCalls, UnknownArgumentsAreRefusedByName) {
  FakeBackend backend;
  backend.connected = true;
  // Each message ends with the arguments the tool does take, or `none`. The `execute` row also
  // lacks the `command` it needs, yet the unknown name is what gets reported, so that check comes
  // first.
  const std::pair<const char*, const char*> cases[] = {
      {"screenshot", "screenshot: unknown argument `region` (it takes path)"},
      {"inspect_document", "inspect_document: unknown argument `region` (it takes none)"},
      {"menu_list", "menu_list: unknown argument `region` (it takes none)"},
      {"ui_inspect", "ui_inspect: unknown argument `region` (it takes none)"},
      {"execute", "execute: unknown argument `region` (it takes command, params)"},
  };
  for (const auto& [tool, error] : cases) {
    ToolResult r = call_tool(backend, tool, parse(R"({"region":[0,0,10,10]})"));
    EXPECT_TRUE(r.is_error) << tool;
    EXPECT_EQ(text_of(r), error);
  }
  // The back end is shared by all the rows, so this one check covers every call in the loop.
  EXPECT_TRUE(backend.requests.empty());
  // Written on one line whatever the name holds.
  EXPECT_EQ(text_of(call_tool(backend, "menu_list", parse(R"({"a\nb":1})"))),
            "menu_list: unknown argument `a\\nb` (it takes none)");
}

// A step's parameter the command ignores is named as `execute` names it,
// each after the report, and the steps still run.
TEST(ToolCalls, BatchPassesEachStepsWarningsOn) {
  FakeBackend backend;
  // `edit.undo` has no parameters and gives no warning, so the index in the message below is that
  // of the second step and not a count of warnings.
  ToolResult r = call_tool(backend, "batch",
                           parse(R"({"commands":[{"command":"edit.undo"},{"command":"edit.redo","params":{"cuont":2}}]})"));
  EXPECT_FALSE(r.is_error) << text_of(r);
  // The report stays the first item, so an agent that reads only that one still gets plain JSON;
  // the warning follows as an item of its own.
  ASSERT_EQ(r.content.size(), 2u);
  EXPECT_EQ(parse(text_of(r))["completed"], json::Value(2));
  EXPECT_EQ(text_of(r, 1), "warning: step 1: edit.redo: unknown parameter `cuont` (ignored)");
  // The same mistake through `execute` gives the same words without `step 1:`.
  EXPECT_EQ(text_of(call_tool(backend, "execute", parse(R"({"command":"edit.redo","params":{"cuont":2}})")), 1),
            "warning: edit.redo: unknown parameter `cuont` (ignored)");
}

TEST(ToolCalls, CommandListFilter) {
  // The entries are uneven on purpose: `enabled` may be missing, a menu may be empty or hold an
  // empty name or a number, and the last entry is no object at all.
  json::Value list = parse(R"([
    {"id":"table.insertRow","label":"Insert Row","menu":["Table","Insert"],"enabled":true},
    {"id":"layout.pages.insert","label":"Insert Pages…","menu":["Rodove","Pages"],"enabled":false,"disabled_reason":"x"},
    {"id":"edit.undo","label":"Undo","menu":[],"shortcut":"Cmd+Z"},
    {"id":"x.y","label":"Z","menu":["","Object",3,"Arrange"]},
    "not an object"
  ])");
  struct Case {
    const char* arguments;
    std::vector<std::string> ids;
  };
  // The filter ignores case and looks for the text as one piece, so its spaces must match exactly.
  // Menu names are joined by single spaces: `["","Object",3,"Arrange"]` reads as ` Object
  // Arrange`, where `object arrange` with two spaces in between is not found. `enabledOnly` drops
  // an entry marked false and keeps one that does not say, including the entry that is not an
  // object.
  const Case cases[] = {
      {R"({"filter":"INSERT"})", {"table.insertRow", "layout.pages.insert"}},
      {R"({"filter":"insert"})", {"table.insertRow", "layout.pages.insert"}},
      {R"({"filter":""})", {"table.insertRow", "layout.pages.insert", "edit.undo", "x.y", ""}},
      {R"({"enabledOnly":true})", {"table.insertRow", "edit.undo", "x.y", ""}},
      {R"({"filter":"rodove pages"})", {"layout.pages.insert"}},
      {R"({"filter":"rodove  pages"})", {}},
      {R"({"filter":"rodove/pages"})", {}},
      {R"({"filter":"insertrowinsert"})", {}},  // the end of an id and the start of the label
      {R"({"filter":"undo"})", {"edit.undo"}},
      // An empty name still takes its space; a name that is not text none.
      {R"({"filter":" object arrange"})", {"x.y"}},
      {R"({"filter":"object  arrange"})", {}},
  };
  for (const Case& c : cases) {
    FakeBackend backend;
    backend.answers["engine.commands"] = list;
    ToolResult r = call_tool(backend, "list_commands", parse(c.arguments));
    json::Value answer = parse(text_of(r));
    std::vector<std::string> ids;
    // An entry without an id is listed as an empty string, so the plain string in the list still
    // shows up in the comparison.
    for (const json::Value& e : *answer["commands"].as_array()) ids.emplace_back(e["id"].get_string().value_or(""));
    EXPECT_EQ(ids, c.ids) << c.arguments;
    // The count is that of the entries left after filtering, not of the whole list.
    EXPECT_EQ(answer["count"], json::Value(ids.size())) << c.arguments;
  }
}

TEST(ToolCalls, SetStoryTextFindsTheStory) {
  FakeBackend backend;
  // This answer serves both uses of `story.get`: finding the story when none is named, and reading
  // it back after the change.
  backend.answers["story.get"] = json::Value::object({{"id", 4}, {"text", ""}});
  ToolResult r = call_tool(backend, "set_story_text", parse(R"({"story":null,"text":""})"));
  EXPECT_FALSE(r.is_error) << text_of(r);
  // The three requests are the lookup without a story, the change to the id it returned, and the
  // read of that story. Once found, id 4 is named in both later requests, so they do not depend on
  // the selection again. The empty text is allowed here, unlike in `type_text`: it clears the
  // story.
  ASSERT_EQ(backend.requests.size(), 3u);
  EXPECT_EQ(backend.requests[0].second, parse(R"({"command":"story.get","params":{}})"));
  EXPECT_EQ(backend.requests[1].second, parse(R"({"command":"story.setText","params":{"story":4,"text":""}})"));
  EXPECT_EQ(backend.requests[2].second, parse(R"({"command":"story.get","params":{"story":4}})"));

  FakeBackend direct;
  call_tool(direct, "set_story_text", parse(R"({"story":3,"text":"a"})"));
  // With the story given there is no lookup, so the change itself is the first request.
  EXPECT_EQ(direct.requests[0].second, parse(R"({"command":"story.setText","params":{"story":3,"text":"a"}})"));

  FakeBackend none;
  // The lookup succeeds but names no id, so there is no story to change and the call must fail
  // rather than send a change without one.
  none.answers["story.get"] = json::Value::object({{"text", ""}});
  EXPECT_EQ(text_of(call_tool(none, "set_story_text", parse(R"({"text":"a"})"))),
            "set_story_text: no story found (give `story` or a text `frame`)");
  // The given story does not make up for a missing text: leaving `text` out is an error, while an
  // empty string is a valid value.
  EXPECT_EQ(text_of(call_tool(none, "set_story_text", parse(R"({"story":1})"))),
            "set_story_text: missing string argument `text`");
}

// A story or frame id of another kind is refused before any request: read
// as absent it would name the selection's story, whose text set_story_text
// would replace.
TEST(ToolCalls, AStoryOrFrameThatIsNotAnIdIsRefused) {
  struct Case {
    const char* tool;
    const char* arguments;
    const char* error;
  } cases[] = {
      {"set_story_text", R"({"story":"12","text":"a"})", "set_story_text: `story` must be an id (a non-negative integer), not \"12\""},
      {"set_story_text", R"({"story":2.5,"text":"a"})", "set_story_text: `story` must be an id (a non-negative integer), not 2.5"},
      {"set_story_text", R"({"story":-1,"text":"a"})", "set_story_text: `story` must be an id (a non-negative integer), not -1"},
      {"set_story_text", R"({"frame":"8","text":"a"})", "set_story_text: `frame` must be an id (a non-negative integer), not \"8\""},
      {"get_story", R"({"story":"12"})", "get_story: `story` must be an id (a non-negative integer), not \"12\""},
      {"get_story", R"({"story":3,"frame":[8]})", "get_story: `frame` must be an id (a non-negative integer), not [8]"},
  };
  for (const Case& c : cases) {
    FakeBackend backend;
    // With this answer in place, a call that read the bad id as absent would find story 4 and
    // succeed. The row then fails visibly.
    backend.answers["story.get"] = json::Value::object({{"id", 4}, {"text", ""}});
    ToolResult r = call_tool(backend, c.tool, parse(c.arguments));
    EXPECT_TRUE(r.is_error) << c.arguments;
    // The refused value is shown as JSON, so the text "12" keeps its quotes and can be told from
    // the number 12, which would be accepted.
    EXPECT_EQ(text_of(r), c.error) << c.arguments;
    EXPECT_TRUE(backend.requests.empty()) << c.arguments;
  }
}

TEST(ToolCalls, RenderPageReturnsTheImageAndWritesThroughTheBackEnd) {
  FakeBackend backend;
  // `aGk=` is base64 for the two bytes `hi`, which the check of the writes below expects in
  // decoded form.
  backend.answers["ui.render"] = json::Value::object({{"width", 2}, {"height", 3}, {"pngBase64", "aGk="}});
  ToolResult plain = call_tool(backend, "render_page", parse(R"({"page":null,"scale":2})"));
  // The picture comes first, as base64 with its type, and the details follow as text.
  ASSERT_EQ(plain.content.size(), 2u);
  EXPECT_EQ(plain.content[0], parse(R"({"data":"aGk=","mimeType":"image/png","type":"image"})"));
  // `path` is null when no file was asked for; the member is still there, so the details have the
  // same shape either way.
  EXPECT_EQ(text_of(plain, 1), R"({"height":3,"path":null,"width":2})");
  // The null `page` is passed on, and choosing the page is left to the back end.
  EXPECT_EQ(backend.requests[0].second, parse(R"({"page":null,"scale":2})"));
  EXPECT_TRUE(backend.writes.empty());

  ToolResult written = call_tool(backend, "render_page", parse(R"({"path":"out.png"})"));
  EXPECT_EQ(text_of(written, 1), R"({"height":3,"path":"out.png","width":2})");
  ASSERT_EQ(backend.writes.size(), 1u);
  // What is written is the decoded picture, and the write goes through the back end, where its
  // check on paths applies.
  EXPECT_EQ(backend.writes[0], (std::pair<std::string, std::string>{"out.png", "hi"}));

  // The picture was rendered, but the refused write fails the whole call: the agent is not told of
  // success for a file it asked for and did not get.
  backend.write_check = [](std::string_view) -> Done { return fail(std::string("automation path rejected: no")); };
  ToolResult refused = call_tool(backend, "render_page", parse(R"({"path":"out.png"})"));
  EXPECT_TRUE(refused.is_error);
  EXPECT_EQ(text_of(refused), "render_page: automation path rejected: no");

  // The answer succeeds but lacks `pngBase64`. The write check set above plays no part, as no path
  // is given.
  backend.answers["ui.render"] = json::Value::object({{"width", 2}});
  EXPECT_EQ(text_of(call_tool(backend, "render_page", parse("{}"))), "render_page: renderer returned no image");
}

TEST(ToolCalls, ScreenshotKeepsNoTemporaryFile) {
  // The process id in the name keeps test processes running side by side out of one another's
  // folder.
  fs::path tmp = fs::temp_directory_path() / fmt::format("qw-mcp-shot-{}", ::getpid());
  // A process id can be used again, so files left by an earlier run are removed first; the check
  // for an empty folder depends on it.
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const char* old_tmp = std::getenv("TMPDIR");
  // Copied before `setenv`, which may invalidate the pointer `getenv` returned. After that
  // `old_tmp` serves only to tell whether the variable was set.
  std::string saved = old_tmp ? old_tmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);

  // A desktop program that writes a picture where it is asked to, or sends
  // it in its reply when asked for no file.
  FakeBackend app;
  app.connected = true;
  app.answers["ui.screenshot"] = json::Value::object(
      {{"width", 10}, {"height", 20}, {"png", engine::encode_base64(std::string_view("PNGBYTES"))}});
  // Writes a file only when the request names one, as the program would, so a path chosen by the
  // tool itself would leave a file in the folder.
  app.on_request = [](std::string_view, const json::Value& params) {
    if (params["path"].is_string()) std::ofstream(std::string(*params["path"].get_string())) << "PNGBYTES";
  };
  // Null in place of an arguments object counts as no arguments.
  ToolResult shot = call_tool(app, "screenshot", json::Value());
  EXPECT_FALSE(shot.is_error) << text_of(shot);
  // The base64 text from the program's `png` member is handed on as it came.
  EXPECT_EQ(shot.content[0]["data"], json::Value(engine::encode_base64(std::string_view("PNGBYTES"))));
  EXPECT_EQ(text_of(shot, 1), R"({"height":20,"path":null,"width":10})");
  // Without a path the picture comes in the reply: no file is written
  // anywhere (the program may write only inside its own folder).
  EXPECT_EQ(app.requests[0].second, json::Value::object({{"inline", true}}));
  // `TMPDIR` points to this folder, so a temporary file made on the way and left behind would be
  // found here.
  EXPECT_TRUE(fs::is_empty(tmp));

  fs::path kept = tmp / "kept.png";
  ToolResult at_path = call_tool(app, "screenshot", json::Value::object({{"path", kept.string()}}));
  // The doubled braces are how `fmt::format` writes a single one. The path is put into the
  // expected JSON unescaped, so the folder's name must hold no quote or backslash.
  EXPECT_EQ(text_of(at_path, 1), fmt::format(R"({{"height":20,"path":"{}","width":10}})", kept.string()));
  // The file comes from the program's side, here `on_request`, which received the path in the
  // request.
  EXPECT_TRUE(fs::exists(kept));

  // The environment belongs to the whole process and later tests share it. A variable that was not
  // set is removed again, since an empty `TMPDIR` is not the same as none.
  if (old_tmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace qw::mcp
