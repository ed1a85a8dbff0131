// New Document and Document Setup without a window: the presets, the setup
// read from the document, and what OK sends.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/document_dialogs.hpp"
#include "qw/desktop/dialogs/style_options.hpp"
#include "qw/desktop/dialogs/toc_dialog.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/new_names.hpp"

namespace qw::desktop::testing {
namespace {

TEST(PagePresets, TheNearestPresetWithinHalfAPoint) {
  struct Case {
    double width, height;
    std::string_view name;
  };
  for (const Case& c : std::initializer_list<Case>{{612.4, 791.6, "Letter"},
                                                  {612.5, 792, "Custom"},
                                                  {792, 612, "Custom"},
                                                  {595.28, 841.89, "A4"},
                                                  {252, 144, "Business Card"},
                                                  {1366, 768, "Web 1366 \u00d7 768"}})
    EXPECT_EQ(current_preset_name(c.width, c.height), c.name) << c.width << " x " << c.height;
  json::Value fields = parse(R"({"facingPages": false})");
  apply_page_preset(fields, page_presets()[5], true);
  EXPECT_EQ(fields, parse(R"({"facingPages": true, "height": "297 mm", "preset": "A4", "width": "210 mm"})"));
  apply_page_preset(fields, page_presets()[12], true);
  EXPECT_EQ(fields, parse(R"({"facingPages": false, "height": "768 px", "preset": "Web 1366 \u00d7 768",
                              "width": "1366 px"})"));
  // New Document's other lengths follow into the preset's unit; a text
  // that reads as no length stays as typed.
  json::Value lengths = parse(R"({"marginTop": "3p0", "gutter": "1p0", "marginInside": "36 pt", "bleed": "x"})");
  apply_page_preset(lengths, page_presets()[5], true);
  EXPECT_EQ(lengths, parse(R"({"bleed": "x", "facingPages": true, "gutter": "4.233 mm", "height": "297 mm",
                               "marginInside": "12.7 mm", "marginTop": "12.7 mm", "preset": "A4", "width": "210 mm"})"));
  // Document Setup's sizes only.
  json::Value setup = parse(R"({"intent": "web"})");
  apply_page_preset(setup, page_presets()[0], false);
  EXPECT_EQ(setup, parse(R"({"height": "66p0", "intent": "web", "width": "51p0"})"));
}

TEST(NewDocument, OkSendsThePageInPoints) {
  AppState state = dialog_state();
  struct Case {
    std::string_view given, params;
  };
  // The preset still chosen goes along while the size is its own, either
  // way round, so that the document takes its units.
  const Case cases[] = {
      {"{}",
       R"({"width": 612, "height": 792, "pages": 1, "facingPages": true, "columns": 1, "gutter": 12,
           "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36}, "bleed": 0, "primaryTextFrame": false,
           "preset": "Letter"})"},
      {R"({"preset": "A4", "width": "297 mm", "height": "210 mm"})",
       R"({"width": 841.8897637795277, "height": 595.2755905511812, "pages": 1, "facingPages": true, "columns": 1,
           "gutter": 12, "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36}, "bleed": 0,
           "primaryTextFrame": false, "preset": "A4"})"},
      // Blank texts keep the defaults (a blank side the preset's, or a new
      // document's); a bare number is picas; counts are cut.
      {R"({"width": "100p0", "height": " ", "pages": "-3", "columns": "2.9", "bleed": "3", "facingPages": "true"})",
       R"({"width": 1200, "pages": 0, "facingPages": false, "columns": 2, "gutter": 12,
           "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36}, "bleed": 36, "primaryTextFrame": false})"},
  };
  for (const Case& c : cases) {
    DialogState d = new_dialog(state, "newDocument", parse(c.given));
    EXPECT_SAME_JSON(build_file_new_params(state.engine, d).value(), parse(c.params)) << c.given;
  }
  open_dialog(state, "newDocument", parse(R"({"width": "100p0"})"));
  ASSERT_TRUE(commit_dialog(state));
  ASSERT_TRUE(engine::active_slot(state.engine));
  EXPECT_EQ(engine::active_slot(state.engine)->document->settings.page_width, 1200);
}

