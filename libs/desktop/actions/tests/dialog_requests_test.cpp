// Dialogs filled and committed by a control client: opening with fields
// over the kind's defaults, setting a field, cancelling and confirming,
// several in one frame, and the find/change search they discard.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

AppState dialog_state() {
  AppState state = new_app_state(tools::make_engine(), {});
  install_dialogs(state);
  state.command_record.emplace();
  std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  engine::activate_document_slot(state.engine, i);
  return state;
}

Result<json::Value, std::string> run(AppState& state, std::string_view method, std::string_view params = "{}") {
  return run_control_method(state, nullptr, method, parse(params));
}

std::string error_of(const Result<json::Value, std::string>& r) { return r ? "(ok)" : r.error(); }

TEST(DialogRequests, OpenSetAndCancelReplyWithTheDialog) {
  AppState state = dialog_state();
  auto opened = run(state, "ui.dialog.open", R"({"id": "insertTable", "fields": {"bodyRows": 3}})");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, parse(R"({"fields": {"bodyRows": 3, "columns": 4, "footerRows": 0, "headerRows": 0},
                               "id": "insertTable"})"));
  // A field set without a value holds null.
  auto set = run(state, "ui.dialog.set", R"({"field": "columns"})");
  ASSERT_TRUE(set);
  EXPECT_EQ((*set)["fields"]["columns"], json::Value());
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"value": 2})")), "missing `field`");
  EXPECT_FALSE(set->find("warnings"));
  // A field the dialog does not have is refused by name, and not stored.
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"field": "colums", "value": 2})")),
            "the insertTable dialog has no field `colums` (it has bodyRows, columns, footerRows, headerRows)");
  EXPECT_FALSE(state.dialog->fields.find("colums"));
  // A dialog of no kind is refused by name, and nothing is shown: the open
  // one stays.
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"id": "bogusXYZ"})")), "unknown dialog `bogusXYZ`");
  EXPECT_EQ(state.dialog->id, "insertTable");

  // Opening another replaces it; nothing of the first is committed.
  state.command_record->clear();
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "ruby", "fields": [1]})"));
  EXPECT_EQ(state.dialog->id, "ruby");
  EXPECT_TRUE(state.command_record->empty());

  EXPECT_EQ(run(state, "ui.dialog.cancel"), json::Value());
  EXPECT_FALSE(state.dialog);
  // With nothing open there is nothing to cancel: said, not answered as done.
  EXPECT_EQ(error_of(run(state, "ui.dialog.cancel")), "no dialog open");
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"field": "x", "value": 1})")), "no dialog open");
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"fields": {}})")), "missing `id`");
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", "null")), "missing `id`");
}

