// The book, library and scripts panels: their readings of the engine's
// answers, the commands their controls send and the status texts, in a
// window without a display, with fake file hooks.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>

#include "qw/base/testing/tools.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/book/book_panels.hpp"
#include "qw/desktop/shell/status_line.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/package/package.hpp"

namespace qw::desktop::testing {
namespace {

namespace fs = std::filesystem;

// Covers what the name loses: the last extension goes but an earlier dot stays, as in "a.b", and a
// leading dot starts no extension, so ".hidden" is kept whole. Paths without a final name give an
// empty string.
TEST(FileNames, DisplayNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/books/Intro.quirewright", "Intro"}, {"/books/a.b.quirewright", "a.b"}, {"/books/.hidden", ".hidden"},
      {"/books/..", ""},                     {"", ""},                           {"/", ""},
      {"/home/u/macros.json", "macros"},     {"name", "name"},                    {"/books/Intro/", "Intro"},
      // A name that is no UTF-8 shows the replacement character for the byte.
      {"/books/Caf\xE9.quirewright", "Caf\uFFFD"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(file_display_name(path), name) << path;
}

// The reader is lenient: a field that is missing, negative, fractional or of the wrong type takes
// its default, which is 0 for the style source and 1 for both first page and page count. One bad
// field does not discard the rest of the answer.
TEST(BookModel, DefaultsAndRanges) {
  struct Case {
    const char* answer;
    std::uint64_t source;
    std::vector<std::string> ranges;
  };
  // A range ends at first page plus pages minus one, so 13 with 12 pages ends at 24. In the last
  // case the documents are no array and give no rows, while the source 7 is kept although no row
  // has that index.
  const Case cases[] = {
      {R"({"documents": [{"path": "a"}, {"firstPage": 5, "pages": 1}, {"firstPage": 13, "pages": 12}]})", 0,
       {"1\u20131", "5\u20135", "13\u201324"}},
      {R"({"styleSource": -1, "documents": [{}, {}]})", 0, {"1\u20131", "1\u20131"}},
      {R"({"styleSource": 1.5, "documents": [{"firstPage": -3, "pages": "2"}]})", 0, {"1\u20131"}},
      {R"({"styleSource": 7, "documents": {}})", 7, {}},
  };
  for (const Case& c : cases) {
    const BookModel m = read_book_model(parse(c.answer));
    EXPECT_EQ(m.style_source, c.source) << c.answer;
    std::vector<std::string> ranges;
    for (const BookDocumentRow& row : m.documents) ranges.push_back(book_page_range(row));
    EXPECT_EQ(ranges, c.ranges) << c.answer;
  }
}

// The cases go through the separate exits of the check: a stray continuation byte, a text that
// ends early, an overlong form, a surrogate, a byte that cannot lead, and a break at the second,
// third or fourth byte. The last case holds whole characters of two and four bytes and must give
// no error.
TEST(Scripts, Utf8ErrorTexts) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"frame.c\x80reate", "invalid utf-8 sequence of 1 bytes from index 7"},
      {"abc\xE2\x82", "incomplete utf-8 byte sequence from index 3"},
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ok \xF0\x9F\x98\x41", "invalid utf-8 sequence of 3 bytes from index 3"},
      {"\xE2\x28\xA1", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xE2\x82\x28", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", std::nullopt},
  };
  for (const auto& [text, error] : cases) {
    // The check takes unsigned bytes, so the string is copied; comparing plain char with values
    // such as 0x80 would depend on its sign.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(utf8_error_text(bytes), error) << text;
  }
}

// The title is the count plus one. The second status case passes a bare number as the answer,
// which has no "steps" to find and so prints null; the error case shows that the engine's text
// follows the title unchanged.
TEST(Scripts, TitlesAndRunStatus) {
  EXPECT_EQ(new_script_title(2), "Script 3");
  EXPECT_EQ(new_script_title(0), "Script 1");
  EXPECT_EQ(script_run_status("Number the pages", parse(R"({"steps": 3})")), "Number the pages: 3 step(s) done");
  EXPECT_EQ(script_run_status("Number the pages", json::Value(3)), "Number the pages: null step(s) done");
  EXPECT_EQ(script_run_status("Grid", std::unexpected(std::string("frame.grid: no document"))),
            "Grid: frame.grid: no document");
}

