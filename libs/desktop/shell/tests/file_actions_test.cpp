// What commands ask of the interface, and the file actions: choosing,
// opening and placing files, the PDF page choice and its confirmation,
// dropped files and going back to the document an import came from.
#include <thread>

#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/file_access.hpp"
#include "shell_test_support.hpp"
#include "test_pdf.hpp"

namespace qw::desktop::testing {
namespace {

// Reads the optional record without a check, so a test must call command_record.emplace() before
// it runs commands and asks for their ids.
std::vector<std::string> ids(const AppState& state) {
  std::vector<std::string> out;
  for (const CommandCallRecord& r : *state.command_record) out.push_back(r.id);
  return out;
}

// Needs at least one recorded command. The reference points into the record and may dangle once
// another command is added, so use it before running the next one.
const CommandCallRecord& last(const AppState& state) { return state.command_record->back(); }

TEST(AfterCommand, RequestsAreCarriedOutInTheOrderTheyWereLeft) {
  AppState state = state_with(document(1));
  std::vector<std::string> order;
  // The note includes the id of the dialog open at that moment, which makes the order visible: the
  // view request can only be noted as coming after textFrameOptions if that dialog was opened
  // first.
  state.services.apply_view_request = [&](AppState& s, const json::Value& v) {
    order.push_back("view " + json::to_compact(v).value() + (s.dialog ? " after " + s.dialog->id : ""));
  };
  state.hooks.file_chooser = [&](FileChooserRequest r, auto) { order.push_back("choose " + r.purpose); };
  state.engine.interface_requests = {parse(R"({"kind": "dialog", "id": "textFrameOptions", "params": {"columns": 2}})"),
                                     parse(R"({"kind": "view", "params": {"zoomAt": [1, 2], "factor": 2}})"),
                                     parse(R"({"kind": "pick", "purpose": "place", "params": {}})")};
  after_command_update(state);
  // The compact text has factor before zoomAt although the request gives them the other way round,
  // so the expected string follows the order of the JSON value's keys and not that of the source.
  EXPECT_EQ(order, (std::vector<std::string>{R"(view {"factor":2,"zoomAt":[1,2]} after textFrameOptions)",
                                             "choose place"}));
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields, parse(R"({"columns": 2})"));
  // The requests are used up, so the next update doesn't carry them out a second time.
  EXPECT_TRUE(state.engine.interface_requests.empty());
}

TEST(AfterCommand, LeavingFindChangeClearsItsSearchAndAViewBesideItKeepsIt) {
  AppState state = state_with(document(1));
  state.dialog = new_dialog(state, "findChange", json::Value::empty_object());
  state.engine.find_state.emplace();
  // A view request leaves the open dialog alone, so the search state must survive this update. The
  // alert requested further down takes the place of findChange, and only then is the search
  // dropped.
  state.engine.interface_requests = {parse(R"({"kind": "view", "params": {}})")};
  after_command_update(state);
  EXPECT_TRUE(state.engine.find_state) << "the dialog stays open";
  state.engine.interface_requests = {parse(R"({"kind": "dialog", "id": "alert", "params": {}})")};
  after_command_update(state);
  EXPECT_FALSE(state.engine.find_state);
}

TEST(AfterCommand, TheActiveDocumentGetsAViewUnderItsOwnKey) {
  AppState state = state_with(document(1));
  state.views.clear();
  after_command_update(state);
  const std::uint64_t uid = state.engine.slots[0].uid;
  // This check has to come before the next line: operator[] adds a default view for a key that is
  // absent, so the comparison alone would pass even if the update had made no view.
  ASSERT_TRUE(state.views.contains(ViewKey{uid, 0, false}));
  // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((state.views[ViewKey{uid, 0, false}]), CanvasView{});
}

// Stands in for the file dialog and the disk: answer is the path the dialog gives, or nullopt for
// a cancel, and files holds what can be read. Both hooks capture this, so a Chooser must stay
// where it was built and not be copied or moved.
struct Chooser {
  AppState state = state_with(document(1));
  std::vector<std::string> asked;
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::optional<std::string> answer;
  Chooser() {
    state.command_record.emplace();
    // A dialog that answers at once.
    state.hooks.file_chooser = [this](FileChooserRequest r, std::function<void(std::optional<std::string>)> reply) {
      asked.push_back(r.purpose);
      reply(answer);
    };
    // A path that isn't in the map gives an error, as a missing file would.
    state.hooks.read_file_bytes = [this](std::string_view path) -> Result<std::vector<std::uint8_t>, std::string> {
      auto it = files.find(std::string(path));
      if (it == files.end()) return fail(std::string(path) + ": no such file");
      return it->second;
    };
  }
};

TEST(FileDialog, APdfOfSeveralPagesAsksForThePageAndOneOfOnePageIsPlaced) {
  Chooser c;
  // The extension is in capitals here, so the test also covers that a PDF is recognised whatever
  // the case of its name.
  c.files["/in/Three.PDF"] = pdf_with_pages(3);
  c.files["/in/one.pdf"] = pdf_with_pages(1);
  c.files["/in/broken.pdf"] = {'%', 'P', 'D', 'F'};
  c.answer = "/in/Three.PDF";
  // Opening the page dialog counts as success with a null result. The page is kept as the text "1"
  // because it is a field to edit, the page count as the number 3, and target holds the uid of the
  // document the file is meant for.
  EXPECT_EQ(request_file_dialog(c.state, "place"), json::Value());
  ASSERT_TRUE(c.state.dialog);
  EXPECT_EQ(c.state.dialog->id, "pdfImport");
  EXPECT_EQ(c.state.dialog->fields, (json::Value::object({{"page", "1"},
                                                          {"pages", 3},
                                                          {"path", "/in/Three.PDF"},
                                                          {"target", c.state.engine.slots[0].uid}})));
  EXPECT_TRUE(c.state.command_record->empty()) << "nothing is placed yet";

  // A PDF asks for its page only when several pages can be counted. One page, damaged bytes, a
  // missing file and a picture all go straight to file.place, so a failure to read the page count
  // doesn't stop the command.
  for (const char* placed : {"/in/one.pdf", "/in/broken.pdf", "/in/missing.pdf", "/in/photo.png"}) {
    c.answer = placed;
    (void)request_file_dialog(c.state, "place");
    EXPECT_EQ(last(c.state).id, "file.place") << placed;
    EXPECT_EQ(last(c.state).params, json::Value::object({{"loadCursor", true}, {"path", placed}})) << placed;
  }
  c.answer = "/in/report.idml";
  (void)request_file_dialog(c.state, "open");
  EXPECT_EQ(last(c.state).id, "file.open");
  // Five times place: once for the PDF of three pages and once for each path of the loop.
  EXPECT_EQ(c.asked, (std::vector<std::string>{"place", "place", "place", "place", "place", "open"}));
  c.answer.reset();
  const std::size_t before = c.state.command_record->size();
  EXPECT_EQ(request_file_dialog(c.state, "open"), json::Value()) << "cancelled: nothing happens";
  EXPECT_EQ(c.state.command_record->size(), before);
}

// The dialog answers in a later frame, from its own thread: what follows
// runs then, in the document it was asked in; one question at a time.
TEST(FileDialog, AnAnswerThatComesLaterIsFollowedInTheDocumentThatAsked) {
  AppState state = state_with(document(1));
  open_document(state, document(2));
  state.command_record.emplace();
  std::vector<FileChooserRequest> asked;
  std::function<void(std::optional<std::string>)> reply;
  // Keeps the reply instead of calling it, so the test decides when the answer comes and from
  // which thread.
  state.hooks.file_chooser = [&](FileChooserRequest r, std::function<void(std::optional<std::string>)> answer) {
    asked.push_back(std::move(r));
    reply = std::move(answer);
  };
  std::vector<std::uint64_t> ran_in;
  // Notes which document is active when the follow-up runs, and fails for one path so that the
  // error's way to the status line can be tested too.
  auto note_document = [&ran_in](AppState& s, const std::string& path) -> CommandOutcome {
    ran_in.push_back(engine::active_slot(s.engine)->uid);
    if (path == "/bad") return fail(std::string("the file is damaged"));
    return json::Value();
  };
  const std::uint64_t second = state.engine.slots[1].uid;
  EXPECT_EQ(choose_file_to_save(state, "Save As", "Untitled-2.quirewright", note_document), json::Value());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (FileChooserRequest{true, "", "Untitled-2.quirewright"}));
  // The refusal comes before the chooser hook is called, so asked keeps its one entry.
  EXPECT_FALSE(choose_file_to_open(state, "Place", "place", note_document)) << "one question at a time";
  EXPECT_EQ(state.last_command_error, "Place: a file dialog is already open; answer it first");
  EXPECT_EQ(asked.size(), 1u);