// A style's dialog opened on no style (a mistyped `style` for `name`, or
// nothing) opens nothing and says which parameter it needs and what it
// was given; a field another dialog does not hold as it opens is refused
// by name.
TEST(DialogRequests, ADialogOpenedOnNothingItEditsOpensNothing) {
  AppState state = dialog_state();
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "insertTable"})"));
  struct Case {
    std::string_view params, error;
  };
  for (const Case& c : {
           Case{R"({"id": "characterStyleOptions", "fields": {"style": "Emphasis"}})",
                "missing `name` or `new`: the characterStyleOptions dialog opens on the style `name` names, or a new "
                "style with `new`; it was given `style`"},
           Case{R"({"id": "paragraphStyleOptions"})",
                "missing `name` or `new`: the paragraphStyleOptions dialog opens on the style `name` names, or a new "
                "style with `new`; it was given none"},
           Case{R"({"id": "characterStyleOptions", "fields": {"name": null, "section": "chars"}})",
                "missing `name` or `new`: the characterStyleOptions dialog opens on the style `name` names, or a new "
                "style with `new`; it was given `name`, `section`"},
       }) {
    EXPECT_EQ(error_of(run(state, "ui.dialog.open", c.params)), c.error) << c.params;
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->id, "insertTable") << "the open dialog stays after " << c.params;
  }
  auto named = run(state, "ui.dialog.open", R"({"id": "characterStyleOptions", "fields": {"name": "A", "basedOn": "B"}})");
  ASSERT_TRUE(named) << named.error();
  EXPECT_EQ((*named)["fields"]["name"], json::Value("A"));
  EXPECT_FALSE(named->find("warnings"));
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "characterStyleOptions", "fields": {"new": true}})"));

  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"id": "insertTable", "fields": {"colums": 2, "bodyRows": 3}})")),
            "the insertTable dialog has no field `colums` (it has bodyRows, columns, footerRows, headerRows)");
  EXPECT_EQ(state.dialog->id, "characterStyleOptions");  // nothing opened
  // A dialog that prefills nothing has no list to hold a field against:
  // New Workspace reads the name it is given without a word.
  auto named_workspace = run(state, "ui.dialog.open", R"({"id": "newWorkspace", "fields": {"name": "Mine"}})");
  ASSERT_TRUE(named_workspace) << named_workspace.error();
  EXPECT_FALSE(named_workspace->find("warnings"));
  EXPECT_EQ((*named_workspace)["fields"]["name"], json::Value("Mine"));
  // Find/Change holds no `story` or `objectMode` as it opens, but reads
  // them when given (the one story to search, the object page): no word of
  // a missing field, opened or set; a misspelt one is still named.
  auto story = run(state, "ui.dialog.open", R"({"id": "findChange", "fields": {"story": 42, "objectMode": true}})");
  ASSERT_TRUE(story) << story.error();
  EXPECT_FALSE(story->find("warnings")) << json::to_compact(*story).value_or("");
  EXPECT_EQ((*story)["fields"]["story"], json::Value(42));
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "findChange"})"));
  auto set_story = run(state, "ui.dialog.set", R"({"field": "story", "value": 7})");
  ASSERT_TRUE(set_story) << set_story.error();
  EXPECT_FALSE(set_story->find("warnings"));
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"field": "stroy", "value": 7})")).substr(0, 48),
            "the findChange dialog has no field `stroy` (it h");
  EXPECT_FALSE(state.dialog->fields.find("stroy"));

  // A Preview box's `preview` and a style dialog's attributes under the
  // prefixes of its sections are read when given by the dialogs that have
  // them, and refused by name by the others.
  struct Field {
    std::string_view open, field;
    bool taken;
  };
  for (const Field& f : {
           Field{R"({"id": "marginsAndColumns"})", "preview", true},
           Field{R"({"id": "createGuides"})", "preview", true},
           Field{R"({"id": "cmd:edit.stepAndRepeat"})", "preview", true},
           Field{R"({"id": "paragraphStyleOptions", "fields": {"new": true}})", "p.leftIndent", true},
           Field{R"({"id": "paragraphStyleOptions", "fields": {"new": true}})", "c.fontSize", true},
           Field{R"({"id": "characterStyleOptions", "fields": {"new": true}})", "c.fontSize", true},
           Field{R"({"id": "characterStyleOptions", "fields": {"new": true}})", "p.leftIndent", false},
           Field{R"({"id": "insertTable"})", "preview", false},
           Field{R"({"id": "insertTable"})", "p.leftIndent", false},
           Field{R"({"id": "findChange"})", "c.fontSize", false},
       }) {
    ASSERT_TRUE(run(state, "ui.dialog.open", f.open)) << f.open;
    const std::string set = fmt::format(R"({{"field": "{}", "value": true}})", f.field);
    auto answer = run(state, "ui.dialog.set", set);
    EXPECT_EQ(bool(answer), f.taken) << f.open << " " << f.field;
    if (!f.taken) {
      EXPECT_TRUE(error_of(answer).find(fmt::format("has no field `{}`", f.field)) != std::string::npos)
          << f.open << ": " << error_of(answer);
    }
    EXPECT_EQ(bool(state.dialog->fields.find(f.field)), f.taken) << f.open << " " << f.field;
  }
  // Opened with it, the same.
  EXPECT_TRUE(run(state, "ui.dialog.open", R"({"id": "marginsAndColumns", "fields": {"preview": true}})"));
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"id": "insertTable", "fields": {"preview": true}})")).substr(0, 45),
            "the insertTable dialog has no field `preview`");
}

TEST(DialogRequests, ConfirmRunsTheDialogsCommandsInTheSameFrame) {
  AppState state = dialog_state();
  // Queued together, they run in order, each seeing the one before.
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "ruby"})"));
  ASSERT_TRUE(run(state, "ui.dialog.set", R"({"field": "text", "value": "kan"})"));
  state.command_record->clear();
  auto confirmed = run(state, "ui.dialog.confirm");
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->front().id, "type.ruby");
  EXPECT_EQ(state.command_record->front().params, parse(R"({"text": "kan"})"));
  // The command's error (no text selected) is the reply.
  EXPECT_EQ(error_of(confirmed), state.command_record->front().error);
  EXPECT_EQ(error_of(run(state, "ui.dialog.confirm")), error_of(commit_dialog(state)));
}

TEST(DialogRequests, FindChangeSearchesAreDiscardedWhenTheDialogChanges) {
  AppState state = dialog_state();
  state.engine.find_state = engine::SearchCursor{};
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "findChange"})"));
  EXPECT_FALSE(state.engine.find_state);

  // The text to find does not move the search; the scope does.
  state.engine.find_state = engine::SearchCursor{};
  ASSERT_TRUE(run(state, "ui.dialog.set", R"({"field": "find", "value": "x"})"));
  EXPECT_TRUE(state.engine.find_state);
  ASSERT_TRUE(run(state, "ui.dialog.set", R"({"field": "scope", "value": "document"})"));
  EXPECT_TRUE(state.engine.find_state);  // the value it held
  ASSERT_TRUE(run(state, "ui.dialog.set", R"({"field": "scope", "value": "story"})"));
  EXPECT_FALSE(state.engine.find_state);

  // Replacing the Find/Change dialog discards the search too.
  state.engine.find_state = engine::SearchCursor{};
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "goToPage"})"));
  EXPECT_FALSE(state.engine.find_state);
}

}  // namespace
}  // namespace qw::desktop
