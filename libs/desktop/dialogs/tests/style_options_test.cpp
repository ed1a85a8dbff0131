// Paragraph and Character Style Options without a window: default names,
// what OK sends and makes, and the values the pages store; then both
// dialogs drawn page by page in an offscreen window and a style made by
// clicks and typing.
#include <algorithm>

#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/char_attr_sections.hpp"
#include "qw/desktop/dialogs/paragraph_rules.hpp"
#include "qw/desktop/dialogs/style_options.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/bidi_layout.hpp"

namespace qw::desktop::testing {
namespace {

TEST(StyleNames, TheLowestFreeNumber) {
  struct Case {
    std::vector<std::string> names;
    std::string_view expected;
  };
  const Case cases[] = {
      {{}, "Paragraph Style 1"},
      {{"Paragraph Style 1", "Paragraph Style 3"}, "Paragraph Style 2"},
      {{"Paragraph Style 1", "Paragraph Style 2"}, "Paragraph Style 3"},
      {{"Paragraph Style 01", "paragraph style 1"}, "Paragraph Style 1"},
  };
  for (const Case& c : cases) {
    doc::Styles styles;
    for (const std::string& n : c.names) styles.paragraph.push_back(doc::ParagraphStyle{.name = n});
    EXPECT_EQ(next_free_style_name(styles, true), c.expected) << c.names.size();
  }
  doc::Styles styles;
  styles.character.push_back(doc::CharacterStyle{.name = "Character Style 1"});
  EXPECT_EQ(next_free_style_name(styles, false), "Character Style 2");
}

TEST(StyleOptionsOpeners, NewAndNamedStyles) {
  AppState state = dialog_state();
  open_new_style_options_dialog(state, true);
  EXPECT_FALSE(state.dialog) << "no document, no dialog";
  state = dialog_state(1);
  open_new_style_options_dialog(state, true);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields, parse(R"({"new": true, "rename": "Paragraph Style 1", "section": "general"})"));
  // The built-in "no style" names are not opened; the open dialog stays.
  open_style_options_dialog(state, true, "[No Paragraph Style]");
  open_style_options_dialog(state, false, "[None]");
  EXPECT_EQ(state.dialog->fields["new"], json::Value(true));
  open_style_options_dialog(state, false, "Emphasis");
  EXPECT_EQ(state.dialog->id, "characterStyleOptions");
  EXPECT_EQ(state.dialog->fields["name"], json::Value("Emphasis"));
}

TEST(StyleOptionsOk, ParagraphParameters) {
  doc::Styles styles;
  styles.paragraph.push_back(doc::ParagraphStyle{.name = "Paragraph Style 1"});
  struct Case {
    std::string_view fields, params;
  };
  const Case cases[] = {
      // A blank name takes the first free one ("Paragraph Style 1" is in
      // use); "no style" as the base is left out.
      {R"({"new": true, "rename": "   ", "basedOn": "[No Paragraph Style]"})",
       R"({"name": "Paragraph Style 2", "para": {}, "chars": {}})"},
      {R"({"new": true, "rename": " Body ", "basedOn": "[Basic Paragraph]", "p.leftIndent": 12, "c.size": 11})",
       R"({"name": "Body", "basedOn": "[Basic Paragraph]", "para": {"leftIndent": 12}, "chars": {"size": 11}})"},
      // Editing: "no style" as the base is null; the own name is no rename,
      // with spaces at its ends neither.
      {R"({"name": "Body", "rename": "Body", "basedOn": "[No Paragraph Style]"})",
       R"({"name": "Body", "basedOn": null, "para": {}, "chars": {}})"},
      {R"({"name": "Body", "rename": "Body "})", R"({"name": "Body", "para": {}, "chars": {}})"},
      {R"({"name": "Body", "rename": " Lead "})", R"({"name": "Body", "rename": "Lead", "para": {}, "chars": {}})"},
      // A rule member joins its attribute's object, unless the attribute
      // holds something else.
      {R"({"name": "B", "p.ruleAbove": {"on": true}, "p.ruleAbove.weight": 2})",
       R"({"name": "B", "para": {"ruleAbove": {"on": true, "weight": 2}}, "chars": {}})"},
      {R"({"name": "B", "p.ruleAbove": 5, "p.ruleAbove.weight": 2})",
       R"({"name": "B", "para": {"ruleAbove": 5}, "chars": {}})"},
      {R"({"name": "B", "p.ruleBelow.on": true, "x.tag": "h1", "status": "old", "p": 1})",
       R"({"name": "B", "para": {"ruleBelow": {"on": true}}, "chars": {}})"},
  };
  for (const Case& c : cases)
    EXPECT_SAME_JSON(paragraph_style_command_params(DialogState{"paragraphStyleOptions", parse(c.fields)}, styles),
                     parse(c.params))
        << c.fields;
}

TEST(StyleOptionsOk, CharacterParameters) {
  doc::Styles styles;
  styles.character.push_back(doc::CharacterStyle{.name = "Character Style 1"});
  struct Case {
    std::string_view fields, params;
  };
  const Case cases[] = {
      // A new style has nothing to unset: nulls are dropped.
      {R"({"new": true, "rename": "", "c.size": null, "c.tracking": 20, "basedOn": "[None]"})",
       R"({"name": "Character Style 2", "chars": {"tracking": 20}})"},
      {R"({"new": true, "rename": "  Em  ", "basedOn": ""})", R"({"name": "Em", "basedOn": "", "chars": {}})"},
      // Editing keeps them, and the base "[None]" is null.
      {R"({"name": "Em", "rename": " Em ", "c.size": null, "basedOn": "[None]", "p.leftIndent": 3})",
       R"({"name": "Em", "basedOn": null, "chars": {"size": null}})"},
      {R"({"name": "Em", "rename": "Strong ", "basedOn": 5})", R"({"name": "Em", "rename": "Strong", "chars": {}})"},
  };
  for (const Case& c : cases)
    EXPECT_SAME_JSON(character_style_command_params(DialogState{"characterStyleOptions", parse(c.fields)}, styles),
                     parse(c.params))
        << c.fields;
}

TEST(StyleOptionsOk, MakesTheStyleAndItsExportTag) {
  AppState state = dialog_state(1);
  open_dialog(state, "paragraphStyleOptions",
              parse(R"({"new": true, "rename": "Body", "basedOn": "[Basic Paragraph]", "p.leftIndent": 12,
                        "p.hyphenate": false, "x.tag": "[Automatic]", "x.class": "lead"})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);
  const doc::Styles& styles = *active_document(state)->styles;
  const doc::ParagraphStyle* body = doc::find_paragraph_style(styles.paragraph, "Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->para.left_indent, 12);
  EXPECT_EQ(body->based_on, std::optional<std::string>("[Basic Paragraph]"));
  const doc::ExportTag* tag = doc::style_export_tag(styles, "Body", false);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->tag, "");
  EXPECT_EQ(tag->class_name, "lead");
  ASSERT_EQ(state.command_record->size(), 2u);
  EXPECT_EQ((*state.command_record)[1].id, "style.exportTag");

