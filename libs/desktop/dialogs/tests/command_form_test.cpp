// The form built from a command's declaration: the fields its parameters
// make and what the form sends.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/command_form.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop::testing {
namespace {

using T = engine::DeclaredType;

CommandFormField typed_as(std::string key, FormEditor editor, std::string unit = {}) {
  CommandFormField f;
  f.key = std::move(key);
  f.optional = true;
  f.editor = editor;
  f.unit = std::move(unit);
  f.length = f.unit == "pt";
  return f;
}

// Each declared parameter makes one field, its editor, hint and default
// read from the declaration alone.
TEST(CommandForm, AFieldIsWhatItsDeclarationSays) {
  static constexpr std::string_view kWords[] = {"left", "right"};
  static constexpr std::string_view kSizes[] = {"auto", "fixed"};
  static constexpr engine::ParamDecl kMembers[] = {{.name = "on", .type = T::kBool}};
  struct Case {
    engine::ParamDecl decl;
    FormEditor editor;
    std::string hint;
    bool default_on = false;
    std::vector<std::string> choices = {};
  };
  const Case cases[] = {
      {{.name = "on", .type = T::kBool, .fallback = "true"}, FormEditor::boolean, "", true},
      {{.name = "on", .type = T::kBool}, FormEditor::boolean, ""},
      {{.name = "count", .type = T::kInteger, .minimum = 1, .fallback = "1"}, FormEditor::number, "default 1"},
      {{.name = "n", .type = T::kInteger}, FormEditor::number, "a whole number"},
      {{.name = "n", .type = T::kNumber}, FormEditor::number, "a number"},
      {{.name = "size", .type = T::kNumber, .unit = "pt", .fallback = "12"}, FormEditor::number, "in points; default 12"},
      {{.name = "angle", .type = T::kNumber, .unit = "\u00b0"}, FormEditor::number, "in degrees"},
      {{.name = "page", .type = T::kInteger, .minimum = 1, .hint = "a page number; starts a section there"},
       FormEditor::number, "a page number; starts a section there"},
      {{.name = "target", .type = T::kString, .fallback = "\"fill\""}, FormEditor::text, "default fill"},
      {{.name = "align", .type = T::kString, .values = kWords}, FormEditor::choice, "", false, {"left", "right"}},
      // An enumeration read in several forms is still a choice of its words.
      {{.name = "align", .type = T::kAny, .values = kWords}, FormEditor::choice, "", false, {"left", "right"}},
      {{.name = "pages", .type = T::kArray, .element = T::kInteger}, FormEditor::list, ""},
      // A value read in several forms: a number in range or one per side,
      // a colour, a switch, a record, or a value suggested beside others.
      {{.name = "inset", .type = T::kAny, .minimum = 0, .unit = "pt"}, FormEditor::number_or_list, "in points"},
      {{.name = "color", .type = T::kAny, .entry = engine::Entry::kColour}, FormEditor::colour,
       "#ff8800, or C, M, Y, K (0\u2013100), or R, G, B (0\u2013255)"},
      {{.name = "marks", .type = T::kAny, .entry = engine::Entry::kFlag}, FormEditor::boolean, ""},
      {{.name = "spread", .type = T::kAny}, FormEditor::text, ""},
      {{.name = "width", .type = T::kAny, .minimum = 0, .unit = "pt", .suggested = kSizes}, FormEditor::suggested,
       "in points", false, {"auto", "fixed"}},
      {{.name = "rule", .type = T::kObject, .members = kMembers}, FormEditor::text, ""},
  };
  for (const Case& c : cases) {
    const CommandFormField f = command_form_field(c.decl);
    const std::string where = std::string(c.decl.name) + " " + c.hint;
    EXPECT_EQ(f.key, c.decl.name) << where;
    EXPECT_EQ(f.editor, c.editor) << where;
    EXPECT_EQ(f.hint, c.hint) << where;
    EXPECT_EQ(f.is_bool, c.editor == FormEditor::boolean) << where;
    EXPECT_EQ(f.default_on, c.default_on) << where;
    EXPECT_EQ(f.choices, c.choices) << where;
    EXPECT_EQ(f.optional, !c.decl.required) << where;
  }
  // The records a name names: a parent page is one of them, not a key.
  const CommandFormField parent =
      command_form_field({.name = "parent", .type = T::kString, .lookup = engine::Lookup::kParentPage});
  EXPECT_EQ(parent.editor, FormEditor::lookup);
  EXPECT_EQ(parent.lookup, engine::Lookup::kParentPage);
  const CommandFormField named = command_form_field({.name = "master", .type = T::kString, .required = true,
                                                     .lookup = engine::Lookup::kParentPage});
  EXPECT_EQ(named.editor, FormEditor::lookup);
  EXPECT_FALSE(named.optional);
  // Whatever the command or the member is called, a size of type stays in
  // points where a length in points follows the rulers, and a field
  // declared to start at the selection's page does.
  EXPECT_TRUE(command_form_field({.name = "size", .type = T::kNumber, .unit = "pt"}).length);
  EXPECT_FALSE(command_form_field({.name = "width", .type = T::kNumber, .unit = "pt", .type_size = true}).length);
  EXPECT_EQ(command_form_field({.name = "page", .type = T::kInteger}).start, engine::FormStart::kEmpty);
  EXPECT_EQ(command_form_field({.name = "at", .type = T::kInteger, .form_start = engine::FormStart::kSelectionPage})
                .start,
            engine::FormStart::kSelectionPage);
}

// A hint is shown in the interface's language whole where the catalogue
// has it, else by its parts, a default with its value: the parts a
// declaration's unit and default make, or those its own hint writes.
TEST(CommandForm, AHintIsTranslatedWholeOrByItsParts) {
  struct Case {
    std::string_view language;
    engine::ParamDecl decl;
    std::string_view shown;
  };
  const engine::ParamDecl points_9{.name = "size", .type = T::kNumber, .unit = "pt", .fallback = "9"};
  const Case cases[] = {
      {"en", points_9, "in points; default 9"},
      {"de", {.name = "page", .type = T::kInteger, .hint = "a page number; starts a section there"},
       "eine Seitenzahl; dort beginnt ein Abschnitt"},
      {"de", {.name = "size", .type = T::kNumber, .unit = "pt", .fallback = "12"}, "in Punkt; Standard 12"},
      {"de", points_9, "in Punkt; Standard 9"},
      {"fr", points_9, "en points; 9 par d\u00e9faut"},
      {"de", {.name = "n", .type = T::kInteger}, "eine ganze Zahl"},
      // A default named in words is a part of its own.
      {"de",
       {.name = "at", .type = T::kInteger,
        .hint = "a position, counted from 0; default: the object at the insertion point"},
       "eine Position, ab 0 gez\u00e4hlt; Standard: das Objekt an der Einf\u00fcgemarke"},
      {"de", {.name = "name", .type = T::kString}, ""},
  };
  for (const Case& c : cases) {
    const CommandFormField field = command_form_field(c.decl);
    EXPECT_EQ(shown_command_form_hint(c.language, field), c.shown) << c.language << ": " << field.hint;
  }
}

// A list field takes its items typed without the brackets too; a number
// alone is a list of one.
TEST(CommandForm, AListFieldTakesItsItemsWithOrWithoutBrackets) {
  const std::vector<CommandFormField> fields = {typed_as("rect", FormEditor::list), typed_as("pages", FormEditor::list),
                                                typed_as("name", FormEditor::text)};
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
// for each side, a suggested value as it is or a length in any unit;
// other texts are sent as they read.
TEST(CommandForm, AColourAnOffsetAndASuggestedValueAreReadAsTyped) {
  const std::vector<CommandFormField> fields = {typed_as("color", FormEditor::colour),
                                                typed_as("offset", FormEditor::number_or_list),
                                                typed_as("width", FormEditor::suggested, "pt")};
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
      {R"({"width": "auto"})", R"({"width": "auto"})"},
      {R"({"width": "12"})", R"({"width": 12.0})"},
      {R"({"width": "1in"})", R"({"width": 72.0})"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_command_form_params(fields, parse(c.values)), parse(c.sent)) << c.values;
}

TEST(CommandForm, TextsAreSentAsTheJsonTheyRead) {
  std::vector<CommandFormField> fields;
  for (std::string_view key : {"n", "b", "list", "nil", "word", "blank", "quoted", "c", "on"})
    fields.push_back(typed_as(std::string(key), FormEditor::text));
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

// The form of a command that acts on the selection (Corner Options, Object
// Export Options) shows no row for the ids that stand in its place: OK acts
// on the selected frame. Ids given from outside are still sent.
TEST(CommandForm, AFormOnTheSelectionShowsNoRowForIds) {
  AppState state = dialog_state(1);
  json::Value made =
      engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [10, 10, 90, 90]})")).value();
  const std::uint64_t frame = made["id"].get_u64().value_or(0);
  engine::active_slot(state.engine)->selection.items = {frame};
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:object.cornerOptions", json::Value::empty_object());
  d.frames();
  for (std::string_view raw : {"dialog_ids", "dialog_id"})
    EXPECT_FALSE(find_widget_rect(window->widget_store(), raw)) << raw;
  (void)d.rect("dialog_size");
  d.retype("dialog_size", "0p9");
  d.click("dialog_ok");
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back(), std::pair(std::string("object.cornerOptions"), parse(R"({"size": 9.0})")));
  const std::vector<CommandFormField> fields =
      command_form_fields(*state.engine.table().find("object.cornerOptions"));
  EXPECT_SAME_JSON(build_command_form_params(fields, parse(R"({"ids": "[1, 2]"})")), parse(R"({"ids": [1, 2]})"));
}

