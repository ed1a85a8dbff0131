// The object dialogs without a window: what each OK sends, Step and
// Repeat's typed counts and its live preview, and the fitting dialog's
// pre-fill from the selected frame.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/live_preview.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

// Adds up the items of every spread in the first slot's document, so copies count wherever they
// land. The Step and Repeat test compares these totals before and after a preview, a cancel and an
// OK.
std::size_t item_count(const AppState& state) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& s : state.engine.slots[0].document->spreads) n += s->items.size();
  return n;
}

// Makes a frame and leaves it as the sole selected item, which is what the dialogs under test act
// on. The id is taken from "id" or, failing that, from the first entry of "ids". The selection is
// cleared first so that nothing chosen earlier stays in it.
std::uint64_t make_frame(AppState& state) {
  json::Value made =
      engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [10, 10, 50, 50]})")).value();
  std::uint64_t id = made["id"].get_u64().value_or(made["ids"][0].get_u64().value_or(0));
  state.engine.slots[0].selection = {};
  state.engine.slots[0].selection.items = {id};
  return id;
}

TEST(StepAndRepeat, CountsAreWholeNumbersAndOffsetsLengths) {
  AppState state = dialog_state();
  struct Case {
    // The result is a JSON object when the parameters build and a JSON string holding the message
    // when they do not.
    std::string_view fields, result;
  };
  // Blank fields fall back to a count of 1 and an offset of 12 points; "1p" is 12 points and "2p"
  // is 24. With "grid" on, rows and columns are read and the count is not, which is why "x" passes
  // there. A plus sign is accepted, but "3.0" and "1e2" are refused although their values are
  // whole. 1000 is still in range and 1001 is not.
  const Case cases[] = {
      {R"({"count": "+3", "horizontal": "1p", "vertical": "2p"})", R"({"count": 3, "dx": 12, "dy": 24})"},
      {R"({"count": " ", "horizontal": "", "vertical": "3pt"})", R"({"count": 1, "dx": 12, "dy": 3})"},
      {R"({"grid": true, "count": "x", "rows": "2", "columns": ""})", R"({"rows": 2, "columns": 1, "dx": 12, "dy": 12})"},
      // What a count cannot take is refused naming the field and its range.
      {R"({"count": "-5"})", R"("Count takes a whole number from 1 to 1000, not “-5”")"},
      {R"({"count": "abc"})", R"("Count takes a whole number from 1 to 1000, not “abc”")"},
      {R"({"count": "0"})", R"("Count takes a whole number from 1 to 1000, not “0”")"},
      {R"({"count": "1001"})", R"("Count takes a whole number from 1 to 1000, not “1001”")"},
      {R"({"count": "3.0"})", R"("Count takes a whole number from 1 to 1000, not “3.0”")"},
      {R"({"count": "1e2"})", R"("Count takes a whole number from 1 to 1000, not “1e2”")"},
      {R"({"count": "99999999999999999999"})",
       R"("Count takes a whole number from 1 to 1000, not “99999999999999999999”")"},
      {R"({"grid": true, "rows": "2x"})", R"("Rows takes a whole number from 1 to 1000, not “2x”")"},
      {R"({"grid": true, "rows": "2", "columns": "1000"})", R"({"rows": 2, "columns": 1000, "dx": 12, "dy": 12})"},
      {R"({"horizontal": "far"})", R"("Invalid value: far")"},
  };
  for (const Case& c : cases) {
    Result<json::Value, std::string> params = build_step_and_repeat_params(state, parse(c.fields));
    // The message is wrapped as a JSON value so that it can be compared with the same column as
    // the parameters.
    if (params) EXPECT_SAME_JSON(*params, parse(c.result)) << c.fields;
    else EXPECT_EQ(json::Value(params.error()), parse(c.result)) << c.fields;
  }
}