  // Makes the first document active while the second one's question is still open. The follow-up
  // must nevertheless run in the second, so draining the answer has to bring that document back.
  ASSERT_TRUE(run_command_from_gui(state, "file.activate", json::Value::object({{"index", 0}})));
  drain_file_choices(state);
  EXPECT_TRUE(ran_in.empty()) << "not answered yet";
  // The join makes certain that the answer has arrived before the drain looks for it. The reply
  // only hands over the path; the follow-up runs in drain_file_choices.
  std::thread([&] { reply("/out/b.quirewright"); }).join();
  drain_file_choices(state);
  EXPECT_EQ(ran_in, std::vector<std::uint64_t>{second});
  EXPECT_FALSE(state.file_choice);

  // A failure of what follows, and a cancel, which runs nothing.
  ASSERT_TRUE(choose_file_to_open(state, "Place", "place", note_document));
  reply("/bad");
  drain_file_choices(state);
  EXPECT_EQ(state.last_command_error, "Place: the file is damaged");
  ASSERT_TRUE(choose_file_to_open(state, "Place", "place", note_document));
  reply(std::nullopt);
  drain_file_choices(state);
  // One entry is from the first answer and one from "/bad"; the cancel added none.
  EXPECT_EQ(ran_in.size(), 2u);
  EXPECT_FALSE(state.file_choice);