// A length field shows and takes the document's units: its hint names them
// or gives the default in them, a number typed alone is in them, a unit
// typed is read as it says, and the command gets points. A math
// expression's size is of type, in points whatever the rulers measure.
TEST(CommandForm, ALengthIsShownAndTakenInTheDocumentsUnits) {
  AppState state = dialog_state(1);
  ASSERT_TRUE(engine::execute_command(state.engine, "document.preferences",
                                      parse(R"({"horizontalUnits": "millimeters", "verticalUnits": "picas"})")));
  const FormUnits units{geom::Unit::kMillimeters, geom::Unit::kPicas};
  struct Shown {
    std::string_view command, key, language, hint;
  };
  for (const Shown& c : {Shown{"object.cornerOptions", "size", "en", "default 4.233 mm"},
                         Shown{"layout.createAlternate", "width", "en", "Millimeters"},
                         Shown{"layout.createAlternate", "width", "de", "Millimeter"},
                         Shown{"layout.createAlternate", "height", "en", "Picas"},
                         Shown{"anchored.options", "yOffset", "en", "Picas"},
                         Shown{"math.insert", "x", "en", "Millimeters"}}) {
    const std::vector<CommandFormField> fields = command_form_fields(*state.engine.table().find(c.command));
    const auto field = std::ranges::find(fields, c.key, &CommandFormField::key);
    ASSERT_NE(field, fields.end()) << c.command << " " << c.key;
    EXPECT_TRUE(field->length) << c.command << " " << c.key;
    EXPECT_EQ(shown_length_hint(c.language, *field, form_field_unit(*field, units)), c.hint)
        << c.command << " " << c.key << " " << c.language;
  }
  const std::vector<CommandFormField> math = command_form_fields(*state.engine.table().find("math.insert"));
  EXPECT_FALSE(std::ranges::find(math, "size", &CommandFormField::key)->length);

  struct Typed {
    std::string_view command, values, sent;
  };
  for (const Typed& c : {
           Typed{"object.cornerOptions", R"({"size": "3"})", R"({"size": 8.503937007874017})"},
           Typed{"object.cornerOptions", R"({"size": " 1p6 "})", R"({"size": 18.0})"},
           Typed{"object.cornerOptions", R"({"size": "12pt"})", R"({"size": 12.0})"},
           Typed{"object.cornerOptions", R"({"size": 9})", R"({"size": 9})"},  // from outside: points
           Typed{"object.cornerOptions", R"({"size": "big"})", R"({"size": "big"})"},  // the command refuses it
           Typed{"layout.createAlternate", R"({"width": "100", "height": "50"})", R"({"width": 283.46456692913387, "height": 600.0})"},
           Typed{"math.insert", R"({"size": "12", "x": "3"})", R"({"size": 12, "x": 8.503937007874017})"},
       }) {
    const std::vector<CommandFormField> fields = command_form_fields(*state.engine.table().find(c.command));
    EXPECT_SAME_JSON(build_command_form_params(fields, parse(c.values), units), parse(c.sent))
        << c.command << " " << c.values;
  }

  // Drawn, and OK by a click: 3 mm of corner on the selected frame.
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  json::Value made =
      engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [10, 10, 90, 90]})")).value();
  engine::active_slot(state.engine)->selection.items = {made["id"].get_u64().value_or(0)};
  open_dialog(state, "cmd:object.cornerOptions", json::Value::empty_object());
  d.frames();
  d.retype("dialog_size", "3");
  d.click("dialog_ok");
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back().first, "object.cornerOptions");
  EXPECT_NEAR(command_calls(state).back().second["size"].get_f64().value_or(0), 8.504, 1e-3);
}

