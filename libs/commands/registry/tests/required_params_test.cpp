// A parameter a command's description lists without "?" is required, by
// every command: left out, or given as JSON null, the call is refused by
// name and changes nothing, where its default used to stand in for it (an
// empty text, the selection, the front of the stack).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/required_params.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

// The sample with the first five characters of story 26 ("Grids")
// selected: a text command run on a guess would change them.
struct Sample {
  engine::Engine engine = make_engine();

  Sample() {
    run_ok("file.newSample", "{}");
    run_ok("text.select", R"({"story": 26, "anchor": 0, "focus": 5})");
  }
  void run_ok(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
};

// The call of `form` with every required parameter given (any value: the
// refusal comes before the values are read) but `left_out`.
json::Value call_without(const std::vector<engine::RequiredParameter>& form, std::size_t left_out) {
  json::Value params = json::Value::empty_object();
  for (std::size_t i = 0; i < form.size(); ++i)
    if (i != left_out)
      for (const std::string& key : form[i].alternatives.front()) params.set(key, 1);
  return params;
}

TEST(RequiredParams, EachLeftOutIsRefusedByNameByEveryCommand) {
  // Each command runs where it is available: with text selected, or with a
  // frame selected.
  Sample text;
  Sample frame;
  frame.run_ok("selection.set", R"({"ids": [25]})");
  const engine::CommandTable& table = get_command_table();
  std::size_t commands = 0;
  for (const engine::CommandDescriptor& row : table.rows()) {
    const engine::RequiredParameters required = engine::described_required_parameters(row.params, row.defaulted);
    if (required.empty()) continue;
    Sample* s = !row.check(text.engine) ? &text : !row.check(frame.engine) ? &frame : nullptr;
    if (!s) continue;
    ++commands;
    const engine::DocumentRef before = s->slot().document;
    const std::size_t undo = s->slot().undo.size();
    const std::size_t journal = s->engine.journal.size();
    for (const auto& form : required.forms)
      for (std::size_t i = 0; i < form.size(); ++i) {
        const json::Value params = call_without(form, i);
        // What this form leaves out another may not need ("{latex, size?}
        // …; or {id, latex}" without `id`).
        if (!engine::missing_required_parameter(required, params)) continue;
        // Left out, and given as null where null is no value of its own.
        std::vector<json::Value> calls = {params};
        const std::string& first = form[i].alternatives.front().front();
        if (std::ranges::find(required.null_values, first) == required.null_values.end()) {
          calls.push_back(params);
          calls.back().set(first, nullptr);
        }
        for (const json::Value& call : calls) {
          SCOPED_TRACE(std::string(row.id) + " " + json::to_compact(call).value());
          auto r = engine::execute_command(s->engine, row.id, call);
          ASSERT_FALSE(r);
          EXPECT_EQ(r.error().kind, engine::CommandError::Kind::InvalidParams) << r.error().display();
          // The engine's "missing `text`", or the command's own refusal of it.
          EXPECT_NE(r.error().text.find(first), std::string::npos) << r.error().text;
          ASSERT_EQ(s->engine.active, std::optional<std::size_t>(0));
          EXPECT_EQ(s->slot().document.get(), before.get());
          EXPECT_EQ(s->slot().undo.size(), undo);
          EXPECT_EQ(s->engine.journal.size(), journal);
        }
      }
  }
  // Most commands that take parameters need one of them.
  EXPECT_GT(commands, 150u);
}

// The calls that lost text or did something else than asked, now refused
// with the text kept.
TEST(RequiredParams, KeepWhatTheirDefaultsChanged) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view message;
  };
  const Case cases[] = {
      {"story.setText", R"({"story": 26})", "missing `text`"},
      {"text.insert", "{}", "missing `text`"},
      {"text.insert", R"({"text": null})", "missing `text`"},
      {"footnote.setText", R"({"story": 26, "id": 1})", "missing `text`"},
      {"object.arrange", R"({"ids": [25]})", "missing `to`"},
      {"type.changeCase", "{}", "missing `case`"},
      {"object.label", R"({"ids": [25]})", "missing `label`"},
      {"find.change", R"({"find": "Grids"})", "missing `change`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample s;
    const std::string text = doc::story_by_id(*s.slot().document, StoryId{26})->text;
    auto r = engine::execute_command(s.engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message));
    EXPECT_EQ(doc::story_by_id(*s.slot().document, StoryId{26})->text, text);
  }
}

// Where the description marks a parameter optional, its default holds; where
// it names null as a value, null is that value.
TEST(RequiredParams, OptionalOnesAndNullValuesKeepTheirMeaning) {
  Sample s;
  s.run_ok("text.delete", "{}");
  s.run_ok("layout.pages.insert", "{}");
  s.run_ok("selection.set", R"({"ids": [25]})");
  s.run_ok("xml.tag", R"({"tag": "Story"})");
  s.run_ok("xml.tag", R"({"tag": null})");
  auto r = engine::execute_command(s.engine, "xml.tag", json::parse("{}").value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `xml.tag`: missing `tag`");
}

// A parameter the description writes without "?" but the command reads
// with a default (the row's `defaulted`) is one the description lists, and
// is read as optional, where the description alone asks for it.
TEST(RequiredParams, DefaultedOnesAreListedAndNotAsked) {
  std::size_t rows = 0;
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    if (row.defaulted.empty()) continue;
    ++rows;
    SCOPED_TRACE(row.id);
    const std::vector<engine::DescribedParameter> listed = engine::described_parameters(row.params, row.defaulted);
    json::Value call = json::Value::empty_object();
    const engine::RequiredParameters required = engine::described_required_parameters(row.params, row.defaulted);
    if (!required.forms.empty())
      for (const engine::RequiredParameter& p : required.forms.front())
        for (const std::string& key : p.alternatives.front()) call.set(key, 1);
    std::size_t at = 0;
    while (at < row.defaulted.size()) {
      const std::size_t end = std::min(row.defaulted.find(' ', at), row.defaulted.size());
      const std::string name(row.defaulted.substr(at, end - at));
      at = end + 1;
      const auto it = std::ranges::find(listed, name, &engine::DescribedParameter::key);
      ASSERT_NE(it, listed.end()) << name;
      EXPECT_TRUE(it->optional) << name;
      // Read without the row's names, the description asks for it.
      EXPECT_TRUE(engine::missing_required_parameter(engine::described_required_parameters(row.params), call)) << name;
    }
    EXPECT_FALSE(engine::missing_required_parameter(required, call));
  }
  EXPECT_GT(rows, 0u);
}

// Left out, the defaulted parameters take their defaults: the caret at the
// story's start, moved right, the paragraph's style link broken.
TEST(RequiredParams, DefaultedOnesTakeTheirDefaults) {
  Sample s;
  s.run_ok("text.select", R"({"story": 26})");
  EXPECT_EQ(s.slot().selection.text->anchor, 0u);
  EXPECT_EQ(s.slot().selection.text->focus, 0u);
  s.run_ok("text.move", "{}");
  EXPECT_EQ(s.slot().selection.text->focus, 1u);
  s.run_ok("style.breakLink", "{}");
  EXPECT_EQ(doc::story_by_id(*s.slot().document, StoryId{26})->paras.front().style, "[No Paragraph Style]");
}

}  // namespace
}  // namespace qw::commands
