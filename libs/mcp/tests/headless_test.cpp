// The headless back end on a real engine: its methods, page pictures, the
// confinement of its writes, and the simulated text and key input.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/commands/registry.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/mcp/headless.hpp"

namespace qw::mcp {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT because ASSERT cannot return from a function with a result. Bad text marks the test
// as failed and yields null.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// The result shrinks to the bytes really read, so a short or missing file gives a shorter string
// that fails the comparison, not one padded with zero bytes.
std::string head_of(const fs::path& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Gives every test an empty folder of its own and removes it afterwards, also when an ASSERT ended
// the test early.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / fmt::format("qw-mcp-headless-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Links in the temporary path are resolved here, so paths built from `dir` have one spelling
    // when they are held against a write root. The folder must exist first, since canonical fails
    // on a missing path.
    dir = fs::canonical(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Wraps a command the way a client would send it, so the tests go through the request path and
  // not straight to the engine. `params` is JSON text.
  Answer execute(HeadlessBackend& backend, std::string_view id, std::string_view params) {
    return backend.request("engine.execute", json::Value::object({{"command", id}, {"params", parse(params)}}));
  }

  fs::path dir;
};

TEST_F(Headless, MethodsAndTheirRefusals) {
  HeadlessBackend backend;
  EXPECT_EQ(backend.describe(), "headless (in-process engine, no window)");
  EXPECT_FALSE(backend.is_connected());
  // Quitting succeeds with null and leaves the back end usable: the cases below run on the same
  // object.
  auto quit = backend.request("app.quit", json::Value());
  ASSERT_TRUE(quit);
  EXPECT_EQ(*quit, json::Value());

  struct Case {
    const char* method;
    const char* params;
    const char* error;
  };
  // Error texts are compared whole, since they tell the caller what to do next. When both names
  // are given, `command` wins over `id`: the "no.such" row must not fall back to "edit.undo". A
  // page index must be written as an integer, so 2.0 and null are refused and do not fall back to
  // a default page. Page 5 is a valid index, but lies outside the one-page document, so it gets a
  // different message.
  const Case cases[] = {
      {"engine.execute", "{}", "missing `command`"},
      {"engine.execute", R"({"id":"view.zoomIn"})",
       "`view.zoomIn` is a UI command; it needs the desktop app: start `quirewright --control 7979` and run the MCP "
       "server with `quirewright-cli mcp --connect 7979`"},
      {"engine.execute", R"({"command":"help.about"})",
       "`help.about` is a UI command; it needs the desktop app: start `quirewright --control 7979` and run the MCP "
       "server with `quirewright-cli mcp --connect 7979`"},
      {"engine.execute", R"({"command":"edit.dynamicSpelling"})",
       "`edit.dynamicSpelling` is a UI command; it needs the desktop app: start `quirewright --control 7979` and run "
       "the MCP server with `quirewright-cli mcp --connect 7979`"},
      {"engine.execute", R"({"command":"no.such","id":"edit.undo"})", "unknown command `no.such`"},
      {"ui.screenshot", "{}",
       "`ui.screenshot` is not available headless; it needs the desktop app: start `quirewright --control 7979` and "
       "run the MCP server with `quirewright-cli mcp --connect 7979`"},
      {"frobnicate", "{}", "unknown method `frobnicate`"},
      {"ui.render", R"({"page":2.0})", "`page` must be a nonnegative integer representable as a page index"},
      {"ui.render", R"({"page":-1})", "`page` must be a nonnegative integer representable as a page index"},
      {"ui.render", R"({"page":null})", "`page` must be a nonnegative integer representable as a page index"},
      {"ui.render", R"({"page":5})", "no page 5 (the document has 1 pages, indices are 0-based)"},
      {"app.export", "{}", "missing `path`"},
      {"ui.text", R"({"text":"a"})",
       "no text insertion point: click into a text frame with the type tool first (pointer with tool \"type\"), or "
       "select text with execute text.select, or use set_story_text"},
      {"ui.key", "{}", "missing `key`"},
      {"ui.key", R"({"key":"F13"})", "key `F13` does nothing here (no tool, command or tool shortcut bound to it)"},
  };
  for (const Case& c : cases) {
    auto answer = backend.request(c.method, parse(c.params));
    ASSERT_FALSE(answer) << c.method << " " << c.params;
    EXPECT_EQ(answer.error(), c.error) << c.method << " " << c.params;
  }
  // `id` names the command when `command` is missing.
  auto by_id = backend.request("engine.execute", parse(R"({"id":"edit.deselectAll"})"));
  EXPECT_TRUE(by_id) << by_id.error();
  auto commands = backend.request("engine.commands", json::Value());
  ASSERT_TRUE(commands);
  // The list keeps a fixed order that starts with "file.new".
  EXPECT_EQ((*commands)[0]["id"], json::Value("file.new"));
}

TEST_F(Headless, RenderAndExportPictures) {
  HeadlessBackend backend;
  // With no parameters the page is drawn at scale 1, one pixel to the point, and comes back inside
  // the answer because no path was given.
  auto page = backend.request("ui.render", json::Value::empty_object());
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ((*page)["width"], json::Value(612));
  EXPECT_EQ((*page)["height"], json::Value(792));
  EXPECT_TRUE((*page)["pngBase64"].get_string()->starts_with("iVBORw0KGgo"));

  // The scale is held between 0.05 and 16 (on a small page, to draw fast).
  ASSERT_TRUE(execute(backend, "file.new", R"({"width":40,"height":20,"margins":0})"));
  // 100 is cut to 16, so the 40 point page becomes 640 pixels wide.
  auto big = backend.request("ui.render", parse(R"({"scale":100})"));
  ASSERT_TRUE(big) << big.error();
  EXPECT_EQ((*big)["width"], json::Value(40 * 16));
  // 0 is raised to 0.05, and 40 * 0.05 gives 2 pixels; an unclamped zero would leave no picture at
  // all.
  auto tiny = backend.request("ui.render", parse(R"({"scale":0})"));
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_EQ((*tiny)["width"], json::Value(2));

  struct Case {
    const char* name;
    const char* magic;
  };
  // The last extension alone picks the format, in any letter case: "a.jpg.png" must be a PNG, and
  // "a.JPEG" and "b.Jpg" must be JPEGs. The first bytes of the file are checked because the name
  // proves nothing about the content.
  for (const Case& c : {Case{"a.JPEG", "\xff\xd8\xff"}, Case{"a.jpg.png", "\x89PNG"}, Case{"b.Jpg", "\xff\xd8\xff"}}) {
    std::string path = (dir / c.name).string();
    auto exported = backend.request("app.export", json::Value::object({{"path", path}, {"scale", 0.25}}));
    ASSERT_TRUE(exported) << exported.error();
    EXPECT_EQ((*exported)["path"], json::Value(path));
    EXPECT_EQ(head_of(path, std::string_view(c.magic).size()), c.magic) << c.name;
  }
  auto written = backend.request("ui.render", json::Value::object({{"path", (dir / "r.png").string()}}));
  ASSERT_TRUE(written) << written.error();
  // With a path the picture goes to the file, and the answer holds just the path and size.
  // Comparing the whole object shows that no picture data is sent along.
  EXPECT_EQ(*written, json::Value::object({{"path", (dir / "r.png").string()}, {"width", 40}, {"height", 20}}));
  EXPECT_EQ(head_of(dir / "r.png", 4), "\x89PNG");
}

TEST_F(Headless, WritesStayInsideTheWriteRoot) {
  fs::create_directories(dir / "root");
  fs::create_directories(dir / "outside");
  // A folder that looks inside the root but leads out of it, so comparing path texts alone would
  // let "link/b.png" through.
  fs::create_symlink(dir / "outside", dir / "root" / "link");

  HeadlessBackend backend;
  // The first argument is the read root and the second the write root; the read-only policy
  // further down leaves the second one out.
  auto policy = engine::build_file_access_policy(std::string((dir / "root").string()), std::string((dir / "root").string()));
  ASSERT_TRUE(policy && *policy);
  backend.set_headless_confinement(*policy);

  std::string inside = (dir / "root" / "ok.png").string();
  // One write inside the root has to succeed, or the refusals below could come from a back end
  // that refuses everything.
  auto ok = backend.request("app.export", json::Value::object({{"path", inside}, {"scale", 0.1}}));
  EXPECT_TRUE(ok) << ok.error();
  // Three ways out of the root: a plain outside path, a path through the link, and one through
  // "..". Joining paths does not fold the "..", so the back end receives it as written.
  for (fs::path target : {dir / "outside" / "a.png", dir / "root" / "link" / "b.png", dir / "root" / ".." / "c.png"}) {
    auto refused = backend.request("app.export", json::Value::object({{"path", target.string()}}));
    ASSERT_FALSE(refused) << target;
    EXPECT_TRUE(refused.error().starts_with("automation path rejected: outside the write root ")) << refused.error();
    auto rendered = backend.request("ui.render", json::Value::object({{"path", target.string()}}));
    ASSERT_FALSE(rendered) << target;
    // Direct writes go through the same confinement as the two picture methods.
    auto direct = backend.write_file(target.string(), "x");
    ASSERT_FALSE(direct) << target;
  }
  // A refusal must come before any file is created. "link/b.png" would show up in this folder too,
  // and "root/../c.png" directly in `dir`.
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  EXPECT_FALSE(fs::exists(dir / "c.png"));

  // A read root alone grants no writing at all.
  auto read_only = engine::build_file_access_policy(std::string((dir / "root").string()), std::nullopt);
  // Replaces the policy on the same back end, so the earlier write permission must not linger.
  backend.set_headless_confinement(*read_only);
  std::string path = (dir / "root" / "no.png").string();
  for (const char* method : {"app.export", "ui.render"}) {
    auto refused = backend.request(method, json::Value::object({{"path", path}}));
    ASSERT_FALSE(refused) << method;
    // The path lies inside the root, so it is the missing write root that refuses it, not the
    // location. The message ends with the path.
    EXPECT_EQ(refused.error(), "automation filesystem access is not granted: write authority is absent: " + path);
  }
  EXPECT_FALSE(fs::exists(path));
}

// A command that needs a file chosen by the user leaves a pick request.
engine::CommandResult wants_a_file(engine::Engine& engine, const engine::DeclaredView&) {
  // The pick request is followed by a view request, so it must be found even when it is not the
  // last one. The command itself reports success with null, which a caller could mistake for a
  // finished job.
  engine.interface_requests.push_back(json::Value::object({{"kind", "pick"}, {"purpose", "place"}, {"params", json::Value()}}));
  engine.interface_requests.push_back(json::Value::object({{"kind", "view"}, {"params", json::Value()}}));
  return json::Value();
}
// Returns 1 so the test can tell that the command's own result survives when its dialog request is
// dropped.
engine::CommandResult opens_a_dialog(engine::Engine& engine, const engine::DeclaredView&) {
  engine.interface_requests.push_back(json::Value::object({{"kind", "dialog"}, {"id", "x"}, {"params", json::Value()}}));
  return json::Value(1);
}
// No value means there is no reason to refuse, so the test commands always run.
std::optional<std::string> available(const engine::Engine&) { return std::nullopt; }

TEST_F(Headless, APickRequestIsAFailureAndOtherRequestsAreDropped) {
  // Copies the real command table and adds two rows, so the engine keeps its usual commands beside
  // the test ones.
  std::vector<engine::CommandDescriptor> rows(commands::get_command_table().rows().begin(),
                                              commands::get_command_table().rows().end());
  rows.push_back({std::nullopt, "test.pick", "Pick", {}, "{}", available, wants_a_file, true, false});
  rows.push_back({std::nullopt, "test.dialog", "Dialog", {}, "{}", available, opens_a_dialog, true, false});
  // The back end takes over an engine built with the extended table; `real` below uses the default
  // one.
  HeadlessBackend backend(engine::create_engine(engine::CommandTable(std::move(rows))));
  auto pick = execute(backend, "test.pick", "{}");
  ASSERT_FALSE(pick);
  EXPECT_EQ(pick.error(), "`test.pick` needs a file: give `path` or `base64` (no file chooser headless)");
  auto dialog = execute(backend, "test.dialog", "{}");
  ASSERT_TRUE(dialog) << dialog.error();
  EXPECT_EQ(*dialog, json::Value(1));
  // Requests are cleared after a failure as well as after a success. Leftovers from "test.pick"
  // would otherwise be taken for requests of the next command.
  EXPECT_TRUE(backend.engine().interface_requests.empty());
  // "file.place" without a file asks the interface for one: headless that
  // is a failure, not a null success.
  HeadlessBackend real;
  auto place = execute(real, "file.place", "{}");
  ASSERT_FALSE(place);
  EXPECT_EQ(place.error(), "`file.place` needs a file: give `path` or `base64` (no file chooser headless)");
}

TEST_F(Headless, TypedTextAndCommandShortcuts) {
  HeadlessBackend backend;
  auto frame = execute(backend, "frame.create", R"({"rect":[36,36,300,200],"content":"text","text":"Hi"})");
  ASSERT_TRUE(frame) << frame.error();
  std::uint64_t story = *(*frame)["story"].get_u64();
  // Equal anchor and focus make a caret, not a range; 2 is the position after "Hi". The doubled
  // braces are fmt's way to write a single one.
  auto caret = execute(backend, "text.select", fmt::format(R"({{"story":{},"anchor":2,"focus":2}})", story));
  ASSERT_TRUE(caret) << caret.error();
  auto typed = backend.request("ui.text", parse(R"({"text":" thér"})"));
  ASSERT_TRUE(typed) << typed.error();
  // The count is in characters, not bytes: " thér" has 5 characters but 6 bytes in UTF-8.
  EXPECT_EQ(*typed, parse(R"({"inserted":5})"));
  auto empty = backend.request("ui.text", parse(R"({"text":""})"));
  ASSERT_TRUE(empty) << empty.error();
  // Empty text is a success that inserts nothing, not a missing parameter.
  EXPECT_EQ(*empty, parse(R"({"inserted":0})"));
  auto text = execute(backend, "story.get", fmt::format(R"({{"story":{}}})", story));
  ASSERT_TRUE(text);
  EXPECT_EQ((*text)["text"], json::Value("Hi thér"));

  // A caret left in a table cell or footnote that is gone is no insertion
  // point either: the answer says how to get one.
  for (const engine::CellRef cell : {engine::CellRef{77, 0, 0}, engine::CellRef{engine::kFootnoteCellTable, 5, 0}}) {
    // The cell is set directly in the selection to imitate a stale caret. This story has neither a
    // table 77 nor a footnote 5, so the caret points nowhere while the selection still exists.
    engine::active_slot(backend.engine())->selection.text->cell = cell;
    auto lost = backend.request("ui.text", parse(R"({"text":"x"})"));
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(),
              "no text insertion point: click into a text frame with the type tool first (pointer with tool \"type\"), "
              "or select text with execute text.select, or use set_story_text");
  }
  // Without the cell the caret is back in the story's main text, and the shortcut below starts
  // from a valid selection.
  engine::active_slot(backend.engine())->selection.text->cell.reset();

  // Cmd+Z is the undo command's shortcut.
  auto undo = backend.request("ui.key", parse(R"({"key":"z","cmd":true})"));
  // A caret is active here, yet a key with `cmd` runs its command and is not typed as a letter.
  ASSERT_TRUE(undo) << undo.error();
  EXPECT_EQ((*undo)["handledBy"], json::Value("command"));
  EXPECT_EQ((*undo)["command"], json::Value("edit.undo"));
}

TEST_F(Headless, PointerInputChecksItsEventsFirst) {
  HeadlessBackend backend;
  struct Case {
    const char* params;
    const char* error;
  };
  // Kinds are case-sensitive, so "Down" is unknown. Numbers in quotes are not converted, and a
  // missing coordinate is an error, never 0. Screen space is refused because there is no window to
  // map it from.
  const Case cases[] = {
      {"{}", "missing `events`"},
      {R"({"events":[{"kind":"Down","x":1,"y":1}]})", "unknown pointer kind `Down` (down|drag|up|move|doubleclick)"},
      {R"({"events":[{"kind":"down","x":1,"y":1,"space":"screen"}]})",
       "screen-space pointer events: it needs the desktop app: start `quirewright --control 7979` and run the MCP "
       "server with `quirewright-cli mcp --connect 7979`. Use spread coordinates instead"},
      {R"({"events":[{"kind":"down","x":"1","y":1}]})", "pointer event needs numeric `x`"},
      {R"({"events":[{"kind":"down","x":1}]})", "pointer event needs numeric `y`"},
  };
  for (const Case& c : cases) {
    auto answer = backend.request("ui.pointer", parse(c.params));
    ASSERT_FALSE(answer) << c.params;
    EXPECT_EQ(answer.error(), c.error) << c.params;
  }
  // No events: nothing changes, the selection and an empty request list.
  auto none = backend.request("ui.pointer", parse(R"({"events":[]})"));
  ASSERT_TRUE(none) << none.error();
  // The list is present even when empty, so a caller can loop over it without a check.
  EXPECT_EQ((*none)["requests"], json::Value::empty_array());
  EXPECT_EQ((*none)["selection"], parse(R"({"content":false,"items":[]})"));
}

// The canvas tools through simulated input: a drawn frame, a tool
// shortcut, and typing at a caret the type tool placed.
TEST_F(Headless, PointerDrawsKeysSelectToolsAndType) {
  HeadlessBackend backend;
  // The chosen tool stays active between requests; the pointer call below does not name one.
  auto selected = backend.request("ui.tool.select", parse(R"({"tool":"rectangleFrame"})"));
  ASSERT_TRUE(selected) << selected.error();
  EXPECT_EQ(*selected, parse(R"({"tool":"rectangleFrame"})"));
  // One call carries a whole gesture, from the press through two drags to the release.
  auto drawn = backend.request("ui.pointer", parse(R"({"events":[{"kind":"down","x":72,"y":72},
      {"kind":"drag","x":150,"y":120},{"kind":"drag","x":300,"y":200},{"kind":"up","x":300,"y":200}]})"));
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_EQ((*drawn)["tool"], json::Value("rectangleFrame"));
  auto inspected = execute(backend, "document.inspect", "{}");
  ASSERT_TRUE(inspected) << inspected.error();
  const json::Value& items = (*inspected)["spreads"][0]["items"];
  // Stops the test before items[0] is read if the gesture drew nothing, and prints the document to
  // show why.
  ASSERT_EQ(items.as_array()->size(), 1u) << json::to_compact(*inspected).value();
  // The first page is a right page on the spine, so canvas and spread
  // coordinates agree; the bottom edge snaps 4 points to the baseline grid
  // line at 204 (start 36, every 12).
  EXPECT_EQ(json::to_compact(items[0]["bounds"]).value(), "[72.0,72.0,300.0,204.0]")
      << json::to_compact(items[0]).value();
  auto history = execute(backend, "document.history", "{}");
  ASSERT_TRUE(history);
  // The whole gesture is one undo step, though it was four events. Choosing the tool adds no step.
  EXPECT_EQ(json::to_compact((*history)["undo"]).value(), R"(["Create Rectangle Frame"])");

