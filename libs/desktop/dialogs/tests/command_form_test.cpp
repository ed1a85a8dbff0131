// The form built from a command's parameter description: the fields read
// from the description and what the form sends.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/command_form.hpp"

namespace qw::desktop::testing {
namespace {

CommandFormField field(std::string key, std::string type, bool optional, FormEditor editor = FormEditor::text,
                       std::vector<std::string> choices = {}) {
  CommandFormField f{std::move(key), std::move(choices), std::move(type), optional, false, editor, false};
  return f;
}
CommandFormField text(std::string key, std::string type, bool optional) {
  return field(std::move(key), std::move(type), optional);
}
CommandFormField boolean(std::string key, std::string type, bool optional, bool default_on = false) {
  CommandFormField f = field(std::move(key), std::move(type), optional, FormEditor::boolean);
  f.is_bool = true;
  f.default_on = default_on;
  return f;
}
CommandFormField number(std::string key, std::string type, bool optional) {
  return field(std::move(key), std::move(type), optional, FormEditor::number);
}
CommandFormField choice(std::string key, std::string type, bool optional, std::vector<std::string> choices) {
  return field(std::move(key), std::move(type), optional, FormEditor::choice, std::move(choices));
}

TEST(CommandForm, DescriptionsGiveTheirFieldsInOrder) {
  struct Case {
    std::string_view doc;
    std::vector<CommandFormField> fields;
  };
  const Case cases[] = {
      {"{axis: horizontal|vertical, by?: centers|spacing, spacing?: points, ids?} \u2192 {moved}",
       {choice("axis", "horizontal|vertical", false, {"horizontal", "vertical"}),
        choice("by", "centers|spacing", true, {"centers", "spacing"}), number("spacing", "points", true),
        text("ids", "", true)}},
      {"{on?: bool (default: toggle)}", {boolean("on", "bool (default: toggle)", true)}},
      // A default of true or false is a boolean shown with that default.
      {"{dir: folder to create, idml?: true, pdf?: false, instructions?: text}",
       {text("dir", "folder to create", false), boolean("idml", "true", true, true), boolean("pdf", "false", true),
        text("instructions", "text", true)}},
      {"{replace?: true (regenerate in place; false makes a new frame)}",
       {boolean("replace", "true (regenerate in place; false makes a new frame)", true, true)}},
      {"{page (0-based)}", {number("page", "0-based", false)}},
      {"{id, anchor: {p, in?, out?} (spread coords), subpath?: index (default the last)}",
       {text("id", "", false), text("anchor", "{p, in?, out?} (spread coords)", false),
        number("subpath", "index (default the last)", true)}},
      {"{xRelative?/yRelative?: page|frame, a, a?: x, objectPoint?/refPoint?}", {text("a", "", false)}},
      // Quoted alternatives are values to choose; an empty one makes none.
      {"{format: \"png\"|jpeg, data: | base64}",
       {choice("format", "\"png\"|jpeg", false, {"png", "jpeg"}), text("data", "| base64", false)}},
      {"{flag: true|false}", {boolean("flag", "true|false", false)}},
      // A number that may be null is a number, not a choice of "n" and "null".
      {"{page (1-based; starts a section there), startNumber?: n|null (continue), style?: arabic|upperRoman}",
       {number("page", "1-based; starts a section there", false), number("startNumber", "n|null (continue)", true),
        choice("style", "arabic|upperRoman", true, {"arabic", "upperRoman"})}},
      {"{count?: 1, after?: page index (default: last), parent?: \"A\"|null}",
       {number("count", "1", true), text("after", "page index (default: last)", true),
        field("parent", "\"A\"|null", true, FormEditor::parent)}},
      {"{page?: 1-based page for a new frame, rect?: [x0,y0,x1,y1]}",
       {number("page", "1-based page for a new frame", true), field("rect", "[x0,y0,x1,y1]", true, FormEditor::list)}},
      {"no braces", {}},
      {"{}", {}},
      {"{9lives, ok_1?}", {text("ok_1", "", true)}},
      // A description that can't be read asks for nothing.
      {"{open: [a, b", {field("open", "[a, b", true, FormEditor::list)}},
      // Parameters given one instead of another are each a field.
      {"{pages?: [1-based] | spread? | all?: bool, kind: fade|none, duration?: seconds (1)} \u2014 for PDF",
       {field("pages", "[1-based]", true, FormEditor::list), text("spread", "", true), boolean("all", "bool", true),
        choice("kind", "fade|none", false, {"fade", "none"}), number("duration", "seconds (1)", true)}},
      // A member with an optional alternative may be left out, as the engine
      // reads it ("to?: index | by?: ±n").
      {"{mode: a | b?}", {text("mode", "a", true), text("b", "", true)}},
      // A colour, and a number that may be a list in its place.
      {"{color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b], offset?: number|[t,l,b,r]}",
       {field("color", "\"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b]", false, FormEditor::colour),
        field("offset", "number|[t,l,b,r]", true, FormEditor::number_or_list)}},
      {"{path | json, fit?}", {text("path", "| json", false), text("fit", "", true)}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_command_params_doc(c.doc), c.fields) << c.doc;
}

// A list field takes its items typed without the brackets too; a number
// alone is a list of one.
TEST(CommandForm, AListFieldTakesItsItemsWithOrWithoutBrackets) {
  const std::vector<CommandFormField> fields = parse_command_params_doc("{rect?: [x0,y0,x1,y1], pages?: [1-based], name?}");
  struct Case {
    std::string_view values, sent;
  } cases[] = {
      {R"({"rect": "10, 20, 30, 40"})", R"({"rect": [10, 20, 30, 40]})"},
      {R"({"rect": " 10 20 30 40 "})", R"({"rect": [10, 20, 30, 40]})"},
      // Tabs and no-break spaces, as pasted from a table, part items too.
      {R"({"rect": "\t10\u00a020, 30\u200340\u00a0"})", R"({"rect": [10, 20, 30, 40]})"},
      {R"({"rect": "[10,20,30,40]"})", R"({"rect": [10, 20, 30, 40]})"},
      {R"({"pages": "3"})", R"({"pages": [3]})"},
      {R"({"pages": "2, 4"})", R"({"pages": [2, 4]})"},
      {R"({"pages": "two"})", R"({"pages": "two"})"},
      {R"({"name": "1, 2"})", R"({"name": "1, 2"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_command_form_params(fields, parse(c.values)), parse(c.sent)) << c.values;
}

// A colour is typed as a person types one, an offset as one number or one
// for each side; other texts are sent as they read.
TEST(CommandForm, AColourAndAnOffsetAreReadAsTyped) {
  const std::vector<CommandFormField> fields =
      parse_command_params_doc("{color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b], offset?: number|[t,l,b,r]}");
  struct Case {
    std::string_view values, sent;
  } cases[] = {
      {R"({"color": "#FF8800"})", R"({"color": "#FF8800"})"},
      {R"({"color": "ff8800"})", R"({"color": "#ff8800"})"},
      {R"({"color": "0, 100, 100, 0"})", R"({"color": {"c": 0, "m": 100, "y": 100, "k": 0}})"},
      {R"({"color": "0 100 100 0"})", R"({"color": {"c": 0, "m": 100, "y": 100, "k": 0}})"},
      {R"({"color": "255, 136, 0"})", R"({"color": [255, 136, 0]})"},
      {R"({"color": "red"})", R"({"color": "red"})"},
      {R"({"color": "{\"c\": 10, \"m\": 0, \"y\": 0, \"k\": 0}"})", R"({"color": {"c": 10, "m": 0, "y": 0, "k": 0}})"},
      {R"({"color": "1, 2"})", R"({"color": "1, 2"})"},
      {R"({"offset": "6"})", R"({"offset": 6})"},
      {R"({"offset": "6, 0, 6, 0"})", R"({"offset": [6, 0, 6, 0]})"},
      {R"({"offset": "[1,2,3,4]"})", R"({"offset": [1, 2, 3, 4]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_command_form_params(fields, parse(c.values)), parse(c.sent)) << c.values;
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

TEST(CommandForm, ARealCommandRunsFromItsForm) {
  AppState state = dialog_state(1);
  open_dialog(state, "cmd:layout.pages.insert", parse(R"({"count": "2"})"));
  EXPECT_EQ(dialog_title(state, *state.dialog), "Insert Pages");
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 3u);
}

// OK on a form whose command only asks shows its answer on the status line
// (the form closing was all there was to see); a command that changes the
// document leaves the status line to the command path.
TEST(CommandForm, AQuerysAnswerIsShownWhenItsFormCloses) {
  AppState state = dialog_state(1);
  ASSERT_TRUE(engine::execute_command(state.engine, "frame.create",
                                      parse(R"({"rect": [36, 36, 300, 200], "content": "text",
                                                "text": "The qwzxv and vbnmq words"})")));
  open_dialog(state, "cmd:spelling.check", json::Value::empty_object());
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.last_command_error, "Check Spelling: 2 words are not in the dictionary, the first \u201cqwzxv\u201d");

  EXPECT_EQ(query_answer_text("spelling.check", "Check Spelling\u2026", parse("[]")),
            "Check Spelling: every word is in the dictionary");
  EXPECT_EQ(query_answer_text("spelling.check", "Check Spelling\u2026", parse(R"([{"word": "teh"}])")),
            "Check Spelling: 1 word is not in the dictionary: \u201cteh\u201d");
  EXPECT_EQ(query_answer_text("index.list", "Index Page References", parse(R"([{"page": 1}])")),
            "Index Page References: [{\"page\":1}]");

  state.last_command_error.clear();
  open_dialog(state, "cmd:layout.pages.insert", parse(R"({"count": "1"})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(state.last_command_error, "");
}

// The form of a command whose description gives alternatives shows a row
// for each of them; a choice is labelled in words and sends its value.
TEST(CommandForm, TheTransitionFormShowsEveryParameterAndItsChoicesInWords) {
  AppState state = dialog_state(2);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:page.transition", parse(R"({"kind": "zoomIn"})"));
  d.frames();
  for (std::string_view key : {"pages", "spread", "all", "kind", "duration", "horizontal"}) (void)d.rect("dialog_" + std::string(key));
  EXPECT_EQ(d.rect("dialog_kind").value, std::optional<std::string>("Zoom in"));
  d.retype("dialog_spread", "1");
  d.click("dialog_ok");
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back().first, "page.transition");
  EXPECT_EQ(command_calls(state).back().second, parse(R"({"spread": 1, "kind": "zoomIn"})"));
  EXPECT_FALSE(state.dialog) << json::to_compact(state.dialog->fields).value_or("");
}

// A text field's hint says what to type in a user's words, where it showed
// the description's notation ("n|null (continue)", "1-based").
TEST(CommandForm, HintsAreInAUsersWords) {
  struct Case {
    std::string_view key, type, hint;
  };
  const Case cases[] = {
      {"startNumber", "n|null (continue)", "a number, or empty to continue"},
      {"page", "1-based; starts a section there", "a page number; starts a section there"},
      {"page", "1-based | null", "a page number, or empty"},
      {"spacing", "points", "in points"},
      {"rect", "[x0,y0,x1,y1]", "x0, y0, x1, y1"},
      {"pages", "[1-based]", "page numbers, parted by commas"},
      {"after", "page index (default: last)", "page position, counted from 0; default: last"},
      {"count", "1", "default 1"},
      {"duration", "seconds (1)", "in seconds; default 1"},
      {"subpath", "index (default the last)", "a position, counted from 0; default the last"},
      {"page", "1-based page for a new frame", "page number for a new frame"},
      {"dir", "folder to create", "folder to create"},
      {"anchor", "{p, in?, out?} (spread coords)", "{p, in?, out?}; spread coordinates"},
      {"ids", "", ""},
      {"offset", "number|[t,l,b,r]", "a number or top, left, bottom, right"},
      // The empty text a list offers is no word of the hint.
      {"align", "left|center|right|\"\"", "left or center or right"},
      {"color", "\"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b]|{model: cmyk|rgb|gray, \u2026}(0..1)",
       "#ff8800, or C, M, Y, K (0\u2013100), or R, G, B (0\u2013255)"},
  };
  for (const Case& c : cases) EXPECT_EQ(command_form_hint(c.key, c.type), c.hint) << c.key << ": " << c.type;
}

// Numbering & Section opens on the page of the selection: the page the
// Pages panel selected, else the selected object's page; a page given by
// the opener stays. Check Spelling's form has a row for its optional
// story too, which left empty leaves the selection's.
TEST(CommandForm, NumberingAndSectionTakesThePageOfTheSelection) {
  AppState state = dialog_state(3);
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  slot.selection.page = 2;
  open_dialog(state, "cmd:layout.section", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["page"], json::Value("3"));
  open_dialog(state, "cmd:layout.section", parse(R"({"page": "1"})"));
  EXPECT_EQ(state.dialog->fields["page"], json::Value("1"));
  const json::Value frame = engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [36, 36, 100, 100]})")).value();
  engine::active_slot(state.engine)->selection.page.reset();
  engine::active_slot(state.engine)->selection.items = {frame["id"].get_u64().value_or(0)};
  open_dialog(state, "cmd:layout.section", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["page"], json::Value("1"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);

  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:spelling.check", json::Value::empty_object());
  d.frames();
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_story"));
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_suggestions"));
  EXPECT_EQ(build_command_form_params(command_form_fields(*state.engine.table().find("spelling.check")),
                                      parse(R"({"story": " "})")),
            json::Value::empty_object());
}

// Insert Variable offers the variables the document defines, the first
// chosen, and inserts the one chosen; Define Text Variable's type row is
// called a type, not by the Type menu's word the text row also reads
// ("Texto" in Spanish).
TEST(CommandForm, TheVariableFormsNameTheirRowsAndOfferTheDefinedVariables) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:variables.insert", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["name"], json::Value("Chapter Number"));
  d.frames();
  EXPECT_EQ(d.rect("dialog_name").value, std::optional<std::string>("Chapter Number"));
  d.click("dialog_name");
  d.click("dialog_name_Running Header");
  EXPECT_EQ(state.dialog->fields["name"], json::Value("Running Header"));

  state.ui.language = "es";
  open_dialog(state, "cmd:variables.define", json::Value::empty_object());
  d.frames();
  EXPECT_EQ(d.rect("dialog_type_label").value, std::optional<std::string>("Tipo"));
  EXPECT_EQ(d.rect("dialog_text_label").value, std::optional<std::string>("Texto"));
}

// A command with a declaration has its form built from it: a boolean a
// check box, an enumeration a choice of its declared words, a number a
// field with its range; a comma in a description's note makes no field.
TEST(CommandForm, AFormIsBuiltFromTheCommandsDeclaration) {
  AppState state = dialog_state(3);
  const auto fields = [&](std::string_view id) { return command_form_fields(*state.engine.table().find(id)); };
  const auto find = [](const std::vector<CommandFormField>& list, std::string_view key) -> const CommandFormField* {
    const auto it = std::ranges::find(list, key, &CommandFormField::key);
    return it == list.end() ? nullptr : &*it;
  };
  const std::vector<CommandFormField> section = fields("layout.section");
  ASSERT_TRUE(find(section, "includePrefix"));
  EXPECT_EQ(find(section, "includePrefix")->editor, FormEditor::boolean);
  EXPECT_EQ(find(section, "remove")->editor, FormEditor::boolean);
  EXPECT_EQ(find(section, "style")->editor, FormEditor::choice);
  EXPECT_EQ(find(section, "style")->choices.front(), "arabic");
  ASSERT_TRUE(find(section, "startNumber"));
  EXPECT_EQ(find(section, "startNumber")->editor, FormEditor::number);
  EXPECT_EQ(find(section, "startNumber")->minimum, 1);
  EXPECT_TRUE(find(section, "startNumber")->whole);
  EXPECT_FALSE(find(section, "page")->optional);
  EXPECT_EQ(find(section, "prefix")->editor, FormEditor::text);

  const std::vector<CommandFormField> place = fields("file.place");
  EXPECT_FALSE(find(place, "an"));
  ASSERT_TRUE(find(place, "loadCursor"));
  EXPECT_EQ(find(place, "loadCursor")->editor, FormEditor::boolean);
  EXPECT_EQ(find(place, "pdfCrop")->editor, FormEditor::choice);
  ASSERT_TRUE(find(place, "x"));
  EXPECT_EQ(find(place, "x")->unit, "pt");
  // A length in points may be typed in another unit.
  EXPECT_EQ(build_command_form_params(place, parse(R"({"x": "1in", "width": "72", "loadCursor": true})")),
            parse(R"({"x": 72.0, "width": 72, "loadCursor": true})"));

  // A name declared as a lookup is a choice of the document's records of
  // its kind; a parent given by its index is a number, not a parent's name.
  const std::vector<CommandFormField> insert = fields("variables.insert");
  ASSERT_TRUE(find(insert, "name"));
  EXPECT_EQ(find(insert, "name")->editor, FormEditor::lookup);
  EXPECT_EQ(find(insert, "name")->lookup, engine::Lookup::kVariable);
  const std::vector<CommandFormField> margins = fields("layout.marginsAndColumns");
  ASSERT_TRUE(find(margins, "parent"));
  EXPECT_EQ(find(margins, "parent")->editor, FormEditor::number);

  // Drawn: a check box, a drop-down and a number field of the range.
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:layout.section", json::Value::empty_object());
  d.frames();
  EXPECT_EQ(d.rect("dialog_includePrefix").access.role, uikit::AccessRole::check_box);
  EXPECT_EQ(d.rect("dialog_style").access.role, uikit::AccessRole::combo_box);
  const WidgetRect start = d.rect("dialog_startNumber");
  EXPECT_EQ(start.access.role, uikit::AccessRole::spin_field);
  ASSERT_TRUE(start.access.range);
  EXPECT_EQ(start.access.range->minimum, 1);
}

}  // namespace
}  // namespace qw::desktop::testing
