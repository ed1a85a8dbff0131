// The Table of Contents dialog: the rows as the fields hold them, the
// buttons between the lists, what OK sends, the fill from the document's
// table of contents, and the body driven by clicks in a window without a
// display.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/toc_dialog.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

json::Value run(AppState& state, std::string_view id, std::string_view params) {
  engine::CommandResult r = engine::execute_command(state.engine, id, parse(params));
  EXPECT_TRUE(r) << id << ": " << (r ? std::string() : r.error().text);
  return r ? *r : json::Value();
}

// One page with a "Headline" paragraph ("Grid Notes") above a "Body" one,
// and a third style no paragraph uses.
AppState headline_document() {
  AppState state = dialog_state(1);
  for (std::string_view name : {"Headline", "Body", "Caption"})
    run(state, "style.paragraph.create", R"({"name": ")" + std::string(name) + R"("})");
  json::Value made = run(state, "frame.create",
                         R"({"rect": [36, 36, 400, 300], "content": "text", "text": "Grid Notes\nBody text"})");
  const std::string story = std::to_string(made["story"].get_u64().value_or(0));
  run(state, "text.select", R"({"story": )" + story + R"(, "anchor": 0, "focus": 4})");
  run(state, "style.paragraph.apply", R"({"name": "Headline"})");
  run(state, "text.select", R"({"story": )" + story + R"(, "anchor": 12, "focus": 14})");
  run(state, "style.paragraph.apply", R"({"name": "Body"})");
  state.command_record->clear();
  return state;
}

std::vector<TocRow> rows_of(std::initializer_list<std::string_view> styles) {
  std::vector<TocRow> rows;
  for (std::string_view s : styles) rows.push_back({std::string(s), static_cast<std::uint8_t>(rows.size() + 1), "", "after", "^t"});
  return rows;
}

std::size_t story_count(const AppState& state) { return state.engine.slots[0].document->stories.size(); }

// A row that does not read says why in the reader's words, and rows given
// from outside are refused by the first that does not read, the dialog
// keeping what it held, where one such row left the list empty without a
// word.
TEST(TocRows, ARowThatDoesNotReadIsRefusedInTheReadersWords) {
  struct Case {
    std::string_view row;
    std::string_view error;
  };
  const Case cases[] = {
      {R"("A")", R"(invalid type: string "A", expected struct TocRow)"},
      {R"(7)", "invalid type: integer `7`, expected struct TocRow"},
      {R"(null)", "invalid type: null, expected struct TocRow"},
      {R"(["A", 1, "", "after", "^t", "extra"])", "invalid length 6, expected fewer elements in array"},
      {R"(["A", "1"])", R"(invalid type: string "1", expected u8)"},
      {R"({"style": "A", "level": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"style": "A", "level": 1.5})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"style": 3})", "invalid type: integer `3`, expected a string"},
  };
  for (const Case& c : cases) {
    Result<TocRow, std::string> row = read_toc_row(parse(c.row));
    ASSERT_FALSE(row) << c.row;
    EXPECT_EQ(row.error(), c.error) << c.row;
  }
  EXPECT_EQ(read_toc_row(parse(R"(["A", 2])")).value(), (TocRow{"A", 2, "", "", ""}));

  AppState state = headline_document();
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  const json::Value held = state.dialog->fields["included"];
  const json::Value given = parse(R"([{"style": "Headline", "level": 1}, "A"])");
  EXPECT_EQ(requested_field_refusal(state, *state.dialog, "included", given),
            std::optional<std::string>(R"(`included` row 2 does not read: invalid type: string "A", expected struct TocRow)"));
  EXPECT_FALSE(set_open_dialog_field(state, "included", given));
  EXPECT_SAME_JSON(state.dialog->fields["included"], held);
  EXPECT_EQ(requested_field_refusal(state, *state.dialog, "included", parse(R"([["Headline", 1]])")), std::nullopt);
}