  // Without the export page's fields no tag command runs.
  state.command_record->clear();
  open_dialog(state, "paragraphStyleOptions", parse(R"({"name": "Body", "p.spaceAfter": 6})"));
  ASSERT_TRUE(commit_dialog(state));
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ(doc::find_paragraph_style(active_document(state)->styles->paragraph, "Body")->para.space_after, 6);
}

// A failed OK keeps every page's edits and returns to General with the
// engine's message, in both dialogs.
TEST(StyleOptionsOk, AFailureReopensOnGeneral) {
  AppState state = dialog_state(1);
  run(state, "style.character.create", R"({"name": "A"})");
  run(state, "style.character.create", R"({"name": "B", "basedOn": "A"})");
  open_dialog(state, "characterStyleOptions", parse(R"({"name": "A", "basedOn": "B", "section": "openType",
                                                        "c.tracking": 40})"));
  CommandOutcome r = commit_dialog(state);
  ASSERT_FALSE(r);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(r.error()));
  EXPECT_NE(r.error().find("cycle"), std::string::npos) << r.error();
  EXPECT_EQ(state.dialog->fields["section"], json::Value("general"));
  EXPECT_EQ(state.dialog->fields["c.tracking"], json::Value(std::uint64_t{40}));

  open_dialog(state, "paragraphStyleOptions", parse(R"({"name": "Missing", "section": "indents", "p.leftIndent": 3})"));
  ASSERT_FALSE(commit_dialog(state));
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["section"], json::Value("general"));
  EXPECT_EQ(state.dialog->fields["p.leftIndent"], json::Value(std::uint64_t{3}));
  EXPECT_TRUE(state.dialog->fields["status"].is_string());
}

