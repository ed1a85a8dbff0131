/*
 * Runs the file commands and `place.styles` through a real engine and checks their answers, their
 * exact error texts and the state they leave in the document slots. The fixture joins the file and
 * snippet command tables and gives each test a new engine and an empty temporary folder. Commands
 * mostly act on the active slot, so a test usually begins with `file.new` and then looks at that
 * slot. Swapping in an edited copy of the document is what makes a slot count as modified for the
 * save and revert tests. The helper tests at the end call the parameter and path functions
 * directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace {
namespace fs = std::filesystem;
using engine::CommandError;

// GoogleTest builds a new fixture object for each test, so the slots and the count of untitled
// documents start afresh and titles begin at Untitled-1.
class FileCommands : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. Removing the folder first
  // clears what a killed run with the same id may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qw_file_commands_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Goes through the command table, so a row's availability check can answer before its handler
  // runs. Tests that want the handler's own refusal call the handler directly.
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  // Needs an open document: with none, `engine_.active` is empty and must not be dereferenced.
  engine::DocumentSlot& active() { return engine_.slots.at(*engine_.active); }
  // An edit as the editing commands make one: a new shared document.
  void edit_active() {
    doc::Document copy = *active().document;
    copy.title += " (edited)";
    // The slot gets a new pointer and the old document is left as it was, so a reference taken
    // before the edit still shows the old title.
    active().document = std::make_shared<const doc::Document>(std::move(copy));
  }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // Must stay declared before `engine_`: members are initialised in declaration order, and
  // create_engine is given this table.
  engine::CommandTable table_{[] {
    std::vector<engine::CommandDescriptor> rows = file_commands();
    for (const auto& row : snippet_commands()) rows.push_back(row);
    return rows;
  }()};
  engine::Engine engine_ = engine::create_engine(table_);
  fs::path dir_;
};

// Compares the whole list, so adding, removing or moving a row in file_commands() fails here until
// the list is changed too.
TEST_F(FileCommands, TableRowsInOrder) {
  std::vector<std::string_view> ids;
  for (const auto& row : file_commands()) ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"file.new", "file.newSample", "file.presets", "file.open",
                                                "file.openBytes", "file.save", "file.saveAs", "file.saveACopy",
                                                "file.revert", "file.recovery.list", "file.recovery.save",
                                                "file.recovery.open", "file.serialize", "file.close", "file.activate"}));
}

TEST_F(FileCommands, PlaceStylesListsWhatAFileBringsAndWhatClashes) {
  auto base64 = [](std::string_view text) { return engine::encode_base64(text); };
  auto styles = [&](std::string_view text, std::string_view name) {
    return run("place.styles", json::Value::object({{"base64", base64(text)}, {"name", std::string(name)}}));
  };
  ASSERT_TRUE(run("file.new"));
  // A paragraph style of a name the document has clashes; a character
  // style of that name does not.
  auto r = styles("<ASCII-UNIX>\n<ParaStyle:[Basic Paragraph]>Hi <CharStyle:[Basic Paragraph]>there<CharStyle:>\n"
                  "<ParaStyle:Fresh>More\n",
                  "notes.txt");
  ASSERT_TRUE(r) << r.error().display();
  // The name stands under both kinds but only once among the conflicts, on account of the
  // paragraph style.
  EXPECT_EQ(json::to_compact(*r).value(),
            R"({"character":["[Basic Paragraph]"],"conflicts":["[Basic Paragraph]"],)"
            R"("paragraph":["[Basic Paragraph]","Fresh"]})");
  auto doc_file = styles("\xd0\xcf\x11\xe0", "old.doc");
  ASSERT_FALSE(doc_file);
  EXPECT_EQ(doc_file.error().display(),
            "invalid parameters for `place.styles`: unsupported text file: legacy Word .doc (save it as .docx)");
  // A path alone names the file; bytes without a name are read too.
  std::ofstream(path("notes.txt")) << "<ASCII-UNIX>\n<ParaStyle:Fresh>More\n";
  auto by_path = run("place.styles", json::Value::object({{"path", path("notes.txt")}}));
  ASSERT_TRUE(by_path) << by_path.error().display();
  EXPECT_EQ(json::to_compact(*by_path).value(), R"({"character":[],"conflicts":[],"paragraph":["Fresh"]})");
  auto unnamed = run("place.styles", json::Value::object({{"base64", base64("<ASCII-UNIX>\n<ParaStyle:Fresh>More\n")}}));
  ASSERT_TRUE(unnamed) << unnamed.error().display();
  // The refusal names `place` and not `place.styles`; it is the text that read_source_param gives
  // for a call with neither source.
  auto missing = run("place.styles");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "invalid parameters for `place`: missing `path` or `base64`");
}

TEST_F(FileCommands, Presets) {
  auto presets = run("file.presets");
  ASSERT_TRUE(presets);
  // The rows below are picked by index, so a preset inserted among them shifts the checks as well
  // as this count.
  ASSERT_EQ(presets->size(), 17u);
  EXPECT_EQ((*presets)[0], json::Value::object({{"name", "Letter"},
                                                {"intent", "print"},
                                                {"width", 612.0},
                                                {"height", 792.0},
                                                {"units", "picas"}}));
  EXPECT_EQ((*presets)[5]["width"].get_f64(), 595.2755905511812);
  EXPECT_EQ((*presets)[5]["height"].get_f64(), 841.8897637795277);
  EXPECT_EQ((*presets)[11]["name"].get_string(), "Web 1920 \u00d7 1080");
  // Millimetre sizes are held in points, as mm × 72 / 25.4: 210 mm gives 595.2755905511812 and 297
  // mm gives 841.8897637795277. The comparison is exact, so a rounded size or a different order of
  // arithmetic can fail it.
  struct Size {
    std::size_t row;
    double width, height;
  } millimetres[] = {{4, 841.8897637795277, 1190.5511811023623},
                     {5, 595.2755905511812, 841.8897637795277},
                     {6, 419.52755905511816, 595.2755905511812},
                     {7, 297.6377952755906, 419.52755905511816},
                     {8, 498.8976377952756, 708.6614173228347}};
  for (const Size& m : millimetres) {
    EXPECT_EQ((*presets)[m.row]["width"].get_f64(), m.width) << m.row;
    EXPECT_EQ((*presets)[m.row]["height"].get_f64(), m.height) << m.row;
    EXPECT_EQ((*presets)[m.row]["units"].get_string(), "millimeters") << m.row;
  }

  // The settings must hold the very doubles of preset row 5, with no rounding on the way into the
  // document.
  ASSERT_TRUE(run("file.new", json::Value::object({{"preset", "a4"}})));
  const doc::DocSettings& a4 = active().document->settings;
  EXPECT_EQ(a4.page_width, 595.2755905511812);
  EXPECT_EQ(a4.page_height, 841.8897637795277);
  EXPECT_EQ(a4.horizontal_units, doc::Unit::kMillimeters);
  EXPECT_EQ(a4.intent, doc::Intent::kPrint);
  EXPECT_TRUE(a4.facing_pages);

  ASSERT_TRUE(run("file.new", json::Value::object({{"preset", "Web 1920 \u00d7 1080"}})));
  const doc::DocSettings& web = active().document->settings;
  EXPECT_EQ(web.horizontal_units, doc::Unit::kPixels);
  EXPECT_EQ(web.intent, doc::Intent::kWeb);
  EXPECT_FALSE(web.facing_pages);
}

TEST_F(FileCommands, NewNumbersUntitledDocumentsAndChecksTheSize) {
  ASSERT_TRUE(run("file.new"));
  EXPECT_EQ(active().document->title, "Untitled-1");
  EXPECT_EQ(active().document->settings.page_width, 612);
  EXPECT_FALSE(active().path);

  auto unknown = run("file.new", json::Value::object({{"preset", "Quarto"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), engine::invalid_params_error("file.new", "unknown preset `Quarto`"));

  // The limit is 216 in × 72 = 15552 pt and is itself allowed, while zero is not.
  const std::string kRange = "page size out of range (0 < size \u2264 216 in)";
  struct Case {
    const char* name;
    json::Value params;
    bool ok;
  } cases[] = {
      {"width at the limit", json::Value::object({{"width", 15552}}), true},
      {"width past the limit", json::Value::object({{"width", 15552.01}}), false},
      {"width zero", json::Value::object({{"width", 0}}), false},
      {"negative height", json::Value::object({{"height", -1}}), false},
  };
  for (const Case& c : cases) {
    auto r = run("file.new", c.params);
    EXPECT_EQ(bool(r), c.ok) << c.name;
    // Tests `r` again because error() may only be read from a failed result; an unexpected success
    // is already reported above.
    if (!c.ok && !r) {
      EXPECT_EQ(r.error(), engine::invalid_params_error("file.new", kRange)) << c.name;
    }
  }
  // The failed ones used up their numbers, the unknown preset did not.
  ASSERT_TRUE(run("file.new"));
  // The first document took 1 and the four sizes took 2 to 5, whether made or refused, which
  // leaves 6.
  EXPECT_EQ(active().document->title, "Untitled-6");
}

// A title is refused what Rename refuses in a name (a NUL, a control, a
// direction override, white space alone), and holds up to its own 1,024
// characters, longer than a name.
// A new document is made in a language the program reads, a name, a tag
// or none, and refused before anything is made in one it does not read; a
// stored document holding such a language still opens, the language kept.
TEST_F(FileCommands, NewIsMadeInALanguageTheProgramReads) {
  // Gives two different marks, so a failure tells a style without a language from a document
  // without the style.
  const auto basic_language = [&]() -> std::string {
    for (const doc::ParagraphStyle& style : active().document->styles->paragraph)
      if (style.name == doc::kBasicParagraph) return style.chars.language.value_or("(unset)");
    return "(none)";
  };
  const std::string takes = " (" + std::string(engine::kLanguageWords) + ")";
  struct Case {
    const char* language;
    const char* refused;  // nullptr: made in it
  };
  // An accepted language is compared back exactly as it was given, so `$ID/English: UK` must be
  // stored with its prefix.
  const Case cases[] = {
      {"German: 2006 Reform", nullptr}, {"fr-CH", nullptr},  {"$ID/English: UK", nullptr},
      {"[No Language]", nullptr},       {"qq", nullptr},     {"klingon", "klingon"},
      {"12", "12"},                     {"", ""},           {"Deutsch", "Deutsch"},
  };
  for (const Case& c : cases) {
    // Read anew for each case, because an accepted language adds a slot and a number. A refused
    // one must change neither, unlike a refused page size, which uses up a number.
    const std::size_t slots = engine_.slots.size();
    const std::uint32_t counted = engine_.new_document_count;
    auto r = run("file.new", json::Value::object({{"language", c.language}}));
    if (!c.refused) {
      ASSERT_TRUE(r) << c.language << ": " << r.error().display();
      EXPECT_EQ(basic_language(), c.language);
      continue;
    }
    ASSERT_FALSE(r) << c.language;
    EXPECT_EQ(r.error(), engine::invalid_params_error_owned(
                             "file.new", "`language`: no language `" + std::string(c.refused) + "`" + takes));
    EXPECT_EQ(engine_.slots.size(), slots) << c.language;
    EXPECT_EQ(engine_.new_document_count, counted) << c.language;
  }

  // The language is written straight into a copy of the style, since `file.new` would refuse it.
  doc::Document stored = *active().document;
  for (doc::ParagraphStyle& style : doc::styles_make_mut(stored).paragraph)
    if (style.name == doc::kBasicParagraph) style.chars.language = "klingon";
  auto text = doc::document_to_json_pretty(stored);
  ASSERT_TRUE(text);
  auto opened = run("file.openBytes", json::Value::object({{"name", "Stored"}, {"base64", engine::encode_base64(*text)}}));
  ASSERT_TRUE(opened) << opened.error().display();
  // Opening made the stored document the active one, so this reads the language that came through
  // the JSON text.
  EXPECT_EQ(basic_language(), "klingon");
}

TEST_F(FileCommands, NewRefusesATitleAListOrTitleBarCannotShow) {
  // The title is a std::string built with a length so that the NUL survives: 6 + 1 + 5 = 12
  // characters. From a plain literal it would end at `Spring` and be accepted. The 1024 and 1025
  // rows sit on either side of the length limit.
  struct Case {
    std::string title;
    const char* refusal;  // none: taken
  } cases[] = {
      {std::string("Spring\0Issue", 12), "`title` must not hold a NUL character"},
      {"Spring\nIssue", "`title` must not hold a control character (U+000A)"},
      {"Logo\u202Egpj", "`title` must not hold a control character (U+202E)"},
      {"   ", "`title` must not be only white space"},
      {std::string(1024, 't'), nullptr},
      {std::string(1025, 't'), "`title` must be at most 1024 characters, not 1025"},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto r = run("file.new", json::Value::object({{"title", c.title}}));
    if (!c.refusal) {
      ASSERT_TRUE(r) << c.title.size() << ": " << r.error().display();
      EXPECT_EQ(active().document->title, c.title);
      continue;
    }
    ASSERT_FALSE(r) << c.refusal;
    EXPECT_EQ(r.error(), engine::invalid_params_error("file.new", c.refusal));
  }
}

TEST_F(FileCommands, NewReadsPagesColumnsAndMargins) {
  // Counts that are too large are cut to the limit and 0 pages becomes 1, without an error.
  // Negative, fractional and text counts are refused further down.
  struct Case {
    const char* name;
    json::Value params;
    std::size_t pages;
    std::uint32_t columns;
    doc::Margins margins;
  } cases[] = {
      {"pages 0", json::Value::object({{"pages", 0}}), 1, 1, {36, 36, 36, 36}},
      {"pages 10000", json::Value::object({{"pages", 10000}}), 9999, 1, {36, 36, 36, 36}},
      {"columns 500", json::Value::object({{"columns", 500}, {"gutter", 0}}), 1, 216, {36, 36, 36, 36}},
      {"margins 18", json::Value::object({{"margins", 18}}), 1, 1, {18, 18, 18, 18}},
      {"margins object",
       json::Value::object(
           {{"margins", json::Value::object({{"top", 1}, {"bottom", 2}, {"inside", 3}, {"outside", 4}})}}),
       1, 1, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto r = run("file.new", c.params);
    ASSERT_TRUE(r) << c.name;
    const doc::Document& d = *active().document;
    // Summed over the spreads, since one spread can hold several pages.
    std::size_t pages = 0;
    for (const auto& s : d.spreads) pages += s->pages.size();
    EXPECT_EQ(pages, c.pages) << c.name;
    EXPECT_EQ(d.spreads[0]->pages[0].columns.count, c.columns) << c.name;
    EXPECT_EQ(d.spreads[0]->pages[0].margins, c.margins) << c.name;
  }
  // A count of pages that is no whole number of zero or more opens nothing;
  // nor do margins that do not read.
  const std::size_t open = engine_.slots.size();
  // The type is checked before the range: 2.5 and the text `3` are told they must be integers, and
  // only -3 gets the range. Text is not converted to a number.
  for (auto [pages, error] : {std::pair{json::Value(2.5), "`pages` must be an integer, not 2.5"},
                               std::pair{json::Value(-3), "`pages` must be from 1 to 9999, not -3"},
                               std::pair{json::Value("3"), "`pages` must be an integer"}}) {
    auto r = run("file.new", json::Value::object({{"pages", pages}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), std::string("invalid parameters for `file.new`: ") + error);
    EXPECT_EQ(engine_.slots.size(), open);
  }
  // An object must name every side, and the error gives the first one lacking, here `bottom` after
  // `top`. A list of four numbers is not taken as the four sides.
  const struct {
    json::Value margins;
    const char* error;
  } refused[] = {
      {json::Value::object({{"top", 10}}), "`margins`: missing field `bottom`"},
      {json::Value::array({1, 2, 3, 4}), "`margins` must be a number or an object"},
  };
  for (const auto& c : refused) {
    auto r = run("file.new", json::Value::object({{"margins", c.margins}}));
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().display(), std::string("invalid parameters for `file.new`: ") + c.error);
    EXPECT_EQ(engine_.slots.size(), open);
  }
}

TEST_F(FileCommands, SaveSaveAsAndRevert) {
  ASSERT_TRUE(run("file.new"));
  // The check answers the reason why Revert is not available, and nothing when it is.
  EXPECT_EQ(check_revert_available(engine_), "the document has never been saved");
  auto never = run("file.save");
  ASSERT_FALSE(never);
  EXPECT_EQ(never.error(), engine::invalid_params_error("file.save", "missing `path` (document has never been saved)"));
  // Called directly because through the table the availability check would answer first, with
  // NotAvailable, and the handler's own refusal would not be reached.
  auto revert_new = cmd_file_revert(engine_, qw::engine::DeclaredView(json::Value()));
  ASSERT_FALSE(revert_new);
  EXPECT_EQ(revert_new.error(), engine::invalid_params_error("file.revert", "the document has never been saved"));

  std::string a = path("a.quirewright");
  auto saved = run("file.save", json::Value::object({{"path", a}}));
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ((*saved)["path"].get_string(), a);
  EXPECT_EQ((*saved)["bytes"].get_u64(), fs::file_size(a));
  EXPECT_EQ(check_revert_available(engine_), "no changes since the last save");
  auto refused = run("file.revert");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, CommandError::Kind::NotAvailable);

  // A path that is not a string is refused by name, nothing written.
  edit_active();
  saved = run("file.save", json::Value::object({{"path", 42}}));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), "invalid parameters for `file.save`: `path` must be a string");
  // Had 42 been read as no path, the save would have gone to the file already known and cleared
  // the modified mark.
  EXPECT_TRUE(active().modified());
  saved = run("file.save");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["path"].get_string(), a);
  EXPECT_FALSE(active().modified());

  // Save As moves the document to the new file.
  std::string b = path("b.quirewright");
  ASSERT_TRUE(run("file.saveAs", json::Value::object({{"path", b}})));
  EXPECT_EQ(active().path, b);
  edit_active();
  EXPECT_EQ(check_revert_available(engine_), std::nullopt);
  // Taken before the revert: the slot must keep its uid, while its generation goes up by exactly
  // one.
  const std::uint64_t uid = active().uid, generation = active().generation;
  // A second document is opened and the first activated again, so the revert has to reload slot 0
  // in place and leave it active.
  ASSERT_TRUE(run("file.new"));
  ASSERT_TRUE(run("file.activate", json::Value::object({{"index", 0}})));
  auto reverted = run("file.revert");
  ASSERT_TRUE(reverted) << reverted.error().display();
  EXPECT_EQ((*reverted)["path"].get_string(), b);
  EXPECT_EQ(*engine_.active, 0u);
  EXPECT_EQ(active().uid, uid);
  EXPECT_EQ(active().generation, generation + 1);
  EXPECT_TRUE(active().undo_list.empty());
  // One suffix remains: the first edit was saved into this file, and the second, made after Save
  // As, is the one thrown away.
  EXPECT_EQ(active().document->title, "Untitled-1 (edited)");
  EXPECT_FALSE(active().modified());
}

TEST_F(FileCommands, SaveACopyLeavesTheDocumentsFileAndState) {
  ASSERT_TRUE(run("file.new"));
  std::string a = path("a.quirewright");
  ASSERT_TRUE(run("file.save", json::Value::object({{"path", a}})));
  // Without an unsaved edit the test could not tell whether saving a copy clears the modified
  // mark.
  edit_active();
  std::string copy = path("copy.quirewright");
  auto r = run("file.saveACopy", json::Value::object({{"path", copy}}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(active().path, a);
  EXPECT_TRUE(active().modified());
  auto missing = run("file.saveACopy");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), engine::invalid_params_error("file.saveACopy", "missing `path`"));
}

TEST_F(FileCommands, SaveACopyWritesOnlyInsideTheWriteConfinement) {
  ASSERT_TRUE(run("file.new"));
  fs::create_directories(dir_ / "inside");
  const std::string outside = path("outside.quirewright");
  std::ofstream(outside) << "keep";
  // The confinement lasts as long as this object, so it needs a name; a temporary would end with
  // its own statement. Only the write folder is set here.
  engine::ScopedAutomationConfinement scope(engine::AutomationConfinement{std::nullopt, dir_ / "inside"});
  auto refused = run("file.saveACopy", json::Value::object({{"path", outside}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, CommandError::Kind::Message);
  // Reading the old text back shows that the refusal came before the file was opened for writing,
  // which would have emptied it.
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  const std::string inside = path("inside/copy.quirewright");
  ASSERT_TRUE(run("file.saveACopy", json::Value::object({{"path", inside}})));
  EXPECT_GT(fs::file_size(inside), 0u);
  EXPECT_FALSE(active().path);  // still the unsaved document
}

TEST_F(FileCommands, SaveThatCannotWriteLeavesTheSlot) {
  ASSERT_TRUE(run("file.new"));
  edit_active();
  engine::DocumentRef before = active().document;
  auto r = run("file.save", json::Value::object({{"path", path("no/such/folder/x.quirewright")}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, CommandError::Kind::Message);
  EXPECT_FALSE(active().path);
  // Compares the shared pointers: the slot must hold the same document object, not an equal copy.
  EXPECT_EQ(active().document, before);
}

TEST_F(FileCommands, OpenAndOpenBytes) {
  ASSERT_TRUE(run("file.new", json::Value::object({{"title", "Kept"}})));
  std::string a = path("a.quirewright");
  ASSERT_TRUE(run("file.save", json::Value::object({{"path", a}})));
  auto opened = run("file.open", json::Value::object({{"path", a}}));
  ASSERT_TRUE(opened) << opened.error().display();
  // Opening a file that is already open in slot 0 adds a second slot, hence index 1.
  EXPECT_EQ(*opened, json::Value::object({{"index", 1}, {"documentFonts", 0}, {"warnings", json::Value::empty_array()}}));
  EXPECT_EQ(active().path, a);
  EXPECT_EQ(active().document->title, "Kept");

  // What a save killed before this process started left beside the file
  // goes with the open.
  const std::string left = path(".quirewright-save-Kill3d.tmp");
  std::ofstream(left) << "part of a package";
  // Sets both file times to one second past the epoch. With the current time, the leftover would
  // not look older than this process.
  struct timespec before[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), before, 0), 0);
  ASSERT_TRUE(run("file.open", json::Value::object({{"path", a}})));
  EXPECT_FALSE(fs::exists(left));

  // A font file beside the document that can't be used is reported under
  // the folder's name.
  fs::create_directories(path("Document Fonts"));
  std::ofstream(path("Document Fonts/bad.ttf")) << "not a font";
  auto with_fonts = run("file.open", json::Value::object({{"path", a}}));
  ASSERT_TRUE(with_fonts) << with_fonts.error().display();
  EXPECT_EQ((*with_fonts)["warnings"],
            json::Value::array({"Document Fonts: bad.ttf: not a font Quirewright can read"}));
  // Removed so that the opens below run without the unusable font.
  fs::remove_all(path("Document Fonts"));

  // A name that starts with its only dot is no INDD file.
  std::string dot_indd = path(".indd");
  fs::copy_file(a, dot_indd);
  EXPECT_TRUE(run("file.open", json::Value::object({{"path", dot_indd}})));

  const std::string kIndd =
      "INDD documents (.indd) and templates (.indt) can't be opened yet. Export them as IDML from the program that "
      "made them and open the .idml in Omvex Rodove.";
  // No such file exists. Getting this refusal and not `No such file or directory` shows that the
  // name alone decides, before any reading, and that case is ignored.
  std::string old_indd = path("old.INDD");
  auto indd = run("file.open", json::Value::object({{"path", old_indd}}));
  ASSERT_FALSE(indd);
  EXPECT_EQ(indd.error(), CommandError::message(old_indd + ": " + kIndd));
  auto indt = run("file.openBytes", json::Value::object({{"name", "t.indt"}, {"base64", ""}}));
  ASSERT_FALSE(indt);
  EXPECT_EQ(indt.error(), CommandError::message("t.indt: " + kIndd));

  auto missing = run("file.open");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), engine::invalid_params_error("file.open", "missing `path`"));
  auto absent = run("file.open", json::Value::object({{"path", path("none.quirewright")}}));
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), CommandError::message(path("none.quirewright") + ": No such file or directory"));

  auto serialized = run("file.serialize");
  ASSERT_TRUE(serialized);
  auto bytes = run("file.openBytes", json::Value::object({{"name", "From bytes"}, {"base64", (*serialized)["base64"]}}));
  ASSERT_TRUE(bytes) << bytes.error().display();
  // The given name replaces the title stored in the bytes, and a document opened from bytes has no
  // path to save to.
  EXPECT_EQ(active().document->title, "From bytes");
  EXPECT_FALSE(active().path);

  auto empty = run("file.openBytes", json::Value::object({{"name", "x.quirewright"}}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, CommandError::Kind::InvalidParams);
}

TEST_F(FileCommands, IdmlContentAndNamesGoToTheIdmlOpen) {
  // A zip whose first entry is "mimetype" holding the IDML media type.
  std::string zip = "PK\x03\x04";
  // With the 4 signature bytes this fills the header up to offset 26, where the two lengths stand;
  // the name then starts at offset 30.
  zip += std::string(22, '\0');
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  zip += std::string("\x08\x00\x00\x00", 4);  // name length 8, extra length 0
  zip += "mimetype";
  zip += "application/vnd.adobe.indesign-idml-package";
  Bytes content(zip.begin(), zip.end());
  EXPECT_TRUE(is_idml_content(content));
  // Offset 31 is the `i` of `mimetype`, since the name starts at 30. With one letter changed, the
  // entry no longer counts as the media type.
  content[31] = 'X';
  EXPECT_FALSE(is_idml_content(content));

  // The name has this program's own extension, so only the content can have sent the bytes to the
  // IDML reader.
  auto r = run("file.openBytes",
               json::Value::object({{"name", "a.quirewright"}, {"base64", engine::encode_base64(zip)}}));
  ASSERT_FALSE(r);
  // The IDML reader answers: a truncated archive is not a package.
  EXPECT_TRUE(r.error().text.starts_with("not an IDML package: ")) << r.error().text;
  EXPECT_TRUE(has_idml_extension("/x/ISSUE.IDML"));
  EXPECT_FALSE(has_idml_extension("/x/issue.idm"));
}

TEST_F(FileCommands, CloseAndActivate) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run("file.new"));
  ASSERT_EQ(*engine_.active, 2u);
  // An index past the end is no error: the command succeeds and changes nothing, and so does the
  // close with index 9 below.
  ASSERT_TRUE(run("file.activate", json::Value::object({{"index", 7}})));
  EXPECT_EQ(*engine_.active, 2u);
  ASSERT_TRUE(run("file.close", json::Value::object({{"index", 0}})));
  EXPECT_EQ(engine_.slots.size(), 2u);
  // Three documents were open with the last active; closing the first makes slot 0 active, which
  // now holds Untitled-2.
  EXPECT_EQ(*engine_.active, 0u);
  EXPECT_EQ(active().document->title, "Untitled-2");
  ASSERT_TRUE(run("file.close", json::Value::object({{"index", 9}})));
  EXPECT_EQ(engine_.slots.size(), 2u);
  ASSERT_TRUE(run("file.activate", json::Value::object({{"index", 1}})));
  // Without an index the active document is closed, here the last slot, and slot 0 takes over.
  ASSERT_TRUE(run("file.close"));
  EXPECT_EQ(*engine_.active, 0u);
  ASSERT_TRUE(run("file.close"));
  // No document is left, so active() must not be called from here on.
  EXPECT_FALSE(engine_.active);
}

TEST_F(FileCommands, SerializeDuringALiveDragGivesTheDocumentBeforeIt) {
  ASSERT_TRUE(run("file.new", json::Value::object({{"title", "Before"}})));
  engine::InteractionSnapshot snap;
  // The snapshot has to take the document before edit_active swaps it. If the slot's current
  // document were serialized, the title would read `Before (edited)`.
  snap.document = active().document;
  active().interaction = snap;
  edit_active();
  auto r = run("file.serialize");
  ASSERT_TRUE(r);
  auto loaded = load_document_bytes(engine::decode_base64(*(*r)["base64"].get_string()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->title, "Before");
}

TEST(FileHelpers, RelativePathsAndIdParams) {
  // `/x.csv` shares only the root with `/a/b`, so it takes two steps up. A file equal to the
  // folder gives its last component, not an empty path.
  struct Case {
    const char *folder, *file, *expected;
  } cases[] = {
      {"/a/b", "/a/b/c.csv", "c.csv"},
      {"/a/b", "/a/c/d.csv", "../c/d.csv"},
      {"/a/b", "/x.csv", "../../x.csv"},
      {"/a/b", "/a/b", "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(relative_path_from_folder(c.folder, c.file), c.expected) << c.file;

  // Only a non-negative integer is an id: 5.0 is refused although it is whole, as are the text
  // `5`, a negative number and the absent key `e`.
  json::Value params = json::Value::object({{"a", 5}, {"b", -5}, {"c", 5.0}, {"d", "5"}});
  const engine::DeclaredView view(params);
  EXPECT_EQ(read_id_param(view, "a"), 5u);
  for (const char* key : {"b", "c", "d", "e"}) EXPECT_EQ(read_id_param(view, key), std::nullopt) << key;
}

TEST(FileHelpers, SourcesAndInddRefusal) {
  // The path does not exist, so success shows that base64 is taken first and the path left unread.
  // `aGk=` decodes to `hi`, and the name falls back to `image`.
  const json::Value both_given = json::Value::object({{"base64", "aGk="}, {"path", "/nonexistent"}});
  auto both = read_source_param(engine::DeclaredView(both_given));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->name, "image");
  EXPECT_EQ(both->bytes, (Bytes{'h', 'i'}));
  EXPECT_FALSE(both->path);
  const json::Value none_given = json::Value::empty_object();
  auto none = read_source_param(engine::DeclaredView(none_given));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), engine::invalid_params_error("place", "missing `path` or `base64`"));

  // Only the last extension of the last path component counts: `a.indd.idml` and `dir.indd/x`
  // pass. A leading dot starts a hidden name, not an extension, so `.indd` passes too.
  struct Case {
    const char* path;
    bool refused;
  } cases[] = {{"old.indd", true}, {"/a/b/T.INDT", true}, {".indd", false}, {"a.indd.idml", false},
               {"..", false},      {"dir.indd/x", false}, {"x.idd", false}};
  for (const Case& c : cases) EXPECT_EQ(indd_refusal(c.path).has_value(), c.refused) << c.path;
}

TEST(FileHelpers, RecoveryFolderParameter) {
  // An empty table is enough, since the helper is called directly and no command is looked up.
  engine::Engine e = engine::create_engine(engine::CommandTable{});
  const json::Value none_given = json::Value::empty_object();
  const json::Value dir_given = json::Value::object({{"dir", "/given"}});
  auto none = recovery_dir_param(e, engine::DeclaredView(none_given), FolderAccess::kRead);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), engine::invalid_params_error("file.recovery", "no recovery folder (give `dir`)"));
  // From here the session's folder answers when `dir` is left out, while a given `dir` still goes
  // before it.
  e.recovery_dir = "/session";
  EXPECT_EQ(recovery_dir_param(e, engine::DeclaredView(none_given), FolderAccess::kWrite).value(), "/session");
  EXPECT_EQ(recovery_dir_param(e, engine::DeclaredView(dir_given), FolderAccess::kReadWrite).value(),
            "/given");
}

// What file.new declares it takes for a parameter left out (which New
// Document's dialog gives a field left blank) is what a new document is
// made with.
TEST_F(FileCommands, FileNewDeclaresTheDefaultsANewDocumentHas) {
  const engine::CommandDescriptor* row = table_.find("file.new");
  ASSERT_TRUE(row && row->declared);
  // A fallback is JSON text and has to be parsed. A name that is not declared is reported with
  // ADD_FAILURE, because the fatal assertions return void and can't be used in a lambda that
  // returns a number.
  const auto declared = [&](std::string_view name) -> double {
    for (const engine::ParamDecl& d : row->declared->members)
      if (d.name == name) return json::parse(d.fallback).value().get_f64().value_or(-1);
    ADD_FAILURE() << "no " << name;
    return -1;
  };
  const doc::NewDocumentOptions made;
  struct Case {
    std::string_view parameter;
    double value;
  };
  for (const Case& c : {Case{"pages", static_cast<double>(made.pages)}, Case{"columns", static_cast<double>(made.columns)},
                        Case{"gutter", made.gutter}, Case{"margins", made.margins.top}, Case{"bleed", made.bleed.top}})
    EXPECT_EQ(declared(c.parameter), c.value) << c.parameter;
  // The loop compares only the top margin, so the other three sides must equal it for that
  // comparison to cover them.
  EXPECT_TRUE(made.margins.top == made.margins.bottom && made.margins.top == made.margins.inside &&
              made.margins.top == made.margins.outside)
      << "one declared margin stands for every side";
}

}  // namespace
}  // namespace qw::commands