// A state whose New Document dialog was confirmed in the interface
// language `language`.
AppState made_in_interface(std::string_view language) {
  AppState state = dialog_state();
  state.ui.language = std::string(language);
  open_dialog(state, "newDocument", {});
  EXPECT_TRUE(commit_dialog(state));
  return state;
}

// A document is made in the interface's language: its text's, which then
// names what is made in it, whatever the interface speaks later. One made
// in English keeps English names in a German interface.
TEST(NewDocument, IsMadeInTheInterfacesLanguageWhichNamesWhatIsMadeInIt) {
  struct Case {
    std::string_view made_in, text_language, later_in, paragraph_style, cell_style;
  };
  const Case cases[] = {
      {"de", "German: 2006 Reform", "", "Absatzformat 1", "Zellenformat 1"},
      {"ja", "Japanese", "de", "段落スタイル 1", "セルスタイル 1"},
      {"", "", "de", "Paragraph Style 1", "Cell Style 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made_in);
    AppState state = made_in_interface(c.made_in);
    ASSERT_TRUE(engine::active_slot(state.engine));
    const doc::Document& made = *engine::active_slot(state.engine)->document;
    const doc::ParagraphStyle* basic = doc::find_paragraph_style(made.styles->paragraph, doc::kBasicParagraph);
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->chars.language.value_or(""), c.text_language);
    state.ui.language = std::string(c.later_in);
    EXPECT_EQ(next_free_style_name(*made.styles, true, document_naming_language(made)), c.paragraph_style);
    EXPECT_EQ(new_object_name(state, "Cell Style 1"), c.cell_style);
  }
  // A document's text in another variety of a language the interface
  // speaks names in it too; one it does not speak, in English.
  for (const auto& [language, naming] : {std::pair{"German: Swiss 2006 Reform", "de"}, std::pair{"French: Canadian", "fr"},
                                         std::pair{"Chinese: Traditional", "zh"}, std::pair{"Portuguese", "pt-br"},
                                         std::pair{"English: UK", ""}, std::pair{"Dutch: 2005 Reform", ""}}) {
    doc::Document d = doc::new_document({});
    for (doc::ParagraphStyle& style : doc::styles_make_mut(d).paragraph)
      if (style.name == doc::kBasicParagraph) style.chars.language = language;
    EXPECT_EQ(document_naming_language(d), naming) << language;
  }
}

