// The form built from a command's parameter description: the fields read
// from the description and what the form sends.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/command_form.hpp"

namespace qw::desktop::testing {
namespace {

CommandFormField text(std::string key, std::string type, bool optional) {
  return {std::move(key), {}, std::move(type), optional, false};
}

TEST(CommandForm, DescriptionsGiveTheirFieldsInOrder) {
  struct Case {
    std::string_view doc;
    std::vector<CommandFormField> fields;
  };
  const Case cases[] = {
      {"{axis: horizontal|vertical, by?: centers|spacing, spacing?: points, ids?} \u2192 {moved}",
       {{"axis", {"horizontal", "vertical"}, "horizontal|vertical", false, false},
        {"by", {"centers", "spacing"}, "centers|spacing", true, false},
        text("spacing", "points", true),
        text("ids", "", true)}},
      {"{on?: bool (default: toggle)}", {{"on", {}, "bool (default: toggle)", true, true}}},
      {"{dir: folder to create, idml?: true, pdf?: false, instructions?: text}",
       {text("dir", "folder to create", false),
        {"idml", {}, "true", true, true},
        text("pdf", "false", true),
        text("instructions", "text", true)}},
      {"{page (0-based)}", {text("page", "0-based", false)}},
      {"{id, anchor: {p, in?, out?} (spread coords), subpath?: index (default the last)}",
       {text("id", "", false), text("anchor", "{p, in?, out?} (spread coords)", false),
        text("subpath", "index (default the last)", true)}},
      {"{xRelative?/yRelative?: page|frame, a, a?: x, objectPoint?/refPoint?}", {text("a", "", false)}},
      {"{format: \"png\"|jpeg, data: | base64}", {text("format", "\"png\"|jpeg", false), text("data", "| base64", false)}},
      {"{flag: true|false}", {{"flag", {}, "true|false", false, true}}},
      {"no braces", {}},
      {"{}", {}},
      {"{9lives, ok_1?}", {text("ok_1", "", true)}},
      {"{open: [a, b", {text("open", "[a, b", false)}},
      // Parameters given one instead of another are each a field.
      {"{pages?: [1-based] | spread? | all?: bool, kind: fade|none, duration?: seconds (1)} \u2014 for PDF",
       {text("pages", "[1-based]", true),
        text("spread", "", true),
        {"all", {}, "bool", true, true},
        {"kind", {"fade", "none"}, "fade|none", false, false},
        text("duration", "seconds (1)", true)}},
      {"{mode: a | b?}", {text("mode", "a", false), text("b", "", true)}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_command_params_doc(c.doc), c.fields) << c.doc;
}

TEST(CommandForm, TextsAreSentAsTheJsonTheyRead) {
  const std::vector<CommandFormField> fields = parse_command_params_doc("{n, b, list, nil, word, blank, quoted, c, on}");
  const json::Value values = parse(R"({"n": "12", "b": " true ", "list": "[1, 2]", "nil": "null", "word": "abc",
                                       "blank": "   ", "quoted": " \"x\" ", "c": "", "on": false, "status": "e"})");
  EXPECT_EQ(build_command_form_params(fields, values),
            parse(R"({"n": 12, "b": true, "list": [1, 2], "nil": null, "word": "abc", "quoted": "\"x\"",
                      "on": false})"));
  EXPECT_EQ(build_command_form_params(fields, parse("{}")), parse("{}"));
}

TEST(CommandForm, IdentifiersAreAsciiWords) {
  for (std::string_view ok : {"a", "_x", "scaleX", "a1_b"}) EXPECT_TRUE(is_param_identifier(ok)) << ok;
  for (std::string_view bad : {"", "1a", "a-b", "a/b", "\u00e9", "a b"}) EXPECT_FALSE(is_param_identifier(bad)) << bad;
}

TEST(CommandForm, ARealCommandRunsFromItsForm) {
  AppState state = dialog_state(1);
  open_dialog(state, "cmd:layout.pages.insert", parse(R"({"count": "2"})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Insert Pages");
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 3u);
}

// The form of a command whose description gives alternatives shows a row
// for each of them, and a choice reads as the value it stands for.
TEST(CommandForm, TheTransitionFormShowsEveryParameterAndItsChoicesAsWritten) {
  AppState state = dialog_state(2);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:page.transition", parse(R"({"kind": "zoomIn"})"));
  d.frames();
  for (std::string_view key : {"pages", "spread", "all", "kind", "duration", "horizontal"}) (void)d.rect("dialog_" + std::string(key));
  EXPECT_EQ(d.rect("dialog_kind").value, std::optional<std::string>("zoomIn"));
  d.retype("dialog_spread", "1");
  d.click("dialog_ok");
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back().first, "page.transition");
  EXPECT_EQ(command_calls(state).back().second, parse(R"({"spread": 1, "kind": "zoomIn"})"));
  EXPECT_FALSE(state.dialog) << json::to_compact(state.dialog->fields).value_or("");
}

}  // namespace
}  // namespace qw::desktop::testing
