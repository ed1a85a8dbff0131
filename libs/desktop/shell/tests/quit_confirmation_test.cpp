// The quit confirmation's operations: which document is asked about next,
// the answers, closing everything at the end and ending it early.
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

// Gives the document a snapshot other than its saved one.
void edit(AppState& state, std::size_t index) {
  engine::DocumentSlot& slot = state.engine.slots[index];
  // The copy has the same content, so it is the new snapshot and the raised generation, not a
  // difference in the text, that make the document count as unsaved.
  slot.document = std::make_shared<const doc::Document>(*slot.document);
  ++slot.generation;
}

// Three documents in list order: a and c have unsaved changes, b between them has none and is
// active when the quit begins.
struct QuitFixture : ::testing::Test {
  AppState state = state_with(document(1));
  // Documents are followed by uid because their positions shift when one before them closes.
  std::uint64_t a = 0, b = 0, c = 0;
  // False plays the cancelled file chooser: the command still answers without an error, but the
  // saved snapshot stays as it was.
  bool save_works = true;
  std::vector<std::string> saves;  // titles of the documents saved

  void SetUp() override {
    open_document(state, document(1));
    open_document(state, document(1));
    a = state.engine.slots[0].uid, b = state.engine.slots[1].uid, c = state.engine.slots[2].uid;
    edit(state, 0);
    edit(state, 2);
    engine::activate_document_slot(state.engine, 1);
    // Recording starts after the set-up, so commands() lists what the quit itself runs. It must be
    // set before commands() is called, which reads it unchecked.
    state.command_record.emplace();
    // "app.save" of the interface: saves the active document, or does
    // nothing when its file chooser is cancelled.
    state.services.try_interface_command = [this](AppState& s, std::string_view id,
                                              const json::Value&) -> InterfaceCommandAnswer {
      if (id != "app.save") return std::nullopt;
      engine::DocumentSlot* slot = engine::active_slot(s.engine);
      saves.push_back(std::to_string(slot->uid));
      if (save_works) slot->saved_document = slot->document;
      return Result<json::Value, std::string>(json::Value());
    };
    // Holds the document to go back to if the quit is ended early.
    state.quit_confirmation = QuitConfirmation{b};
  }

  // What the frame update does at stage 0 for the next document.
  std::uint64_t ask_next() {
    auto next = next_unconfirmed_dirty_document(state);
    EXPECT_TRUE(next);
    // EXPECT_TRUE does not stop the function, so an empty result has to leave here before it is
    // read.
    if (!next) return 0;
    // An answer is accepted only in the waiting stage and for the document named in "asking", so
    // both must be set before a test answers.
    state.quit_confirmation->stage = QuitConfirmation::Stage::waiting;
    state.quit_confirmation->asking = next->second;
    return next->second;
  }

  std::vector<std::string> commands() const {
    std::vector<std::string> ids;
    for (const CommandCallRecord& r : *state.command_record) ids.push_back(r.id + " " + json::to_compact(r.params).value());
    return ids;
  }
};

TEST_F(QuitFixture, DeclinedThenSavedThenEverythingClosesFirstPositionFirst) {
  EXPECT_EQ(ask_next(), a) << "the first unsaved document in list order";
  // True means don't save: no command is run for a, and it goes on counting as unsaved but
  // answered.
  EXPECT_EQ(answer_quit_confirmation(state, a, true), json::Value());
  EXPECT_EQ(ask_next(), c) << "b has no unsaved changes";
  EXPECT_EQ(answer_quit_confirmation(state, c, false), json::Value());
  EXPECT_EQ(saves, std::vector<std::string>{std::to_string(c)});
  EXPECT_FALSE(next_unconfirmed_dirty_document(state));
  EXPECT_EQ(close_documents_for_quit(state), std::nullopt);
  EXPECT_TRUE(state.engine.slots.empty());
  EXPECT_FALSE(state.quit_confirmation);
  // Saving c first activates it at index 2, since app.save works on the active document. Closing
  // uses index 0 three times because the remaining documents move up after each close.
  EXPECT_EQ(commands(), (std::vector<std::string>{R"(file.activate {"index":2})", R"(app.save {})",
                                                  R"(file.close {"index":0})", R"(file.close {"index":0})",
                                                  R"(file.close {"index":0})"}));
}