// What the engine names unnamed is in the words of the document's
// language, numbered as in English: a field of each kind, a layer (the
// first one too), a colour group, an article, a bookmark, a link to a page
// and the states of a multi-state object. A document made in English keeps
// the English names in a German interface.
TEST(NewDocument, TheEngineNamesWhatItMakesInTheDocumentsLanguage) {
  install_new_name_lookup();
  struct Case {
    std::string_view made_in;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"de", {"Ebene 1", "Textfeld 1", "Textfeld 2", "Kontrollkästchen 1", "Unterschrift 1", "Ebene 2", "Farbgruppe 1",
              "Artikel 1", "Lesezeichen 1", "Seite 1", "Status 1"}},
      {"ja", {"レイヤー 1", "テキストフィールド 1", "テキストフィールド 2", "チェックボックス 1", "署名 1", "レイヤー 2",
              "カラーグループ 1", "アーティクル 1", "ブックマーク 1", "ページ 1", "ステート 1"}},
      {"", {"Layer 1", "Text Field 1", "Text Field 2", "Check Box 1", "Signature 1", "Layer 2", "Color Group 1",
            "Article 1", "Bookmark 1", "Page 1", "State 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made_in);
    AppState state = made_in_interface(c.made_in);
    ASSERT_TRUE(engine::active_slot(state.engine));
    state.ui.language = "de";
    engine::Engine& e = state.engine;
    auto run = [&](std::string_view id, std::string_view params) {
      engine::CommandResult r = engine::execute_command(e, std::string(id), parse(params));
      EXPECT_TRUE(r) << id << ": " << (r ? std::string() : r.error().display());
      return r ? *r : json::Value();
    };
    std::vector<std::uint64_t> frames;
    for (int i = 0; i < 4; ++i)
      frames.push_back(*run("frame.create", R"({"rect": [36, 36, 100, 100]})")["id"].get_u64());
    const auto ids = [&](std::size_t i) { return "{\"ids\": [" + std::to_string(frames[i]) + "]"; };
    run("form.set", ids(0) + "}");
    run("form.set", ids(1) + R"(, "kind": "textField"})");
    run("form.set", ids(2) + R"(, "kind": "checkBox"})");
    run("form.set", ids(3) + R"(, "kind": "signature"})");
    run("layer.new", "{}");
    run("swatch.newColorGroup", "{}");
    run("article.new", ids(0) + "}");
    run("bookmark.add", R"({"page": 1})");
    run("hyperlink.create", ids(1) + R"(, "page": 1})");
    const std::uint64_t group = *run("object.group", "{\"ids\": [" + std::to_string(frames[2]) + ", " + std::to_string(frames[3]) + "]}")["id"].get_u64();
    run("states.create", "{\"ids\": [" + std::to_string(group) + "]}");

    const doc::Document& d = *engine::active_slot(e)->document;
    std::vector<std::string> names = {d.layers.back().name};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::optional<doc::ItemRef> field = doc::item_by_id(d, ItemId(frames[i]));
      names.push_back(field && (*field)->extras->form_field ? (*field)->extras->form_field->name : "");
    }
    names.push_back(d.layers.front().name);
    names.push_back(d.color_groups.empty() ? "" : d.color_groups.back().name);
    names.push_back(d.articles.empty() ? "" : d.articles.back().name);
    names.push_back(d.bookmarks.empty() ? "" : d.bookmarks.back().name);
    names.push_back(d.hyperlinks.empty() ? "" : d.hyperlinks.back().name);
    const std::optional<doc::ItemRef> states = doc::item_by_id(d, ItemId(group));
    names.push_back(states && !(*states)->extras->states.empty() ? (*states)->extras->states.front() : "");
    EXPECT_EQ(names, c.names);
  }
  engine::register_new_name_lookup(nullptr);
}

// What the program writes into a new document is in its words: the
// built-in cross-reference formats' "page" (their names stay, as the
// references name them) and an untitled table of contents' title.
TEST(NewDocument, WhatTheProgramWritesIsInTheDocumentsLanguage) {
  install_new_name_lookup();
  struct Case {
    std::string_view made_in, page, full, title;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"de", "Seite <pageNum />", "\"<fullPara />\" auf Seite <pageNum />", "Inhalt"},
           {"uk", "сторінка <pageNum />", "\"<fullPara />\" на сторінці <pageNum />", "Зміст"},
           {"", "page <pageNum />", "\"<fullPara />\" on page <pageNum />", "Contents"}}) {
    SCOPED_TRACE(c.made_in);
    AppState state = made_in_interface(c.made_in);
    state.ui.language = "de";
    ASSERT_TRUE(engine::active_slot(state.engine));
    const auto definition = [&](std::string_view name) {
      for (const doc::XrefFormat& f : engine::active_slot(state.engine)->document->xref_formats)
        if (f.name == name) return f.definition;
      return std::string("(none)");
    };
    EXPECT_EQ(definition("Page Number"), c.page);
    EXPECT_EQ(definition("Full Paragraph & Page Number"), c.full);
    engine::CommandResult r = engine::execute_command(
        state.engine, "toc.generate", parse(R"({"styles": ["[Basic Paragraph]"], "rect": [36, 36, 300, 300]})"));
    ASSERT_TRUE(r) << r.error().display();
    const doc::Document& d = *engine::active_slot(state.engine)->document;
    ASSERT_TRUE(d.toc);
    EXPECT_EQ(d.toc->title, c.title);
    EXPECT_EQ(toc_dialog_fields(d)["title"], json::Value(std::string(c.title)));
  }
  engine::register_new_name_lookup(nullptr);
}

