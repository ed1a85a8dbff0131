// An id that names nothing is refused by name, by every command that takes
// one, with the document unchanged; a command that had nothing to do says
// so in its answer instead of counting a change.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "sample_document.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/required_params.hpp"

namespace qw::commands {
namespace {

// The call with every required parameter given (1, where the value does not
// matter to the refusal) and `key` set to `unknown`.
json::Value call_with(const engine::RequiredParameters& required, const std::string& key, json::Value unknown) {
  json::Value params = json::Value::empty_object();
  if (!required.forms.empty())
    for (const engine::RequiredParameter& p : required.forms.front())
      for (const std::string& k : p.alternatives.front()) params.set(k, 1);
  params.set(key, std::move(unknown));
  return params;
}

TEST(UnknownIds, NamedCasesAreRefusedOrSayNothingWasDone) {
  struct Case {
    std::string_view id;
    std::string_view params;
    std::string_view error;  // the display text; empty: succeeds with `answer`
    std::string_view answer;
  };
  const Case cases[] = {
      {"layer.others", R"({"id": 99999, "hide": true})",
       "invalid parameters for `layer.others`: no such layer", ""},
      {"edit.clear", R"({"ids": [999]})", "command `edit.clear` is not available right now: no object with id 999", ""},
      {"edit.clear", R"({"ids": [25, 999]})", "command `edit.clear` is not available right now: no object with id 999",
       ""},
      {"object.fill", R"({"ids": [999], "swatch": "[Black]"})",
       "command `object.fill` is not available right now: no object with id 999", ""},
      {"story.unlink", R"({"story": 26})", "", "null"},
      // Nothing chosen, nothing to reload.
      {"links.update", R"({"story": 999999})", "", R"({"updated": 0})"},
      {"links.update", R"({"asset": 999999})", "", R"({"updated": 0})"},
      {"links.goTo", R"({"story": 999999})", "invalid parameters for `links.goTo`: the graphic isn't placed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample s;
    const engine::DocumentRef before = s.slot().document;
    const std::size_t undo = s.slot().undo_list.size();
    auto r = s.run(c.id, c.params);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*r, json::parse(c.answer).value());
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.error);
    }
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo_list.size(), undo);
  }
}

// Every command that takes object ids refuses one that names no object,
// before it does anything.
TEST(UnknownIds, ObjectIdsAreRefusedByEveryCommandThatTakesThem) {
  Sample s;
  const engine::DocumentRef before = s.slot().document;
  const engine::CommandTable& table = get_command_table();
  std::size_t commands = 0;
  for (const engine::CommandDescriptor& row : table.rows()) {
    std::optional<std::vector<std::string>> keys = engine::described_parameter_keys(row.params);
    if (!keys || std::ranges::find(*keys, "ids") == keys->end() || row.params.find("layer ids") != std::string::npos)
      continue;
    ++commands;
    const json::Value call =
        call_with(engine::described_required_parameters(row.params, row.defaulted), "ids",
                  json::Value::array({999999}));
    SCOPED_TRACE(std::string(row.id) + " " + json::to_compact(call).value());
    auto r = engine::execute_command(s.engine, row.id, call);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().display().find("no object with id 999999"), std::string::npos) << r.error().display();
    EXPECT_EQ(s.slot().document.get(), before.get());
  }
  EXPECT_GT(commands, 50u);
}

// Each command given an unknown story, frame, layer, style, page or swatch
// (and 1 for what else it needs) fails, or changes nothing.
TEST(UnknownIds, OtherRecordsThatNameNothingChangeNothing) {
  struct Unknown {
    std::string_view key;
    json::Value value;
  };
  const Unknown unknowns[] = {
      {"story", json::Value(999999)},      {"frame", json::Value(999999)},
      {"id", json::Value(999999)},         {"layer", json::Value(999999)},
      {"page", json::Value(9999)},         {"pages", json::Value::array({9999})},
      {"swatch", json::Value("No Such")},  {"style", json::Value("No Such")},
      {"index", json::Value(9999)},
  };
  std::vector<std::string> succeeded;
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    std::optional<std::vector<std::string>> keys = engine::described_parameter_keys(row.params);
    if (!keys) continue;
    for (const Unknown& u : unknowns) {
      if (std::ranges::find(*keys, u.key) == keys->end()) continue;
      Sample s;
      const engine::DocumentRef before = s.slot().document;
      json::Value call =
          call_with(engine::described_required_parameters(row.params, row.defaulted), std::string(u.key), u.value);
      // A button's page is read for a page action only (left out, the
      // action goes to the next page).
      if (row.id == "button.set" && u.key == "page") call.set("action", "page");
      auto r = engine::execute_command(s.engine, row.id, call);
      if (r && s.slot().document.get() != before.get())
        succeeded.push_back(std::string(row.id) + " " + json::to_compact(call).value());
    }
  }
  EXPECT_EQ(succeeded, std::vector<std::string>());
}