  auto key = backend.request("ui.key", parse(R"({"key":"v"})"));
  ASSERT_TRUE(key) << key.error();
  // No caret is active yet, so a plain letter acts as a tool shortcut. Compare "A" below, which is
  // typed.
  EXPECT_EQ(*key, parse(R"({"handledBy":"tool.select","tool":"selection"})"));
  auto list = backend.request("ui.tool.list", json::Value::empty_object());
  ASSERT_TRUE(list) << list.error();
  // An exact count, so adding or removing a tool means changing this number.
  EXPECT_EQ(list->as_array()->size(), 22u);

  // Placed below the drawn frame, which ends at 204, so the click at (200, 350) hits this one
  // only.
  auto frame = execute(backend, "frame.create", R"({"rect":[36,300,300,400],"content":"text","text":"Hi"})");
  ASSERT_TRUE(frame) << frame.error();
  std::uint64_t story = *(*frame)["story"].get_u64();
  // The type tool must be active before the click, since the click places a caret only with that
  // tool.
  ASSERT_TRUE(backend.request("ui.key", parse(R"({"key":"t"})")));
  auto click = backend.request("ui.pointer", parse(R"({"events":[{"kind":"down","x":200,"y":350},
      {"kind":"up","x":200,"y":350}]})"));
  ASSERT_TRUE(click) << click.error();
  // A "text" entry in the selection shows that the click left a caret; the typing below depends on
  // it.
  ASSERT_TRUE((*click)["selection"].find("text")) << json::to_compact(*click).value();
  auto typed = backend.request("ui.key", parse(R"({"key":"A"})"));
  ASSERT_TRUE(typed) << typed.error();
  // With a caret the key is typed, not used as a shortcut. "A" names the key, and without shift it
  // gives a lower-case "a".
  EXPECT_EQ(*typed, parse(R"({"handledBy":"text","text":"a"})"));
  auto text = execute(backend, "story.get", fmt::format(R"({{"story":{}}})", story));
  ASSERT_TRUE(text);
  // The click fell well past the short text, so the caret went to its end and "Hi" became "Hia".
  EXPECT_EQ((*text)["text"], json::Value("Hia"));
}

}  // namespace
}  // namespace qw::mcp
