// The frame update's stages: the interface scale, the recovery timer, the
// file inbox with the files other threads delivered, the PDF waiting for
// its page choice, and closing the window while work is unsaved.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/engine/file_access.hpp"
#include "shell_test_support.hpp"
#include "test_pdf.hpp"

namespace qw::desktop::testing {
namespace {

// Returns null after a recorded failure, so the caller has to assert the window before using it.
std::unique_ptr<uikit::Window> offscreen() {
  auto window = uikit::Window::open_offscreen(800, 600);
  EXPECT_TRUE(window) << (window ? "" : window.error().message);
  return window ? std::move(*window) : nullptr;
}

// Makes the document count as unsaved without altering its contents: an equal copy under a new
// pointer no longer is the saved_document, and the generation moves on with it.
void edit(AppState& state, std::size_t index) {
  engine::DocumentSlot& slot = state.engine.slots[index];
  slot.document = std::make_shared<const doc::Document>(*slot.document);
  ++slot.generation;
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FrameUpdate, TheInterfaceScaleIsClampedAndATinyDifferenceChangesNothing) {
  struct Case {
    // Settings are held between 0.5 and 3, both ends included, and a value that isn't a number
    // falls back to 1.
    float setting, applied;
  } cases[] = {{0.2f, 0.5f}, {4.0f, 3.0f}, {1.25f, 1.25f}, {0.5f, 0.5f}, {3.0f, 3.0f}, {NAN, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(interface_scale(c.setting), c.applied) << c.setting;

  auto window = offscreen();
  ASSERT_TRUE(window);
  AppState state = new_app_state(tools::make_engine(), {});
  state.ui.ui_scale = 4;
  apply_interface_scale(state, *window);
  EXPECT_EQ(window->zoom_factor(), 3.0f);
  state.ui.ui_scale = 3.0005f;
  apply_interface_scale(state, *window);
  EXPECT_EQ(window->zoom_factor(), 3.0f) << "within a thousandth: left alone";
  state.ui.ui_scale = 0.2f;
  apply_interface_scale(state, *window);
  EXPECT_EQ(window->zoom_factor(), 0.5f);
}

// Gives each test an empty recovery folder and one saved document. The setting of 0 minutes brings
// the timer down to its shortest interval, 5 seconds.
struct RecoveryFixture : ::testing::Test {
  // A folder of each test's own: the test runner runs them side by side.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              (std::string("qw-recovery-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  AppState state = state_with(document(1));
  void SetUp() override {
    // Clears what an interrupted earlier run may have left, since written() takes any entry in the
    // folder for a recovery save.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    state.engine.recovery_dir = dir.string();
    state.engine.prefs.recovery_minutes = 0;  // every 5 seconds
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  bool written() const { return !std::filesystem::is_empty(dir); }
};

// Each run gives the time left until the next check while work is unsaved,
// which the frame update turns into a frame at that time.
TEST_F(RecoveryFixture, RunsEveryFiveSecondsAtLeastAndOnlyForUnsavedWork) {
  EXPECT_EQ(run_recovery_timer(state, 4.9), std::nullopt) << "nothing unsaved: nothing to wake for";
  EXPECT_EQ(state.last_recovery_check, 0) << "the first check comes one interval after the start";
  EXPECT_EQ(run_recovery_timer(state, 5.5), std::nullopt);
  EXPECT_EQ(state.last_recovery_check, 5.5) << "nothing unsaved: no save, but the interval starts again";
  EXPECT_FALSE(written());

  edit(state, 0);
  // The last check was at 5.5, so 4.5 of the 5 seconds have passed and 0.5 are left.
  std::optional<double> left = run_recovery_timer(state, 10.0);
  EXPECT_FALSE(written()) << "4.5 s since the last check";
  ASSERT_TRUE(left);
  EXPECT_NEAR(*left, 0.5, 1e-9);
  // Now 5.1 seconds have passed and the save runs. A recovery save doesn't make the document count
  // as saved, so a full interval is given as the time to the next check.
  left = run_recovery_timer(state, 10.6);
  EXPECT_TRUE(written());
  EXPECT_EQ(state.last_command_error, "");
  ASSERT_TRUE(left) << "still unsaved: the next check is one interval on";
  EXPECT_NEAR(*left, 5.0, 1e-9);

  state.engine.prefs.recovery_minutes = 2;
  // The new setting applies to the interval already running: 10.6 + 120 is 130.6, so at 100 there
  // are 30.6 seconds left.
  left = run_recovery_timer(state, 100);
  EXPECT_EQ(state.last_recovery_check, 10.6) << "two minutes now";
  ASSERT_TRUE(left);
  EXPECT_NEAR(*left, 30.6, 1e-9);
  state.engine.recovery_dir.reset();
  // At 1000 the check would be long overdue, so it is the absent folder alone that stops it.
  EXPECT_EQ(run_recovery_timer(state, 1000), std::nullopt);
  EXPECT_EQ(state.last_recovery_check, 10.6) << "no recovery folder, no timer";
}

TEST(FrameUpdate, TheRecoveryCheckAsksForAFrameWhenItIsDue) {
  using namespace std::chrono_literals;
  auto window = offscreen();
  ASSERT_TRUE(window);
  // A new window wants its first frame anyway. Drawing one here settles that, so a later need for
  // a frame can only come from the recovery wake.
  window->frame([](uikit::Window&) {});
  ASSERT_FALSE(window->needs_frame());
  wake_for_recovery(*window, std::nullopt);
  std::this_thread::sleep_for(60ms);
  EXPECT_FALSE(window->needs_frame()) << "nothing to keep, no frame";
  wake_for_recovery(*window, 0.03);
  EXPECT_FALSE(window->needs_frame()) << "not before it is due";
  // Four times the 30 ms asked for, to leave room for a slow machine. Nothing touches the window
  // meanwhile, so the need for a frame has to arise from the time alone.
  std::this_thread::sleep_for(120ms);
  EXPECT_TRUE(window->needs_frame());
}

TEST_F(RecoveryFixture, AFailedSaveIsShownAndTheTimerGoesOn) {
  std::filesystem::remove_all(dir);
  // A file under the folder's name makes the write fail.
  std::ofstream(dir) << "a file where the folder should be";
  edit(state, 0);
  run_recovery_timer(state, 6);
  EXPECT_TRUE(state.last_command_error.starts_with("Couldn't write recovery data: ")) << state.last_command_error;
  EXPECT_GT(state.last_command_error.size(), std::string_view("Couldn't write recovery data: ").size());
  // The failed attempt still starts the interval again, so the next try comes one interval later
  // and not in every frame.
  EXPECT_EQ(state.last_recovery_check, 6);
  std::filesystem::remove(dir);
}

// Hands files to the state as another thread would, through the shared inbox. Each delivery
// carries origin, the uid of the document it was chosen for, which a test may change to one that
// isn't open.
struct InboxFixture : ::testing::Test {
  AppState state = state_with(document(1));
  std::shared_ptr<FileInbox> inbox = std::make_shared<FileInbox>();
  std::uint64_t origin = 0;
  void SetUp() override {
    state.hooks.file_inbox = inbox;
    state.command_record.emplace();
    origin = state.engine.slots[0].uid;
  }
  void deliver(std::string action, std::string name, std::vector<std::uint8_t> data) {
    // Takes the same mutex a delivering thread would; the lock ends with this method, before the
    // test drains the inbox.
    std::lock_guard lock(inbox->mutex);
    inbox->requests.push_back(FileRequest{origin, std::move(action), std::move(name), std::move(data)});
  }
  // The commands run, without the activation of the originating document.
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const CommandCallRecord& r : *state.command_record)
      if (r.id != "file.activate") out.push_back(r.id);
    return out;
  }
};

TEST_F(InboxFixture, EachFileIsOpenedPlacedOrLoadedByItsActionAndName) {
  // The action and the name decide together. Swatches loads whatever the extension, while an .ase
  // file becomes swatches under open, place and link too. A document's name is cut at its first
  // dot, so archive.v2.quirewright becomes archive, whereas a placed file keeps its full name.
  struct Case {
    std::string action, name;
    std::vector<std::uint8_t> data;
    std::string command;  // empty: the page dialog opens
    json::Value params;   // the keys checked besides "base64"
  } cases[] = {
      {"open", "report.idml", bytes("not idml"), "file.openBytes", parse(R"({"name": "report"})")},
      {"open", "archive.v2.quirewright", bytes("x"), "file.openBytes", parse(R"({"name": "archive"})")},
      {"open", "swatches.ase", bytes("ASEF"), "swatch.load", json::Value::empty_object()},
      {"drop", "photo.PNG", bytes("png"), "file.place", parse(R"({"name": "photo.PNG"})")},
      {"swatches", "brand.bin", bytes("ASEF"), "swatch.load", json::Value::empty_object()},
      {"place", "one.pdf", pdf_with_pages(1), "file.place", parse(R"({"name": "one.pdf", "loadCursor": true})")},
      {"place", "broken.pdf", bytes("%PDF-"), "file.place", parse(R"({"name": "broken.pdf", "loadCursor": true})")},
      {"place", "kit.ase", bytes("ASEF"), "swatch.load", json::Value::empty_object()},
      {"link", "notes.txt", bytes("x"), "file.openBytes", parse(R"({"name": "notes"})")},
      {"link", "more.ase", bytes("x"), "swatch.load", json::Value::empty_object()},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the comparison below sees just the commands this file caused.
    state.command_record->clear();
    state.dialog.reset();  // the alert of a file that would not open
    deliver(c.action, c.name, c.data);
    drain_file_inbox(state);
    ASSERT_EQ(commands(), std::vector<std::string>{c.command}) << c.action << " " << c.name;
    const json::Value& params = state.command_record->back().params;
    EXPECT_EQ(params["base64"], json::Value(engine::encode_base64(c.data))) << c.name;
    // Only the keys listed in the case are compared; an empty object leaves base64 as the one
    // parameter checked.
    for (const json::Member& m : *c.params.as_object()) EXPECT_EQ(params[m.key], m.value) << c.name << " " << m.key;
    if (c.action == "drop") {
      EXPECT_FALSE(params.find("loadCursor")) << "a dropped file is placed without the cursor";
    }
  }
  EXPECT_TRUE(inbox->requests.empty());
}

TEST_F(InboxFixture, APdfOfSeveralPagesWaitsForItsPageChoiceWhileItsDocumentIsOpen) {
  deliver("place", "three.pdf", pdf_with_pages(3));
  drain_file_inbox(state);
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "pdfImport");
  // The dialog gets the name and page count but not the bytes, which wait in pending_pdf_import.
  // The two belong together: check_pending_pdf_import drops the file when its dialog or its
  // document is gone.
  EXPECT_EQ(state.dialog->fields, parse(R"({"async": true, "name": "three.pdf", "page": "1", "pages": 3})"));
  ASSERT_TRUE(state.pending_pdf_import);
  EXPECT_EQ(commands(), std::vector<std::string>{}) << "nothing placed before the page is chosen";

  check_pending_pdf_import(state);
  EXPECT_TRUE(state.pending_pdf_import) << "dialog and document both there";

  // Another file while the dialog is open is turned away.
  deliver("open", "late.idml", bytes("x"));
  drain_file_inbox(state);
  EXPECT_EQ(state.last_command_error, "late.idml: import cancelled while a dialog is open; choose the file again");

  // The dialog went away: the import goes quietly.
  state.dialog.reset();
  // Cleared so that the empty text expected below proves this check reported nothing, instead of
  // finding the earlier refusal.
  state.last_command_error.clear();
  check_pending_pdf_import(state);
  EXPECT_FALSE(state.pending_pdf_import);
  EXPECT_EQ(state.last_command_error, "");

  // Its document closed: the dialog closes too, and the user is told.
  deliver("place", "three.pdf", pdf_with_pages(3));
  drain_file_inbox(state);
  state.engine.slots.clear();
  // The active index goes together with the slots, as it would otherwise point into an empty list.
  state.engine.active.reset();
  check_pending_pdf_import(state);
  EXPECT_FALSE(state.pending_pdf_import);
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.last_command_error, "PDF import cancelled: the originating document has closed");
}

TEST_F(InboxFixture, AFileForADocumentNoLongerOpenIsDroppedWithTheReason) {
  // No open document has this uid, so every delivery of this test names a document that is gone.
  origin = 999999;
  deliver("place", "photo.png", bytes("png"));
  deliver("swatches", "brand.ase", bytes("ASEF"));
  drain_file_inbox(state);
  EXPECT_EQ(commands(), std::vector<std::string>{});
  // Both files are refused in one drain, and the later message replaces the earlier, so the one
  // left names brand.ase.
  EXPECT_EQ(state.last_command_error, "brand.ase: Import cancelled: the originating document has closed");
  // A document to open needs no originating one.
  deliver("open", "report.idml", bytes("x"));
  drain_file_inbox(state);
  EXPECT_EQ(commands(), std::vector<std::string>{"file.openBytes"});
  // The command did run, as the record shows, and its failure is reported under the file's name.
  EXPECT_TRUE(state.last_command_error.starts_with("report.idml: ")) << "the bytes are no document: " << state.last_command_error;
}

// Closing the window, frame by frame, as the program's frame loop runs it.
struct CloseFixture : ::testing::Test {
  std::unique_ptr<uikit::Window> window = offscreen();
  AppState state = state_with(document(1));
  std::uint64_t a = 0, b = 0;
  bool closes = false;  // the close request was still standing after the frame

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the window
    // without checking it.
    ASSERT_TRUE(window);
    open_document(state, document(1));
    a = state.engine.slots[0].uid, b = state.engine.slots[1].uid;
    edit(state, 0);
    edit(state, 1);
    state.first_frame_done = true;
  }
  void frame() {
    // The request is handled inside the window's frame, and closes is read straight after it, when
    // the handler has either let the request stand or withdrawn it.
    window->frame([this](uikit::Window& w) {
      handle_close_request(state, w);
      closes = w.close_requested();
    });
  }
  // The uid the quit is asking about, or nullopt when another dialog or none is open. It also
  // checks that the question belongs to a quit and not to closing a single document.
  std::optional<std::uint64_t> asking() const {
    if (!state.dialog || state.dialog->id != "closeDocument") return std::nullopt;
    EXPECT_EQ(state.dialog->fields["quitting"], json::Value(true));
    return state.dialog->fields["uid"].get_u64();
  }
  // Needs an active document, so it can't be used once the quit has closed them all.
  std::uint64_t active_uid() const { return engine::active_slot(state.engine)->uid; }
};

