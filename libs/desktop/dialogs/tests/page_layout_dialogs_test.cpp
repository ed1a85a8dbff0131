// Margins and Columns, and Create Guides, without a window: what the
// openers read from the viewed page, what OK sends, the linked margins and
// the live preview withdrawn on Cancel, OK and an outside command.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/live_preview.hpp"
#include "qw/desktop/dialogs/page_layout_dialogs.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"

namespace qw::desktop::testing {
namespace {

// Six facing pages (spreads [0], [1, 2], [3, 4], [5]) with the view on
// `page`.
AppState six_pages(std::uint64_t page) {
  // Page indexes count from zero over the whole document. Viewing page 4 means the second page of
  // the third spread, which the dialogs call "page 5".
  AppState state = dialog_state(6);
  state.canvas_rect = ScreenRect{0, 0, 800, 600};
  center_view_on_page(state, page);
  return state;
}

// Each spread that ends before the page takes its page count off the index. For index 4 with
// spreads of 1, 2, 2 and 1 pages: 4 - 1 = 3, 3 - 2 = 1, and 1 < 2 picks the second page of spread
// 2. The reference points into the document slot 0 holds now, so read it afresh after a command or
// preview, which can put another document there.
const doc::Page& page_of(const AppState& state, std::size_t index) {
  const doc::Document& d = *state.engine.slots[0].document;
  for (const doc::SpreadHandle& s : d.spreads) {
    if (index < s->pages.size()) return s->pages[index];
    index -= s->pages.size();
  }
  // An index past the last page ends the test with an exception instead of reading beyond the
  // pages.
  throw std::out_of_range("page");
}

// Sums the items over the spreads of slot 0, so a test can tell whether an item added by a command
// is still there.
std::size_t item_count(const AppState& state) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& s : state.engine.slots[0].document->spreads) n += s->items.size();
  return n;
}

// A dialog holding only the fields given (no kinds installed).
DialogState margins_dialog(std::string_view fields) {
  DialogState d = new_dialog(AppState{}, "marginsAndColumns", parse(fields));
  return d;
}

TEST(MarginsAndColumns, OpensForTheViewedPageInTheDocumentsUnit) {
  AppState state = six_pages(4);
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  const json::Value& f = state.dialog->fields;
  // Picas and points: 3p0 is 3 x 12 = 36 points, the same margin the preview tests read from the
  // untouched document.
  EXPECT_EQ(f["marginTop"], json::Value("3p0"));
  EXPECT_EQ(f["marginOutside"], json::Value("3p0"));
  // "page" is the index from zero and "where" the number people read, so 4 and "page 5" name the
  // same page. "spreadPages" uses document-wide indexes too, not positions in the spread.
  EXPECT_EQ(f["page"], json::Value(std::uint64_t{4}));
  EXPECT_EQ(f["spreadPages"], parse("[3, 4]"));
  EXPECT_EQ(f["target"], json::Value("page"));
  EXPECT_EQ(f["where"], json::Value("page 5"));
  EXPECT_EQ(f["columns"], json::Value(std::uint64_t{1}));
  EXPECT_EQ(f["adjustLayout"], json::Value(false));
  EXPECT_EQ(state.dialog->unit, geom::Unit::kPicas);

  // Fields given keep their values; the pre-fill fills only the others.
  AppState given = six_pages(4);
  // The text stays "5p" and is not rewritten to the pre-fill's own form, "5p0".
  open_dialog(given, "marginsAndColumns", json::Value::object({{"marginTop", "5p"}}));
  EXPECT_EQ(given.dialog->fields["marginTop"], json::Value("5p"));
  EXPECT_EQ(given.dialog->fields["marginOutside"], json::Value("3p0"));
}