  // The document that asked has closed meanwhile.
  ASSERT_TRUE(choose_file_to_open(state, "Place", "place", note_document));
  // The document that asked is the active one, so this closes it. The answer that follows finds
  // its document gone, and the count of follow-ups stays at 2.
  ASSERT_TRUE(run_command_from_gui(state, "file.close", json::Value::empty_object()));
  reply("/in/a.png");
  drain_file_choices(state);
  EXPECT_EQ(ran_in.size(), 2u);
  EXPECT_EQ(state.last_command_error, "Place: Import cancelled: the originating document has closed");
}

// Without a file dialog, or for a control request, each file action says
// why it chose nothing.
TEST(FileDialog, WithoutAFileDialogTheReasonIsTheAnswerAndTheStatusLine) {
  AppState state = state_with(document(1));
  // Fails with a text of its own, so a follow-up that ran by mistake would show up in the error
  // compared below.
  auto never = [](AppState&, const std::string&) -> CommandOutcome { return fail(std::string("ran")); };
  CommandOutcome none = choose_file_to_save(state, "Save As", "a.quirewright", never);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Save As: this run has no file dialogs (QUIREWRIGHT_NO_FILE_CHOOSER=1), so no file was chosen");
  EXPECT_EQ(state.last_command_error, none.error());
  EXPECT_FALSE(request_file_dialog(state, "place"));
  EXPECT_TRUE(state.last_command_error.starts_with("Place: this run has no file dialogs")) << state.last_command_error;
  // With a chooser in place the next refusal can only come from in_control_request, and the hook
  // reports a failure if it is called after all.
  state.hooks.file_chooser = [](FileChooserRequest, auto) { ADD_FAILURE() << "asked for a control request"; };
  state.in_control_request = true;
  CommandOutcome control = choose_file_to_open(state, "Open", "open", never);
  ASSERT_FALSE(control);
  EXPECT_EQ(control.error(), "Open: a control request opens no file dialog; give the file's \"path\"");
}

