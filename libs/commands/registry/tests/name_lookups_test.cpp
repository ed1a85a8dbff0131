// A parameter that names a style, a swatch, a layer, a list, a condition or
// a variable is looked up by one rule before the command runs: a name that
// names nothing is refused by name with nothing changed; the built-in names
// and the empty text (none) are taken. Names a command sets are held to the
// one names rule, and a call's values are read whatever its targets are.
#include <gtest/gtest.h>

#include "qw/commands/registry.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

TEST(NameLookups, ANameThatNamesNothingIsRefusedByName) {
  const CallCase cases[] = {
      {"", "style.cell.create", R"({"name":"Ghost","paragraphStyle":"NoSuch Zq"})",
       "`paragraphStyle`: no paragraph style `NoSuch Zq`"},
      {"", "style.cell.create", R"({"name":"Ghost","stroke":{"weight":1,"color":"Nowhere"}})",
       "`stroke.color`: no swatch `Nowhere`"},
      {"", "style.object.create", R"({"name":"Fz name","fill":"Nope Plum"})", "`fill`: no swatch `Nope Plum`"},
      {"", "style.object.create", R"({"name":"Fz name","paragraphStyle":"NoSuch Zq"})",
       "`paragraphStyle`: no paragraph style `NoSuch Zq`"},
      {"", "style.table.create", R"({"name":"T2","basedOn":"NoSuch Zq"})", "`basedOn`: no table style `NoSuch Zq`"},
      {"", "style.table.create", R"({"name":"T2","header":"NoSuch Zq"})", "`header`: no cell style `NoSuch Zq`"},
      {"", "variables.define", R"({"name":"V","type":"runningHeader","character":true,"style":"NoSuch Zq"})",
       "`style`: no character style `NoSuch Zq`"},
      {"", "variables.define", R"({"name":"V","type":"runningHeader","style":"NoSuch Zq"})",
       "`style`: no paragraph style `NoSuch Zq`"},
      {"", "object.dropShadow", R"({"on":true,"color":"no such swatch","ids":[25]})",
       "`color`: no swatch `no such swatch`"},
      {"", "object.bevel", R"({"on":true,"highlight":"Nope","ids":[25]})", "`highlight`: no swatch `Nope`"},
      {"", "object.stroke", R"({"ids":[25],"swatch":"black"})", "`swatch`: no swatch `black` (did you mean `[Black]`?)"},
      {"", "style.paragraph.create", R"({"name":"P","para":{"ruleAbove":{"on":true,"color":"Nope"}}})",
       "`para.ruleAbove.color`: no swatch `Nope`"},
      {"text.select {\"story\": 26, \"anchor\": 0, \"focus\": 5}", "type.char", R"({"underlineColor":"Nope"})",
       "`underlineColor`: no swatch `Nope`"},
      {"", "style.paragraph.delete", R"({"name":"Nope"})", "no paragraph style `Nope`"},
      {"", "swatch.newColorGroup", R"({"name":"G","swatches":["[Black]","Nope"]})", "`swatches[1]`: no swatch `Nope`"},
      {"", "condition.delete", R"({"name":"Nope"})", "no condition `Nope`"},
      {"", "variables.delete", R"({"name":"Nope"})", "no variable `Nope`"},
      {"", "list.delete", R"({"name":"Nope"})", "no list `Nope`"},
      // The built-in names, and the empty text where it means none.
      {"", "style.cell.create", R"({"name":"Real","paragraphStyle":"[Basic Paragraph]","fill":"[Paper]"})", ""},
      {"", "style.object.create", R"({"name":"O","fill":"[None]","paragraphStyle":"[No Paragraph Style]"})", ""},
      {"", "object.dropShadow", R"({"on":true,"color":"[Black]","ids":[25]})", ""},
      {"", "style.table.create", R"({"name":"T3","basedOn":"[Basic Table]","body":"[None]"})", ""},
      // A paragraph rule takes its text's colour by "Text Color", its own
      // default; a line under text takes it by the empty text, and "Text
      // Color" there names a swatch.
      {"", "style.paragraph.create", R"({"name":"P","para":{"ruleAbove":{"on":true,"color":"Text Color"}}})", ""},
      {"text.select {\"story\": 26, \"anchor\": 0, \"focus\": 5}", "type.para",
       R"({"attrs":{"ruleBelow":{"on":true,"color":"Text Color"}}})", ""},
      {"", "style.paragraph.create", R"({"name":"P","para":{"ruleBelow":{"on":true,"color":"text color"}}})",
       "`para.ruleBelow.color`: no swatch `text color`"},
      {"text.select {\"story\": 26, \"anchor\": 0, \"focus\": 5}", "type.char", R"({"underlineColor":"Text Color"})",
       "`underlineColor`: no swatch `Text Color`"},
  };
  run_call_cases(cases);
}