// Each command that takes a story, frame, object, layer, graphic or table
// id, or a swatch, style, tag, parent, list or variable name, given one that
// names nothing (and workable values for what else it needs), is refused
// with the document and its undo list as they were (in the words the
// command has for it: "no such story", "no object with id 999999"), or uses
// the name for something it makes.
TEST(UnknownIds, NamesAndIdsThatNameNothingAreRefusedByName) {
  struct Unknown {
    std::string_view key;
    json::Value value;
    std::string_view shown;
  };
  const Unknown unknowns[] = {
      {"story", json::Value(999999), "999999"},       {"frame", json::Value(999999), "999999"},
      {"id", json::Value(999999), "999999"},          {"layer", json::Value(999999), "999999"},
      {"asset", json::Value(999999), "999999"},       {"table", json::Value(999999), "999999"},
      {"stories", json::Value::array({999999}), "999999"},
      {"name", json::Value("NoSuchName"), "NoSuchName"},      {"style", json::Value("NoSuchName"), "NoSuchName"},
      {"swatch", json::Value("NoSuchName"), "NoSuchName"},    {"tag", json::Value("NoSuchName"), "NoSuchName"},
      {"parent", json::Value("NoSuchName"), "NoSuchName"},    {"format", json::Value("NoSuchName"), "NoSuchName"},
      {"condition", json::Value("NoSuchName"), "NoSuchName"}, {"variable", json::Value("NoSuchName"), "NoSuchName"},
      {"list", json::Value("NoSuchName"), "NoSuchName"},
      {"styles", json::Value::array({"NoSuchName"}), "NoSuchName"},
      {"names", json::Value::array({"NoSuchName"}), "NoSuchName"},
  };
  // Workable values for the other parameters a call needs, so that the
  // refusal, if any, is of the value tried.
  const std::pair<std::string_view, json::Value> workable[] = {
      {"text", json::Value("x")},
      {"point", json::Value::array({100, 100})},
      {"at", json::Value::array({100, 100})},
      {"rect", json::Value::array({0, 0, 100, 100})},
      {"find", json::Value("x")},
      {"change", json::Value("y")},
      {"story", json::Value(26)},
      {"frame", json::Value(25)},
      {"id", json::Value(25)},
      {"name", json::Value("Fresh")},
      {"style", json::Value("[Basic Paragraph]")},
      {"to", json::Value("Fresh")},
      {"path", json::Value("/nonexistent/x.png")},
      {"kind", json::Value("paragraph")},
      {"color", json::Value("#ff0000")},
      {"definition", json::Value("Page <pageNum/>")},
      {"field", json::Value("a")},
      {"latex", json::Value("x")},
      {"points", json::Value::array({json::Value::array({1, 1})})},
  };
  // Names that are no lookup: the file name of data given as bytes, and a
  // text variable's style and date format, read only by the types that use
  // them; the frame where a text drag ended.
  const std::string_view not_lookups[] = {"data.fields name", "variables.define style", "variables.define format",
                                          "text.release frame"};
  // Updating the links of a story or graphic that isn't there updates none.
  const std::string_view passed_over[] = {"links.update story", "links.update asset"};
  std::vector<std::string> faults;
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    std::optional<std::vector<std::string>> keys = engine::described_parameter_keys(row.params);
    if (!keys) continue;
    for (const Unknown& u : unknowns) {
      if (std::ranges::find(*keys, u.key) == keys->end()) continue;
      const std::string what = std::string(row.id) + " " + std::string(u.key);
      if (std::ranges::find(not_lookups, what) != std::end(not_lookups)) continue;
      Sample s;
      const engine::DocumentRef before = s.slot().document;
      const std::size_t undo = s.slot().undo_list.size();
      json::Value call =
          call_with(engine::described_required_parameters(row.params, row.defaulted), std::string(u.key), u.value);
      for (const auto& [key, value] : workable)
        if (key != u.key && call.find(key)) call.set(std::string(key), value);
      auto r = engine::execute_command(s.engine, row.id, call);
      const std::string shown = std::string(row.id) + " " + json::to_compact(call).value();
      if (!r) {
        const std::string text = r.error().display();
        if (s.slot().document.get() != before.get() || s.slot().undo_list.size() != undo)
          faults.push_back(shown + ": refused but changed the document");
      } else if (std::ranges::find(passed_over, what) != std::end(passed_over)) {
        if (s.slot().document.get() != before.get() || s.slot().undo_list.size() != undo)
          faults.push_back(shown + ": passed over but changed the document");
      } else if (s.slot().document.get() == before.get() ||
                 doc::document_to_json_pretty(*s.slot().document).value().find(u.shown) == std::string::npos) {
        faults.push_back(shown + ": succeeded with " + json::to_compact(*r).value().substr(0, 80));
      }
    }
  }
  EXPECT_EQ(faults, std::vector<std::string>());
}

}  // namespace
}  // namespace qw::commands
