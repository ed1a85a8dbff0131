// Control requests by method: commands through the interface's command
// path, the catalogue, page renders and quitting.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/decode.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

AppState state_with_pages(std::uint64_t pages) {
  AppState state = new_app_state(tools::make_engine(), {});
  state.command_record.emplace();
  if (pages) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt));
    engine::activate_document_slot(state.engine, i);
  }
  return state;
}

Result<json::Value, std::string> run(AppState& state, std::string_view method, std::string_view params = "{}") {
  return run_control_method(state, nullptr, method, parse(params));
}

std::string error_of(const Result<json::Value, std::string>& r) { return r ? "(ok)" : r.error(); }

TEST(ControlRequests, CommandsRunByIdThroughTheInterfacesCommandPath) {
  struct Case {
    const char* params;
    const char* ran;   // the command id the command path saw, or "" for none
    const char* with;  // its parameters
  };
  const Case cases[] = {
      {R"({"command": "view.fitPage"})", "view.fitPage", "{}"},
      {R"({"id": "document.inspect"})", "document.inspect", "{}"},
      {R"({"command": 5, "id": "edit.undo"})", "edit.undo", "{}"},
      {R"({"command": "edit.redo", "id": "edit.undo"})", "edit.redo", "{}"},
      {R"({"command": "test.x", "params": null})", "test.x", "{}"},
      {R"({"command": "test.x", "params": [1, 2]})", "test.x", "[1, 2]"},
      {R"({"command": "test.x", "params": {"a": true}})", "test.x", R"({"a": true})"},
      {R"({"command": ""})", "", "{}"},
  };
  for (const Case& c : cases) {
    AppState state = state_with_pages(1);
    (void)run(state, "engine.execute", c.params);
    ASSERT_EQ(state.command_record->size(), 1u) << c.params;
    EXPECT_EQ(state.command_record->front().id, c.ran) << c.params;
    EXPECT_EQ(state.command_record->front().params, parse(c.with)) << c.params;
  }
  // Parameters that are not an object, or name no command.
  for (const char* params : {"null", "\"engine.execute\"", "[1]", "{}", R"({"command": 1, "id": null})"}) {
    AppState state = state_with_pages(1);
    EXPECT_EQ(error_of(run(state, "command", params)), "missing `command`") << params;
    EXPECT_TRUE(state.command_record->empty());
  }
  // A command's own error comes back as its display text, its result as is.
  AppState state = state_with_pages(1);
  EXPECT_EQ(error_of(run(state, "engine.execute", R"({"command": "no.such"})")), "unknown command `no.such`");
  auto made = run(state, "engine.execute", R"({"command": "frame.create", "params": {"rect": [10, 10, 50, 50]}})");
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE(made->find("id"));
}

TEST(ControlRequests, MethodNamesAreExactAndTheShortcutsBuildTheirParameters) {
  AppState state = state_with_pages(1);
  EXPECT_EQ(error_of(run(state, "UI.INSPECT")), "unknown method `UI.INSPECT`");
  EXPECT_EQ(error_of(run(state, "ui.inspect ")), "unknown method `ui.inspect `");
  EXPECT_EQ(error_of(run(state, "")), "unknown method ``");

  state.command_record->clear();
  (void)run(state, "app.save");
  (void)run(state, "app.open", R"({"path": 7})");
  (void)run(state, "ui.tool.select", R"({"tool": "rectangleFrame"})");
  (void)run(state, "ui.tool.select", R"({"tool": false})");
  (void)run(state, "document.inspect", R"({"ignored": 1})");
  const std::pair<const char*, const char*> expected[] = {
      {"file.save", R"({"path": null})"},  {"file.open", R"({"path": null})"}, {"tool.select", R"({"tool": "rectangleFrame"})"},
      {"tool.select", R"({"tool": ""})"}, {"document.inspect", "{}"},
  };
  ASSERT_EQ(state.command_record->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ((*state.command_record)[i].id, expected[i].first);
    EXPECT_EQ((*state.command_record)[i].params, parse(expected[i].second)) << expected[i].first;
  }

  // A menu invocation without parameters reports the dialog left open, not
  // what the command's run said (it ran, as from a menu, with {}); an id
  // that names nothing is refused (ANameThatNamesNothingIsRefused).
  state.command_record->clear();
  EXPECT_EQ(run(state, "ui.menu.invoke", R"({"id": "edit.undo"})"), parse(R"({"dialog": null})"));
  EXPECT_EQ(state.command_record->front().params, json::Value::empty_object());
  state.dialog = new_dialog(state, "alert", {});
  EXPECT_EQ(run(state, "ui.menu.invoke", R"({"command": "edit.undo", "params": null})"), parse(R"({"dialog": "alert"})"));
  EXPECT_EQ(error_of(run(state, "ui.menu.invoke", R"({"params": {}})")), "missing `command`");
  // With parameters it is engine.execute.
  EXPECT_EQ(error_of(run(state, "ui.menu.invoke", R"({"command": "no.such", "params": {}})")), "unknown command `no.such`");
}