TEST(FileActions, DocumentPathsAndPlacingWithThePlaceCursor) {
  // The last extension decides, whatever its case: d.idml.png is no document, and neither is a
  // bare quirewright without a dot.
  struct Case {
    std::string_view path;
    bool document;
  } cases[] = {{"a.quirewright", true}, {"/x/Report.IDML", true}, {"b.indd", true}, {"c.INDT", true},
               {"d.idml.png", false}, {"quirewright", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(is_document_path(c.path), c.document) << c.path;

  AppState state = state_with(document(1));
  state.command_record.emplace();
  (void)place_file(state, parse(R"({"name": "a.png", "loadCursor": false})"));
  // The false given by the caller is overwritten, since place_file always loads the place cursor
  // for an object. Parameters that aren't an object pass through unchanged, which leaves the
  // complaint to the command.
  EXPECT_EQ(last(state).params, parse(R"({"name": "a.png", "loadCursor": true})"));
  (void)place_file(state, json::Value("not an object"));
  EXPECT_EQ(last(state).params, json::Value("not an object"));
}

TEST(FileActions, DroppedFilesLoadSwatchesOpenDocumentsOrArePlacedWhereTheyFall) {
  // Three spreads of two pages each (facing pages, the first spread
  // holding the first page alone): the drop lands on the second page of
  // the third spread.
  AppState state = state_with(document(6, true));
  state.command_record.emplace();
  (void)open_dropped_path(state, "/in/Brand.ASE", std::nullopt);
  EXPECT_EQ(last(state).id, "swatch.load");
  (void)open_dropped_path(state, "/in/Report.IDML", std::nullopt);
  EXPECT_EQ(last(state).id, "file.open");

  const doc::Document& d = *state.engine.slots[0].document;
  // Six facing pages make spreads of 1, 2, 2 and 1 pages, so the third spread is one with two
  // pages.
  ASSERT_GE(d.spreads.size(), 4u);
  state.canvas_rect = ScreenRect{0, 0, 1000, 800};
  CanvasView& view = *active_view_mut(state);
  view.zoom = 1;
  const auto layout = active_spread_layout(state);
  const engine::SpreadPlacement& third = layout->placements[2];
  const doc::Page& second_page = d.spreads[2]->pages[1];
  // A point 10 to the right of the page's left edge and 10 down, taken from the spread's own
  // coordinates to those of the layout by the spread's placement.
  const Point inside = third.transform.apply(Point{second_page.x + 10, 10});
  // At zoom 1 with the canvas at 0, 0, the origin is the layout point in the canvas's top left
  // corner. Moving it back by 500, 400 puts the chosen point under the drop at 500, 400.
  view.origin = Point{inside.x - 500, inside.y - 400};
  (void)open_dropped_path(state, "/in/photo.jpg", ScreenPoint{500, 400});
  EXPECT_EQ(last(state).id, "file.place");
  const json::Value& p = last(state).params;
  // The page number counts from 1 through the whole document: 1 + 2 pages before the spread, plus
  // 2 for its second page, gives 5. The spread's index counts from 0.
  EXPECT_EQ(p["page"], json::Value(d.spreads[0]->pages.size() + d.spreads[1]->pages.size() + 2));
  EXPECT_EQ(p["spread"], parse(R"({"index": 2, "kind": "doc"})"));
  EXPECT_FALSE(p.find("loadCursor")) << "placed where it fell, no place cursor";
  EXPECT_TRUE(p["x"].is_number() && p["y"].is_number());
}

TEST(PdfImport, TheConfirmationPlacesThePendingPageInTheDocumentItCameFrom) {
  AppState state = state_with(document(1));
  open_document(state, document(2));
  state.command_record.emplace();
  const std::uint64_t origin = state.engine.slots[0].uid;
  state.pending_pdf_import = FileRequest{origin, "place", "three.pdf", pdf_with_pages(3)};
  (void)confirm_pdf_import(state, 2, "trim");
  // The second document is active when the import is confirmed, so the first must be activated
  // before file.place, which would otherwise act on the wrong one.
  EXPECT_EQ(ids(state), (std::vector<std::string>{"file.activate", "file.place"}));
  EXPECT_EQ(state.command_record->front().params, parse(R"({"index": 0})"));
  const json::Value& p = last(state).params;
  EXPECT_EQ(p["pdfPage"], json::Value(2));
  EXPECT_EQ(p["pdfCrop"], json::Value("trim"));
  EXPECT_EQ(p["loadCursor"], json::Value(true)) << "the action was \"place\"";
  EXPECT_EQ(p["base64"], json::Value(engine::encode_base64(pdf_with_pages(3))));

  // The first confirmation used up the pending file, so a second one has nothing to place.
  EXPECT_EQ(confirm_pdf_import(state, 1, "crop").error(), "PDF import cancelled: no pending file") << "twice";

  state.pending_pdf_import = FileRequest{origin, "drop", "three.pdf", pdf_with_pages(3)};
  (void)confirm_pdf_import(state, 1, "crop");
  EXPECT_FALSE(last(state).params.find("loadCursor")) << "a dropped file is placed without the cursor";

  state.engine.slots.erase(state.engine.slots.begin());
  // Erasing the slot directly bypasses the close command, so the active index is set by hand; 0
  // now means the document that was second.
  state.engine.active = 0;
  state.pending_pdf_import = FileRequest{origin, "place", "three.pdf", pdf_with_pages(3)};
  const std::size_t before = state.command_record->size();
  EXPECT_EQ(confirm_pdf_import(state, 1, "crop").error(), "Import cancelled: the originating document has closed");
  EXPECT_EQ(state.last_command_error, "Import cancelled: the originating document has closed");
  EXPECT_EQ(state.command_record->size(), before) << "nothing placed";
}

}  // namespace
}  // namespace qw::desktop::testing