// Fake file hooks over a map of paths to contents.
struct FakeFiles {
  // What the read hook can see. Nothing is written to disk, so a size check on the real file
  // system does not find these paths unless the machine happens to have them.
  std::map<std::string, std::vector<std::uint8_t>> files;
  // The answers for the next open and save dialog. An empty one stands for a cancelled dialog, and
  // a value stays in force until the test changes it.
  std::optional<std::string> next_open, next_save;
  // One entry for each dialog, in order: "save" with the suggested file name, or "open" with the
  // purpose.
  std::vector<std::string> asked;
  // The hooks point back to this object, so it must outlive the state that holds them; the tests
  // declare it first for that reason of order. Changes to the answers or files take effect without
  // fetching the hooks again.
  PlatformHooks hooks() {
    PlatformHooks h;
    // A file dialog that answers at once.
    h.file_chooser = [this](FileChooserRequest r, std::function<void(std::optional<std::string>)> answer) {
      asked.push_back(r.save ? "save " + r.suggested : "open " + r.purpose);
      answer(r.save ? next_save : next_open);
    };
    h.read_file_bytes = [this](std::string_view path) -> Result<std::vector<std::uint8_t>, std::string> {
      auto it = files.find(std::string(path));
      if (it == files.end()) return std::unexpected(std::string("No such file or directory"));
      return it->second;
    };
    return h;
  }
};

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Goes through the refusals of the loader in turn, beginning with a state that has no read hook.
// The errors are compared bare here; the panel's prefix is added when a file is chosen through the
// dialog.
TEST(Scripts, LoadingAFile) {
  FakeFiles files;
  files.files["/home/u/macros.json"] = bytes_of("frame.create {}\n");
  files.files["/home/u/bad.txt"] = bytes_of("frame.c\x80reate");
  // 5 << 20 is 5242880 bytes, above the limit. The path exists just in the fake map, so it is the
  // check after reading that refuses it.
  files.files["/home/u/big.qwscript"] = std::vector<std::uint8_t>(5 << 20, '#');
  AppState state = engine_state();
  EXPECT_EQ(load_script_file(state, "/home/u/macros.json").error(), "no file access");
  state.hooks = files.hooks();
  const Result<LoadedScript, std::string> loaded = load_script_file(state, "/home/u/macros.json");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->title, "macros");
  EXPECT_EQ(loaded->text, "frame.create {}\n");
  EXPECT_EQ(load_script_file(state, "/home/u/bad.txt").error(), "invalid utf-8 sequence of 1 bytes from index 7");
  EXPECT_EQ(load_script_file(state, "/home/u/big.qwscript").error(), "file too large");
  EXPECT_EQ(load_script_file(state, "/home/u/none").error(), "No such file or directory");
  // A path without a final name gives the script the name "Script", where
  // it had none.
  files.files["/home/u/.."] = bytes_of("frame.create {}\n");
  state.hooks = files.hooks();
  // The final component ".." yields no display name, which is how the fallback title is reached
  // with a file that otherwise loads.
  const Result<LoadedScript, std::string> unnamed = load_script_file(state, "/home/u/..");
  ASSERT_TRUE(unnamed) << unnamed.error();
  EXPECT_EQ(unnamed->title, "Script");
}

// Wraps the panel in the form the driver draws on each frame; the other two panels have a wrapper
// of the same kind.
PanelDriver::Body scripts_body() { return [](AppState& s, uikit::Window& w) { show_scripts_panel(s, w); }; }