TEST(StylePages, StoredValues) {
  struct Case {
    json::Value stored, expected;
    std::string_view what;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {whole_count_value(40, 25), json::Value(std::uint64_t{25}), "drop cap lines capped"},
      {whole_count_value(151, 150), json::Value(std::uint64_t{150}), "drop cap characters capped"},
      {whole_count_value(3.7, 25), json::Value(std::uint64_t{3}), "fraction dropped"},
      {whole_count_value(-2, 25), json::Value(std::uint64_t{0}), "negative"},
      {whole_count_value(nan), json::Value(std::uint64_t{0}), "not a number"},
      {whole_count_value(1000), json::Value(std::uint64_t{1000}), "hyphen limit uncapped"},
      {percent_value(85), json::Value(0.85), "word spacing"},
      {percent_value(nan), json::Value(), "per cent not finite"},
      {char_number_value(80, 100), json::Value(0.8), "horizontal scale 80%"},
      {char_number_value(12, 1), json::Value(12.0), "size"},
      {rule_weight_value(1500), json::Value(1000.0), "rule weight"},
      {rule_tint_value(150), json::Value(1.0), "rule tint"},
      {rule_tint_value(-5), json::Value(0.0), "rule tint below"},
  };
  for (const Case& c : cases) EXPECT_SAME_JSON(c.stored, c.expected) << c.what;
}

TEST(StylePages, AlignmentsReadFromTextsAndObjects) {
  struct Case {
    std::string_view value, alignment;
  };
  for (const Case& c : std::initializer_list<Case>{{R"("rightJustified")", "rightJustified"},
                                                  {R"({"towardsSpine": null})", "towardsSpine"},
                                                  {"3", "left"},
                                                  {R"("Center")", "left"},
                                                  {R"({"center": 1, "right": 2})", "left"}})
    EXPECT_EQ(read_alignment(parse(c.value)), c.alignment) << c.value;
}

TEST(CharacterEditors, CheckboxesCycleOnlyWhereUnsetIsAllowed) {
  json::Value v;  // not set
  std::vector<json::Value> seen;
  for (int i = 0; i < 3; ++i) seen.push_back(v = next_char_checkbox_value(v, true));
  EXPECT_EQ(seen, (std::vector<json::Value>{json::Value(true), json::Value(false), json::Value()}));
  EXPECT_EQ(next_char_checkbox_value(json::Value(), false), json::Value(true));
  EXPECT_EQ(next_char_checkbox_value(json::Value(true), false), json::Value(false));
  EXPECT_EQ(next_char_checkbox_value(json::Value(false), false), json::Value(true));
}

TEST(CharacterEditors, StylisticSetsAndLeading) {
  json::Value features = parse(R"(["ss01", "ss12", "-calt"])");
  features = toggle_stylistic_set(features, 3);
  EXPECT_EQ(features, parse(R"(["-calt", "ss01", "ss03", "ss12"])"));
  features = toggle_stylistic_set(toggle_stylistic_set(parse("[]"), 3), 3);
  EXPECT_EQ(features, parse("[]"));
  EXPECT_EQ(shown_points_leading(parse(R"({"kind": "points", "value": 14})")), 14);
  EXPECT_EQ(shown_points_leading(parse(R"({"kind": "auto"})")), std::nullopt);
}

TEST(CharacterBasedOn, NoChoiceMakesACycle) {
  std::vector<doc::CharacterStyle> styles = {
      {.name = "A"}, {.name = "B", .based_on = "A"}, {.name = "C", .based_on = "B"}, {.name = "D"},
      {.name = "X", .based_on = "Y"}, {.name = "Y", .based_on = "X"}};
  auto offered = [&](bool is_new, std::string_view edited) {
    std::string out;
    for (const doc::CharacterStyle& s : styles)
      if (is_based_on_candidate(is_new, edited, styles, s)) out += s.name;
    return out;
  };
  EXPECT_EQ(offered(false, "A"), "DXY");
  EXPECT_EQ(offered(false, "X"), "ABCD");
  EXPECT_EQ(offered(true, "A"), "ABCDXY");
}

TEST(CharacterSummary, BaseThenAttributesWithTheEditsLaidOver) {
  const std::string line = character_style_summary("en", "[None]", parse(R"({"size": 12, "tracking": 10})"),
                                                   parse(R"({"c.tracking": null, "c.fontFamily": "Inter"})"));
  EXPECT_EQ(line, "[None] + Font family: Inter + Size: 12");
}