TEST(NewDocument, ATextThatIsNoValueRunsNothing) {
  AppState state = dialog_state();
  struct Case {
    std::string_view given, message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"width": "abc"})", "Enter a valid width value, e.g. 12 or 12 mm."},
           {R"({"marginInside": "3 parsecs"})", "Enter a valid inside margin value, e.g. 12 or 12 mm."},
           {R"({"pages": "many"})", "Enter a valid pages value, e.g. 12 or 12 mm."}}) {
    open_dialog(state, "newDocument", parse(c.given));
    CommandOutcome r = commit_dialog(state);
    ASSERT_FALSE(r) << c.given;
    EXPECT_EQ(r.error(), c.message);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->fields["status"], json::Value(c.message));
    EXPECT_EQ(state.dialog->fields["preset"], json::Value("Letter"));
    cancel_dialog(state);
  }
  EXPECT_TRUE(state.command_record->empty());
  EXPECT_TRUE(state.engine.slots.empty());
}

// The pages and columns fields hold what file.new declares: a count past
// it is refused by the field's name (the command would have made 0 pages
// one without a word) and the dialog stays open with what was typed; to
// assistive technology the fields read the same bounds.
TEST(NewDocument, CountsPastWhatFileNewTakesAreRefusedByName) {
  AppState state = dialog_state();
  struct Case {
    std::string_view given, message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"({"pages": "0"})", "Pages takes a whole number from 1 to 9999, not \u201c0\u201d"},
           {R"({"pages": " -3 "})", "Pages takes a whole number from 1 to 9999, not \u201c-3\u201d"},
           {R"({"pages": "10000"})", "Pages takes a whole number from 1 to 9999, not \u201c10000\u201d"},
           {R"({"columns": "0"})", "Columns takes a whole number from 1 to 216, not \u201c0\u201d"},
           {R"({"columns": "217", "pages": "2"})", "Columns takes a whole number from 1 to 216, not \u201c217\u201d"}}) {
    open_dialog(state, "newDocument", parse(c.given));
    CommandOutcome r = commit_dialog(state);
    ASSERT_FALSE(r) << c.given;
    EXPECT_EQ(r.error(), c.message) << c.given;
    ASSERT_TRUE(state.dialog);
    const json::Value given = parse(c.given);
    for (const json::Member& m : *given.as_object()) EXPECT_EQ(state.dialog->fields[m.key], m.value) << c.given;
    cancel_dialog(state);
  }
  EXPECT_TRUE(state.engine.slots.empty());
  // The bounds themselves are taken.
  open_dialog(state, "newDocument", parse(R"({"pages": "9999", "columns": "216", "gutter": "0"})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 9999u);

  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "newDocument", json::Value::empty_object());
  d.frames();
  for (const auto& [field, most] : {std::pair{"dialog_pages", 9999.0}, std::pair{"dialog_columns", 216.0}}) {
    const WidgetRect r = d.rect(field);
    ASSERT_TRUE(r.access.range) << field;
    EXPECT_EQ(r.access.range->minimum, 1) << field;
    EXPECT_EQ(r.access.range->maximum, most) << field;
    // The last values given OK: 9999 pages, 216 columns.
    EXPECT_EQ(r.access.range->value, most) << field;
  }
}