TEST_F(QuitFixture, ADocumentEditedAfterDontSaveIsAskedAgain) {
  EXPECT_EQ(ask_next(), a);
  ASSERT_TRUE(answer_quit_confirmation(state, a, true));
  // The answer held for the snapshot that was current when it was given. A new snapshot makes it
  // lapse, so changes made after it are not lost unasked.
  edit(state, 0);
  EXPECT_EQ(next_unconfirmed_dirty_document(state)->second, a);
}

TEST_F(QuitFixture, ACancelledSaveEndsTheConfirmationAndGoesBackToTheFirstActiveDocument) {
  save_works = false;
  EXPECT_EQ(ask_next(), a);
  // The save command itself reports no error. The cancel shows in the document still being unsaved
  // afterwards, and that ends the whole quit with all documents left open.
  EXPECT_EQ(answer_quit_confirmation(state, a, false), json::Value());
  EXPECT_FALSE(state.quit_confirmation);
  EXPECT_EQ(state.engine.active, 1u) << "b was active when the quit began";
  EXPECT_EQ(state.engine.slots.size(), 3u);
}

TEST_F(QuitFixture, AnswersNobodyWaitsForAreRefused) {
  // The fixture's confirmation has not asked about anything yet, so even the uid of an unsaved
  // document is refused.
  EXPECT_EQ(answer_quit_confirmation(state, a, true).error(), "Quit confirmation is no longer active") << "stage 0";
  ask_next();
  // Now a is being asked about, and an answer for c must not be taken in its place.
  EXPECT_EQ(answer_quit_confirmation(state, c, true).error(), "Quit confirmation is no longer active") << "not asked";
  state.quit_confirmation.reset();
  EXPECT_EQ(answer_quit_confirmation(state, a, true).error(), "Quit confirmation is no longer active") << "none";
  EXPECT_FALSE(next_unconfirmed_dirty_document(state));
}

TEST_F(QuitFixture, AnAnswerForADocumentClosedMeanwhileGoesBackToChoosing) {
  ask_next();
  state.engine.slots.erase(state.engine.slots.begin());
  // With a gone, b is at position 0 and c at 1, so the active index is set to match.
  state.engine.active = 0;
  // The answer is accepted without an error although its document is gone; the stage returns to
  // choosing, and c is asked about next.
  EXPECT_EQ(answer_quit_confirmation(state, a, true), json::Value());
  EXPECT_EQ(state.quit_confirmation->stage, QuitConfirmation::Stage::choose);
  EXPECT_EQ(next_unconfirmed_dirty_document(state)->second, c);
}

TEST_F(QuitFixture, ClosingWaitsForEveryAnswerAndForNoDialog) {
  // The call returns nothing both when it waits and when it has closed everything, so the number
  // of open documents has to tell the two apart.
  EXPECT_EQ(close_documents_for_quit(state), std::nullopt);
  EXPECT_EQ(state.engine.slots.size(), 3u) << "two documents are not answered yet";
  ask_next();
  ASSERT_TRUE(answer_quit_confirmation(state, a, true));
  ask_next();
  ASSERT_TRUE(answer_quit_confirmation(state, c, true));
  // Every document is answered by now, so the open dialog is the one thing that still holds the
  // closing back.
  state.dialog = new_dialog(state, "alert", json::Value::empty_object());
  EXPECT_EQ(close_documents_for_quit(state), std::nullopt);
  EXPECT_EQ(state.engine.slots.size(), 3u) << "a dialog is open";
  state.dialog.reset();
  EXPECT_EQ(close_documents_for_quit(state), std::nullopt);
  EXPECT_TRUE(state.engine.slots.empty());
}

TEST_F(QuitFixture, EndingGoesBackToTheDocumentActiveAtTheStartWhenItIsOpen) {
  // Makes c active, so that the return to b at position 1 can be seen.
  engine::activate_document_slot(state.engine, 2);
  end_quit_confirmation(state);
  EXPECT_EQ(state.engine.active, 1u);
  EXPECT_FALSE(state.quit_confirmation);
  // A uid that no open document has: the active document stays as it is.
  state.quit_confirmation = QuitConfirmation{9999};
  end_quit_confirmation(state);  // that document is not open: nothing runs
  EXPECT_EQ(state.engine.active, 1u);
}

}  // namespace
}  // namespace qw::desktop::testing
