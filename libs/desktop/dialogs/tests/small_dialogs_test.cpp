// The small dialogs' bodies in a window without a display, and the PDF
// waiting for its page dropped when its dialog goes.
#include <filesystem>
#include <fstream>

#include "dialog_driver.hpp"
#include "qw/base/testing/tools.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop::testing {
namespace {

TEST(SmallDialogs, TheOneFieldBodiesEditTheirField) {
  AppState state = dialog_state(3);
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

// The QR code's colour is a swatch's name: a built-in one shows as the
// swatch lists show it and is sent in the program's spelling, whichever
// the user types; a name of the user's goes as typed.
TEST(SmallDialogs, TheQrCodeColourShowsTheSwatchListsName) {
  AppState state = dialog_state(1);
  state.ui.language = "de";
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "qrCode", json::Value::empty_object());
  drive.frames();
  EXPECT_EQ(drive.rect("dialog_color").value, std::optional<std::string>(translate_ui_text("de", "[Black]")));
  EXPECT_NE(translate_ui_text("de", "[Paper]"), "[Paper]");
  struct Case {
    std::string typed, stored;
  };
  for (const Case& c : {Case{std::string(translate_ui_text("de", "[Paper]")), "[Paper]"}, Case{"[Black]", "[Black]"},
                        Case{"Logo Rot", "Logo Rot"}}) {
    drive.retype("dialog_color", c.typed, 16);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->fields["color"], json::Value(c.stored)) << c.typed;
  }
  cancel_dialog(state);
}

// Under its field Ruby says what the text does, at 11 points, and New
// Workspace what a workspace keeps, at 10.5.
TEST(SmallDialogs, TheNotesUnderTheFieldsTakeTheirSizes) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  struct Case {
    std::string_view kind, note;
    float size;
  };
  for (const Case& c : {Case{"ruby", "Set over the selected text; empty removes it.", 11},
                        Case{"newWorkspace", "Saves which bars show and where the panels are.", 10.5f}}) {
    open_dialog(state, std::string(c.kind), json::Value::empty_object());
    drive.frames();
    const WidgetRect note = drive.rect("dialog_note"), field = drive.rect(c.kind == "ruby" ? "dialog_text" : "dialog_name");
    const float laid = uikit::layout_bidi_text(*window, c.note, text_format(c.size, 0))->width;
    EXPECT_NEAR(note.max.x - note.min.x, laid, 0.5f) << c.kind;
    EXPECT_GT(note.min.y, field.max.y - 1) << c.kind;
    cancel_dialog(state);
  }
}

// "Can't Open the File" and its kin say what went wrong, as the status
// line does: the file's name, then the reason below it.
TEST(SmallDialogs, AnAlertShowsTheFileAndTheReason) {
  AppState state = dialog_state(1);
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
  // The name stands out, in semibold 13 points, and 4 points more than the
  // rows' spacing come before the reason.
  const float named = uikit::layout_bidi_text(*window, "broken.idml",
                                              semibold_format(13, ImGui::GetColorU32(ImGuiCol_Text)))->width;
  EXPECT_NEAR(file.max.x - file.min.x, named, 0.5f);
  EXPECT_GE(message.min.y - file.max.y, ImGui::GetStyle().ItemSpacing.y + 4 - 0.5f);
  drive.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
}

// The reason reads in the interface's language where the tables have it,
// after the file's name when the message names the file; the name itself
// stays as it is.
TEST(SmallDialogs, AnAlertsReasonIsTranslated) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  for (const char* language : {"ar", "de"}) {
    state.ui.language = language;
    open_dialog(state, "alert", parse(R"j({"title": "Can't Open the File", "file": "empty.idml",
                                            "message": "empty.idml: the file is empty (0 bytes)"})j"));
    drive.frames();
    const std::string reason(translate_ui_text(language, "the file is empty (0 bytes)"));
    ASSERT_NE(reason, "the file is empty (0 bytes)") << language;
    const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "t", ImVec2(1200, 800));
    const auto message = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                      [](const uikit::AccessNode& n) { return n.id == "dialog_message"; });
    ASSERT_NE(message, tree.nodes.end()) << language;
    const std::string heard = message->name + "|" + message->value;
    EXPECT_NE(heard.find(reason), std::string::npos) << language << ": " << heard;
    EXPECT_EQ(heard.find("the file is empty"), std::string::npos) << language << ": " << heard;
    cancel_dialog(state);
  }
}

// A file whose JSON is broken is refused with the reader's own words after
// "not a Quirewright document: ": those read in the interface's language
// too, with the line and column where the reader stopped.
TEST(SmallDialogs, ABrokenFilesAlertReadsInTheInterfacesLanguage) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  const qw::testing::ProcessTempDir dir("qw-broken-alert-");
  const std::filesystem::path file = dir.path / "broken.qwd";
  {
    std::ofstream out(file, std::ios::binary);
    out << "{\"format\": 1,\n  \"spreads\": [}\n";
  }
  struct Case {
    const char* language;
    const char* reason;
  };
  const Case cases[] = {
      {"", "not a Quirewright document: expected value at line 2 column 15"},
      {"de", "kein Quirewright-Dokument: Wert erwartet in Zeile 2, Spalte 15"},
      {"ja", "Quirewright ドキュメントではありません: 値が必要です（2 行 15 列）"},
  };
  for (const Case& c : cases) {
    state.ui.language = c.language;
    EXPECT_FALSE(run_file_command(state, "file.open", json::Value::object({{"path", file.string()}})));
    ASSERT_TRUE(state.dialog && state.dialog->id == "alert") << c.language;
    drive.frames();
    const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "t", ImVec2(1200, 800));
    const auto message = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                      [](const uikit::AccessNode& n) { return n.id == "dialog_message"; });
    ASSERT_NE(message, tree.nodes.end()) << c.language;
    EXPECT_EQ(message->value, c.reason) << c.language;
    cancel_dialog(state);
  }
  std::filesystem::remove(file);
}

