// The interface's one command path: its own commands first, then the
// engine, with the status text, the file alerts and the clipboard steps.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

std::optional<std::string> always(const engine::Engine&) { return std::nullopt; }
engine::CommandResult echo(engine::Engine&, const engine::DeclaredView& params) { return params.call(); }
engine::CommandResult broken(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::message("the file is damaged"));
}
engine::CommandResult refused(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::invalid_params("file.openFolder", "unsupported or corrupt image"));
}
engine::CommandResult warned(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"warnings": ["a font is missing", 5, "an image is missing"]})");
}
engine::CommandResult missing_fonts(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"warnings": ["a part is missing"], "missingFonts": ["Nowhere Slab", 7, "Absent Sans"]})");
}

AppState test_state() {
  static const engine::CommandDescriptor rows[] = {
      {std::nullopt, "test.echo", "Echo", {}, "", always, echo},
      {std::nullopt, "file.open", "Open", {}, "", always, broken},
      {std::nullopt, "file.place", "Place", {}, "", always, broken},
      {std::nullopt, "file.openBytes", "Open Bytes", {}, "", always, warned},
      {std::nullopt, "file.openFolder", "Open Folder", {}, "", always, refused},
      {std::nullopt, "file.openIdml", "Open IDML", {}, "", always, missing_fonts},
  };
  AppState state = new_app_state(engine::create_engine(engine::CommandTable({std::begin(rows), std::end(rows)})), {});
  state.command_record.emplace();
  return state;
}

