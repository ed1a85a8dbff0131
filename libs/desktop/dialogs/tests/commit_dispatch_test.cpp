// OK of a dialog: the dispatcher's choice of handler, the dialog taken and
// put back, and the small dialogs whose whole behaviour is their OK.
#include <filesystem>
#include <fstream>

#include "dialog_driver.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::desktop::testing {
namespace {

engine::CommandResult refuse(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::message("nothing selected"));
}
engine::CommandResult warn_twice(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"warnings": ["the file changed", "another"]})");
}

// The form of a command is built from its declaration.
constexpr engine::ParamDecl kEchoMembers[] = {{.name = "a", .type = engine::DeclaredType::kAny, .required = true},
                                              {.name = "b", .type = engine::DeclaredType::kBool}};
const engine::ParamList kEcho{kEchoMembers};

const std::vector<engine::CommandDescriptor>& rows() {
  static const std::vector<engine::CommandDescriptor> table = {
      {std::nullopt, "type.ruby", "Ruby", {}, "{text}", always, refuse},
      {std::nullopt, "object.layerOptions", "Layer Options", {}, "{hidden}", always, echo},
      {std::nullopt, "links.update", "Update Link", {}, "{}", always, warn_twice},
      {std::nullopt, "window.newWorkspace", "New Workspace", {}, "{name}", always, echo},
      {std::nullopt, "find.change", "Change All", {}, "{find, change}", always, echo},
      {std::nullopt, "test.echo", "Echo…", {}, "{a, b?: bool}", always, echo, false, false, {}, &kEcho},
  };
  return table;
}

TEST(CommitDialog, NothingOpenAndUnknownKinds) {
  AppState state = dialog_stub_state(rows());
  EXPECT_EQ(commit_dialog(state).error(), "no dialog open");
  state.last_command_error = "kept";
  open_dialog(state, "no such kind", {});
  EXPECT_EQ(commit_dialog(state).error(), "unknown dialog no such kind");
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.last_command_error, "kept");
  EXPECT_TRUE(state.command_record->empty());
  // Applied as they change: OK closes them with null.
  for (std::string_view kind : {"userDictionary", "keyboardShortcuts", "menus"}) {
    open_dialog(state, std::string(kind), {});
    EXPECT_EQ(commit_dialog(state), json::Value()) << kind;
    EXPECT_FALSE(state.dialog) << kind;
  }
}

TEST(CommitDialog, CommandFormsTakeEveryOtherCmdKind) {
  AppState state = dialog_stub_state(rows());
  open_dialog(state, "cmd:test.echo", parse(R"({"a": "12", "status": "old"})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Echo");
  EXPECT_EQ(commit_dialog(state), parse(R"({"a": 12})"));
  EXPECT_FALSE(state.dialog);
  // "cmd:" alone is a form of the empty id: the engine's unknown command.
  open_dialog(state, "cmd:", parse(R"({"x": 1})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Dialog");
  CommandOutcome unknown = commit_dialog(state);
  ASSERT_FALSE(unknown);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(unknown.error()));
  EXPECT_EQ(state.dialog->fields["x"], json::Value(1));
  EXPECT_EQ(state.last_command_error, unknown.error());
}

TEST(CommitDialog, SmallDialogsRunTheirCommands) {
  AppState state = dialog_stub_state(rows());
  struct Case {
    std::string_view kind, fields, command, params;
  };
  const Case cases[] = {
      {"layerOptions", R"({"layers": [{"name": "A", "visible": false}, {"name": "B"}, 3, {"visible": false}]})",
       "object.layerOptions", R"({"hidden": ["A", null]})"},
      {"layerOptions", R"({"layers": [{"name": "A"}, {"name": "B"}]})", "object.layerOptions", R"({"hidden": []})"},
      {"layerOptions", R"({"layers": "none"})", "object.layerOptions", R"({"hidden": []})"},
      {"newWorkspace", R"({"name": "  Layout "})", "window.newWorkspace", R"({"name": "  Layout "})"},
      {"newWorkspace", "{}", "window.newWorkspace", R"({"name": ""})"},
      {"updateLink", R"({"target": {"ids": [4]}})", "links.update", R"({"ids": [4]})"},
      {"updateLink", "{}", "links.update", "{}"},
      {"findChange", R"({"find": "a", "change": "b", "grep": "true", "story": 9})", "find.change",
       R"({"find": "a", "change": "b", "grep": false, "caseSensitive": false, "wholeWord": false,
           "scope": "document", "story": 9})"},
  };
  for (const Case& c : cases) {
    state.command_record->clear();
    open_dialog(state, std::string(c.kind), parse(c.fields));
    EXPECT_TRUE(commit_dialog(state)) << c.kind << " " << c.fields;
    EXPECT_FALSE(state.dialog) << c.kind;
    ASSERT_EQ(command_calls(state).size(), 1u) << c.kind << " " << c.fields;
    EXPECT_EQ(command_calls(state)[0].first, c.command);
    EXPECT_EQ(command_calls(state)[0].second, parse(c.params)) << c.kind << " " << c.fields;
  }
  EXPECT_EQ(state.last_command_error, "the file changed");
}