TEST(StepAndRepeat, PreviewThenCancelLeavesTheItemsAndOkMakesTheCopiesOnce) {
  AppState state = dialog_state(1);
  make_frame(state);
  const std::size_t before = item_count(state);
  const std::size_t undo_before = state.engine.slots[0].undo_list.size();
  // Stands in for one drawn frame of the dialog: the parameters are rebuilt from the current
  // fields and passed to the preview, whether they built or not.
  auto preview_frame = [&] {
    run_layout_preview(state, *state.dialog, "edit.stepAndRepeat", "Step and Repeat",
                     build_step_and_repeat_params(state, state.dialog->fields));
  };
  open_dialog(state, "cmd:edit.stepAndRepeat", parse(R"({"count": "3", "preview": true})"));
  preview_frame();
  EXPECT_EQ(item_count(state), before + 3);
  preview_frame();
  EXPECT_EQ(item_count(state), before + 3);  // the same parameters run once
  // While the count does not read, the three copies of the last good preview stay in the document
  // and the reason goes to the status line.
  set_dialog_field(*state.dialog, "count", "2x");
  preview_frame();
  EXPECT_EQ(item_count(state), before + 3);
  EXPECT_EQ(state.dialog->fields["status"], json::Value("Count takes a whole number from 1 to 1000, not \u201c2x\u201d"));
  cancel_dialog(state);
  EXPECT_EQ(item_count(state), before);

  open_dialog(state, "cmd:edit.stepAndRepeat", parse(R"({"count": "3", "preview": true})"));
  preview_frame();
  // OK after a preview must end with three copies, not six, and with one new undo step, so the
  // previewed copies neither add to the result nor leave a step of their own.
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(item_count(state), before + 3);
  EXPECT_EQ(state.engine.slots[0].undo_list.size(), undo_before + 1);

  // A count the command refuses keeps the dialog open with its message.
  open_dialog(state, "cmd:edit.stepAndRepeat", parse(R"({"count": "5000", "preview": true})"));
  preview_frame();
  CommandOutcome refused = commit_dialog(state);
  ASSERT_FALSE(refused);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(refused.error()));
  EXPECT_FALSE(state.dialog->fields.find("_previewed"));
  EXPECT_EQ(item_count(state), before + 3);
}

TEST(ObjectDialogs, OkSendsTheFieldsWithTheirFallbacks) {
  const AppState state;  // no kinds installed: a dialog holds only the fields given
  // The empty width falls back to 72 and "2p" is 24. The x given as a number counts, while the y
  // given as the text "5" reads as 0. The rectangle holds left, top, right and bottom, so its
  // right edge is 10 + 72 = 82 and its bottom edge 0 + 24 = 24.
  DialogState empty_width = new_dialog(state, "frameSize", parse(R"({"width": "", "height": "2p", "x": 10, "y": "5",
                                                               "shape": "ellipse", "content": "text"})"));
  EXPECT_SAME_JSON(build_frame_size_params(empty_width),
                   parse(R"({"spread": 0, "shape": "ellipse", "content": "text", "rect": [10, 0, 82, 24]})"));
  // Two inches are 144 points, and the missing height takes the same fallback of 72.
  DialogState inches = new_dialog(state, "frameSize", parse(R"({"width": "2in"})"));
  EXPECT_SAME_JSON(build_frame_size_params(inches)["rect"], parse("[0, 0, 144, 72]"));

  // Crops are read from text: "3mm" is 3 × 72 / 25.4, about 8.504 points, while the bare number 5
  // gives 0. A missing alignment is sent as 4.
  EXPECT_SAME_JSON(build_fitting_options_params(parse(R"({"cropTop": "3mm", "cropLeft": 5, "fitting": "centerContent"})")),
                   parse(R"({"autoFit": false, "fitting": "centerContent", "align": 4,
                             "crop": [8.503937007874017, 0, 0, 0]})"));
  // A negative alignment is raised to 0 instead of taking the fallback of 4.
  EXPECT_SAME_JSON(build_fitting_options_params(parse(R"({"align": -2, "autoFit": true})"))["align"], parse("0"));

  struct Case {
    std::string_view fields, params;
  };
  // A fraction is cut off, not rounded, so 7.9 sides become 7. Sides that do not read become 6.
  for (const Case& c : std::initializer_list<Case>{{R"({"sides": 7.9, "starInset": "20"})", R"({"sides": 7, "starInset": 20})"},
                                                   {R"({"sides": "abc"})", R"({"sides": 6, "starInset": 0})"}})
    EXPECT_SAME_JSON(build_polygon_settings_params(parse(c.fields)), parse(c.params)) << c.fields;
  // Values that read but are too small are raised to the least allowed: 0 body rows become 1 and
  // -2 header rows become 0. Values that do not read take the fallbacks instead, 4 for body rows
  // and columns and 0 for header rows.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"bodyRows": 0, "columns": "3", "headerRows": "-2", "footerRows": 1})",
            R"({"rows": 1, "cols": 3, "headerRows": 0, "footerRows": 1})"},
           {R"({"bodyRows": "x", "columns": "", "headerRows": "y"})", R"({"rows": 4, "cols": 4, "headerRows": 0, "footerRows": 0})"}})
    EXPECT_SAME_JSON(build_insert_table_params(parse(c.fields)), parse(c.params)) << c.fields;
}