// An interface action that fails says why in the status text, as an
// engine command does, unless a control client asked and is told; one that
// works leaves the status alone.
TEST(CommandPath, TheInterfacesOwnCommandsNeverReachTheEngineAndTheirFailuresAreShown) {
  AppState state = test_state();
  int views = 0;
  state.services.apply_view_request = [&](AppState&, const json::Value&) { ++views; };
  // A view change left waiting: only engine commands carry out what is left.
  auto leave_request = [&] { state.engine.interface_requests.push_back(parse(R"({"kind": "view", "params": {}})")); };
  state.services.try_interface_command = [](AppState&, std::string_view id, const json::Value&) -> InterfaceCommandAnswer {
    if (id == "app.openDialog") return Result<json::Value, std::string>(json::Value("opened"));
    if (id == "app.broken") return Result<json::Value, std::string>(fail(std::string("no dialog")));
    return std::nullopt;
  };
  leave_request();
  EXPECT_EQ(run_command_from_gui(state, "app.openDialog", {}), json::Value("opened"));
  EXPECT_EQ(state.last_command_error, "");
  EXPECT_EQ(run_command_from_gui(state, "app.broken", {}).error(), "no dialog");
  EXPECT_EQ(state.last_command_error, "no dialog");
  EXPECT_EQ(views, 0);
  // Asked by a control client, which is told, the status is not touched.
  state.last_command_error = "earlier";
  state.in_control_request = true;
  EXPECT_EQ(run_command_from_gui(state, "app.broken", {}).error(), "no dialog");
  EXPECT_EQ(state.last_command_error, "earlier");
  state.in_control_request = false;
  state.last_command_error.clear();

  EXPECT_EQ(run_command_from_gui(state, "test.echo", parse(R"({"a": 1})")), parse(R"({"a": 1})"));
  leave_request();
  auto unknown = run_command_from_gui(state, "test.nothing", {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(state.last_command_error, unknown.error());
  EXPECT_EQ(views, 2);  // after successes and failures alike
  ASSERT_EQ(state.command_record->size(), 5u);
  EXPECT_EQ((*state.command_record)[3], (CommandCallRecord{"test.echo", parse(R"({"a": 1})"), true, ""}));
  EXPECT_FALSE((*state.command_record)[4].ok);
}

TEST(CommandPath, FileCommandsOpenAnAlertOnFailureAndOnImportWarnings) {
  AppState state = test_state();
  state.dialog = new_dialog(state, "findChange", {});
  state.engine.find_state.emplace();
  ASSERT_FALSE(run_file_command(state, "file.place", parse(R"({"path": "/tmp/pictures/cat.png"})")));
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(*state.dialog,
            new_dialog(state, "alert", parse(R"({"title": "Can't Place the File", "file": "cat.png", "message": "the file is damaged"})")));
  EXPECT_FALSE(state.engine.find_state);  // the alert replaced the Find/Change dialog
  // A second failure while the first alert shows gets an alert of its own,
  // shown once the first is closed; no alert is lost to the one after it.
  ASSERT_FALSE(run_file_command(state, "file.open", parse(R"({"name": "report"})")));
  ASSERT_FALSE(run_file_command(state, "file.open", parse(R"({"name": "draft"})")));
  EXPECT_EQ(state.dialog->fields["file"], json::Value("cat.png"));
  show_waiting_alert(state);
  EXPECT_EQ(state.dialog->fields["file"], json::Value("cat.png")) << "shown only once the first is closed";
  for (const char* next : {"report", "draft"}) {
    state.dialog.reset();
    show_waiting_alert(state);
    ASSERT_TRUE(state.dialog) << next;
    EXPECT_EQ(state.dialog->fields["title"], json::Value("Can't Open the File"));
    EXPECT_EQ(state.dialog->fields["file"], json::Value(next));
  }
  state.dialog.reset();
  show_waiting_alert(state);
  EXPECT_FALSE(state.dialog) << "no alert is shown twice";

  state.dialog.reset();
  ASSERT_TRUE(run_file_command(state, "file.openBytes", parse(R"({"name": "report", "base64": ""})")));
  EXPECT_EQ(state.last_command_error, "report: a font is missing; an image is missing");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["title"], json::Value("Import Warnings"));
  EXPECT_EQ(state.dialog->fields["message"], json::Value("a font is missing\nan image is missing"));

  // The families an IDML package's text is set in that are not installed
  // come after its warnings, one line each.
  state.dialog.reset();
  ASSERT_TRUE(run_file_command(state, "file.openIdml", parse(R"({"path": "/work/book.idml"})")));
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["title"], json::Value("Import Warnings"));
  EXPECT_EQ(state.dialog->fields["message"],
            json::Value("a part is missing\nfont `Nowhere Slab` is not installed; its text is set in Source Sans 3\n"
                        "font `Absent Sans` is not installed; its text is set in Source Sans 3"));
  EXPECT_EQ(state.last_command_error.substr(0, 29), "book.idml: a part is missing;");

  struct Label {
    const char* params;
    const char* label;
  };
  for (const Label& l : {Label{R"({"path": "a/b/c.idml"})", "c.idml"}, Label{R"({"path": "dir/.."})", "dir/.."},
                         Label{R"({"path": 3, "name": "n"})", "n"}, Label{R"({})", ""}})
    EXPECT_EQ(file_label(parse(l.params)), l.label) << l.params;
}

// A file's alert says what is wrong with the file, not which command
// refused it; a folder or an empty file is refused before any command
// reads it.
TEST(CommandPath, AFileAlertSaysWhyTheFileCannotBeUsed) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("qw-file-alerts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "photos");
  { std::ofstream(dir / "empty.jpg"); }
  struct Case {
    const char* id;
    std::string params;
    const char* file;
    const char* message;
  };
  const std::string folder = (dir / "photos").string(), empty = (dir / "empty.jpg").string();
  for (const Case& c : {Case{"file.openFolder", R"({"name": "scan.jpg"})", "scan.jpg", "unsupported or corrupt image"},
                        Case{"file.place", R"({"path": ")" + folder + R"("})", "photos",
                             "it is a folder, not a file"},
                        Case{"file.place", R"({"path": ")" + empty + R"("})", "empty.jpg", "the file is empty (0 bytes)"}}) {
    AppState state = test_state();
    ASSERT_FALSE(run_file_command(state, c.id, parse(c.params))) << c.params;
    ASSERT_TRUE(state.dialog) << c.params;
    EXPECT_EQ(state.dialog->fields["file"], json::Value(c.file)) << c.params;
    EXPECT_EQ(state.dialog->fields["message"], json::Value(c.message)) << c.params;
  }
  AppState state = test_state();
  (void)run_file_command(state, "file.place", parse(R"({"path": ")" + folder + R"("})"));
  EXPECT_TRUE(state.command_record->empty()) << "the folder reached the command";
  std::filesystem::remove_all(dir);
}

// A kill and a restart: the recovered copy of a saved file is bound to
// its path, and opening that file again (from the command line, the Open
// dialog, a control client) shows the recovered copy with its unsaved work,
// whatever the path's spelling, where it opened the file a second time.
TEST(CommandPath, OpeningAFileThatIsOpenAlreadyShowsItsDocument) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("qw-open-twice-" + std::to_string(::getpid()));
  const json::Value recovery = json::Value::object({{"dir", (dir / "recovery").string()}});
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "recovery");
  const std::string file = (dir / "poster.quirewright").string(), other = (dir / "flyer.quirewright").string();
  auto items = [](const AppState& s) { return engine::active_slot(s.engine)->document->spreads[0]->items.size(); };
  {
    AppState before = state_with(document(1));
    ASSERT_TRUE(run_command_from_gui(before, "file.save", json::Value::object({{"path", other}})));
    ASSERT_TRUE(run_command_from_gui(before, "frame.create", parse(R"({"rect": [0, 0, 50, 50]})")));
    ASSERT_TRUE(run_command_from_gui(before, "file.save", json::Value::object({{"path", file}})));
    ASSERT_TRUE(run_command_from_gui(before, "frame.create", parse(R"({"rect": [60, 0, 110, 50]})")));
    ASSERT_TRUE(run_command_from_gui(before, "file.recovery.save", recovery));
  }
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.recovery.open", recovery));
  ASSERT_EQ(state.engine.slots.size(), 1u);
  ASSERT_EQ(state.engine.slots[0].path, file);
  ASSERT_TRUE(run_command_from_gui(state, "file.new", json::Value::empty_object()));
  for (const std::string& spelling : {file, (dir / "." / "poster.quirewright").string()}) {
    ASSERT_TRUE(run_command_from_gui(state, "file.activate", parse(R"({"index": 1})")));
    CommandOutcome opened = run_file_command(state, "file.open", json::Value::object({{"path", spelling}}));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, parse(R"({"index": 0})")) << spelling;
    EXPECT_EQ(state.engine.slots.size(), 2u) << spelling;
    EXPECT_EQ(state.engine.active, std::optional<std::size_t>(0)) << spelling;
    EXPECT_EQ(items(state), 2u) << "the recovered copy's unsaved frame is not what shows";
    EXPECT_TRUE(state.engine.slots[0].modified());
  }
  // Another file opens beside it, once.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(run_file_command(state, "file.open", json::Value::object({{"path", other}})));
  EXPECT_EQ(state.engine.slots.size(), 3u);
  EXPECT_EQ(engine::active_slot(state.engine)->path, other);
  std::filesystem::remove_all(dir);
}