TEST(TocRows, ReadFromTheFieldsOrNotAtAll) {
  struct Case {
    std::string_view fields;
    std::size_t rows;
  };
  const Case cases[] = {
      {R"({})", 0},
      {R"({"included": {"style": "A"}})", 0},
      {R"({"included": [{"style": "A", "level": 1, "entryStyle": "", "pageNumber": "after", "separator": "^t"},
                        {"style": "B", "level": 0}]})", 2},
      // One row out of form drops them all, as a level past 255 does.
      {R"({"included": [{"style": "A", "level": 1}, {"style": "B", "level": 256}]})", 0},
      {R"({"included": [{"style": "A", "level": 1.5}]})", 0},
      {R"({"included": [{"style": "A", "level": 1.0}]})", 0},
      {R"({"included": [{"style": "A", "level": -1}]})", 0},
      {R"({"included": [{"style": "A", "level": "1"}]})", 0},
      {R"({"included": [{"style": null}]})", 0},
      {R"({"included": [{"style": "A", "level": 1, "separator": 9}]})", 0},
      {R"({"included": [["A", 1, "", "after", "^t", "extra"]]})", 0},
      {R"({"included": [["A", "1"]]})", 0},
      {R"({"included": ["A"]})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(read_toc_rows(parse(c.fields)).size(), c.rows) << c.fields;

  // Missing keys and missing trailing array values take their defaults:
  // empty texts and level 0.
  struct Read {
    std::string_view fields;
    TocRow row;
  };
  const Read reads[] = {
      {R"({"included": [{"style": "A"}]})", {"A", 0, "", "", ""}},
      {R"({"included": [{"level": 3, "other": [1]}]})", {"", 3, "", "", ""}},
      {R"({"included": [["A", 2]]})", {"A", 2, "", "", ""}},
      {R"({"included": [["A", 255, "TOC", "before", ". "]]})", {"A", 255, "TOC", "before", ". "}},
  };
  for (const Read& r : reads) EXPECT_EQ(read_toc_rows(parse(r.fields)), std::vector<TocRow>{r.row}) << r.fields;

  struct Selected {
    std::string_view fields;
    std::uint64_t index;
  };
  const Selected selections[] = {
      {R"({"selected": 2})", 2},     {R"({"selected": " 2 "})", 2}, {R"({"selected": "two"})", 0},
      {R"({"selected": -3})", 0},    {R"({"selected": 2.9})", 2},   {R"({"selected": 1e30})", UINT64_MAX},
      {R"({"selected": true})", 0},  {R"({})", 0},
  };
  for (const Selected& s : selections) EXPECT_EQ(read_toc_selected(parse(s.fields)), s.index) << s.fields;
}

