// Running menu entries: dialogs first for some commands, command forms for
// commands that need input, the close question, and the catalogue and menu
// list that control clients read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/dialogs/command_form.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

AppState state_with_document(bool modified) {
  AppState state = new_app_state(tools::make_engine(), {});
  install_dialogs(state);
  install_interface_actions(state);
  state.command_record.emplace();
  std::size_t i =
      engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  engine::activate_document_slot(state.engine, i);
  if (modified) (void)run_command_from_gui(state, "layout.pages.insert", json::Value::object({{"count", 1}}));
  state.command_record->clear();
  return state;
}

std::vector<std::string> calls(const AppState& state) {
  std::vector<std::string> ids;
  for (const CommandCallRecord& r : *state.command_record) ids.push_back(r.id);
  return ids;
}

TEST(RunEntries, ClosingAsksOnlyAboutUnsavedWork) {
  AppState modified = state_with_document(true);
  ASSERT_TRUE(modified.engine.slots[0].modified());
  run_gui_action(modified, "file.close", json::Value());
  ASSERT_TRUE(modified.dialog);
  EXPECT_EQ(modified.dialog->id, "closeDocument");
  EXPECT_EQ(modified.dialog->fields["uid"], json::Value(modified.engine.slots[0].uid));
  EXPECT_EQ(modified.engine.slots.size(), 1u);
  // With parameters the question is skipped.
  run_gui_action(modified, "file.close", json::Value::empty_object());
  EXPECT_EQ(modified.engine.slots.size(), 0u);

  AppState saved = state_with_document(false);
  run_gui_action(saved, "file.close", json::Value());
  EXPECT_EQ(calls(saved), std::vector<std::string>{"file.close"});
  EXPECT_EQ(saved.command_record->front().params, json::Value::object({{"index", 0}}));
  // An index beyond the documents goes to the engine, which refuses it.
  request_close_document(saved, 5);
  EXPECT_FALSE(saved.command_record->back().ok);
}