TEST(MarginsAndColumns, OkSendsTheMarginsColumnsAndPages) {
  struct Case {
    std::string_view fields, params;
  };
  // Fields hold typed text and the parameters hold points: "1p" becomes 12, "2p" 24, "3p" 36 and a
  // bare "0" stays 0.
  constexpr std::string_view kMargins = R"("marginTop": "1p", "marginBottom": "2p", "marginInside": "0", "marginOutside": "3p")";
  // The trailing comma lets a case's fields follow directly, so each case must supply at least one
  // member for the text to parse.
  const std::string base = std::string(kMargins) + R"(, "gutter": "1p", "page": 4, "spreadPages": [3, 4], )";
  const std::string margins = R"({"top": 12, "bottom": 24, "inside": 0, "outside": 36})";
  // Columns are cut to a whole number and never go below 1: "2.7" gives 2, while 0, -2 and the
  // unreadable "x" give 1. "all" sends no "pages" member. An unknown target counts as "page", and
  // "spread" with an empty list falls back to the page itself. A negative entry in "spreadPages"
  // is skipped, so [0, -1, 1] sends [0, 1].
  const Case cases[] = {
      {R"("columns": 0, "target": "page")", R"("columns": 1, "pages": [4])"},
      {R"("columns": -2, "target": "spread")", R"("columns": 1, "pages": [3, 4])"},
      {R"("columns": "2.7", "target": "all")", R"("columns": 2)"},
      {R"("columns": "x", "target": "nowhere")", R"("columns": 1, "pages": [4])"},
      {R"("columns": 3, "target": "spread", "spreadPages": [])", R"("columns": 3, "pages": [4])"},
      // A parent spread: the page within it, or every page of it.
      {R"("columns": 2, "target": "page", "parent": 1, "parentPage": 1)", R"("columns": 2, "parent": 1, "pages": [1])"},
      {R"("columns": 2, "target": "spread", "parent": 0, "spreadPages": [0, -1, 1])",
       R"("columns": 2, "parent": 0, "pages": [0, 1])"},
  };
  for (const Case& c : cases) {
    // Later members win in the field text: the case overrides the base.
    DialogState d = margins_dialog("{" + base + std::string(c.fields) + "}");
    Result<json::Value, std::string> params = build_page_layout_params(d);
    ASSERT_TRUE(params) << c.fields << ": " << params.error();
    // None of the cases sets "adjustLayout", so this also checks that a missing field is sent as
    // false.
    json::Value expected = parse("{\"margins\": " + margins + R"(, "gutter": 12, "adjustLayout": false, )" +
                                 std::string(c.params) + "}");
    EXPECT_SAME_JSON(*params, expected) << c.fields;
  }
}

TEST(MarginsAndColumns, ALengthThatIsNoValidValueKeepsTheDialogOpen) {
  struct Case {
    std::string_view fields, message;
  };
  // A length must read as a value and be zero or more; even -0.1 is refused. The "0" given for the
  // top margin in the last two cases is valid, so the message has to come from the later field.
  const Case cases[] = {
      {R"({"marginTop": "-1p"})", "Enter a valid top value, e.g. 12 or 12 mm."},
      {R"({"marginTop": ""})", "Enter a valid top value, e.g. 12 or 12 mm."},
      {R"({"marginTop": "0", "marginOutside": "far"})", "Enter a valid outside value, e.g. 12 or 12 mm."},
      {R"({"marginTop": "0", "gutter": "-0.1"})", "Enter a valid gutter value, e.g. 12 or 12 mm."},
  };
  AppState state = six_pages(0);
  for (const Case& c : cases) {
    // The pre-fill supplies the fields a case leaves out, so the one bad text is what stops OK.
    open_dialog(state, "marginsAndColumns", parse(c.fields));
    CommandOutcome r = commit_dialog(state);
    ASSERT_FALSE(r) << c.fields;
    EXPECT_EQ(r.error(), c.message);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->fields["status"], json::Value(c.message));
    // Closes the refused dialog so that its fields and status do not carry over into the next
    // case.
    cancel_dialog(state);
  }
  // Checked before the engine refusal below, so it speaks for the unreadable lengths alone: they
  // stop while the parameters are being built and no command is recorded.
  EXPECT_TRUE(state.command_record->empty());
  // An engine refusal comes back the same way and reaches the status bar.
  open_dialog(state, "marginsAndColumns", parse(R"({"parent": 7})"));
  CommandOutcome r = commit_dialog(state);
  ASSERT_FALSE(r);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["status"], json::Value(r.error()));
  // The one error text arrives in three places: the returned outcome, the dialog's "status" field
  // and the state's last command error.
  EXPECT_EQ(state.last_command_error, r.error());
}