TEST(TocRows, AddAndRemoveBetweenTheLists) {
  const std::vector<std::string> styles = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
  std::vector<TocRow> rows = rows_of({"A", "B", "C"});
  std::uint64_t selected = 0;
  std::string other = "D";
  ASSERT_TRUE(toc_add_row(rows, selected, other, styles));
  EXPECT_EQ(rows.back(), (TocRow{"D", 4, "", "after", "^t"}));
  EXPECT_EQ(selected, 3u);
  EXPECT_EQ(other, "");
  for (std::string_view refused : {"", "A", "Z"}) {
    other = std::string(refused);
    EXPECT_FALSE(toc_add_row(rows, selected, other, styles)) << refused;
    EXPECT_EQ(rows.size(), 4u);
  }
  rows = rows_of({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
  other = "J";
  ASSERT_TRUE(toc_add_row(rows, selected, other, styles));
  EXPECT_EQ(rows.back().level, 9);

  // The last of three removed while selected: the new last is selected
  // and the style goes back to the other list.
  rows = rows_of({"A", "B", "C"});
  selected = 2;
  ASSERT_TRUE(toc_remove_row(rows, selected, other));
  EXPECT_EQ(selected, 1u);
  EXPECT_EQ(other, "C");
  rows = rows_of({"A"});
  selected = 0;
  ASSERT_TRUE(toc_remove_row(rows, selected, other));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(selected, 0u);
  EXPECT_FALSE(toc_remove_row(rows, selected, other));
}

TEST(TocRows, EntriesSentWithCaretCodesAndOnlyTheSetOptions) {
  std::vector<TocRow> rows = {{"A", 1, "", "", "^t"}, {"B", 3, "Own", "before", "^^t"}, {"C", 2, "", "none", "^m"}};
  EXPECT_SAME_JSON(toc_entries_from_rows(rows),
                   parse(R"([{"style": "A", "level": 1, "separator": "\t"},
                             {"style": "B", "level": 3, "separator": "^\t", "entryStyle": "Own", "pageNumber": "before"},
                             {"style": "C", "level": 2, "separator": "\u2003", "pageNumber": "none"}])"));
  EXPECT_EQ(toc_level_placeholder(0), "TOC Level 1");
  EXPECT_EQ(toc_level_placeholder(3), "TOC Level 3");
  EXPECT_EQ(toc_level_placeholder(12), "TOC Level 9");
  EXPECT_EQ(toc_page_number_label("none"), "No Page Number");
  EXPECT_EQ(toc_page_number_label("later"), "After Entry");

  DialogState dialog;
  dialog.id = "cmd:toc.generate";
  dialog.fields = parse(R"({"title": "Contents", "titleStyle": "", "included": [], "replace": "true", "status": "x"})");
  EXPECT_SAME_JSON(build_toc_generate_params(dialog, std::nullopt),
                   parse(R"({"title": "Contents", "entries": [], "replace": false})"));
  dialog.fields.set("titleStyle", "Headline");
  dialog.fields.set("replace", true);
  EXPECT_SAME_JSON(build_toc_generate_params(dialog, 2),
                   parse(R"({"title": "Contents", "entries": [], "replace": true, "titleStyle": "Headline", "page": 2})"));
}

TEST(TocDialog, OpensEmptyWithoutATableAndWithTheLastOneAfterwards) {
  AppState state = headline_document();
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  const json::Value& fields = state.dialog->fields;
  EXPECT_EQ(fields["title"], json::Value("Contents"));
  EXPECT_SAME_JSON(fields["included"], json::Value::empty_array());
  EXPECT_EQ(fields["hasToc"], json::Value(false));
  EXPECT_EQ(fields["replace"], json::Value(false));
  const json::Array* styles = fields["styles"].as_array();
  ASSERT_TRUE(styles);
  EXPECT_NE(std::find(styles->begin(), styles->end(), json::Value("Headline")), styles->end());
  EXPECT_EQ(dialog_title(state, *state.dialog), "Table of Contents");

  // A table from "Headline" adds a story; the page numbers switched off
  // come back as "none" on every row.
  const std::size_t before = story_count(state);
  run(state, "toc.generate",
      R"({"entries": [{"style": "Headline", "level": 2, "separator": "\u2003"}], "pageNumbers": false,
          "title": "Inhalt", "titleStyle": "Body"})");
  EXPECT_EQ(story_count(state), before + 1);
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["title"], json::Value("Inhalt"));
  EXPECT_EQ(state.dialog->fields["titleStyle"], json::Value("Body"));
  EXPECT_EQ(state.dialog->fields["hasToc"], json::Value(true));
  EXPECT_EQ(state.dialog->fields["replace"], json::Value(true));
  EXPECT_EQ(read_toc_rows(state.dialog->fields), (std::vector<TocRow>{{"Headline", 2, "", "none", "^m"}}));

  // Its story deleted, the table is no longer there to replace.
  const doc::Toc& toc = *state.engine.slots[0].document->toc;
  const doc::Story* story = doc::story_by_id(*state.engine.slots[0].document, StoryId(toc.story));
  ASSERT_TRUE(story && !story->frames.empty());
  run(state, "edit.clear", R"({"ids": [)" + std::to_string(story->frames.front()) + "]}");
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["hasToc"], json::Value(false));
  EXPECT_EQ(state.dialog->fields["title"], json::Value("Contents"));
  EXPECT_SAME_JSON(state.dialog->fields["included"], json::Value::empty_array());
}

