// A parameter a command's description lists without "?" is required, by
// every command: left out, or given as JSON null, the call is refused by
// name and changes nothing, where its default used to stand in for it (an
// empty text, the selection, the front of the stack).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include <fmt/format.h>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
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
    const std::size_t undo = s->slot().undo_list.size();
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
        // What the declaration gives a default is not required, whatever
        // the description's notation says.
        if (row.declared && std::ranges::any_of(row.declared->members, [&](const engine::ParamDecl& d) {
              return d.name == first && !d.required && !d.fallback.empty();
            }))
          continue;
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
          EXPECT_EQ(s->slot().undo_list.size(), undo);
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
  s.run_ok("xml.tag", R"({"tag": "Story"})");
  s.run_ok("xml.tag", "{}");
  EXPECT_EQ(doc::item_by_id(*s.slot().document, ItemId{25}).value()->extras->xml_tag, "");
}

// A parameter whose command reads a call without it as a value of its own
// is optional: each call below leaves it out and gets what that value
// gives (after steps that make the default's effect visible).
TEST(RequiredParams, LeftOutTheyTakeTheValueTheirCommandGivesThem) {
  struct Case {
    std::vector<std::pair<std::string_view, std::string_view>> steps;  // the last one leaves the parameter out
    std::string_view answer;                                            // its answer, as compact JSON
    std::function<void(Sample&)> check;
  };
  auto query = [](Sample& s, std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(s.engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id;
    return r ? *r : json::Value();
  };
  auto item = [](Sample& s, std::uint64_t id) { return *doc::item_by_id(*s.slot().document, ItemId{id}).value(); };
  auto selected_attrs = [&](Sample& s) { return query(s, "type.selectionAttrs"); };
  const Case cases[] = {
      {{{"object.arrange", R"({"ids": [25], "to": "back"})"}, {"object.arrange", R"({"ids": [25]})"}},
       "null",
       [&](Sample& s) {
         for (const doc::SpreadHandle& spread : s.slot().document->spreads) {
           if (std::ranges::any_of(spread->items, [](const doc::ItemRef& i) { return i->id.value == 25; })) {
             EXPECT_EQ(spread->items.back()->id.value, 25u);
           }
         }
       }},
      {{{"object.rename", R"({"ids": [25], "name": "Cover"})"}, {"object.rename", R"({"ids": [25]})"}},
       R"({"changed":1})",
       [&](Sample& s) { EXPECT_EQ(item(s, 25).name, ""); }},
      {{{"object.label", R"({"ids": [25], "label": "hero"})"}, {"object.label", R"({"ids": [25]})"}},
       R"({"changed":1})",
       [&](Sample& s) { EXPECT_EQ(item(s, 25).extras->label, ""); }},
      {{{"object.altText", R"({"ids": [25], "text": "A grid"})"}, {"object.altText", R"({"ids": [25]})"}},
       R"({"changed":1})",
       [&](Sample& s) { EXPECT_EQ(item(s, 25).extras->alt_text, ""); }},
      {{{"button.set", R"({"ids": [25]})"}},
       R"({"buttons":1})",
       [&](Sample& s) {
         EXPECT_EQ(json::to_compact(query(s, "button.list")).value_or(""),
                   R"([{"action":{"kind":"goToNextPage"},"id":25,"name":""}])");
       }},
      {{{"xml.tag", R"({"ids": [25], "tag": "Story"})"}, {"xml.tag", R"({"ids": [25]})"}},
       "null",
       [&](Sample& s) { EXPECT_EQ(item(s, 25).extras->xml_tag, ""); }},
      {{{"xml.tagText", R"({"tag": "Em"})"}, {"xml.tagText", "{}"}},
       "null",
       [&](Sample& s) { EXPECT_EQ(*selected_attrs(s).find("chars")->find("xmlTag")->as_string(), ""); }},
      {{{"type.align", R"({"align": "center"})"}, {"type.align", "{}"}},
       "null",
       [&](Sample& s) { EXPECT_EQ(*selected_attrs(s).find("para")->find("align")->as_string(), "left"); }},
      {{{"type.ruby", R"({"text": "ぐりっど"})"}, {"type.ruby", "{}"}},
       "null",
       [&](Sample& s) { EXPECT_EQ(*selected_attrs(s).find("chars")->find("ruby")->as_string(), ""); }},
      {{{"find.change", R"({"find": "Grids"})"}},
       R"({"count":1})",
       [&](Sample& s) {
         EXPECT_EQ(doc::story_by_id(*s.slot().document, StoryId{26})->text.find("Grids"), std::string::npos);
       }},
      {{{"text.select", R"({"story": 26, "anchor": 3, "focus": 3})"},
        {"footnote.insert", R"({"text": "A note."})"},
        {"footnote.setText", R"({"story": 26, "id": 1})"}},
       "null",
       [&](Sample& s) {
         const json::Value notes = query(s, "footnote.list", R"({"story": 26})");
         ASSERT_EQ(notes.as_array()->size(), 1u);
         EXPECT_EQ(*notes.as_array()->front().find("text")->as_string(), "");
       }},
      {{{"layout.pages.duplicateSpread", "{}"}},
       R"({"page":1})",
       [&](Sample& s) {
         Sample before;
         const doc::Document& was = *before.slot().document;
         EXPECT_EQ(doc::total_pages(*s.slot().document), doc::total_pages(was) + was.spreads[0]->pages.size());
       }},
      {{{"layout.spreadShuffle", R"({"allow": false})"}},
       "null",
       [&](Sample& s) { EXPECT_FALSE(s.slot().document->spreads[0]->allow_shuffle); }},
      {{{"file.new", "{}"}, {"file.activate", "{}"}}, "null", [&](Sample& s) { EXPECT_EQ(s.engine.active, 0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steps.back().first) + " " + std::string(c.steps.back().second));
    Sample s;
    for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) s.run_ok(c.steps[i].first, c.steps[i].second);
    auto r = engine::execute_command(s.engine, c.steps.back().first, json::parse(c.steps.back().second).value());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(json::to_compact(*r).value_or(""), c.answer);
    c.check(s);
  }
}

// A state renamed without a name gets the empty one; Save As without a
// path saves to the document's own file, and is refused by name when it
// has none.
TEST(RequiredParams, LeftOutNamesAndPathsOfTheirOwn) {
  Sample s;
  auto a = engine::execute_command(s.engine, "frame.create", json::parse(R"({"rect": [10, 10, 50, 50]})").value());
  auto b = engine::execute_command(s.engine, "frame.create", json::parse(R"({"rect": [60, 10, 90, 50]})").value());
  ASSERT_TRUE(a && b);
  const std::string ids = fmt::format(R"({{"ids": [{}, {}]}})", *a->find("id")->get_u64(), *b->find("id")->get_u64());
  auto states = engine::execute_command(s.engine, "states.create", json::parse(ids).value());
  ASSERT_TRUE(states) << states.error().display();
  const std::uint64_t group = *states->find("id")->get_u64();
  s.run_ok("states.rename", fmt::format(R"({{"id": {}, "index": 0}})", group));
  EXPECT_EQ(doc::item_by_id(*s.slot().document, ItemId{group}).value()->extras->states.front(), "");

  auto unsaved = engine::execute_command(s.engine, "file.saveAs", json::Value::empty_object());
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().display(), "invalid parameters for `file.save`: missing `path` (document has never been saved)");
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qw-save-as-" + std::to_string(::getpid()) + ".quirewright");
  s.run_ok("file.saveAs", fmt::format(R"({{"path": "{}"}})", file.string()));
  s.run_ok("object.label", R"({"ids": [25], "label": "again"})");
  ASSERT_TRUE(s.slot().modified());
  s.run_ok("file.saveAs", "{}");
  EXPECT_FALSE(s.slot().modified());
  EXPECT_EQ(s.slot().path.value_or(""), file.string());
  std::filesystem::remove(file);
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