TEST(StyleDeletion, DefaultReplacementAndTheCommand) {
  AppState state = dialog_state(1);
  run(state, "style.paragraph.create", R"({"name": "Old"})");
  run(state, "style.character.create", R"({"name": "Em"})");
  state.command_record->clear();
  open_dialog(state, "deleteParagraphStyle", parse(R"({"name": "Old", "replaceWith": ""})"));
  ASSERT_TRUE(commit_dialog(state));
  open_dialog(state, "deleteCharacterStyle", parse(R"({"name": "Em"})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(command_calls(state), (std::vector<std::pair<std::string, json::Value>>{
                              {"style.paragraph.delete", parse(R"({"name": "Old", "replaceWith": "[Basic Paragraph]"})")},
                              {"style.character.delete", parse(R"({"name": "Em", "replaceWith": "[None]"})")}}));
  EXPECT_EQ(collect_style_names_except(active_document(state)->styles->character, "[None]"), std::vector<std::string>{});
}

TEST(ParagraphRules, OnlyEditedMembersAreSent) {
  AppState state = dialog_state(1);
  open_dialog(state, "paragraphRules", parse(R"({"rule": "ruleBelow", "current": {"ruleAbove": {"on": true}}})"));
  CommandOutcome none = commit_dialog(state);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, json::Value());
  EXPECT_TRUE(state.command_record->empty());
  const DialogState both{"paragraphRules", parse(R"({"rule": "ruleBelow", "current": {}, "ruleBelow.on": true,
                                                     "ruleAbove.weight": 2, "ruleAboveX": 1})")};
  EXPECT_EQ(collect_rule_attrs(both), parse(R"({"ruleAbove": {"weight": 2}, "ruleBelow": {"on": true}})"));
}

// ---- In a window ----

// The question stands in 12.5-point text and the note under it in 11-point
// text, both laid out as the interface's texts are; the question wraps at
// the dialog's width.
TEST(StyleDeletion, TheQuestionAndTheNoteTakeTheirSizes) {
  const std::string long_name(120, 'x');
  for (const std::string& name : {std::string("Old"), long_name}) {
    AppState state = dialog_state(1);
    run(state, "style.paragraph.create", "{\"name\": \"" + name + "\"}");
    auto window = offscreen();
    ASSERT_TRUE(window);
    const std::string question = "Delete the paragraph style \"" + name + "\"?";
    float question_height = 0, note_height = 0;
    Driver drive{state, *window, [&](uikit::Window& w) {
                   show_dialog_window(state, w);
                   question_height = uikit::layout_bidi_text(w, question, text_format(12.5f, 0))->height;
                   note_height = uikit::layout_bidi_text(w, "Replace with:", text_format(11, 0))->height;
                 }};
    open_dialog(state, "deleteParagraphStyle", json::Value::object({{"name", name}}));
    drive.frames();
    const WidgetRect shown = drive.rect("dialog_question"), note = drive.rect("dialog_note");
    const WidgetRect body = drive.rect("dialog_body");
    if (name.size() < 10) {
      EXPECT_NEAR(shown.max.y - shown.min.y, question_height, 0.5f);
    } else {
      EXPECT_GT(shown.max.y - shown.min.y, 1.5f * question_height) << "a long question wraps";
      EXPECT_LE(shown.max.x, body.max.x + 0.5f);
    }
    EXPECT_NEAR(note.max.y - note.min.y, note_height, 0.5f);
    EXPECT_EQ(note.label, std::optional<std::string>("Replace with:"));
    EXPECT_EQ(state.dialog->fields["replaceWith"], json::Value("[Basic Paragraph]"));
  }
}