TEST(CommitDialog, FailuresCloseTheSmallDialogsAndReachTheStatus) {
  AppState state = dialog_stub_state(rows());
  open_dialog(state, "ruby", {});
  CommandOutcome ruby = commit_dialog(state);
  ASSERT_FALSE(ruby);
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.last_command_error, ruby.error());
  EXPECT_EQ(command_calls(state).back().second, parse(R"({"text": ""})"));

  // The object page of find/change runs nothing; either way the search ends.
  state.command_record->clear();
  open_dialog(state, "findChange", parse(R"({"objectMode": true})"));
  state.engine.find_state.emplace();
  EXPECT_EQ(commit_dialog(state), json::Value());
  EXPECT_FALSE(state.engine.find_state);
  EXPECT_TRUE(state.command_record->empty());
  open_dialog(state, "alert", parse(R"({"title": "Saving…"})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Saving…") << "an alert's title as given, its ellipsis too";
  open_dialog(state, "alert", parse(R"({"title": "Can't Open the File"})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Can't Open the File");
  EXPECT_EQ(commit_dialog(state), json::Value());
}

TEST(CommitDialog, GoToPageScrollsToTheNamedPage) {
  AppState state = dialog_state(5);
  struct Case {
    std::string_view fields;
    bool ok;
    std::string_view error;
  };
  for (const Case& c : std::initializer_list<Case>{{"{}", true, ""},
                                                  {R"({"page": 3})", true, ""},
                                                  {R"({"page": "+5"})", true, ""},
                                                  {R"({"page": "9"})", false, "no page \"9\""},
                                                  {R"({"page": true})", false, "no page \"true\""}}) {
    open_dialog(state, "goToPage", parse(c.fields));
    CommandOutcome r = commit_dialog(state);
    EXPECT_EQ(r.has_value(), c.ok) << c.fields;
    if (!c.ok) {
      EXPECT_EQ(r.error(), c.error) << c.fields;
    }
    EXPECT_FALSE(state.dialog);
  }
}

TEST(CommitDialog, FindFontNeedsBothFamilies) {
  AppState state = dialog_stub_state(rows());
  for (std::string_view fields : {R"({"toFamily": "Inter"})", R"({"family": "Times"})"}) {
    open_dialog(state, "findFont", parse(fields));
    EXPECT_EQ(commit_dialog(state), json::Value()) << fields;
  }
  EXPECT_TRUE(state.command_record->empty());
}

TEST(CancelDialog, DropsTheDialogAndWithdrawsItsPreview) {
  AppState state = dialog_state(1);
  cancel_dialog(state);  // nothing open: nothing happens
  ASSERT_TRUE(engine::begin_interaction(state.engine, "Step and Repeat"));
  ASSERT_TRUE(engine::update_interaction(state.engine, "layout.pages.insert", parse(R"({"count": 2})")));
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 3u);
  open_dialog(state, "goToPage", {});
  cancel_dialog(state);  // without "_previewed" the preview stays
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 3u);
  open_dialog(state, "goToPage", parse(R"({"_previewed": false})"));
  cancel_dialog(state);
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 1u);
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

TEST(CommitDialog, ADialogAControlClientFilledCommitsUnderItsConfinement) {
  const std::filesystem::path inside = std::filesystem::path(::testing::TempDir()) / "qw_dialog_root";
  std::filesystem::create_directories(inside);
  const std::filesystem::path outside = std::filesystem::path(::testing::TempDir()) / "qw_dialog_outside.txt";
  std::ofstream(outside) << "text from outside\n";
  for (bool by_client : {true, false}) {
    AppState state = dialog_state(1);
    state.automation_policy = engine::build_file_access_policy(inside.string(), inside.string()).value();
    state.in_control_request = by_client;
    open_dialog(state, "importOptions", json::Value::object({{"path", outside.string()}}));
    state.in_control_request = false;  // OK pressed in the window
    CommandOutcome placed = commit_dialog(state);
    EXPECT_EQ(placed.has_value(), !by_client) << (placed ? "" : placed.error());
  }
  std::filesystem::remove(outside);
  std::filesystem::remove_all(inside);
}

}  // namespace
}  // namespace qw::desktop::testing