// A table's columns are named with the word the language keeps for them,
// which Ukrainian does not use for a page's columns.
TEST(InsertTable, TheColumnsOfATableAreNamedAsATablesColumns) {
  AppState state = engine_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  for (auto [language, label] : {std::pair{"en", "Columns"}, {"uk", "\u0421\u0442\u043e\u0432\u043f\u0446\u0456"}}) {
    // The language is set before each opening, and frames are drawn before the lookup, so the
    // label found was drawn in that language.
    state.ui.language = language;
    open_dialog(state, "insertTable", {});
    drive.frames();
    std::optional<WidgetRect> columns = find_widget_rect(window->widget_store(), "dialog_columns");
    ASSERT_TRUE(columns) << language;
    EXPECT_EQ(columns->label, std::optional<std::string>(label)) << language;
  }
}

TEST(QrCode, WithNothingSelectedTheCodeGoesNearTheTopLeftOfThePageInView) {
  AppState state = dialog_state(1);
  DialogState d = new_dialog(state,
      "qrCode", parse(R"({"content": "https://example.org", "to": "kept", "_shown": {}, "status": "earlier"})"));
  json::Value params = build_qr_code_params(state, d);
  EXPECT_FALSE(params.find("_shown"));  // the dialog's own keys stay behind
  EXPECT_FALSE(params.find("status"));
  // The code is a square of 144 points, set 36 points in from the left and top.
  EXPECT_EQ(params["rect"], parse("[36.0, 36.0, 180.0, 180.0]"));
  EXPECT_EQ(params["spread"], json::Value(std::uint64_t{0}));
  EXPECT_EQ(params["to"], json::Value("kept"));  // every field goes along
  // The type was not among the given fields, so it is filled in while building.
  EXPECT_EQ(params["type"], json::Value("url"));
  // The new frame is selected, and the same dialog state is built again. With a selection there is
  // no place to choose, so neither rectangle nor spread is sent.
  make_frame(state);
  params = build_qr_code_params(state, d);
  EXPECT_FALSE(params.find("rect"));
  EXPECT_FALSE(params.find("spread"));
}

TEST(FittingOptions, OpenedWithOnlyTheFittingKeepsTheFramesCropAndAlignment) {
  AppState state = dialog_state(1);
  const std::uint64_t id = make_frame(state);
  // The frame needs a graphic as its content, since the crop and alignment are kept there. The
  // change is made on a copy of the document that then replaces the slot's own, and it has to come
  // before the command that stores the crop.
  auto edited = std::make_shared<doc::Document>(*state.engine.slots[0].document);
  doc::item_by_id_mut(*edited, ItemId{id})->content.value = doc::Graphic{};
  state.engine.slots[0].document = edited;
  ASSERT_TRUE(engine::execute_command(state.engine, "object.fittingOptions",
                                      parse(R"({"crop": [1, 2, 3, 4], "align": 0, "fitting": "none"})")));
  open_dialog(state, "fittingOptions", parse(R"({"fitting": "centerContent"})"));
  // The dialog was given only the fitting, so this value was read from the frame. The last of the
  // four crops is the right one, shown as text with its unit.
  EXPECT_EQ(state.dialog->fields["cropRight"], json::Value("4 pt"));
  ASSERT_TRUE(commit_dialog(state));
  std::optional<doc::ItemRef> item = doc::item_by_id(*state.engine.slots[0].document, ItemId{id});
  const doc::Graphic* g = (*item)->content.graphic();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->crop, (doc::Insets{1, 2, 3, 4}));
  EXPECT_EQ(g->fit_align, 0);
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

// "Align From:": any stored point is kept until a cell is clicked, which
// writes its own index 0 … 8.
TEST(FittingOptions, AReferenceCellClickedWritesItsIndex) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  // 12 lies outside the nine cells, so finding it unchanged after the frames shows that drawing
  // does not pull it into range.
  open_dialog(state, "fittingOptions", parse(R"({"align": 12})"));
  drive.frames();
  EXPECT_SAME_JSON(state.dialog->fields["align"], parse("12"));
  drive.click("dialog_align_2");
  EXPECT_SAME_JSON(state.dialog->fields["align"], parse("2"));
  drive.click("dialog_align_8");
  EXPECT_SAME_JSON(state.dialog->fields["align"], parse("8"));
}

}  // namespace
}  // namespace qw::desktop::testing
