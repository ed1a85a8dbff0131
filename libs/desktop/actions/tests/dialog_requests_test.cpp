// Dialogs filled and committed by a control client: opening with fields
// over the kind's defaults, setting a field, cancelling and confirming,
// several in one frame, and the find/change search they discard.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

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

// Opening a dialog with a field and setting it after opening take the
// same values and refuse the same ones in the same words, in every kind:
// each field a dialog holds as it opens, each its pages add as they are
// drawn (a style's name typed, its export tag), each a person's click on
// one of its controls adds (Document Setup's Adjust Layout, the margins'
// link, Import Options' conflicts), and one it does not have. A new
// paragraph style's base was refused when set, though opening with it was
// taken; a number field opened with "five" was stored.
TEST(DialogRequests, OpenAndSetTakeAndRefuseEveryFieldAlike) {
  AppState state = dialog_state();
  install_interface_actions(state);
  auto window = uikit::Window::open_offscreen(1200, 800);
  ASSERT_TRUE(window);
  auto draw = [&] {
    for (int i = 0; i < 3; ++i) (*window)->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
  };
  auto controls = [&](std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& [name, rect] : recent_widget_rects((*window)->widget_store()))
      if (name.starts_with(prefix)) names.push_back(name);
    return names;
  };
  // A value of another type than `like`.
  auto other_type = [](const json::Value& like) -> std::optional<json::Value> {
    if (like.is_bool() || like.is_number() || like.is_array() || like.is_object()) return json::Value("five");
    if (like.is_string()) return parse("[1]");
    return std::nullopt;
  };
  struct Opening {
    std::string kind;
    json::Value with;  // what it is opened on
  };
  std::vector<Opening> openings;
  for (const std::string& kind : dialog_kind_names(state)) {
    if (kind == "paragraphStyleOptions" || kind == "characterStyleOptions") {
      openings.push_back({kind, parse(R"({"new": true})")});
      openings.push_back({kind, json::Value::object({{"name", kind == "paragraphStyleOptions" ? "[Basic Paragraph]"
                                                                                             : "Emphasis"}})});
    } else if (kind != "closeDocument" && kind != "alert") {  // the shell's own questions
      openings.push_back({kind == "cmd:" ? "cmd:layout.pageSize" : kind, json::Value::empty_object()});
    }
  }
  openings.push_back({"findChange", parse(R"({"objectMode": true})")});
  std::size_t checked = 0;
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.kind + " " + json::to_compact(o.with).value_or(""));
    const json::Value open_params = json::Value::object({{"id", o.kind}, {"fields", o.with}});
    auto opened = run_control_method(state, nullptr, "ui.dialog.open", open_params);
    ASSERT_TRUE(opened) << opened.error();
    json::Value fields = state.dialog->fields;
    // What each page holds once drawn, and what a click on each of its
    // controls adds.
    draw();
    std::vector<std::string> sections{""};
    for (std::string& name : controls("dialog_section_")) sections.push_back(name.substr(15));
    for (const std::string& section : sections) {
      json::Value on_page = o.with;
      if (!section.empty()) on_page.set("section", section);
      auto shown = [&] {
        open_dialog(state, o.kind, on_page);
        draw();
        return state.dialog ? state.dialog->fields : json::Value::empty_object();
      };
      const json::Value drawn = shown();
      for (const json::Member& m : *drawn.as_object()) fields.set(m.key, m.value);
      for (const std::string& name : controls("dialog_")) {
        if (name == "dialog_ok" || name == "dialog_cancel" || name.starts_with("dialog_section_")) continue;
        const json::Value before = shown();
        const std::optional<WidgetRect> r = find_widget_rect((*window)->widget_store(), name);
        if (!r) continue;
        const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
        (*window)->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
        draw();
        if (!state.dialog || state.dialog->id != o.kind) continue;
        for (const json::Member& m : *state.dialog->fields.as_object())
          if (!before.find(m.key) && !fields.find(m.key)) fields.set(m.key, m.value);
      }
    }
    fields.set("noSuchField", 1);
    for (const json::Member& m : *fields.as_object()) {
      // The dialog's own bookkeeping and the words it shows of an outcome.
      if (m.key.starts_with('_') || m.key == "status" || m.key == "message" || o.with.find(m.key)) continue;
      SCOPED_TRACE(m.key);
      std::vector<json::Value> values{m.value};
      if (std::optional<json::Value> bad = other_type(m.value)) values.push_back(*bad);
      for (const json::Value& value : values) {
        json::Value with = o.with;
        with.set(m.key, value);
        auto by_open = run_control_method(state, nullptr, "ui.dialog.open",
                                          json::Value::object({{"id", o.kind}, {"fields", with}}));
        ASSERT_TRUE(run_control_method(state, nullptr, "ui.dialog.open", open_params));
        const json::Value before = state.dialog->fields;
        auto by_set = run_control_method(state, nullptr, "ui.dialog.set",
                                         json::Value::object({{"field", m.key}, {"value", value}}));
        EXPECT_EQ(error_of(by_open), error_of(by_set)) << json::to_compact(value).value_or("");
        if (by_set) {
          EXPECT_EQ((*by_set)["fields"][m.key], value);
        } else {
          EXPECT_EQ(state.dialog->fields, before) << "a refused set changed the dialog";
        }
        // Each value shown is taken; a field the dialog does not have is
        // refused wherever it holds any.
        if (&value == &values.front() && m.key != "noSuchField") {
          EXPECT_TRUE(by_set) << error_of(by_set);
        }
        ++checked;
      }
    }
    cancel_dialog(state);
  }
  EXPECT_GT(checked, 200u);
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"id": "noSuchKind"})")), "unknown dialog `noSuchKind`");
  EXPECT_EQ(error_of(run(state, "ui.dialog.open", R"({"id": "insertTable", "fields": {"noSuchField": 1}})")),
            "the insertTable dialog has no field `noSuchField` (it has bodyRows, columns, footerRows, headerRows)");
}