TEST(CreateGuides, OpensForTheViewedSpreadAndSendsCountsFromZero) {
  AppState state = six_pages(4);
  open_dialog(state, "createGuides", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  // Unlike Margins and Columns, "page" here is a position within the spread: document page 4 is
  // the second page of spread 2, hence index 2 and page 1.
  EXPECT_EQ(state.dialog->fields["spread"], parse(R"({"index": 2, "kind": "doc"})"));
  EXPECT_EQ(state.dialog->fields["page"], json::Value(std::uint64_t{1}));
  EXPECT_EQ(state.dialog->fields["where"], json::Value("page 5"));
  EXPECT_EQ(state.dialog->fields["rowGutter"], json::Value("1p0"));

  // Counts here start from zero where the columns of the other dialog start from one, so -1 rows
  // becomes 0 and not 1.
  set_dialog_field(*state.dialog, "rows", "-1");
  set_dialog_field(*state.dialog, "columns", "3");
  EXPECT_SAME_JSON(build_page_layout_params(*state.dialog).value(),
                   parse(R"({"rowGutter": 12, "columnGutter": 12, "rows": 0, "columns": 3, "fitTo": "margins",
                             "removeExisting": false, "spread": {"index": 2, "kind": "doc"}, "page": 1})"));
  // With the whole spread as target the "page" member is left out altogether, not sent as null or
  // as a list.
  set_dialog_field(*state.dialog, "target", "spread");
  EXPECT_FALSE(build_page_layout_params(*state.dialog)->find("page"));
  set_dialog_field(*state.dialog, "columnGutter", "wide");
  EXPECT_EQ(build_page_layout_params(*state.dialog).error(), "Enter a valid gutter, e.g. 12 or 12 mm.");

  // The unreadable gutter and the spread target must both be put back before OK, or the commit
  // would be refused or would not aim at page 4.
  set_dialog_field(*state.dialog, "columnGutter", "0");
  set_dialog_field(*state.dialog, "target", "page");
  ASSERT_TRUE(commit_dialog(state));
  // Counts the vertical guides on page 4 itself; each match adds 1. Rows are still "-1", sent as
  // 0.
  std::size_t vertical = 0;
  for (const doc::Guide& g : page_of(state, 4).guides) vertical += g.orientation == doc::Orientation::kVertical;
  EXPECT_EQ(vertical, 2u);  // three columns, two guides between them
}

// Each pass edits the bottom margin from 3p0 to 2p. Linked, all four margins end at 2p; unlinked,
// the other three keep 3p0.
TEST(LinkedMargins, AnEditReachesTheOtherMarginsOnlyWhileLinked) {
  struct Case {
    bool link;
    std::string_view top, bottom, inside, outside;
  };
  for (const Case& c : {Case{true, "2p", "2p", "2p", "2p"}, Case{false, "3p0", "2p", "3p0", "3p0"}}) {
    DialogState d = margins_dialog(R"({"marginTop": "3p0", "marginBottom": "3p0", "marginInside": "3p0",
                                       "marginOutside": "3p0"})");
    d.fields.set("link", c.link);
    // This call sees the margins before the edit. The next one can then tell that the bottom
    // margin is the one that changed; from the new values alone, 3p0 and 2p, it could not know
    // which to copy.
    sync_linked_margins(d);
    d.fields.set("marginBottom", "2p");
    sync_linked_margins(d);
    EXPECT_EQ(d.fields["marginTop"], json::Value(c.top)) << c.link;
    EXPECT_EQ(d.fields["marginBottom"], json::Value(c.bottom)) << c.link;
    EXPECT_EQ(d.fields["marginInside"], json::Value(c.inside)) << c.link;
    EXPECT_EQ(d.fields["marginOutside"], json::Value(c.outside)) << c.link;
  }
  // Turning the link on changes no margin by itself.
  DialogState d = margins_dialog(R"({"marginTop": "1p", "marginBottom": "2p"})");
  // Here the inside and outside margins are absent, and the two present differ. Turning the link
  // on must not pick one of them to overwrite the other; that waits for an edit.
  sync_linked_margins(d);
  d.fields.set("link", true);
  sync_linked_margins(d);
  EXPECT_EQ(d.fields["marginTop"], json::Value("1p"));
  EXPECT_EQ(d.fields["marginBottom"], json::Value("2p"));
}