// A text's language is one the program reads: a name of its list, a tag,
// or no language; any other text, the empty one too, is refused before the
// text or the style changes, wherever a character attribute is set.
TEST(NameLookups, ALanguageIsOneTheProgramReads) {
  constexpr std::string_view kSelected = "text.select {\"story\": 26, \"anchor\": 0, \"focus\": 5}";
  const CallCase cases[] = {
      {kSelected, "type.char", R"({"attrs":{"language":"klingon"}})",
       "`attrs.language`: no language `klingon` (a language: a name such as English: USA"},
      {kSelected, "type.char", R"({"language":"12"})", "`language`: no language `12` ("},
      {kSelected, "type.char", R"({"language":""})", "`language`: no language `` ("},
      {kSelected, "type.char", R"({"attrs":{"language":"Portuguese: Brazilian"}})", ""},
      {kSelected, "type.char", R"({"language":"[No Language]"})", ""},
      {kSelected, "type.char", R"({"language":"de-CH"})", ""},
      {kSelected, "type.char", R"({"language":null})", ""},
      {"", "style.character.create", R"({"name":"Quote","chars":{"language":"klingon"}})",
       "`chars.language`: no language `klingon`"},
      {"", "style.paragraph.create", R"({"name":"Body DE","chars":{"language":"German: 2006 Reform"}})", ""},
      {"", "find.change", R"({"find":"the","change":"the","attrs":{"language":"klingon"}})",
       "`attrs.language`: no language `klingon`"},
  };
  run_call_cases(cases);
}

// Every lookup the table declares names a kind the refusal words.
TEST(NameLookups, TheDeclaredLookupsAreWorded) {
  std::size_t lookups = 0;
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    if (!row.declared) continue;
    for (const engine::DeclaredBound& bound : engine::declared_lookups(*row.declared)) {
      ++lookups;
      EXPECT_NE(engine::lookup_words(bound.decl->lookup), "record") << row.id << " " << bound.path;
    }
  }
  EXPECT_GT(lookups, 50u);
}

// A record inside a call is read as strictly as the call: a key it lacks
// is refused by name (a stroke's type took one without a word).
TEST(NameLookups, ANestedRecordRefusesAKeyItLacks) {
  const CallCase cases[] = {
      {"", "object.stroke", R"({"ids":[25],"weight":3,"type":{"kind":"solid","bogusNested":1}})",
       "unknown key `type.bogusNested`"},
      {"", "object.stroke", R"({"ids":[25],"weight":3,"type":{"kind":"wobbly"}})", "`type`: unknown variant `wobbly`"},
      {"", "object.stroke", R"({"ids":[25],"weight":3,"type":{"kind":"dashed","pattern":[4,2]}})", ""},
      {"", "object.stroke", R"({"ids":[25],"weight":3,"type":["dashed",[4,2]]})", ""},
  };
  run_call_cases(cases);
}

// The options are read, and refused, whatever the targets are: on an
// image frame they were passed over and answered as no change.
TEST(NameLookups, ValuesAreReadBeforeTheTargets) {
  const CallCase cases[] = {
      {"", "object.textFrameOptions", R"({"ids":[20],"columns":"x"})", "columns"},
      {"", "object.textFrameOptions", R"({"ids":[20],"inset":"big"})", "inset"},
      {"", "object.textFrameOptions", R"({"ids":[20],"verticalJustification":"sideways"})", "sideways"},
      {"", "object.textFrameOptions", R"({"ids":[20],"columns":2})", ""},
  };
  run_call_cases(cases);
}

// A name set on an object is held to the rule the create commands hold
// their names to; the empty text still clears it.
TEST(NameLookups, RenamesKeepTheNamesRule) {
  const CallCase cases[] = {
      {"", "object.rename", "{\"id\":25,\"name\":\"a\\u0000b\"}", "`name` must not hold a NUL character"},
      {"", "object.rename", R"({"id":25,"name":"   "})", "`name` must not be only white space"},
      {"", "object.rename", "{\"id\":25,\"name\":\"a\\u202eb\"}", "`name`"},
      {"", "object.rename", "{\"id\":25,\"name\":\"a\\nb\"}", "`name` must not hold a control character"},
      {"", "object.rename", R"({"id":25,"name":"Masthead"})", ""},
      {"", "object.rename", R"({"id":25,"name":""})", ""},
  };
  run_call_cases(cases);
}

// An unknown command is answered with the commands like it.
TEST(NameLookups, AnUnknownCommandSuggestsSimilarOnes) {
  engine::Engine engine = make_engine();
  const engine::CommandResult r = engine::execute_command(engine, "frame.resize", json::Value::empty_object());
  ASSERT_FALSE(r);
  const std::string said = r.error().display();
  EXPECT_TRUE(said.starts_with("unknown command `frame.resize` (similar: ")) << said;
  EXPECT_NE(said.find("frame.create"), std::string::npos) << said;
  EXPECT_EQ(engine::execute_command(engine, "nosuch", json::Value::empty_object()).error().display(),
            "unknown command `nosuch`");
}

}  // namespace
}  // namespace qw::commands