// Delete Character Style's list offers "[None]" once, first, then the other
// character styles.
TEST(StyleDeletion, TheCharacterListOffersNoneOnce) {
  AppState state = dialog_state(1);
  state.ui.language = "de";
  run(state, "style.character.create", R"({"name": "Em"})");
  run(state, "style.character.create", R"({"name": "Strong"})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "deleteCharacterStyle", parse(R"({"name": "Em"})"));
  drive.frames(2);
  drive.click("dialog_replaceWith");
  std::vector<std::string> rows;
  for (int i = 0; i < 8; ++i)
    if (auto row = find_widget_rect(window->widget_store(), "dialog_replaceWith_" + std::to_string(i)))
      rows.push_back(row->label.value_or(""));
  EXPECT_EQ(rows, (std::vector<std::string>{std::string(translate_ui_text("de", "[None]")), "Strong"}));
}

// The rule fields: the weight in points whatever the unit, the tint as a
// whole percentage, the offset in the vertical unit and the indents in the
// horizontal one; the colour and width lists 130 wide, as the rule chooser.
TEST(ParagraphRules, FieldsReadInTheirOwnUnits) {
  AppState state = engine_state(1);
  engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  doc::Document d = *slot.document;
  d.settings.horizontal_units = geom::Unit::kMillimeters;
  d.settings.vertical_units = geom::Unit::kPoints;
  slot.document = std::make_shared<const doc::Document>(std::move(d));
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver driver{state, *window};
  open_dialog(state, "paragraphRules",
              parse(R"({"rule": "ruleAbove", "current": {"ruleAbove": {"on": true, "weight": 2, "tint": 0.5,
                                                                         "offset": 12, "leftIndent": 72}}})"));
  driver.frames(3);
  const std::pair<const char*, const char*> shown[] = {{"dialog_ruleAbove.weight", "2 pt"},
                                                       {"dialog_ruleAbove.tint", "50%"},
                                                       {"dialog_ruleAbove.offset", "12 pt"},
                                                       {"dialog_ruleAbove.leftIndent", "25.4 mm"}};
  for (const auto& [field, text] : shown) {
    EXPECT_EQ(driver.rect(field).value, std::optional<std::string>(text)) << field;
    // Typed only: no arrows beside the rule's fields.
    for (const char* arrow : {".up", ".down"})
      EXPECT_FALSE(find_widget_rect(window->widget_store(), std::string(field) + arrow)) << field << arrow;
  }
  for (const char* list : {"dialog_ruleAbove.color", "dialog_ruleAbove.columnWidth"}) {
    const WidgetRect r = driver.rect(list);
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 130) << list;
  }
  // Brought into the 0..800 type.para takes (1000, where it was brought
  // before, was refused by the command on OK).
  driver.retype("dialog_ruleAbove.weight", "1500");
  driver.key(uikit::kKeyTab);
  EXPECT_EQ(state.dialog->fields["ruleAbove.weight"], json::Value(800.0));
}


// The rule chooser marks the entry the "rule" field names exactly; a field
// in another case shows the rule above and marks neither entry.
TEST(ParagraphRules, TheChooserMarksOnlyTheRuleNamedExactly) {
  const struct {
    const char* rule;
    bool above, below;
  } cases[] = {{"ruleAbove", true, false}, {"ruleBelow", false, true}, {"RuleAbove", false, false}};
  for (const auto& c : cases) {
    AppState state = engine_state(1);
    auto window = offscreen();
    ASSERT_TRUE(window);
    Driver driver{state, *window};
    open_dialog(state, "paragraphRules", json::Value::object({{"rule", c.rule}, {"current", json::Value::empty_object()}}));
    driver.frames(3);
    driver.click("dialog_rule");
    const auto marked = [&](const char* entry) {
      return (driver.rect(entry).access.states & uikit::access_state::selected) != 0;
    };
    EXPECT_EQ(marked("dialog_rule_ruleAbove"), c.above) << c.rule;
    EXPECT_EQ(marked("dialog_rule_ruleBelow"), c.below) << c.rule;
  }
}

// The rule's colour list shows the text's own colour, the rule's default,
// and the built-in swatches in the interface's language, where the face
// read "Text Color" in English and the list had no entry to choose it
// again; a choice still stores the swatch's own name.
TEST(ParagraphRules, TheColourListShowsItsEntriesAsNamedInTheLanguage) {
  AppState state = engine_state(1);
  state.ui.language = "de";
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver driver{state, *window};
  open_dialog(state, "paragraphRules",
              parse(R"({"rule": "ruleAbove", "current": {"ruleAbove": {"on": true, "color": "Text Color"}}})"));
  driver.frames(3);
  EXPECT_EQ(driver.rect("dialog_ruleAbove.color").value, std::optional<std::string>("(Textfarbe)"));
  driver.click("dialog_ruleAbove.color");
  EXPECT_EQ(driver.rect("dialog_ruleAbove.color_0").label, std::optional<std::string>("(Textfarbe)"));
  std::optional<std::string> black;
  for (int i = 1; i < 64 && !black; ++i) {
    const std::string name = "dialog_ruleAbove.color_" + std::to_string(i);
    if (auto entry = find_widget_rect(window->widget_store(), name); entry && entry->label == "[Schwarz]") black = name;
  }
  ASSERT_TRUE(black) << "no entry shows [Black] as [Schwarz]";
  driver.click(*black);
  EXPECT_EQ(state.dialog->fields["ruleAbove.color"], json::Value("[Black]"));
  driver.frames(2);
  EXPECT_EQ(driver.rect("dialog_ruleAbove.color").value, std::optional<std::string>("[Schwarz]"));
}

