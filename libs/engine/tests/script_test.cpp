/*
 * Exercises scripts at three levels: parsing text into steps, replacing references to earlier
 * results, and running the steps on an engine. The parser and the resolver are called directly
 * with literal input. The running cases use a small command table in which one command succeeds
 * and one refuses, so a script can be made to fail at a chosen step. They hold the runner to
 * treating a script as a single edit, kept or dropped as a whole.
 */
#include <gtest/gtest.h>

#include "doc_fixture.hpp"
#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

TEST(Script, ParserErrorTable) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"[1, {\"command\": \"a\"}]", "step 0: missing `command`"},
      {"[{\"command\": \"a\"}, 5]", "step 1: missing `command`"},
      {"[{\"command\": \"\"}]", "step 0: missing `command`"},
      {"[{\"command\": \"a\", \"params\": []}]", "step 0: `params` must be an object"},
      {"[{\"command\": \"a\"}", "script: EOF while parsing a list at line 1 column 17"},
      {"# comment\ndoc.rename {}\n\n{\"params\": {}}", "line 4: missing `command`"},
      {"\n\n  {\"command\": 3}", "line 1: missing `command`"},
      {"a {} x", "line 1: trailing characters at line 1 column 4"},
      {"{\n\"command\": \"a\"}", "line 1: EOF while parsing an object at line 1 column 1"},
      {"a\n{\"command\": \"b\", \"params\": 5}", "line 2: `params` must be an object"},
  };
  for (const auto& c : cases) {
    auto r = parse_script_steps(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(Script, LineForms) {
  // Both byte order marks have to go before the first line is read, or its # would not be seen and
  // the comment would become a step. Parameters may follow a space or an equals sign, and in this
  // form they needn't be an object: 5 and [1] are kept as they are.
  auto s = parse_script_steps("\xEF\xBB\xBF\xEF\xBB\xBF# c\r\na.b\r\nc.d=\r\ne.f =\r\n// x\r\ng.h = {\"x\": 1}\r\ni.j 5\r\n=[1]");
  ASSERT_TRUE(s) << s.error();
  ASSERT_EQ(s->size(), 6u);
  EXPECT_EQ((*s)[0], (ScriptStep{"a.b", json::Value::empty_object()}));
  EXPECT_EQ((*s)[1].params, json::Value::empty_object());
  EXPECT_EQ((*s)[2].params, json::Value::empty_object());
  EXPECT_EQ((*s)[3].params, json::Value::object({{"x", 1}}));
  EXPECT_EQ((*s)[4].params, json::Value(5));
  EXPECT_EQ((*s)[5], (ScriptStep{"", json::Value::array({1})}));

  auto null_params = parse_script_steps("[{\"command\": \"a\", \"params\": null}]");
  ASSERT_TRUE(null_params);
  EXPECT_EQ((*null_params)[0].params, json::Value::empty_object());
  // A step holds nothing else: "parms" for "params" would run the command
  // with its defaults.
  for (std::string_view other : {"[{\"command\": \"a\", \"params\": null, \"other\": 1}]",
                                 "{\"command\": \"a\", \"parms\": {\"count\": 3}}"}) {
    auto refused = parse_script_steps(other);
    ASSERT_FALSE(refused) << other;
    EXPECT_NE(refused.error().find("unknown key `"), std::string::npos) << refused.error();
  }
  for (std::string_view empty : {"", "[]", "  \n# only\n\n// comments\n"}) {
    auto r = parse_script_steps(empty);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
  }
}

TEST(Script, References) {
  std::vector<json::Value> results = {
      json::Value::object({{"id", 12}, {"name", "Box"}, {"ids", json::Value::array({7, 8})}, {"0", "zero"}}),
      json::Value::object({{"story", 3}, {"ratio", 2.5}}),
  };
  struct Case {
    json::Value in;
    json::Value out;
  } cases[] = {
      {"$1.story", 3},
      {"$last", results[1]},
      {"$0.ids.0", 7},
      {"$0.0", "zero"},
      {"Frame ${0.id}", "Frame 12"},
      {"${0.name}", "Box"},
      {"${1}", "{\"ratio\":2.5,\"story\":3}"},
      {"${+1.ratio}", "2.5"},
      {"$$1", "$1"},
      {"$${0.id}", "${0.id}"},
      {"$1-$2", "$1-$2"},
      {"$5 off", "$5 off"},
      {"$1.", "$1."},
      {json::Value::array({"$0.id", json::Value::object({{"k", "$1.story"}})}), json::Value::array({12, json::Value::object({{"k", 3}})})},
  };
  // A bare $ reference must fill the whole string and keeps the JSON type, so $1.story gives the
  // number 3. The ${...} form also works inside text and gives a string, with an object written as
  // compact JSON. A path part is a key in an object and an index in an array. A doubled $ stands
  // for a literal one, and near misses such as "$5 off" pass unchanged.
  for (const auto& c : cases) {
    auto r = resolve_script_references(c.in, results);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, c.out) << *json::to_compact(c.in);
  }

  json::Array long_array;
  for (int i = 0; i < 40; ++i) long_array.emplace_back("\u00E9\u00E9\u00E9");
  std::vector<json::Value> big = {json::Value::object({{"ids", json::Value(long_array)}})};
  struct Error {
    std::string in;
    std::vector<json::Value> results;
    std::string error;
  } errors[] = {
      {"$last", {}, "`$last` before any step"},
      {"${1}", {json::Value(1)}, "`$1`: step 1 hasn't run (only 1 have)"},
      {"${x}", {json::Value(1)}, "bad reference `$x`"},
      {"${ 0}", {json::Value(1)}, "bad reference `$ 0`"},
      {"${0.a}", {json::Value::object({{"b", 1}})}, "`$0.a`: no `a` in {\"b\":1}"},
      {"a ${0", {json::Value(1)}, "unclosed `${` in \"a ${0\""},
  };
  for (const auto& c : errors) {
    auto r = resolve_script_references(json::Value(c.in), c.results);
    ASSERT_FALSE(r) << c.in;
    EXPECT_EQ(r.error(), c.error);
  }
  auto past = resolve_script_references(json::Value("$0.ids.99"), big);
  ASSERT_FALSE(past);
  std::string shown = past.error().substr(past.error().find(" in ") + 4);
  // The 40 strings run far past the 120 bytes a message may show, and the extra 3 is the ellipsis
  // in UTF-8. Since the letters take two bytes, a cut at a fixed byte could split one, so the text
  // is checked for validity too.
  EXPECT_LE(shown.size(), 120u + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
  EXPECT_TRUE(utf8::is_valid(shown));
}

CommandResult rename(Engine& e, const engine::DeclaredView& p) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  doc::Document d = clone_document_snapshot(*(*slot)->document);
  d.title = std::string(p.text("title").value_or("renamed"));
  SelectionState sel = (*slot)->selection;
  sel.items = {42};
  commit_document(e, **slot, std::move(d), sel);
  // Reads the title back from the slot, since d has been moved from. A later step reaches this
  // object as $0.title.
  return json::Value::object({{"title", (*slot)->document->title}});
}

CommandResult refuse(Engine&, const engine::DeclaredView&) { return fail(CommandError::message("nope")); }

const CommandTable& script_table() {
  static const CommandTable table({
      {std::nullopt, "doc.rename", "Rename", {}, "{title}", require_document, rename, true, true},
      {std::nullopt, "doc.refuse", "Refuse", {}, "{}", require_document, refuse, true, true},
      {std::nullopt, "script.run", "Run Script", {}, "{text}", always_available, cmd_script_run, true, true},
  });
  return table;
}

TEST(Script, RunKeepsAllOrNothing) {
  Engine e = create_engine(script_table());
  add_document_slot(e, make_document_slot(doc::new_document({}), {}));
  DocumentSlot& slot = e.slots[0];
  ASSERT_TRUE(execute_command(e, "doc.rename", json::Value::object({{"title", "First"}})));
  // This copy keeps the old document alive, so the pointer comparisons below prove that the very
  // same object came back, not an equal one.
  auto kept_doc = slot.document;
  auto kept_undo = slot.undo_list.size();
  auto kept_gen = slot.generation;
  SelectionState kept_sel = slot.selection;

  auto failed = execute_command(
      e, "script.run", json::Value::object({{"text", "doc.rename {\"title\": \"A\"}\ndoc.rename {\"title\": \"$0.title B\"}\ndoc.refuse"}}));
  ASSERT_FALSE(failed);
  // Steps count from 0, so the refusal in third place is step 2, and the two renames before it
  // have to be taken back.
  EXPECT_EQ(failed.error().display(), "invalid parameters for `script.run`: step 2 (doc.refuse): nope");
  EXPECT_EQ(slot.document.get(), kept_doc.get());
  EXPECT_EQ(slot.selection, kept_sel);
  EXPECT_EQ(slot.undo_list.size(), kept_undo);
  EXPECT_TRUE(slot.redo_list.empty());
  // The generation is not rewound with the document, so comparing generations still shows that
  // something happened.
  EXPECT_GT(slot.generation, kept_gen);

  auto ok = execute_command(e, "script.run",
                            json::Value::object({{"text", "doc.rename {\"title\": \"A\"}\ndoc.rename {\"title\": \"${0.title}B\"}"}}));
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ((*ok)["steps"], json::Value(2));
  EXPECT_EQ((*ok)["results"][1], json::Value::object({{"title", "AB"}}));
  EXPECT_EQ(slot.document->title, "AB");
  // Two renames leave one undo entry. It carries the script's label and the document from before
  // the first step, so one undo covers both.
  ASSERT_EQ(slot.undo_list.size(), kept_undo + 1);
  EXPECT_EQ(slot.undo_list.back().label, "Run Script");
  EXPECT_EQ(slot.undo_list.back().document.get(), kept_doc.get());

  auto empty = execute_command(e, "script.run", json::Value::object({{"text", ""}}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, json::Value::object({{"results", json::Value::empty_array()}, {"steps", 0}}));
  EXPECT_EQ(slot.undo_list.size(), kept_undo + 1);  // nothing changed, no step

  auto missing = execute_command(e, "script.run", json::Value::object({{"script", ""}}));
  EXPECT_EQ(missing.error().display(), "invalid parameters for `script.run`: `text` required");
  auto bad = execute_command(e, "script.run", json::Value::object({{"text", "a\nb\nc {"}}));
  EXPECT_EQ(bad.error().text.substr(0, 8), "line 3: ");
}

TEST(Script, ReportShape) {
  Engine e = create_engine(script_table());
  auto script = parse_script_steps("doc.rename {\"title\": \"x\"}");
  // No slot was added, so require_document turns the step down. Calling the runner directly gives
  // the bare report, without the text that script.run puts in front of a failure.
  ScriptReport report = run_script_steps(e, *script);
  json::Value v = serialize_script_report(report);
  EXPECT_EQ(v, json::Value::object({{"completed", 0},
                                    {"error", "command `doc.rename` is not available right now: no document open"},
                                    {"failedCommand", "doc.rename"},
                                    {"failedIndex", 0},
                                    {"results", json::Value::empty_array()}}));
  EXPECT_EQ(*json::to_compact(v),
            "{\"completed\":0,\"error\":\"command `doc.rename` is not available right now: no document open\",\"failedCommand\":\"doc.rename\",\"failedIndex\":0,"
            "\"results\":[]}");
}

}  // namespace
}  // namespace qw::engine