// "Update" of the Links menu asks in the "updateLink" dialog before a
// linked text file replaces edits made in the layout, and its OK updates;
// edits a file change does not touch are updated at once.
TEST(RunEntries, UpdatingLinksAsksBeforeLayoutEditsAreReplaced) {
  AppState state = state_with_document(false);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("run_entries_notes-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << "From the file";
  auto run = [&](std::string_view id, json::Value params) {
    CommandOutcome r = run_command_from_gui(state, id, std::move(params));
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
    return r ? *r : json::Value();
  };
  const json::Value frame = run("frame.create", *json::parse(R"({"rect": [72, 72, 300, 200]})"))["id"];
  run("file.place", json::Value::object({{"path", path.string()}, {"frame", frame}, {"link", true}}));
  run("text.placeCaret", json::Value::object({{"frame", frame}, {"point", json::Value::array({80, 80})}}));
  run("text.insert", json::Value::object({{"text", "Typed "}}));
  auto story_text = [&] {
    return *engine::execute_command(state.engine, "story.get", json::Value::object({{"frame", frame}}));
  };
  const json::Value edited = story_text();

  // The file unchanged: nothing to lose, so no question.
  state.command_record->clear();
  run_gui_action(state, "links.update", json::Value::empty_object());
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(calls(state), std::vector<std::string>{"links.update"});

  // The file changed: the question names it, and nothing is replaced yet.
  std::ofstream(path, std::ios::binary) << "From the file, rewritten";
  state.command_record->clear();
  run_gui_action(state, "links.update", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "updateLink");
  EXPECT_EQ(state.dialog->fields["files"], json::Value(path.filename().string()));
  EXPECT_TRUE(calls(state).empty());
  EXPECT_EQ(story_text(), edited);
  // OK updates with the same parameters.
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(calls(state), std::vector<std::string>{"links.update"});
  EXPECT_EQ(state.command_record->back().params, json::Value::empty_object());
  EXPECT_NE(story_text(), edited);
  std::filesystem::remove(path);
}

TEST(RunEntries, DialogsAndFormsBeforeCommands) {
  AppState state = state_with_document(false);
  run_gui_action(state, "layout.marginsAndColumns", json::Value());
  EXPECT_EQ(state.dialog->id, "marginsAndColumns");
  EXPECT_TRUE(calls(state).empty());
  state.dialog.reset();
  // A label ending in an ellipsis opens the command's form.
  run_gui_action(state, "edit.stepAndRepeat", json::Value());
  EXPECT_EQ(state.dialog->id, "cmd:edit.stepAndRepeat");
  state.dialog.reset();
  // The transforms ask for their amounts: run with none they would leave
  // the selection where it is and report it done. Flip's axis has a
  // default that does something, so it runs at once.
  for (std::string_view id : {"transform.move", "transform.scale", "transform.rotate", "transform.shear"}) {
    run_gui_action(state, id, json::Value());
    ASSERT_TRUE(state.dialog) << id;
    EXPECT_EQ(state.dialog->id, "cmd:" + std::string(id));
    state.dialog.reset();
  }
  EXPECT_TRUE(calls(state).empty());
  // No parameters at all: runs at once.
  run_gui_action(state, "edit.selectAll", json::Value());
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(calls(state), std::vector<std::string>{"edit.selectAll"});
  // An interface action runs with {} and never opens a form.
  run_gui_action(state, "view.rulers", json::Value());
  EXPECT_EQ(state.command_record->back().id, "view.rulers");
  EXPECT_EQ(state.command_record->back().params, json::Value::empty_object());
  // Opening another dialog over Find/Change drops its results.
  state.dialog = new_dialog(state, "findChange", json::Value::empty_object());
  state.engine.find_state = engine::SearchCursor{};
  run_gui_action(state, "edit.stepAndRepeat", json::Value());
  EXPECT_FALSE(state.engine.find_state);
}

TEST(RunEntries, TheCatalogueEndsWithTheInterfaceActions) {
  AppState state = new_app_state(tools::make_engine(), {});
  json::Value list = describe_control_commands(state.engine);
  const std::size_t commands = state.engine.table().size();
  ASSERT_EQ(list.size(), commands + 135);
  EXPECT_EQ(list[commands]["id"], json::Value("app.newDocumentDialog"));
  EXPECT_EQ(list[commands]["shortcut"], json::Value("Cmd+N"));
  EXPECT_EQ(list[commands]["ui"], json::Value(true));
  EXPECT_EQ(list[commands]["enabled"], json::Value(true));
  EXPECT_FALSE(list[commands].find("menu"));
  EXPECT_FALSE(list[0].find("ui"));
  EXPECT_EQ(list[commands + 134]["id"], json::Value("window.brightness"));

  json::Value menus = *run_control_method(state, nullptr, "ui.menu.list", json::Value());
  ASSERT_EQ(menus.size(), 9u);
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < 9; ++i) sizes.push_back(menus[i][1].size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{29, 57, 23, 141, 119, 33, 70, 72, 10}));
}

TEST(RunEntries, MenuInvocationReportsTheDialog) {
  AppState state = state_with_document(false);
  json::Value reply = *run_control_method(state, nullptr, "ui.menu.invoke",
                                          json::Value::object({{"command", "edit.stepAndRepeat"}}));
  EXPECT_EQ(reply, json::Value::object({{"dialog", "cmd:edit.stepAndRepeat"}}));
}

void collect_items(const std::vector<MenuNode>& nodes, std::vector<MenuItem>& out) {
  for (const MenuNode& n : nodes) {
    if (const MenuItem* item = std::get_if<MenuItem>(&n.node)) out.push_back(*item);
    if (const MenuSubmenu* sub = std::get_if<MenuSubmenu>(&n.node)) collect_items(sub->children, out);
  }
}