TEST(StyleOptionsWindow, EveryPageOfBothDialogsDraws) {
  AppState state = dialog_state(1);
  run(state, "style.character.create", R"({"name": "Em"})");
  run(state, "style.paragraph.create",
      R"({"name": "Body", "para": {"nestedStyles": [{"style": "Em", "through": true, "count": 2, "until": {"kind": "chars", "chars": ":"}}],
          "grepStyles": [{"style": "Em", "pattern": "("}], "nestedLineStyles": [{"style": "Em", "lines": 2}]}})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  for (std::string_view language : {"en", "uk"}) {
    state.ui.language = std::string(language);
    open_style_options_dialog(state, true, "Body");
    for (std::string_view section : {"general", "chars", "indents", "rules", "hyph", "justify", "nested", "grep", "color",
                                     "export", "unknown"}) {
      ASSERT_TRUE(set_open_dialog_field(state, "section", std::string(section)));
      d.frames(2);
      ASSERT_TRUE(state.dialog) << section;
    }
    // The export page was shown: its fields are filled once.
    EXPECT_EQ(state.dialog->fields["x.tag"], json::Value("[Automatic]"));
    open_style_options_dialog(state, false, "Em");
    for (std::string_view section : {"general", "chars", "advanced", "color", "openType", "underline", "strikethrough"}) {
      ASSERT_TRUE(set_open_dialog_field(state, "section", std::string(section)));
      d.frames(2);
      ASSERT_TRUE(state.dialog) << section;
    }
    EXPECT_EQ(state.dialog->fields["rename"], json::Value("Em"));
  }
  // A name that no style has shows only that.
  open_style_options_dialog(state, true, "Nothing");
  d.frames(2);
  EXPECT_FALSE(state.dialog->fields.find("rename"));
}