// A field the style dialog's General page shows, set as a person picks it,
// is what OK makes the style with: a new paragraph style's base, the colour
// page edited and the export tag.
TEST(DialogRequests, AStyleDialogTakesWhatItsPagesShowAsAPersonSetsIt) {
  AppState state = dialog_state();
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "paragraphStyleOptions", "fields": {"new": true}})"));
  struct Set {
    std::string_view field, value;
  };
  for (const Set& s : {Set{"basedOn", R"("[Basic Paragraph]")"}, Set{"rename", R"("Body")"},
                       Set{"colorTarget", R"("stroke")"}, Set{"x.tag", R"("h2")"}, Set{"x.class", R"("lead")"}}) {
    auto set = run(state, "ui.dialog.set", fmt::format(R"({{"field": "{}", "value": {}}})", s.field, s.value));
    ASSERT_TRUE(set) << s.field << ": " << set.error();
  }
  state.command_record->clear();
  auto made = run(state, "ui.dialog.confirm");
  ASSERT_TRUE(made) << made.error();
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->front().id, "style.paragraph.create");
  EXPECT_EQ(state.command_record->front().params["basedOn"], json::Value("[Basic Paragraph]"));
  EXPECT_EQ(state.command_record->front().params["name"], json::Value("Body"));
  ASSERT_EQ(state.command_record->size(), 2u);
  EXPECT_EQ(state.command_record->back().params, parse(R"({"class": "lead", "style": "Body", "tag": "h2"})"));
  // A base of another type is refused, as opening with it is.
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "paragraphStyleOptions", "fields": {"new": true}})"));
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"field": "basedOn", "value": 35})")), "(ok)");
  EXPECT_EQ(error_of(run(state, "ui.dialog.set", R"({"field": "basedOn", "value": {"a": 1}})")),
            "`basedOn` takes text, not map; it keeps its value");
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
  // Nor when it was given more than one, opened or set: Step and Repeat's
  // form holds nothing until it is drawn.
  ASSERT_TRUE(run(state, "ui.dialog.open", R"({"id": "cmd:edit.stepAndRepeat", "fields": {"count": "3", "preview": true}})"));
  EXPECT_TRUE(run(state, "ui.dialog.set", R"({"field": "horizontal", "value": "2p"})"));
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