// Starts from a cleared list because a fresh state already holds sample scripts. Follows the
// selection through additions and deletions until the list is empty again.
TEST(ScriptsPanel, EmptyListNewAndDelete) {
  AppState state = engine_state(1);
  state.ui.scripts.clear();
  PanelDriver d(state, scripts_body());
  d.frames();
  EXPECT_FALSE(d.shown("scripts_title"));
  // With no script both buttons are disabled, so these clicks must neither send a command nor
  // disturb the empty list.
  d.click("scripts_run");
  d.click("scripts_delete");
  EXPECT_TRUE(calls(state).empty());
  d.click("scripts_new");
  ASSERT_EQ(state.ui.scripts.size(), 1u);
  // Title and starting text are compared together; the title counts from the empty list, hence
  // Script 1.
  EXPECT_EQ(state.ui.scripts[0], (UiScript{"Script 1", "# command.id {json} per line\n"}));
  EXPECT_TRUE(d.shown("scripts_title"));
  d.click("scripts_new");
  EXPECT_EQ(state.ui.scripts[1].first, "Script 2");
  // Deleting the first keeps the first selected, now the next one.
  d.click("scripts_row_0");
  d.click("scripts_delete");
  ASSERT_EQ(state.ui.scripts.size(), 1u);
  EXPECT_EQ(state.ui.scripts[0].first, "Script 2");
  // Deletes the last script left. Index 0 then names nothing, and the title field must disappear
  // instead of reading past the end of the list.
  d.click("scripts_delete");
  EXPECT_TRUE(state.ui.scripts.empty());
  EXPECT_FALSE(d.shown("scripts_title"));
}

// Uses the two sample scripts of a fresh state. No row is clicked first, so Run acts on index 0,
// the selection a new window starts with.
TEST(ScriptsPanel, RunningTheSamples) {
  AppState state = engine_state(1);
  PanelDriver d(state, scripts_body());
  d.frames();
  d.click("scripts_run");
  EXPECT_EQ(state.last_command_error, "Number the pages: 3 step(s) done");
  // Compares the first 11 characters, the command's name and the space after it; the rest is the
  // script's whole text as JSON.
  EXPECT_EQ(calls(state).at(0).substr(0, 11), "script.run ");
  // A double click selects and runs.
  const ImVec2 at = d.centre("scripts_row_1");
  // Two presses and releases at one spot make the double click. They are injected together,
  // because separate clicks through the driver could be taken as two single ones.
  d.window->inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y),
                    uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
  d.frames();
  EXPECT_EQ(state.last_command_error, "Two-column grid: 1 step(s) done");
  // Without a document the run fails with the script's title.
  AppState empty = engine_state();
  PanelDriver e(empty, scripts_body());
  e.frames();
  e.click("scripts_run");
  // Checks the title in front and the absence of the success wording, which leaves the engine free
  // to word its refusal as it likes.
  EXPECT_TRUE(empty.last_command_error.starts_with("Number the pages: ")) << empty.last_command_error;
  EXPECT_EQ(empty.last_command_error.find("step(s) done"), std::string::npos);
}

// Loads through the panel's button, with two refused files, a cancelled dialog and a good file in
// turn. The list must stay at its two samples until the good one.
TEST(ScriptsPanel, LoadAppendsOrSaysScripts) {
  FakeFiles files;
  files.files["/s/bad.txt"] = bytes_of("frame.c\x80reate");
  files.files["/s/big.txt"] = std::vector<std::uint8_t>(5 << 20, '#');
  files.files["/s/pages.qwscript"] = bytes_of("# pages\n");
  AppState state = engine_state(1);
  state.hooks = files.hooks();
  PanelDriver d(state, scripts_body());
  d.frames();
  for (const char* refused : {"/s/bad.txt", "/s/big.txt"}) {
    files.next_open = refused;
    d.click("scripts_load");
    EXPECT_EQ(state.ui.scripts.size(), 2u);
  }
  // The text is from the second refusal, which replaced the first. "Scripts" is the label the
  // panel passes to the file chooser.
  EXPECT_EQ(state.last_command_error, "Scripts: file too large");
  files.next_open = std::nullopt;  // cancelled: nothing changes
  // Emptied first, so that the check after the cancelled dialog cannot be met or broken by the
  // earlier refusal.
  state.last_command_error.clear();
  d.click("scripts_load");
  EXPECT_EQ(state.last_command_error, "");
  files.next_open = "/s/pages.qwscript";
  d.click("scripts_load");
  ASSERT_EQ(state.ui.scripts.size(), 3u);
  EXPECT_EQ(state.ui.scripts[2], (UiScript{"pages", "# pages\n"}));
  // "script" is the purpose the panel passes to the file chooser, recorded by the fake hook.
  EXPECT_EQ(files.asked.front(), "open script");
  // The loaded script is the selected one, its title in the editor.
  const std::optional<WidgetRect> title = d.widget("scripts_title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->value, std::optional<std::string>("pages"));
}

// A fixed answer that ignores its arguments: two documents, the second as style source. The panel
// can thus be drawn with rows while no book exists.
engine::CommandResult canned_book(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"styleSource": 1, "documents": [{"path": "/b/One.quirewright", "firstPage": 1, "pages": 2},
                                                   {"path": "/b/Two.quirewright", "firstPage": 3, "pages": 1}]})");
}
// Stands in for any command that must fail. The library tests use it too, so the word "book" in
// its text says nothing about which panel is tested.
engine::CommandResult refuse(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::message("the book is read-only"));
}