// One frame of the body's preview step on the open dialog.
void preview_frame(AppState& state) {
  // Needs an open dialog. The parameters are built anew on each call and handed over as a result,
  // error included, which is how an unreadable length gets into "status" without running a
  // command.
  run_layout_preview(state, *state.dialog, "layout.marginsAndColumns", "Margins and Columns",
                   build_page_layout_params(*state.dialog));
}

TEST(LivePreview, RunsOncePerChangeAndCancelRestoresTheDocument) {
  AppState state = six_pages(0);
  // Holds the shared document itself, so the later comparisons ask whether that very object is
  // back in the slot, not merely an equal copy.
  const auto before = state.engine.slots[0].document;
  const std::size_t undo_before = state.engine.slots[0].undo_list.size();
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  set_dialog_field(*state.dialog, "marginTop", "6p");
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 36);  // "preview" is off
  set_dialog_field(*state.dialog, "preview", true);
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 72);
  // Comparing the address shows whether the idle frame replaced the document, which an unchanged
  // margin of 72 would not reveal.
  const doc::Document* shown = state.engine.slots[0].document.get();
  preview_frame(state);  // nothing changed: nothing runs
  EXPECT_EQ(state.engine.slots[0].document.get(), shown);
  set_dialog_field(*state.dialog, "marginTop", "8p");
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 96);
  // A length that does not read leaves the last preview and says why.
  set_dialog_field(*state.dialog, "marginTop", "x");
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 96);
  EXPECT_EQ(state.dialog->fields["status"], json::Value("Enter a valid top value, e.g. 12 or 12 mm."));
  // Off restores; on again previews again.
  set_dialog_field(*state.dialog, "marginTop", "8p");
  // The length is valid again at this point, so switching off has to clear the status as well as
  // the "_previewed" marker and the margins.
  set_dialog_field(*state.dialog, "preview", false);
  preview_frame(state);
  EXPECT_EQ(state.engine.slots[0].document, before);
  EXPECT_FALSE(state.dialog->fields.find("_previewed"));
  EXPECT_FALSE(state.dialog->fields.find("status"));
  set_dialog_field(*state.dialog, "preview", true);
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 96);
  cancel_dialog(state);
  EXPECT_EQ(state.engine.slots[0].document, before);
  // Several previews ran before this Cancel, yet they leave no undo step, no open interaction and
  // no recorded command.
  EXPECT_EQ(state.engine.slots[0].undo_list.size(), undo_before);
  EXPECT_FALSE(state.engine.slots[0].interaction);
  EXPECT_TRUE(state.command_record->empty());
}