// The menu's Table of Contents… opens nothing without a document.
TEST(TocDialog, OpensNothingWithoutADocument) {
  AppState state = dialog_state();
  open_toc_generate_dialog(state);
  EXPECT_FALSE(state.dialog);
  AppState open = headline_document();
  open_toc_generate_dialog(open);
  ASSERT_TRUE(open.dialog);
  EXPECT_EQ(open.dialog->id, "cmd:toc.generate");
}

TEST(TocDialog, OkGeneratesAndAFailedOkStaysOpenWithTheError) {
  AppState state = headline_document();
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  CommandOutcome none = commit_dialog(state);
  ASSERT_FALSE(none);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(none.error()));
  ASSERT_TRUE(set_open_dialog_field(state, "included", parse(R"([{"style": "Missing", "level": 1, "separator": "^t"}])")));
  CommandOutcome missing = commit_dialog(state);
  ASSERT_FALSE(missing);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(missing.error()));
  // The second try sends what the first did: the status is never a parameter.
  (void)commit_dialog(state);
  ASSERT_EQ(command_calls(state).size(), 3u);
  EXPECT_EQ(command_calls(state)[1], command_calls(state)[2]);
  EXPECT_FALSE(command_calls(state)[2].second.find("status"));

  // A row given as only its style still reaches the command.
  ASSERT_TRUE(set_open_dialog_field(state, "included", parse(R"([["Missing"]])")));
  (void)commit_dialog(state);
  const json::Value sent = command_calls(state).back().second;
  EXPECT_SAME_JSON(sent["entries"], parse(R"([{"style": "Missing", "level": 0, "separator": ""}])"));

  const std::size_t before = story_count(state);
  ASSERT_TRUE(set_open_dialog_field(state, "included", parse(R"([{"style": "Headline", "level": 1, "separator": "^t"}])")));
  CommandOutcome made = commit_dialog(state);
  ASSERT_TRUE(made) << made.error();
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(story_count(state), before + 1);
  // Reopened, it replaces the table in place: no further story.
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(story_count(state), before + 1);
  EXPECT_EQ(command_calls(state).back().second["replace"], json::Value(true));
}

TEST(TocDialog, ClicksBuildTheTableThatOkGenerates) {
  AppState state = headline_document();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  drive.frames();
  // The title's style stands right of the title, on its row.
  const WidgetRect title = drive.rect("dialog_title"), style = drive.rect("toc_style_title");
  EXPECT_GT(style.min.x, title.max.x);
  EXPECT_FLOAT_EQ(style.min.y, title.min.y);
  // The Replace option is off without a table to replace.
  drive.click("dialog_replace");
  EXPECT_EQ(state.dialog->fields["replace"], json::Value(false));
  drive.click("toc_other:Caption");
  drive.click("toc_add");
  drive.click("toc_other:Headline");
  drive.click("toc_add");
  EXPECT_EQ(read_toc_rows(state.dialog->fields).size(), 2u);
  EXPECT_SAME_JSON(state.dialog->fields["selected"], parse("1"));
  // The selected row's entry settings: level 1 from its combo, no page
  // number.
  drive.click("toc_level");
  drive.click("toc_level_0");
  drive.click("toc_page_number");
  drive.click("toc_page_number_2");
  drive.click("toc_included:0");
  drive.click("toc_remove");
  const std::vector<TocRow> rows = read_toc_rows(state.dialog->fields);
  EXPECT_EQ(rows, (std::vector<TocRow>{{"Headline", 1, "", "none", "^t"}}));
  EXPECT_EQ(state.dialog->fields["other"], json::Value("Caption"));
  drive.click("toc_style_title");
  drive.click("toc_style_title_0");  // the default entry keeps the style empty
  EXPECT_EQ(state.dialog->fields["titleStyle"], json::Value(""));

  const std::size_t before = story_count(state);
  drive.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(story_count(state), before + 1);
  ASSERT_TRUE(state.engine.slots[0].document->toc);
  EXPECT_EQ(state.engine.slots[0].document->toc->entries.size(), 1u);
  EXPECT_EQ(state.engine.slots[0].document->toc->entries[0].page_number, doc::TocPageNumber::kNone);
}