PanelDriver::Body book_body() { return [](AppState& s, uikit::Window& w) { show_book_panel(s, w); }; }

// The status text is checked as well: drawing the panel while no book is open must not leave an
// error behind.
TEST(BookPanel, WithoutABookOnlyItsTwoButtons) {
  AppState state = engine_state();
  PanelDriver d(state, book_body());
  d.frames();
  EXPECT_TRUE(d.shown("book_new"));
  EXPECT_TRUE(d.shown("book_open"));
  EXPECT_FALSE(d.shown("book_add"));
  EXPECT_EQ(state.last_command_error, "");
}

// Each command's last column decides how it answers: with the canned book, with an echo, or with a
// refusal. The test can thus check both what the buttons send and how a failure is shown.
TEST(BookPanel, RowsAndTheirCommands) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "book.list", "Book", {}, "{}", always, canned_book},
      {std::nullopt, "book.styleSource", "Style Source", {}, "{}", always, echo},
      {std::nullopt, "book.remove", "Remove", {}, "{}", always, refuse},
      {std::nullopt, "book.add", "Add", {}, "{}", always, refuse},
      {std::nullopt, "book.paginate", "Paginate", {}, "{}", always, echo},
  };
  FakeFiles files;
  AppState state = stub_state(rows);
  state.hooks = files.hooks();
  PanelDriver d(state, book_body());
  d.frames();
  // Each row's Remove ends on the panel's right content edge, whole.
  const float right = 420 - ImGui::GetStyle().WindowPadding.x;
  for (std::string_view name : {"book_remove_0", "book_remove_1"}) {
    std::optional<WidgetRect> remove = d.widget(name);
    ASSERT_TRUE(remove) << name;
    EXPECT_NEAR(remove->max.x, right, 0.5f) << name;
  }
  d.click("book_source_0");
  d.click("book_remove_1");
  // A refused Remove shows the engine's text alone, while Add, which goes through the file dialog,
  // puts "Book: " before the same text.
  EXPECT_EQ(state.last_command_error, "the book is read-only");
  files.next_open = "/b/Three.quirewright";
  d.click("book_add");
  EXPECT_EQ(state.last_command_error, "Book: the book is read-only");
  d.click("book_paginate");
  // The calls stand in the order of the clicks, and the row number in a button's name is the index
  // it sends. The book.list that fed the rows is not among them.
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(book.styleSource {"index":0})", R"(book.remove {"index":1})",
                                                    R"(book.add {"path":"/b/Three.quirewright"})",
                                                    "book.paginate {}"}));
  // Of the four buttons clicked, Add alone asks for a file.
  EXPECT_EQ(files.asked, (std::vector<std::string>{"open open"}));
}

// Two saved documents of 2 and 3 pages.
std::vector<std::string> chapters(const fs::path& dir) {
  // Saves real document packages to the given directory and returns their paths in chapter order,
  // so the tests can name a chapter by its row index.
  std::vector<std::string> paths;
  for (const auto& [name, pages] : {std::pair{"One.quirewright", 2}, std::pair{"Two.quirewright", 3}}) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = false;
    auto bytes = package::save_document_package(doc::new_document(o));
    EXPECT_TRUE(bytes);
    paths.push_back(qw::testing::write_file(dir, name, *bytes));
  }
  return paths;
}