// Insert Math Expression shows no raw rows: no Id (the item it would edit
// is the command's to be given from outside), and the spread is a choice
// of the document's spreads by their pages, opened on the spread in view,
// where a text field showed a JSON hint cut at its edge.
TEST(CommandForm, APlaceIsChosenAmongTheDocumentsSpreads) {
  AppState state = dialog_state(5);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:math.insert", json::Value::empty_object());
  d.frames();
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_id"));
  EXPECT_EQ(d.rect("dialog_spread").access.role, uikit::AccessRole::combo_box);
  d.click("dialog_spread");
  d.frames();
  // Each listed by its pages, as the user reads them.
  for (const auto& [entry, pages] : {std::pair{"dialog_spread_0", "1"}, std::pair{"dialog_spread_1", "2\u20133"},
                                     std::pair{"dialog_spread_2", "4\u20135"}})
    EXPECT_EQ(d.rect(entry).label, std::optional<std::string>(pages)) << entry;
  d.click("dialog_spread_1");
  d.retype("dialog_latex", "x^2");
  d.click("dialog_ok");
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back(), std::pair(std::string("math.insert"), parse(R"({"latex": "x^2", "spread": 1})")));
  const doc::Document& document = *engine::active_slot(state.engine)->document;
  ASSERT_EQ(document.spreads[1]->items.size(), 1u);
  EXPECT_EQ(document.spreads[1]->items[0]->name, "Math");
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

