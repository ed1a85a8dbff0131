// A record given inside a command's parameters (a tab stop, a rule, the
// footnotes' rule, a preference group) is read as strictly as the
// parameters themselves: a member it does not have, or one of the wrong
// type, is refused by name with the document unchanged.
#include <gtest/gtest.h>

#include <string>

#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

// Each test drives commands by id through a fresh engine, giving their parameters as JSON text.
// The refusal table pins the whole error text and checks that the active slot still points at the
// same document object. The second test sends correctly spelt members and expects success, so the
// pair shows that it is the spelling or type that gets refused, not the record itself.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a function without a
// result. If the setup fails, the engine is still returned and the failure is recorded.
engine::Engine sample_with_text_selected() {
  engine::Engine engine = make_engine();
  EXPECT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
  EXPECT_TRUE(engine::execute_command(engine, "text.select", parse(R"({"story": 26, "anchor": 0, "focus": 5})")));
  return engine;
}

TEST(NestedKeys, AnUnknownOrWrongTypedMemberOfARecordIsRefusedByName) {
  struct Case {
    const char* id;
    const char* params;
    const char* error;
  };
  // Tabs are sent both directly and inside `attrs`, and either way the error names `tabs`. The
  // `startat` row is misspelt at the top level of the command, not inside a record.
  const Case cases[] = {
      {"type.para", R"({"tabs": [{"position": 250, "alignment": "right", "leader": "."}]})",
       "invalid parameters for `type.para`: tabs: unknown field `alignment`, expected one of `position`, `align`, "
       "`leader`, `alignOn`"},
      {"type.para", R"({"attrs": {"tabs": [{"position": "250"}]}})",
       "invalid parameters for `type.para`: tabs: invalid type: string \"250\", expected f64"},
      {"type.para", R"({"ruleAbove": {"on": true, "wieght": 2}})",
       "invalid parameters for `type.para`: ruleAbove: unknown rule field `wieght`"},
      {"footnote.options", R"({"rule": {"wieght": 1}})",
       "invalid parameters for `footnote.options`: `rule`: unknown field `wieght`, expected one of `on`, `weight`, "
       "`color`, `tint`, `width`, `offset`, `leftIndent`"},
      {"footnote.options", R"({"startat": 3})", "invalid parameters for `footnote.options`: unknown option startat"},
      {"document.preferences", R"({"baselineGrid": {"incremnt": 12}})",
       "invalid parameters for `document.preferences`: unknown preference baselineGrid.incremnt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    engine::Engine engine = sample_with_text_selected();
    const engine::DocumentRef before = engine::active_slot(engine)->document;
    auto r = engine::execute_command(engine, c.id, parse(c.params));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    // Compares pointers, so even an equal copy put in the slot by a refused command would fail.
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
  }
}

TEST(NestedKeys, TheRecordsSpeltAsTheDescriptionsGiveThemAreApplied) {
  engine::Engine engine = sample_with_text_selected();
  ASSERT_TRUE(engine::execute_command(engine, "type.para",
                                      parse(R"({"tabs": [{"position": 250, "align": "right", "leader": "."}]})")));
  auto attrs = engine::execute_command(engine, "type.selectionAttrs", json::Value::empty_object());
  ASSERT_TRUE(attrs);
  // The whole array is compared, so a lost, renamed or added member of the tab stop fails, not
  // just a wrong position.
  EXPECT_EQ((*attrs)["para"]["tabs"], parse(R"([{"position": 250.0, "align": "right", "leader": "."}])"))
      << json::to_compact(*attrs).value_or("");
  // For this command and the next, only acceptance is checked; the stored values are not read
  // back.
  ASSERT_TRUE(engine::execute_command(engine, "footnote.options", parse(R"({"rule": {"weight": 2}})")));
  ASSERT_TRUE(engine::execute_command(engine, "document.preferences", parse(R"({"baselineGrid": {"increment": 14}})")));
}

}  // namespace
}  // namespace qw::commands