// Each request that names something the interface or the document holds
// (a command, an action, a tool, a panel, a setting's value, a dialog, a
// dialog's field or section, a key, a button, a pointer event, a page, a
// file's kind or folder) refuses a name that names nothing, and never
// answers it with success. Every method the control connection knows has
// its cases here, or is listed as one that takes no name, with why.
TEST(ControlRequests, ANameThatNamesNothingIsRefused) {
  struct Case {
    const char* method;
    const char* params;
    const char* refusal;        // a part of the refusal
    const char* open = nullptr;  // the dialog open first
  };
  const Case cases[] = {
      {"engine.execute", R"({"command": "no.such"})", "unknown command `no.such`"},
      {"command", R"({"command": "no.such"})", "unknown command `no.such`"},
      {"ui.menu.invoke", R"({"id": "nothing.at.all"})", "unknown command `nothing.at.all`"},
      {"ui.menu.invoke", R"({"command": "nothing.at.all", "params": null})", "unknown command `nothing.at.all`"},
      {"ui.menu.invoke", R"({"command": "nothing.at.all", "params": {}})", "unknown command `nothing.at.all`"},
      {"ui.tool.select", R"({"tool": "noSuchTool"})", "noSuchTool"},
      {"ui.set", R"({"panel": "noSuchPanel"})", "unknown panel `noSuchPanel`"},
      {"ui.set", R"({"brightness": "noSuch"})", "unknown brightness `noSuch`"},
      {"ui.set", R"({"fit": "noSuch"})", "unknown fit `noSuch`"},
      {"ui.set", R"({"screenMode": "noSuch"})", "noSuch"},
      {"ui.set", R"({"page": 99})", "no page 99"},
      {"ui.set", R"({"noSuchSetting": 1})", "`noSuchSetting`: not a setting of ui.set"},
      {"ui.dialog.open", R"({"id": "noSuchDialog"})", "unknown dialog `noSuchDialog`"},
      {"ui.dialog.open", R"({"id": "documentSetup", "fields": {"noSuchField": 1}})", "no field `noSuchField`"},
      {"ui.dialog.open", R"({"id": "preferences", "fields": {"section": "noSuchSection"}})",
       "no section `noSuchSection`"},
      {"ui.dialog.open", R"({"id": "paragraphStyleOptions", "fields": {"name": "[Basic Paragraph]", "section": "x"}})",
       "no section `x`"},
      {"ui.dialog.set", R"({"field": "noSuchField", "value": 1})", "no field `noSuchField`", "documentSetup"},
      {"ui.dialog.set", R"({"field": "section", "value": "noSuchSection"})", "no section `noSuchSection`",
       "preferences"},
      {"ui.key", R"({"key": "NoSuchKey"})", "unknown or missing `key`"},
      {"ui.click", R"({"x": 5, "y": 5, "button": "noSuch"})", "unknown button `noSuch`"},
      {"ui.drag", R"({"x": 5, "y": 5, "toX": 9, "toY": 9, "button": "noSuch"})", "unknown button `noSuch`"},
      {"ui.pointer", R"({"events": [{"kind": "noSuch", "x": 1, "y": 1}]})", "unknown pointer kind `noSuch`"},
      {"ui.render", R"({"page": 99})", "99"},
      {"app.export", R"({"path": "page.nosuch"})", "nosuch"},
      {"app.export", R"({"path": "/nonexistent-folder/page.png"})", "nonexistent-folder"},
      {"app.open", R"({"path": "/nonexistent-folder/none.quirewright"})", "none.quirewright"},
      {"app.save", R"({"path": "/nonexistent-folder/none.quirewright"})", "nonexistent-folder"},
      {"ui.no.such", "{}", "unknown method `ui.no.such`"},
  };
  // What each of the others takes, none of it a name.
  const std::pair<std::string_view, const char*> unnamed[] = {
      {"engine.commands", "lists every command"},
      {"document.inspect", "describes the active document; it reads no parameter"},
      {"app.quit", "a flag (`discard`)"},
      {"ui.inspect", "describes the interface"},
      {"ui.menu.list", "a flag (`labels`)"},
      {"ui.tool.list", "lists the tools"},
      {"ui.focus", "nothing"},
      {"ui.resize", "a width and a height"},
      {"ui.text", "the text typed"},
      {"ui.move", "a point"},
      {"ui.screenshot", "a path to write to, answered by the window on a later frame (the desktop scripts)"},
      {"ui.dialog.cancel", "nothing: it acts on the open dialog"},
      {"ui.dialog.confirm", "nothing: it acts on the open dialog"},
      {"ui.clipboard", "a text or null"},
  };
  for (std::string_view method : control_methods()) {
    const bool named = std::ranges::any_of(cases, [&](const Case& c) { return c.method == method; });
    const bool listed = std::ranges::any_of(unnamed, [&](const auto& u) { return u.first == method; });
    EXPECT_TRUE(named != listed) << method << (named ? " has cases and is listed as taking no name"
                                                      : " has no case and is not listed as taking no name");
  }
  for (const auto& [method, why] : unnamed)
    EXPECT_NE(std::ranges::find(control_methods(), method), control_methods().end()) << method << ": " << why;
  for (const Case& c : cases) {
    AppState state = state_with_pages(1);
    install_control_handling(state);
    // Files are written as the program writes them.
    state.hooks.write_file_bytes = [](std::string_view path, std::span<const std::uint8_t> bytes) {
      return engine::write_file_checked(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    if (c.open) {
      ASSERT_TRUE(run(state, "ui.dialog.open", fmt::format(R"({{"id": "{}"}})", c.open))) << c.open;
    }
    const std::optional<DialogState> dialog = state.dialog;
    const auto document = state.engine.slots[0].document;
    const auto r = run(state, c.method, c.params);
    EXPECT_NE(error_of(r).find(c.refusal), std::string::npos) << c.method << " " << c.params << ": " << error_of(r);
    EXPECT_TRUE(state.control_input.empty()) << c.method << " " << c.params << ": input was queued";
    EXPECT_EQ(state.dialog, dialog) << c.method << " " << c.params;
    EXPECT_EQ(state.engine.slots[0].document, document) << c.method << " " << c.params;
  }
  // Every entry of the menus names a command or an action: none is refused.
  AppState state = state_with_pages(1);
  std::function<void(const std::vector<MenuNode>&)> walk = [&](const std::vector<MenuNode>& nodes) {
    for (const MenuNode& node : nodes) {
      if (const auto* sub = std::get_if<MenuSubmenu>(&node.node)) walk(sub->children);
      if (const auto* item = std::get_if<MenuItem>(&node.node)) {
        EXPECT_TRUE(state.engine.table().find(item->id) || find_interface_action(item->id)) << item->id;
      }
    }
  };
  for (const Menu& menu : *menus_for(state)) walk(menu.nodes);
  // A field the open dialog does not hold.
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "documentSetup"})"));
  EXPECT_NE(error_of(run(state, "ui.dialog.set", R"({"field": "noSuchField", "value": 1})")).find("no field `noSuchField`"),
            std::string::npos);
}