// The OpenType page's toggles stand 16 apart across and 4 down, two a
// row; its stylistic set buttons 2 apart both ways, ten a row; the figure
// style's row and the sets' heading between them have space above them;
// the line pages space their fields from their switch.
TEST(StyleOptionsWindow, OpenTypeAndLinePagesKeepTheirGaps) {
  AppState state = dialog_state(1);
  run(state, "style.character.create", R"({"name": "Em"})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_style_options_dialog(state, false, "Em");
  ASSERT_TRUE(set_open_dialog_field(state, "section", "openType"));
  d.frames(2);
  const WidgetRect dlig = d.rect("dialog_otf_dlig"), frac = d.rect("dialog_otf_frac"), ordn = d.rect("dialog_otf_ordn"),
                   titl = d.rect("dialog_otf_titl");
  // The first column is as wide as its widest toggle.
  float first_column = 0;
  for (std::string_view tag : {"dlig", "ordn", "titl", "zero", "hkna", "mark", "salt", "ital"})
    first_column = std::max(first_column, d.rect("dialog_otf_" + std::string(tag)).max.x - dlig.min.x);
  EXPECT_NEAR(frac.min.x - (dlig.min.x + first_column), 16, 1);
  EXPECT_NEAR(frac.min.y, dlig.min.y, 0.5);
  EXPECT_NEAR(ordn.min.y - dlig.max.y, 4, 1);
  EXPECT_NEAR(titl.min.y - ordn.max.y, 4, 1);
  const WidgetRect ss1 = d.rect("dialog_otf_ss1"), ss2 = d.rect("dialog_otf_ss2"), ss10 = d.rect("dialog_otf_ss10"),
                   ss11 = d.rect("dialog_otf_ss11");
  EXPECT_NEAR(ss2.min.x - ss1.max.x, 2, 0.5);
  EXPECT_NEAR(ss10.min.y, ss1.min.y, 0.5);
  EXPECT_NEAR(ss11.min.x, ss1.min.x, 0.5);
  EXPECT_NEAR(ss11.min.y - ss1.max.y, 2, 0.5);
  // Between them a space of 6 above the figure style's row and one of 4
  // above the sets' heading, each an item of its own: the row stands 16
  // below the last toggle (a row right after the toggles stands 6 below
  // them), the heading 15 below the row (7 right after it).
  const WidgetRect ital = d.rect("dialog_otf_ital"), figures = d.rect("dialog_otf_figures"),
                   heading = d.rect("dialog_otf_sets");
  EXPECT_NEAR(figures.min.y - ital.max.y, 16, 0.5);
  EXPECT_NEAR(heading.min.y - figures.max.y, 15, 0.5);
  EXPECT_LT(heading.max.y, ss1.min.y);
  // The line pages put a space of 4 between their switch and the line's
  // fields, an item of its own: the fields stand 15 below the switch (7
  // right after it).
  for (const std::string kind : {"underline", "strikethrough"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(set_open_dialog_field(state, "section", kind));
    d.frames(2);
    const WidgetRect on = d.rect("dialog_c." + kind), weight = d.rect("dialog_c." + kind + "Weight");
    EXPECT_NEAR(weight.min.y - on.max.y, 15, 0.5);
  }
}

// The justification cells show whole percentages: a desired word spacing
// of 1 reads "100%", where it read "100.00%".
TEST(StyleOptionsWindow, JustificationCellsShowWholePercentages) {
  AppState state = dialog_state(1);
  run(state, "style.paragraph.create", R"({"name": "Body", "para": {"wordSpaceDesired": 1.0, "wordSpaceMin": 0.8333, "glyphScaleMax": 1.05}})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_style_options_dialog(state, true, "Body");
  ASSERT_TRUE(set_open_dialog_field(state, "section", "justify"));
  d.frames(2);
  EXPECT_EQ(d.rect("dialog_p.wordSpaceDesired").value, std::optional<std::string>("100%"));
  EXPECT_EQ(d.rect("dialog_p.glyphScaleMax").value, std::optional<std::string>("105%"));
  EXPECT_EQ(d.rect("dialog_p.wordSpaceMin").value, std::optional<std::string>("83%"));
  // Typed cells without arrows, the three columns as wide as their fields
  // (the long check box labels below them run on over the empty cells),
  // so Maximum stands inside the dialog.
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_p.wordSpaceMin.up"));
  const WidgetRect min = d.rect("dialog_p.wordSpaceMin"), desired = d.rect("dialog_p.wordSpaceDesired"),
                   max = d.rect("dialog_p.wordSpaceMax"), body = d.rect("dialog_body");
  EXPECT_NEAR(desired.min.x - min.max.x, 8, 1);
  EXPECT_NEAR(max.min.x - desired.max.x, 8, 1);
  EXPECT_LE(max.max.x, body.max.x);
}

// What the pages show of a style: the × of every rule row says "Delete";
// a family neither set nor inherited reads "—"; the Case list runs
// Normal, All Caps, Small Caps, OpenType All Small Caps.
TEST(StyleOptionsWindow, RuleRowsFamilyAndCaseShowWhatTheyShould) {
  AppState state = dialog_state(1);
  run(state, "style.character.create", R"({"name": "Em"})");
  run(state, "style.paragraph.create",
      R"({"name": "Body", "para": {"nestedStyles": [{"style": "Em", "through": true, "count": 2, "until": {"kind": "words"}}],
          "grepStyles": [{"style": "Em", "pattern": "\\d+"}], "nestedLineStyles": [{"style": "Em", "lines": 2}]}})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_style_options_dialog(state, true, "Body");
  for (const auto& [section, rows] : {std::pair{"nested", std::vector<std::string>{"nestedStyles", "nestedLineStyles"}},
                                      {"grep", {"grepStyles"}}}) {
    ASSERT_TRUE(set_open_dialog_field(state, "section", section));
    d.frames(2);
    for (const std::string& row : rows)
      EXPECT_EQ(d.rect("dialog_" + row + "_0_remove").label, std::optional<std::string>("Delete")) << row;
  }

  open_style_options_dialog(state, false, "Em");
  ASSERT_TRUE(set_open_dialog_field(state, "section", "chars"));
  d.frames(2);
  EXPECT_EQ(d.rect("dialog_c.fontFamily").value, std::optional<std::string>("\u2014"));
  d.click("dialog_c.capitalization");
  std::vector<float> tops;
  for (int i = 0; i < 4; ++i) tops.push_back(d.rect("dialog_c.capitalization_" + std::to_string(i)).min.y);
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
  d.click("dialog_c.capitalization_1");
  EXPECT_EQ(state.dialog->fields["c.capitalization"], json::Value("allCaps"));

  // The four flags below the formats: 16 points between their columns, 4
  // between their rows.
  const WidgetRect underline = d.rect("dialog_c.underline"), ligatures = d.rect("dialog_c.ligatures"),
                   strike = d.rect("dialog_c.strikethrough"), no_break = d.rect("dialog_c.noBreak");
  EXPECT_FLOAT_EQ(ligatures.min.x - std::max(underline.max.x, strike.max.x), 16);
  EXPECT_FLOAT_EQ(no_break.min.x, ligatures.min.x);
  EXPECT_FLOAT_EQ(strike.min.y - underline.max.y, 4);
}

// The General page's summary names the style it is based on and what the
// style itself sets, with the edits laid over; what it inherits is not
// listed again.
TEST(StyleOptionsWindow, CharacterSummaryListsOnlyWhatTheStyleSets) {
  AppState state = engine_state(1);
  run(state, "style.character.create", R"({"name": "Base", "chars": {"size": 20, "fontStyle": "Bold"}})");
  run(state, "style.character.create", R"({"name": "Em", "basedOn": "Base", "chars": {"tracking": 10}})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  const struct {
    const char* name;
    bool is_new;
    const char* edits;
    const char* summary;
  } cases[] = {
      {"Em", false, "{}", "Base + Tracking: 10"},
      {"Em", false, R"({"c.tracking": null, "c.size": 14})", "Base + Size: 14"},
      {"", true, "{}", "[None]"},
      {"", true, R"({"basedOn": "Base"})", "Base"},
  };
  for (const auto& c : cases) {
    if (c.is_new) open_new_style_options_dialog(state, false);
    else open_style_options_dialog(state, false, c.name);
    const json::Value edits = parse(c.edits);
    for (const json::Member& m : *edits.as_object()) {
      ASSERT_TRUE(set_open_dialog_field(state, m.key, m.value));
    }
    d.frames(2);
    EXPECT_EQ(d.rect("dialog_style_settings").value, std::optional<std::string>(c.summary)) << c.name << " " << c.edits;
  }
}

// A failed OK's message stands on the General page, between the fields and
// the style's settings, in the bright text colour (not the weak grey of
// the other dialogs' status under their body).
TEST(StyleOptionsWindow, CharacterStatusStandsOnTheGeneralPage) {
  AppState state = engine_state(1);
  run(state, "style.character.create", R"({"name": "Em", "chars": {"tracking": 10}})");
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_style_options_dialog(state, false, "Em");
  ASSERT_TRUE(set_open_dialog_field(state, "status", json::Value("a base that makes a cycle")));
  d.frames(2);
  const WidgetRect status = d.rect("dialog_status");
  const WidgetRect summary = d.rect("dialog_style_settings");
  EXPECT_LE(status.max.y, summary.min.y) << "the status comes before the style's settings";
  const std::array<int, 3> ink = d.ink("dialog_status");
  for (int channel : ink) EXPECT_NEAR(channel, 242, 8);
}

TEST(StyleOptionsWindow, AStyleMadeByClicksEqualsOneMadeByFields) {
  AppState by_hand = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{by_hand, *window};
  open_new_style_options_dialog(by_hand, true);
  d.frames();
  d.retype("dialog_rename", "Lead", 20);
  d.click("dialog_section_indents");
  d.retype("dialog_p.leftIndent", "12pt");
  d.key(uikit::kKeyTab);
  EXPECT_SAME_JSON(by_hand.dialog->fields["p.leftIndent"], json::Value(12.0));
  d.click("dialog_section_nested");
  d.click("dialog_newNestedStyle");
  d.click("dialog_ok");
  EXPECT_FALSE(by_hand.dialog);

  AppState by_fields = dialog_state(1);
  open_dialog(by_fields, "paragraphStyleOptions",
              parse(R"({"new": true, "rename": "Lead", "p.leftIndent": 12,
                        "p.nestedStyles": [{"style": "", "through": true, "count": 1, "until": {"kind": "words"}}]})"));
  ASSERT_TRUE(commit_dialog(by_fields));
  const doc::ParagraphStyle* a = doc::find_paragraph_style(active_document(by_hand)->styles->paragraph, "Lead");
  const doc::ParagraphStyle* b = doc::find_paragraph_style(active_document(by_fields)->styles->paragraph, "Lead");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->para.left_indent, 12);
}

TEST(StyleOptionsWindow, CharacterCheckboxShowsMixedAndCycles) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_new_style_options_dialog(state, false);
  ASSERT_TRUE(set_open_dialog_field(state, "section", "chars"));
  d.frames();
  std::vector<json::Value> seen;
  for (int i = 0; i < 3; ++i) {
    d.click("dialog_c.underline");
    seen.push_back(state.dialog->fields["c.underline"]);
  }
  EXPECT_EQ(seen, (std::vector<json::Value>{json::Value(true), json::Value(false), json::Value()}));
}

}  // namespace
}  // namespace qw::desktop::testing