// Previews with 3 and then 2 columns come before OK. The document must end with 2 columns, one
// more undo step and one recorded call, as if no preview had run.
TEST(LivePreview, OkRestoresThenRunsTheCommandOnce) {
  AppState state = six_pages(0);
  const std::size_t undo_before = state.engine.slots[0].undo_list.size();
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  set_dialog_field(*state.dialog, "preview", true);
  set_dialog_field(*state.dialog, "columns", 3);
  preview_frame(state);
  set_dialog_field(*state.dialog, "columns", 2);
  preview_frame(state);
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(page_of(state, 0).columns.count, 2u);
  EXPECT_EQ(state.engine.slots[0].undo_list.size(), undo_before + 1);
  EXPECT_FALSE(state.engine.slots[0].interaction);
  ASSERT_EQ(command_calls(state).size(), 1u);
  EXPECT_EQ(command_calls(state)[0].first, "layout.marginsAndColumns");
}

TEST(LivePreview, ACommandFromOutsideTheDialogSurvivesCancel) {
  AppState state = six_pages(0);
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  set_dialog_field(*state.dialog, "preview", true);
  set_dialog_field(*state.dialog, "marginTop", "6p");
  preview_frame(state);
  // The dialog stays open while another command runs. That command must work on the real document;
  // otherwise the previewed margin would become part of its result and outlive Cancel.
  ASSERT_TRUE(run_command_from_gui(state, "frame.create",
                                   parse(R"({"rect": [10, 10, 50, 50]})")));
  // Withdrawn for the command, and previewed again over its result.
  EXPECT_FALSE(state.dialog->fields.find("_previewed"));
  EXPECT_EQ(page_of(state, 0).margins.top, 36);
  preview_frame(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 72);
  // Taken while the preview is showing, after the frame was created. Cancel must take back the
  // margin, 72 to 36, and leave this count alone.
  const std::size_t items = item_count(state);
  cancel_dialog(state);
  EXPECT_EQ(page_of(state, 0).margins.top, 36);
  EXPECT_EQ(item_count(state), items);
  // Without this, the equal counts would also hold for a document with no items at all.
  EXPECT_GT(items, 0u);
}

TEST(LivePreview, AFailingPreviewSaysWhyAndStaysOn) {
  AppState state = six_pages(0);
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  set_dialog_field(*state.dialog, "preview", true);
  set_dialog_field(*state.dialog, "parent", 7);
  preview_frame(state);
  // The marker is present although the command was refused, so finding "_previewed" does not prove
  // that the document was changed.
  EXPECT_TRUE(state.dialog->fields.find("_previewed"));
  ASSERT_TRUE(state.dialog->fields["status"].is_string());
  EXPECT_FALSE(state.dialog->fields["status"].as_string()->empty());
  // The member is removed, not emptied, because its presence is what directs the command to a
  // parent spread. The next frame then succeeds and clears the status.
  state.dialog->fields.as_object()->erase("parent");
  preview_frame(state);
  EXPECT_FALSE(state.dialog->fields.find("status"));
}