TEST_F(CloseFixture, EachUnsavedDocumentIsAskedAboutInTurnThenTheWindowCloses) {
  window->request_close();
  frame();
  EXPECT_FALSE(closes) << "held open";
  EXPECT_EQ(asking(), a);
  EXPECT_EQ(active_uid(), a) << "the document asked about is shown";
  ASSERT_TRUE(commit_close_document(state, true));
  // No new close request is made: the quit goes on from one frame to the next, and answering a
  // question makes the following frame ask about the next unsaved document.
  frame();
  EXPECT_EQ(asking(), b);
  ASSERT_TRUE(commit_close_document(state, true));
  frame();  // nothing left to ask: the window is sent the close command
  frame();  // which finds everything answered and closes the documents
  EXPECT_TRUE(closes);
  EXPECT_TRUE(state.engine.slots.empty());
  EXPECT_FALSE(state.quit_confirmation);
}

TEST_F(CloseFixture, CancellingAQuestionEndsTheQuitAndGoesBackToTheDocumentActiveBefore) {
  // The second document was opened last and is active. The question about the first changes that,
  // so returning to b is something the cancel has to do.
  ASSERT_EQ(active_uid(), b);
  window->request_close();
  frame();
  EXPECT_EQ(asking(), a);
  state.dialog.reset();  // Cancel
  // The quit learns of the cancel only here, by finding its question gone while the document is
  // still unsaved.
  frame();
  EXPECT_FALSE(state.quit_confirmation);
  EXPECT_FALSE(closes);
  EXPECT_EQ(active_uid(), b);
  EXPECT_EQ(state.engine.slots.size(), 2u);
}

TEST_F(CloseFixture, AnOpenDialogStopsTheQuestionsAndWithoutUnsavedWorkTheWindowCloses) {
  state.dialog = new_dialog(state, "alert", json::Value::empty_object());
  window->request_close();
  frame();
  EXPECT_FALSE(closes) << "held and brought to the front";
  EXPECT_FALSE(state.quit_confirmation) << "ended at once, nothing asked";
  EXPECT_EQ(state.dialog->id, "alert");

  // Making the current document the saved one removes the unsaved work. The alert was still open a
  // moment ago, and the window closes without waiting for it.
  state.engine.slots[0].saved_document = state.engine.slots[0].document;
  state.engine.slots[1].saved_document = state.engine.slots[1].document;
  window->request_close();
  frame();
  EXPECT_TRUE(closes);

  state.allow_close = true;
  // Unsaved work is back, which would normally hold the window open, so it is allow_close that
  // lets this request stand.
  edit(state, 0);
  window->request_close();
  frame();
  EXPECT_TRUE(closes) << "allowed by the quit request";
}

}  // namespace
}  // namespace qw::desktop::testing