TEST(SmallDialogs, APdfWaitingForItsPageIsDroppedWithItsDialog) {
  AppState state = dialog_state(1);
  auto waiting = [&] { state.pending_pdf_import = FileRequest{state.engine.slots[0].uid, "place", "three.pdf", {1, 2, 3}}; };
  waiting();
  open_dialog(state, "pdfImport", parse(R"({"page": "1"})"));
  cancel_dialog(state);
  EXPECT_FALSE(state.pending_pdf_import);
  waiting();
  open_dialog(state, "pdfImport", parse(R"({"page": "1"})"));
  open_dialog(state, "goToPage", json::Value::empty_object());  // replaced by another dialog
  EXPECT_FALSE(state.pending_pdf_import);
  // A cancel drops it with any dialog open, or none.
  for (bool other : {true, false}) {
    waiting();
    if (other) open_dialog(state, "goToPage", json::Value::empty_object());
    cancel_dialog(state);
    EXPECT_FALSE(state.pending_pdf_import) << other;
  }
}

// Closing a document with unsaved work asks in the dialog window: the
// title "Unsaved Changes", the question naming the document, and from the
// right edge Save, Cancel and Don't Save, in English and in Arabic.
TEST(CloseDocumentDialog, AsksNamingTheDocumentAndEachAnswerDoesItsPart) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  auto unsaved = [&] {
    engine::DocumentSlot& slot = state.engine.slots[0];
    slot.document = std::make_shared<const doc::Document>(*slot.document);
    ++slot.generation;
  };
  unsaved();
  for (std::string_view language : {"en", "ar", "de"}) {
    SCOPED_TRACE(language);
    state.ui.language = std::string(language);
    ASSERT_TRUE(request_close_document(state, 0));
    ASSERT_TRUE(state.dialog);
    drive.frames();
    // A new document's title in the interface's words, quoted once, in
    // the sentence's own marks.
    const std::string title = shown_document_title(language, json_field_text(state.dialog->fields, "title"));
    const std::optional<std::string> message = drive.rect("dialog_message").value;
    ASSERT_TRUE(message);
    const std::string_view open = language == "de" ? "\u201e" : "\u201c";
    const std::string isolated = language == "ar" ? "\u2068" + title + "\u2069" : title;
    const std::string_view close = language == "de" ? "\u201c" : "\u201d";
    EXPECT_NE(message->find(std::string(open) + isolated + std::string(close)), std::string::npos) << *message;
    EXPECT_EQ(message->find("\u201c\u201c"), std::string::npos) << *message;
    EXPECT_EQ(message->find("\u201e\u201c"), std::string::npos) << *message;
    if (language == "de") {
      EXPECT_EQ(title, "Unbenannt-1");
      cancel_dialog(state);
      continue;
    }
    if (language == "en")
      EXPECT_EQ(*message, "\u201c" + title + "\u201d has changes that are not saved. Save them before closing?");
    else
      EXPECT_EQ(message->find("has changes"), std::string::npos) << "translated";
    const WidgetRect save = drive.rect("dialog_ok"), cancel = drive.rect("dialog_cancel"),
                     dont = drive.rect("dialog_dont_save"), body = drive.rect("dialog_message");
    // Save at the far end, then Cancel, then Don't Save: from the right
    // end, or from the left one in Arabic.
    if (language == "en") {
      EXPECT_LT(cancel.max.x, save.min.x);
      EXPECT_LT(dont.max.x, cancel.min.x);
    } else {
      EXPECT_LT(save.max.x, cancel.min.x);
      EXPECT_LT(cancel.max.x, dont.min.x);
    }
    EXPECT_GT(save.min.y, body.max.y);
    drive.click("dialog_cancel");
    EXPECT_FALSE(state.dialog);
    EXPECT_EQ(state.engine.slots.size(), 1u) << "cancel keeps the document";
  }
  state.ui.language = "en";
  EXPECT_EQ(dialog_title(state, new_dialog(state, "closeDocument", json::Value::empty_object())), "Unsaved Changes");
  // Ctrl+D answers Don't Save, as the button does.
  ASSERT_TRUE(request_close_document(state, 0));
  drive.frames();
  window->inject({uikit::key_press(uikit::kKeyA + ('d' - 'a'), uikit::kModCtrl), uikit::key_release(uikit::kKeyA + ('d' - 'a'))});
  drive.frames();
  EXPECT_FALSE(state.dialog);
  EXPECT_TRUE(state.engine.slots.empty()) << "closed without saving";
}

// Update Link warns that the layout's edits of the files go, naming them.
TEST(SmallDialogs, UpdateLinkNamesTheEditedFiles) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "updateLink", parse(R"({"files": "intro.txt", "target": {"ids": [4]}})"));
  drive.frames();
  EXPECT_EQ(drive.rect("dialog_message").value,
            std::optional<std::string>("\u201cintro.txt\u201d has been edited in this layout. Updating replaces those edits "
                                       "with the text from the file."));
  EXPECT_LE(drive.rect("dialog_message").max.x - drive.rect("dialog_message").min.x,
            find_dialog_kind(state, "updateLink")->width);
}

}  // namespace
}  // namespace qw::desktop::testing