// A person picks a style by clicking its row anywhere across the list, not
// only on the letters of its name: a short name's row once took clicks on
// its letters alone, and a click beside them picked nothing.
TEST(TocDialog, ARowTakesAClickAcrossTheListsWidth) {
  AppState state = headline_document();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  drive.frames();
  auto click_right_of_the_name = [&](std::string_view row) {
    const WidgetRect r = drive.rect(row);
    EXPECT_GE(r.max.x - r.min.x, 190.0f) << row << " is no wider than its name";
    inject_click(*window, ImVec2(r.min.x + 180, (r.min.y + r.max.y) / 2));
    drive.frames();
  };
  click_right_of_the_name("toc_other:Body");
  EXPECT_EQ(state.dialog->fields["other"], json::Value("Body"));
  drive.click("toc_add");
  click_right_of_the_name("toc_other:Caption");
  drive.click("toc_add");
  EXPECT_SAME_JSON(state.dialog->fields["selected"], parse("1"));
  click_right_of_the_name("toc_included:0");
  EXPECT_SAME_JSON(state.dialog->fields["selected"], parse("0"));
}

// In a window too short for the whole body, the body scrolls between the
// title and the button row: OK stays on screen, and a control the wheel
// brings into view is clicked where it now is.
TEST(TocDialog, ATallBodyScrollsAndWhatTheWheelBringsIntoViewTakesClicks) {
  AppState state = headline_document();
  auto window = uikit::Window::open_offscreen(1200, 380);
  ASSERT_TRUE(window) << window.error().message;
  Driver drive{state, **window};
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
  drive.frames();
  drive.click("toc_other:Headline");
  drive.click("toc_add");
  ASSERT_EQ(read_toc_rows(state.dialog->fields).size(), 1u);
  auto rect = [&](std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect((*window)->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  };
  const WidgetRect body = rect("dialog_body");
  EXPECT_LE(rect("dialog_ok").max.y, 380) << "the button row left the screen";
  EXPECT_LT(body.max.y, rect("dialog_ok").min.y);
  // Scrolled out of view below the body, the level has no place to aim at:
  // an empty rectangle on the body's lower edge.
  auto in_view = [&](std::string_view name) {
    const WidgetRect r = rect(name);
    return r.max.x > r.min.x && r.max.y > r.min.y;
  };
  ASSERT_FALSE(in_view("toc_level")) << "the entry settings fit without scrolling";
  EXPECT_LE(rect("toc_level").min.y, body.max.y);
  EXPECT_GT(rect("toc_level").min.y, body.min.y);

  // The wheel over the body, a step at a time, until the level is in view.
  const ImVec2 over((body.min.x + body.max.x) / 2, (body.min.y + body.max.y) / 2);
  for (int step = 0; step < 20 && !in_view("toc_level"); ++step) {
    uikit::Event wheel{uikit::EventKind::wheel, 0, -1};
    (*window)->inject({uikit::mouse_move(over.x, over.y), wheel});
    drive.frames();
  }
  ASSERT_TRUE(in_view("toc_level")) << "the wheel did not scroll the body";
  EXPECT_LE(rect("toc_level").max.y, rect("dialog_body").max.y) << "what shows of the level lies outside the body";
  EXPECT_GE(rect("toc_level").min.y, rect("dialog_body").min.y) << "what shows of the level lies outside the body";
  EXPECT_EQ(rect("dialog_body").min.y, body.min.y) << "the body moved instead of its content";
  drive.click("toc_level");
  drive.click("toc_level_2");
  EXPECT_EQ(read_toc_rows(state.dialog->fields).at(0).level, 3);
  drive.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
  ASSERT_TRUE(state.engine.slots[0].document->toc);
}

}  // namespace
}  // namespace qw::desktop::testing