// Each field of a form is heard by the label of its row, a required one's
// " *" and all, and labelled by it; its hint, which says what to type,
// describes it, with a number's range. A field with a hint was heard by
// the hint alone ("in points" for both Width and Height), and a choice
// was made with no name.
TEST(CommandForm, EachFieldIsHeardByItsLabelAndDescribedByItsHint) {
  AppState state = dialog_state(2);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:layout.createAlternate", json::Value::empty_object());
  d.frames();
  uikit::AccessTree tree;
  window->frame([&](uikit::Window& w) {
    uikit::keep_texts(w.widget_store(), true);
    show_dialog_window(state, w);
    tree = uikit::build_access_tree(w.widget_store(), "Omvex Rodove", ImVec2(1200, 800));
    EXPECT_EQ(uikit::unnamed_controls(w.widget_store()), std::vector<std::string>{});
  });
  auto node = [&](std::string_view id) {
    auto it = std::ranges::find(tree.nodes, id, &uikit::AccessNode::id);
    EXPECT_NE(it, tree.nodes.end()) << id;
    return it == tree.nodes.end() ? uikit::AccessNode{} : *it;
  };
  struct Case {
    std::string_view field, name, description;
  };
  for (const Case& c : {Case{"dialog_name", "Name", "default Alternate"},
                        Case{"dialog_width", "Width *", "Picas, from 0p1 to 1296p0"},
                        Case{"dialog_height", "Height *", "Picas, from 0p1 to 1296p0"},
                        Case{"dialog_rule", "Rule", ""}}) {
    const uikit::AccessNode field = node(c.field);
    EXPECT_EQ(field.name, c.name) << c.field;
    EXPECT_EQ(field.labelled_by, std::string(c.field) + "_label") << c.field;
    EXPECT_EQ(field.description, c.description) << c.field;
  }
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
            parse(R"({"x": 72.0, "width": 72.0, "loadCursor": true})"));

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

// Insert Pages offers the document's parent pages by prefix, labelled as
// the Pages panel names them, after [None]; the one picked is applied.
// Apply Parent, which must be given one, starts at the first.
TEST(CommandForm, AParentIsChosenAmongTheDocumentsParentPages) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:layout.pages.insert", json::Value::empty_object());
  d.frames();
  d.click("dialog_parent");
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_parent_[None]"));
  d.click("dialog_parent_A");
  EXPECT_EQ(state.dialog->fields["parent"], json::Value("A"));
  EXPECT_EQ(d.rect("dialog_parent").value, std::optional<std::string>("A-Parent"));
  ASSERT_TRUE(commit_dialog(state));
  const doc::Document& document = *engine::active_slot(state.engine)->document;
  ASSERT_EQ(doc::total_pages(document), 2u);
  EXPECT_TRUE(doc::page_at(document, 1)->parent);

  open_dialog(state, "cmd:layout.pages.applyParent", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["parent"], json::Value("A"));
  d.frames();
  d.click("dialog_parent");
  d.click("dialog_parent_[None]");
  EXPECT_EQ(build_command_form_params(command_form_fields(*state.engine.table().find("layout.pages.applyParent")),
                                      state.dialog->fields),
            parse(R"({"parent": "[None]"})"));
}

// A value its declaration suggests is picked from the list beside the
// field, which still takes any other: a width of auto, or a length.
TEST(CommandForm, ASuggestedValueIsPickedOrTypedOver) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "cmd:flex.set", json::Value::empty_object());
  d.frames();
  d.click("dialog_width_suggested");
  d.click("dialog_width_suggested_auto");
  EXPECT_EQ(state.dialog->fields["width"], json::Value("auto"));
  d.retype("dialog_width", "2in");
  EXPECT_EQ(state.dialog->fields["width"], json::Value("2in"));
  const std::vector<CommandFormField> fields = command_form_fields(*state.engine.table().find("flex.set"));
  EXPECT_EQ(build_command_form_params(fields, state.dialog->fields)["width"], json::Value(144.0));
}

}  // namespace
}  // namespace qw::desktop::testing