// Asked to, the program names the parameters a command did not read, by
// what the command read here: type.char's attributes at the top level are
// read and named by none; a misspelt key is named, also when the command
// fails, unless it was refused before it ran.
TEST(ControlRequests, ACheckedCommandSendsTheWarningsOfTheParametersItDidNotRead) {
  AppState state = state_with_pages(1);
  auto made = run(state, "engine.execute",
                  R"({"command": "frame.create", "params": {"rect": [10, 10, 200, 100], "content": "text",
                      "text": "Some words"}})");
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(run(state, "engine.execute",
                  fmt::format(R"({{"command": "selection.set", "params": {{"ids": [{}]}}}})", *(*made)["id"].get_u64())));
  struct Case {
    const char* params;
    bool ok;
    const char* warnings;  // the reply's "warnings", or null for none
  };
  const Case cases[] = {
      {R"({"checkParameters": true, "command": "type.char", "params": {"fontFamily": "Source Serif 4",
          "fontStyle": "Regular", "size": 14}})", true, "null"},
      {R"({"checkParameters": true, "command": "type.para", "params": {"align": "center"}})", true, "null"},
      // A command that declares its parameters refuses a key it does not
      // take before it runs: nothing was ignored, the refusal names it.
      {R"({"checkParameters": true, "command": "edit.deselectAll", "params": {"cuont": 1}})", false, "null"},
      {R"({"checkParameters": true, "command": "layer.set", "params": {"id": 999, "nmae": "Art"}})", false, "null"},
      {R"({"checkParameters": true, "command": "edit.deselectAll", "params": {}})", true, "null"},
      // Refused before it ran (nothing is selected to align): it ignored
      // nothing, and its refusal is all the reply says.
      {R"({"checkParameters": true, "command": "type.align", "params": {"alin": "center"}})", false, "null"},
      // Not asked for: the reply is as it was.
      {R"({"command": "edit.deselectAll", "params": {"cuont": 1}})", false, "null"},
  };
  for (const Case& c : cases) {
    json::Value reply = control_method_reply(state, nullptr, "engine.execute", parse(c.params));
    EXPECT_EQ(reply["ok"], json::Value(c.ok)) << c.params << " " << json::to_compact(reply).value_or("");
    EXPECT_EQ(reply["warnings"], parse(c.warnings)) << c.params;
  }
}