// Every command form the menus open gives each parameter the field its
// description's type asks for, and that field takes a valid value: a
// number is sent as a number (not offered as a choice of "n" and "null"),
// a list typed without brackets as a list, a parent by its prefix, a
// default of true or false as a boolean; a choice list offers values only.
TEST(RunEntries, EveryCommandFormOfTheMenusTakesAValidValueInEachField) {
  AppState state = state_with_document(false);
  auto window = uikit::Window::open_offscreen(1200, 800);
  ASSERT_TRUE(window);
  std::vector<MenuItem> items;
  for (const Menu& menu : *menus_for(state)) collect_items(menu.nodes, items);
  std::size_t forms = 0;
  for (const MenuItem& item : items) {
    if (!item.params.is_null()) continue;
    const engine::CommandDescriptor* row = state.engine.table().find(item.id);
    if (!row) continue;
    state.dialog.reset();
    activate_menu_entry(state, item.id, json::Value());
    const std::string kind = "cmd:" + item.id;
    // A command with a dialog of its own (Step and Repeat, Move …) is not
    // the generic form's.
    const DialogKind* registered = find_dialog_kind(state, kind);
    if (!state.dialog || state.dialog->id != kind || !registered || !registered->prefix) {
      state.dialog.reset();
      continue;
    }
    ++forms;
    for (int i = 0; i < 3; ++i) (*window)->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
    const std::vector<CommandFormField> fields = command_form_fields(*row);
    json::Value typed = json::Value::empty_object();
    for (const CommandFormField& f : fields) {
      const std::string where = item.id + " " + f.key;
      // The objects the selection stands for have no row: the form acts
      // on the selection.
      EXPECT_EQ(find_widget_rect((*window)->widget_store(), "dialog_" + f.key).has_value(), !f.selection_target)
          << where << (f.selection_target ? ": a row for the ids the selection stands for" : ": no field drawn");
      switch (f.editor) {
        case FormEditor::boolean: typed.set(f.key, true); break;
        case FormEditor::choice:
          for (const std::string& c : f.choices)
            EXPECT_TRUE(c != "n" && c != "number" && c != "points" && c != "text") << where << " offers " << c;
          typed.set(f.key, f.choices.front());
          break;
        case FormEditor::lookup: break;  // a name is the command's to find
        case FormEditor::spread: typed.set(f.key, "0"); break;
        case FormEditor::suggested: typed.set(f.key, f.choices.front()); break;
        case FormEditor::number: typed.set(f.key, "1"); break;
        case FormEditor::list: typed.set(f.key, "1, 2, 3, 4"); break;
        case FormEditor::number_or_list: typed.set(f.key, "1"); break;
        case FormEditor::colour: typed.set(f.key, "0, 100, 100, 0"); break;
        case FormEditor::text: break;  // any text is the command's to judge
      }
    }
    const json::Value sent = build_command_form_params(fields, typed);
    for (const CommandFormField& f : fields) {
      const std::string where = item.id + " " + f.key;
      const json::Value* v = sent.find(f.key);
      switch (f.editor) {
        case FormEditor::boolean: EXPECT_TRUE(v && v->is_bool()) << where; break;
        case FormEditor::choice:
        case FormEditor::suggested: EXPECT_TRUE(v && v->is_string()) << where; break;
        case FormEditor::lookup: break;
        case FormEditor::spread: EXPECT_TRUE(v && v->is_number()) << where; break;
        case FormEditor::number: EXPECT_TRUE(v && v->is_number()) << where; break;
        case FormEditor::list: EXPECT_TRUE(v && v->is_array() && v->as_array()->size() == 4) << where; break;
        case FormEditor::number_or_list: EXPECT_TRUE(v && v->is_number()) << where; break;
        case FormEditor::colour: EXPECT_TRUE(v && v->is_object() && v->find("k")) << where; break;
        case FormEditor::text: break;
      }
    }
    state.dialog.reset();
  }
  EXPECT_GT(forms, 20u);
  // The walks open the same forms: those the menus open, each once.
  const std::vector<std::string> listed = menu_command_forms(state);
  EXPECT_GE(listed.size(), forms);
  EXPECT_NE(std::ranges::find(listed, "cmd:layout.section"), listed.end());
  EXPECT_EQ(std::ranges::find(listed, "cmd:toc.generate"), listed.end());
}

}  // namespace
}  // namespace qw::desktop