// The real engine's clipboard, with a system clipboard the test holds.
struct ClipboardCase {
  AppState state = state_with(document(1));
  std::optional<std::string> system;
  ClipboardCase() {
    state.command_record.emplace();
    state.hooks.read_clipboard_text = [this] { return system; };
    state.canvas_rect = ScreenRect{0, 0, 600, 400};
    *active_view_mut(state) = CanvasView{{-306, 0}, 1.0, 0, true};
  }
  json::Value last_params() const { return state.command_record->back().params; }
  std::size_t items() const { return state.engine.slots[0].document->spreads[0]->items.size(); }
};

TEST(CommandPath, PastesTakeTheSystemClipboardUnlessItHoldsWhatTheInterfacePutThere) {
  ClipboardCase c;
  for (const char* rect : {"[10, 10, 100, 60]", "[10, 100, 100, 160]"})
    ASSERT_TRUE(run_command_from_gui(c.state, "frame.create", parse(std::string(R"({"content": "text", "rect": )") + rect + "}")));
  std::vector<std::uint64_t> ids;
  for (const auto& item : c.state.engine.slots[0].document->spreads[0]->items) ids.push_back(item->id.value);
  ASSERT_TRUE(run_command_from_gui(c.state, "selection.set", json::Value::object({{"ids", json::Value::array({ids[0], ids[1]})}})));
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.copy", json::Value::empty_object()));
  ASSERT_TRUE(c.state.clipboard_marker);
  EXPECT_EQ(*c.state.clipboard_marker, "\n");  // two empty stories, a line each

  // The system clipboard still holds the marker (with Windows line
  // endings as another program may give them back): the frames are pasted.
  c.system = *c.state.clipboard_marker;
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.paste", json::Value::empty_object()));
  EXPECT_FALSE(c.last_params().find("text"));
  EXPECT_EQ(c.items(), 4u);

  // Another program's text: pasted as text at the centre of the view.
  c.system = "from elsewhere";
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.paste", json::Value::empty_object()));
  EXPECT_EQ(c.last_params()["text"], json::Value("from elsewhere"));
  EXPECT_EQ(c.last_params()["spread"], parse(R"({"index": 0, "kind": "doc"})"));
  EXPECT_EQ(c.last_params()["at"][0].get_f64(), 300.0);
  EXPECT_EQ(c.last_params()["at"][1].get_f64(), 200.0);

  // Without a text selection, pasting without formatting keeps its parameters.
  ASSERT_FALSE(c.state.engine.slots[0].selection.text);
  (void)run_command_from_gui(c.state, "edit.pasteWithoutFormatting", json::Value::empty_object());
  EXPECT_EQ(c.last_params(), json::Value::empty_object());

  // A copy and a paste for a control client leave both clipboards alone.
  std::optional<std::string> marker = c.state.clipboard_marker;
  c.state.in_control_request = true;
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.copy", json::Value::empty_object()));
  (void)run_command_from_gui(c.state, "edit.paste", json::Value::empty_object());
  EXPECT_FALSE(c.last_params().find("text"));
  EXPECT_EQ(c.state.clipboard_marker, marker);
}