TEST(MarginsAndColumnsWindow, LinkedMarginsPreviewAndEscapeByHand) {
  AppState state = six_pages(0);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  const auto before = state.engine.slots[0].document;
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
  drive.frames();
  // Four equal margins and no link set: the link is off until clicked.
  EXPECT_NE(state.dialog->fields["link"], json::Value(true));
  // The link button, 20 points square, stands 14 points lower than the
  // margin fields' grid begins, between the two grids.
  const WidgetRect link = drive.rect("dialog_link");
  EXPECT_EQ(link.max.x - link.min.x, 20);
  EXPECT_EQ(link.max.y - link.min.y, 20);
  EXPECT_GE(link.min.y - drive.rect("dialog_marginTop").min.y, 10);
  // The button lies right of the top margin's field and left of the inside margin's, so top and
  // inside stand in different grids.
  EXPECT_GT(link.min.x, drive.rect("dialog_marginTop").max.x);
  EXPECT_LT(link.max.x, drive.rect("dialog_marginInside").min.x);
  drive.click("dialog_link");
  EXPECT_EQ(state.dialog->fields["link"], json::Value(true));
  // Typing in one field while linked must reach the others through the drawn body, with no direct
  // call to the sync as in the tests above.
  drive.retype("dialog_marginBottom", "2p");
  EXPECT_EQ(state.dialog->fields["marginTop"], json::Value("2p"));
  EXPECT_EQ(state.dialog->fields["marginOutside"], json::Value("2p"));
  drive.click("dialog_preview");
  // The inside margin was never typed into: its 2p, 24 points, came through the link and then
  // through the preview.
  EXPECT_EQ(page_of(state, 0).margins.inside, 24);
  drive.click("dialog_link");
  EXPECT_EQ(state.dialog->fields["link"], json::Value(false));
  // Preview is still on, so the unlinked edit shows at once: 4p is 48 points at the top, while the
  // bottom keeps its 24.
  drive.retype("dialog_marginTop", "4p");
  EXPECT_EQ(page_of(state, 0).margins.top, 48);
  EXPECT_EQ(page_of(state, 0).margins.bottom, 24);
  // Escape acts as Cancel does, and the document from before the preview is back.
  drive.key(uikit::kKeyEscape);
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.engine.slots[0].document, before);
}

// Both dialogs put Preview under their fields, 24 points below the pages
// they apply to.
TEST(PageLayoutDialogsWindow, PreviewStandsBelowTheFields) {
  AppState state = six_pages(0);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  // The second kind is opened while the first is still up and takes its place, so no cancel is
  // needed between them.
  for (const char* kind : {"marginsAndColumns", "createGuides"}) {
    open_dialog(state, kind, json::Value::empty_object());
    drive.frames();
    const WidgetRect target = drive.rect("dialog_target"), preview = drive.rect("dialog_preview");
    EXPECT_GE(preview.min.y - target.max.y, 24) << state.dialog->id;
    EXPECT_LT(preview.min.x, target.min.x) << state.dialog->id;
  }
}

TEST(CreateGuidesWindow, FitGuidesToIsAPairOfRadioButtons) {
  AppState state = six_pages(0);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "createGuides", json::Value::empty_object());
  drive.frames();
  // Radio buttons, as tall as the check box below them (a selectable
  // label is only a text line tall), each wider than its circle.
  const WidgetRect box = drive.rect("dialog_removeExisting");
  for (const char* name : {"dialog_fitTo_margins", "dialog_fitTo_page"}) {
    const WidgetRect r = drive.rect(name);
    EXPECT_EQ(r.max.y - r.min.y, box.max.y - box.min.y) << name;
    // The check box's height stands in for the circle's width. The extra 20 points can only be
    // there if the label belongs to the button.
    EXPECT_GT(r.max.x - r.min.x, box.max.y - box.min.y + 20) << name;
  }
  // "margins" is the value the dialog opens with, so "page" is chosen first; clicking back then
  // proves a change in both directions.
  drive.click("dialog_fitTo_page");
  EXPECT_EQ(state.dialog->fields["fitTo"], json::Value("page"));
  drive.click("dialog_fitTo_margins");
  EXPECT_EQ(state.dialog->fields["fitTo"], json::Value("margins"));

  // In Arabic the label is shaped beside the circle, which alone is the
  // recorded button.
  state.ui.language = "ar";
  // The dialog stays open across the change of language, so it has to be drawn again before its
  // rectangles are read.
  drive.frames();
  const WidgetRect page = drive.rect("dialog_fitTo_page");
  // Equal sides mean the label is no longer part of the button's rectangle. The field holds
  // "margins" from the click above, so the click that follows still has to change it.
  EXPECT_EQ(page.max.x - page.min.x, page.max.y - page.min.y);
  drive.click("dialog_fitTo_page");
  EXPECT_EQ(state.dialog->fields["fitTo"], json::Value("page"));
}

}  // namespace
}  // namespace qw::desktop::testing
