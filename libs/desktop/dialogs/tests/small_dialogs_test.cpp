// The small dialogs' bodies in a window without a display, and the PDF
// waiting for its page dropped when its dialog goes.
#include "dialog_driver.hpp"
#include "dialogs_test_support.hpp"

namespace qw::desktop::testing {
namespace {

TEST(SmallDialogs, TheOneFieldBodiesEditTheirField) {
  AppState state = engine_state(3);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  struct Case {
    std::string_view kind, field, typed;
  };
  for (const Case& c : {Case{"goToPage", "page", "2"}, Case{"ruby", "text", "kana"}, Case{"newWorkspace", "name", "Mine"}}) {
    open_dialog(state, std::string(c.kind), json::Value::empty_object());
    drive.frames();
    drive.retype("dialog_" + std::string(c.field), c.typed);
    ASSERT_TRUE(state.dialog) << c.kind;
    EXPECT_EQ(state.dialog->fields[c.field], json::Value(c.typed)) << c.kind;
    cancel_dialog(state);
  }
}

// "Can't Open the File" and its kin say what went wrong, as the status
// line does: the file's name, then the reason below it.
TEST(SmallDialogs, AnAlertShowsTheFileAndTheReason) {
  AppState state = engine_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "alert", parse(R"j({"title": "Can't Open the File", "file": "broken.idml",
                                          "message": "broken.idml: not an IDML package (no mimetype entry)"})j"));
  drive.frames();
  const WidgetRect title = drive.rect("dialog_title"), file = drive.rect("dialog_file"),
                   message = drive.rect("dialog_message");
  EXPECT_GT(file.min.y, title.max.y);
  EXPECT_GT(message.min.y, file.max.y - 1);
  EXPECT_GT(message.max.x - message.min.x, 200) << "the reason is drawn, not an empty line";
  drive.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
}

TEST(SmallDialogs, APdfWaitingForItsPageIsDroppedWithItsDialog) {
  AppState state = engine_state(1);
  auto waiting = [&] { state.pending_pdf_import = FileRequest{state.engine.slots[0].uid, "place", "three.pdf", {1, 2, 3}}; };
  waiting();
  open_dialog(state, "pdfImport", parse(R"({"page": "1"})"));
  cancel_dialog(state);
  EXPECT_FALSE(state.pending_pdf_import);
  waiting();
  open_dialog(state, "pdfImport", parse(R"({"page": "1"})"));
  open_dialog(state, "goToPage", json::Value::empty_object());  // replaced by another dialog
  EXPECT_FALSE(state.pending_pdf_import);
}

}  // namespace
}  // namespace qw::desktop::testing
