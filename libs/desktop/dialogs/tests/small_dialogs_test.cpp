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