// Works with the real engine and real files from creating the book to exporting it; the fake hooks
// answer the dialogs alone. The files lie in a temporary directory tied to this test's scope.
TEST(BookPanel, ExportPdfOfATwoDocumentBook) {
  qw::testing::ProcessTempDir tmp("qw-book-panel-");
  const std::vector<std::string> docs = chapters(tmp.path);
  FakeFiles files;
  AppState state = engine_state();
  state.hooks = files.hooks();
  PanelDriver d(state, book_body());
  d.frames();
  // One field answers each save dialog, so it is set for the book here and again for the PDF
  // before the export.
  files.next_save = (tmp.path / "b.qwbook").string();
  d.click("book_new");
  for (const std::string& doc : docs) {
    files.next_open = doc;
    d.click("book_add");
  }
  // Row 1 is the second document, so its presence shows that both chapters were added; going on
  // without them would make the page count below meaningless.
  ASSERT_TRUE(d.shown("book_document_1")) << state.last_command_error;
  files.next_save = (tmp.path / "book.pdf").string();
  d.click("book_export");
  ASSERT_TRUE(fs::exists(tmp.path / "book.pdf")) << state.last_command_error;
  const std::string pdf = (tmp.path / "book.pdf").string();
  // Needs the qpdf and pdfinfo programs on the machine that runs the tests. The quotes keep a path
  // with spaces in one piece.
  EXPECT_NE(qw::testing::run_tool("qpdf --check '" + pdf + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
  // The chapters have 2 and 3 pages, so the book has 5. The run of spaces is pdfinfo's own column
  // layout and has to match exactly.
  EXPECT_NE(qw::testing::run_tool("pdfinfo '" + pdf + "'").find("Pages:           5"), std::string::npos);
  EXPECT_EQ(files.asked.back(), "save Book.pdf");
}

// Update Numbering and Synchronize say what they did; with a chapter open
// they say why not in the interface's words, after the command's name.
TEST(BookPanel, TheBookActionsSayWhatTheyDidOrWhyNot) {
  qw::testing::ProcessTempDir tmp("qw-book-panel-");
  const std::vector<std::string> docs = chapters(tmp.path);
  FakeFiles files;
  AppState state = engine_state();
  state.hooks = files.hooks();
  // The status is stored in English and translated when shown, so the test compares the stored
  // text in one place and the German one through shown_status_message.
  state.ui.language = "de";
  PanelDriver d(state, book_body());
  d.frames();
  files.next_save = (tmp.path / "b.qwbook").string();
  d.click("book_new");
  for (const std::string& doc : docs) {
    files.next_open = doc;
    d.click("book_add");
  }
  d.click("book_paginate");
  EXPECT_EQ(state.last_command_error, "Updated the numbering of 5 book pages");
  EXPECT_EQ(shown_status_message(state), "Nummerierung von 5 Buchseiten aktualisiert");
  d.click("book_sync");
  // One of the two chapters is the style source, which leaves 1 document to bring into line.
  EXPECT_EQ(shown_status_message(state), "Formate von 1 Dokumenten synchronisiert");
  // Opens the second chapter, which makes the next Synchronize refuse; the message must name that
  // chapter by its full path.
  d.click("book_document_1");
  d.click("book_sync");
  EXPECT_EQ(shown_status_message(state), "Buch synchronisieren: Kapitel " + docs[1] +
                                             " ist geöffnet; schließen Sie es, bevor Sie das Buch aktualisieren");
}

// The second entry lacks both name and index, to show how the panel treats an incomplete item.
engine::CommandResult canned_library(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"([{"name": "Logo", "index": 0}, {"other": 1}])");
}

PanelDriver::Body library_body() { return [](AppState& s, uikit::Window& w) { show_library_panel(s, w); }; }

// Covers the library's buttons with and without a usable item, and the conveyor, which is filled
// directly in the engine state.
TEST(LibraryPanel, ItemsConveyorAndFailures) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "library.list", "Library", {}, "{}", always, canned_library},
      {std::nullopt, "library.place", "Place", {}, "{}", always, refuse},
      {std::nullopt, "library.remove", "Remove", {}, "{}", always, refuse},
      {std::nullopt, "library.add", "Add", {}, "{}", always, echo},
  };
  AppState state = stub_state(rows);
  state.engine.conveyor.push_back({"Logo", {}});
  state.engine.conveyor.push_back({"Caption", {}});
  PanelDriver d(state, library_body());
  d.frames();
  d.click("library_add");  // no document: disabled
  EXPECT_TRUE(calls(state).empty());
  // The item in row 1 came without an index, so the command carries null instead of the row
  // number.
  d.click("library_place_1");
  EXPECT_EQ(state.last_command_error, "Library: the book is read-only");
  d.click("library_delete_0");
  EXPECT_EQ(state.last_command_error, "the book is read-only");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(library.place {"index":null})", R"(library.remove {"index":0})"}));
  EXPECT_TRUE(d.shown("library_conveyor_clear"));
  // An answer that is an object and not an array reads as an empty library.
  EXPECT_EQ(read_library_items(parse("{}")).size(), 0u);
}