// OK with A4 makes a document in millimetres, as the start page's card
// does, and the next New Document opens with the values last given OK; a
// refused OK is not remembered.
TEST(NewDocument, TheA4PresetMeasuresInMillimetresAndTheLastValuesComeBack) {
  AppState state = dialog_state();
  open_dialog(state, "newDocument", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  apply_page_preset(state.dialog->fields, page_presets()[5], true);
  state.dialog->fields.set("pages", "4");
  state.dialog->fields.set("primaryTextFrame", true);
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(engine::active_slot(state.engine)->document->settings.horizontal_units, geom::Unit::kMillimeters);
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 4u);

  open_dialog(state, "newDocument", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  const json::Value& again = state.dialog->fields;
  EXPECT_EQ(again["preset"], json::Value("A4"));
  EXPECT_EQ(again["width"], json::Value("210 mm"));
  EXPECT_EQ(again["marginTop"], json::Value("12.7 mm"));
  EXPECT_EQ(again["pages"], json::Value("4"));
  EXPECT_EQ(again["primaryTextFrame"], json::Value(true));
  state.dialog->fields.set("pages", "0");
  ASSERT_FALSE(commit_dialog(state));
  cancel_dialog(state);
  open_dialog(state, "newDocument", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["pages"], json::Value("4"));
  // What the opener gives comes first.
  open_dialog(state, "newDocument", parse(R"({"pages": 2})"));
  EXPECT_EQ(state.dialog->fields["pages"], json::Value(2));
}

TEST(DocumentSetup, OpensWithTheSetupInTheDocumentsUnit) {
  AppState state = dialog_state();
  open_document_setup_dialog(state);
  EXPECT_FALSE(state.dialog) << "no document, no dialog";

  state = dialog_state(4);
  engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  doc::Document d = *slot.document;
  d.settings.horizontal_units = geom::Unit::kMillimeters;
  slot.document = std::make_shared<const doc::Document>(std::move(d));
  open_document_setup_dialog(state);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["width"], json::Value("215.9 mm"));
  EXPECT_EQ(state.dialog->fields["height"], json::Value("279.4 mm"));
  EXPECT_EQ(state.dialog->fields["pages"], json::Value(4));
  EXPECT_EQ(state.dialog->fields["bleedTop"], json::Value("0 mm"));
  EXPECT_EQ(current_preset_name(*get_json_field_as_measure(*state.dialog, "width"),
                                *get_json_field_as_measure(*state.dialog, "height")),
            "Letter");
}

TEST(DocumentSetup, UntouchedOrEmptiedFieldsChangeNothing) {
  AppState state = dialog_state(4);
  const std::shared_ptr<const doc::Document> before = engine::active_slot(state.engine)->document;
  // Opened by a control client without fields, then confirmed.
  open_dialog(state, "documentSetup", {});
  EXPECT_EQ(state.dialog->fields["pages"], json::Value(4));
  state.dialog->fields = json::Value::empty_object();  // even with every field gone
  state.dialog->fields.set("width", "");
  ASSERT_TRUE(commit_dialog(state));
  const doc::Document& after = *engine::active_slot(state.engine)->document;
  EXPECT_EQ(doc::total_pages(after), 4u);
  EXPECT_EQ(after.settings.page_width, before->settings.page_width);
  EXPECT_EQ(after.settings.page_height, before->settings.page_height);
  EXPECT_EQ(after.settings.facing_pages, before->settings.facing_pages);

  open_dialog(state, "documentSetup", parse(R"({"pages": "2", "width": "50p0", "startPage": "-3"})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(doc::total_pages(*engine::active_slot(state.engine)->document), 2u);
  EXPECT_EQ(engine::active_slot(state.engine)->document->settings.page_width, 600);
  EXPECT_EQ(command_calls(state).back().second["startPage"], json::Value(1));

  open_dialog(state, "documentSetup", parse(R"({"height": "tall"})"));
  EXPECT_EQ(commit_dialog(state).error(), "Enter a valid height value, e.g. 12 or 12 mm.");
  EXPECT_EQ(state.dialog->fields["status"], json::Value("Enter a valid height value, e.g. 12 or 12 mm."));
}

}  // namespace
}  // namespace qw::desktop::testing