TEST(ControlRequests, TheCatalogueListsEveryEngineCommandWithItsAvailability) {
  AppState state = state_with_pages(0);
  auto list = run(state, "engine.commands");
  ASSERT_TRUE(list && list->is_array());
  // The interface's own actions follow the engine's commands.
  EXPECT_EQ(list->size(), state.engine.table().size() + 135);
  bool saw_disabled = false;
  for (const json::Value& entry : *list->as_array()) {
    ASSERT_TRUE(entry["id"].is_string());
    if (entry["enabled"] == json::Value(false)) {
      saw_disabled = true;
      EXPECT_TRUE(entry["disabled_reason"].is_string()) << *entry["id"].as_string();
    } else {
      EXPECT_FALSE(entry.find("disabled_reason"));
    }
  }
  EXPECT_TRUE(saw_disabled);  // with no document open, the document commands
}

TEST(ControlRequests, PageRendersCheckThePageAndTheScale) {
  struct Case {
    const char* params;
    const char* error;
  };
  const Case cases[] = {
      {R"({"page": 3})", "no page 3 (the document has 3 pages, indices are 0-based)"},
      {R"({"page": 2.0})", "`page` must be a nonnegative integer representable as a page index"},
      {R"({"page": -1})", "`page` must be a nonnegative integer representable as a page index"},
      {R"({"page": "1"})", "`page` must be a nonnegative integer representable as a page index"},
      {R"({"scale": 0})", "`scale` must be a positive number"},
      {R"({"scale": -2})", "`scale` must be a positive number"},
      {R"({"scale": 1000})", "no such page"},
      {R"({"path": "/tmp/never.png"})", "no writer"},
  };
  AppState state = state_with_pages(3);
  for (const Case& c : cases) EXPECT_EQ(error_of(run(state, "ui.render", c.params)), c.error) << c.params;
  AppState empty = state_with_pages(0);
  EXPECT_EQ(error_of(run(empty, "ui.render")), "no document");

  auto one = run(state, "ui.render", R"({"page": 1, "scale": 0.5})");
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ((*one)["width"], json::Value(306));
  EXPECT_EQ((*one)["height"], json::Value(396));
  auto png = engine::decode_base64(*(*one)["pngBase64"].as_string());
  auto decoded = images::decode_image_to_rgba(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 306u);
  auto twice = run(state, "ui.render", R"({"page": 1, "scale": 1, "bleed": "yes"})");
  ASSERT_TRUE(twice);
  EXPECT_EQ((*twice)["width"], json::Value(612));
}

TEST(ControlRequests, QuittingKeepsUnsavedWorkOrRefuses) {
  AppState state = state_with_pages(1);
  auto made = run(state, "engine.execute", R"({"command": "frame.create", "params": {"rect": [10, 10, 50, 50]}})");
  ASSERT_TRUE(made);
  ASSERT_TRUE(state.engine.slots[0].modified());

  // Recovery off: the quit is refused and the window may not close.
  EXPECT_NE(error_of(run(state, "app.quit")).find("recovery is off"), std::string::npos);
  EXPECT_FALSE(state.allow_close);

  // A recovery folder that cannot be written: refused with the reason.
  state.engine.recovery_dir = "/proc/no-such-folder";
  EXPECT_NE(error_of(run(state, "app.quit")).find("couldn't preserve the unsaved documents"), std::string::npos);
  EXPECT_FALSE(state.allow_close);

  EXPECT_EQ(run(state, "app.quit", R"({"discard": true})"), json::Value());
  EXPECT_TRUE(state.allow_close);

  AppState saved = state_with_pages(0);
  EXPECT_EQ(run(saved, "app.quit"), json::Value());  // nothing unsaved
  EXPECT_TRUE(saved.allow_close);
}


// The view is reported with its origin as a point [x, y]; a coordinate
// that is not finite reads as null, and only the turn's two low bits count.
TEST(ControlRequests, TheViewIsReportedWithItsOriginAsAPoint) {
  AppState none = state_with_pages(0);
  EXPECT_EQ(inspect_interface(none, nullptr)["view"], json::Value());

  AppState state = state_with_pages(1);
  *active_view_mut(state) = CanvasView{Point{-12.5, 40}, 2, 5, true};
  auto view = [&] { return json::to_compact(inspect_interface(state, nullptr)["view"]).value(); };
  EXPECT_EQ(view(), R"({"fitted":true,"origin":[-12.5,40.0],"rotation":1,"zoom":2.0})");
  active_view_mut(state)->origin.y = std::numeric_limits<double>::infinity();
  EXPECT_EQ(view(), R"({"fitted":true,"origin":[-12.5,null],"rotation":1,"zoom":2.0})");
}

}  // namespace
}  // namespace qw::desktop