// The names of library items and of the conveyor's objects are the
// document's: an object the library named by its kind reads "<text frame>"
// in a German interface, in the list as on the conveyor.
TEST(LibraryPanel, NamesShowAsStored) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "library.list", "Library", {}, "{}", always,
       [](engine::Engine&, const engine::DeclaredView&) -> engine::CommandResult {
         return parse(R"([{"name": "<text frame>", "index": 0}])");
       }},
  };
  AppState state = stub_state(rows);
  state.ui.language = "de";
  state.engine.conveyor.push_back({"<text frame>", {}});
  PanelDriver d(state, library_body());
  d.frames();
  std::vector<std::string> texts;
  // Draws one more frame by hand, because the recording of texts must be switched on before the
  // panel draws and read before the frame is over.
  d.window->frame([&](uikit::Window& w) {
    uikit::keep_texts(w.widget_store(), true);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(420, 900));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    show_library_panel(state, w);
    ImGui::End();
    for (const uikit::DrawnText& t : uikit::recent_plain_texts(w.widget_store())) texts.push_back(t.text);
  });
  // One for the list and one for the conveyor; a failure prints the texts that were drawn.
  EXPECT_EQ(std::ranges::count(texts, std::string("<text frame>")), 2) << fmt::format("{}", fmt::join(texts, " | "));
  // Together with the count of 2 above, this also shows that the German form differs from the
  // stored name, as equal strings would be counted here.
  EXPECT_EQ(std::ranges::count(texts, translate_ui_text("de", "<text frame>")), 0);
}

// A library that cannot be opened is said with the panel's prefix; one
// that cannot be made shows the bare refusal.
TEST(LibraryPanel, RefusedOpenIsPrefixedRefusedNewIsNot) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "library.new", "New", {}, "{}", always, refuse},
      {std::nullopt, "library.open", "Open", {}, "{}", always, refuse},
  };
  FakeFiles files;
  AppState state = stub_state(rows);
  state.hooks = files.hooks();
  PanelDriver d(state, library_body());
  d.frames();
  files.next_save = "/l/New.qwlib";
  d.click("library_new");
  EXPECT_EQ(state.last_command_error, "the book is read-only");
  files.next_open = "/l/Old.qwlib";
  d.click("library_open");
  EXPECT_EQ(state.last_command_error, "Library: the book is read-only");
  // Both refused commands were sent with the path from their dialog, so the refusal came from the
  // engine and not from the panel.
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(library.new {"path":"/l/New.qwlib"})",
                                                    R"(library.open {"path":"/l/Old.qwlib"})"}));
  EXPECT_EQ(files.asked, (std::vector<std::string>{"save Library.qwlib", "open library"}));
}

// The panel's longer sentences wrap at a narrow panel's width instead of
// running past its edge: the conveyor's hint and the empty library's text,
// each more than one line high and within the panel.
TEST(LibraryPanel, LongSentencesWrapInANarrowPanel) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "library.list", "Library", {}, "{}", always,
       [](engine::Engine&, const engine::DeclaredView&) -> engine::CommandResult { return parse("[]"); }},
  };
  // The state has an empty conveyor and the list command answers with no items, which brings up
  // both sentences at once.
  AppState state = stub_state(rows);
  PanelDriver d(state, library_body(), 220, 600);
  d.frames();
  for (const char* name : {"library_conveyor", "library_empty"}) {
    const std::optional<WidgetRect> r = d.widget(name);
    ASSERT_TRUE(r) << name;
    EXPECT_LE(r->max.x, 220) << name;
    // More than 20 pixels is taken as proof of a second line; together with the right edge above
    // it rules out a sentence cut off at the border.
    EXPECT_GT(r->max.y - r->min.y, 20) << name;  // two lines or more
  }
}

}  // namespace
}  // namespace qw::desktop::testing