TEST(CommandPath, ACopyPutsItsStoriesTextsOnTheSystemClipboardOneALine) {
  ClipboardCase c;
  auto create = [&](const char* params) {
    CommandOutcome made = run_command_from_gui(c.state, "frame.create", parse(params));
    EXPECT_TRUE(made) << params;
    return made ? (*made)["id"] : json::Value();
  };
  const json::Value first = create(R"({"content": "text", "rect": [10, 10, 200, 60], "text": "Spring"})");
  const json::Value second = create(R"({"content": "text", "rect": [10, 100, 200, 160], "text": "Issue"})");
  const json::Value picture = create(R"({"content": "graphic", "rect": [10, 200, 100, 260]})");
  auto copied = [&](json::Array ids) {
    EXPECT_TRUE(run_command_from_gui(c.state, "selection.set", json::Value::object({{"ids", json::Value(std::move(ids))}})));
    EXPECT_TRUE(run_command_from_gui(c.state, "edit.copy", json::Value::empty_object()));
    return c.state.clipboard_marker.value_or("(none)");
  };
  EXPECT_EQ(copied({first, second}), "Spring\nIssue") << "two stories, in the order of the copy";
  EXPECT_EQ(copied({picture}), "\xEF\xBF\xBC") << "a picture alone has no text";
  EXPECT_EQ(copied({picture, second}), "Issue");
  const json::Value empty = create(R"({"content": "text", "rect": [10, 300, 200, 360]})");
  EXPECT_EQ(copied({first, empty, second}), "Spring\n\nIssue") << "an empty story keeps its line";
}

// Clipboard text a control client handed the interface is what the pastes
// take while it is held, the user's own and the client's alike, never the
// system clipboard's; the user's own copy lets it go, and the system
// clipboard is read again.
TEST(CommandPath, ControlClipboardTextStandsInForTheSystemClipboard) {
  ClipboardCase c;
  c.system = "the user's text";
  *c.state.control_paste_text = "the client's text";
  EXPECT_EQ(interface_clipboard_text(c.state), std::optional<std::string>("the client's text"));
  (void)run_command_from_gui(c.state, "edit.paste", json::Value::empty_object());
  EXPECT_EQ(c.last_params()["text"], json::Value("the client's text")) << "the user's paste";

  c.state.in_control_request = true;
  (void)run_command_from_gui(c.state, "edit.paste", json::Value::empty_object());
  EXPECT_EQ(c.last_params()["text"], json::Value("the client's text")) << "the client's paste";
  (void)run_command_from_gui(c.state, "edit.paste", parse(R"({"text": "given"})"));
  EXPECT_EQ(c.last_params()["text"], json::Value("given")) << "a text given wins";
  // The client's own copy keeps it.
  CommandOutcome made = run_command_from_gui(c.state, "frame.create", parse(R"({"content": "text", "rect": [10, 10, 100, 60]})"));
  ASSERT_TRUE(made);
  ASSERT_TRUE(run_command_from_gui(c.state, "selection.set", json::Value::object({{"ids", json::Value::array({(*made)["id"]})}})));
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.copy", json::Value::empty_object()));
  EXPECT_TRUE(c.state.control_paste_text->has_value());

  c.state.in_control_request = false;
  ASSERT_TRUE(run_command_from_gui(c.state, "edit.copy", json::Value::empty_object()));
  EXPECT_FALSE(c.state.control_paste_text->has_value()) << "the user's copy";
  EXPECT_EQ(interface_clipboard_text(c.state), c.system);
}

TEST(CommandPath, LineEndingsAloneDoNotMakeTheClipboardForeign) {
  ClipboardCase c;
  c.state.clipboard_marker = "one\ntwo";
  c.system = "one\r\ntwo";
  (void)run_command_from_gui(c.state, "edit.paste", json::Value::empty_object());
  EXPECT_FALSE(c.last_params().find("text"));
  c.system = "one\rtwo";
  (void)run_command_from_gui(c.state, "edit.paste", json::Value::empty_object());
  EXPECT_EQ(c.last_params()["text"], json::Value("one\rtwo"));
}

}  // namespace
}  // namespace qw::desktop::testing
