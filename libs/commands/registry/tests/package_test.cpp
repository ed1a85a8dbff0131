// Packaging a document: the folder's files in order and their names, the
// relinked document that reopens with its links in "Links", copied and
// refused font files, the report, and the refusals that stop the package.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/commands/output/package_commands.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

// Most tests build a small document in a temporary folder, run `file.package` on it through the
// engine, and compare three things: the returned file list, the files on disk, and the report or
// error text. The fixture owns the folder, which holds both the linked image and the `pkg` output,
// and removes it at the end. Font copying is also called directly, because its notes for
// unreadable files are easier to provoke there. A last test pins where the package and link
// commands stand in the command table.
const std::string kPng = [] {
  const engine::Bytes b = engine::decode_base64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAAABJRU5ErkJggg==");
  return std::string(b.begin(), b.end());
}();

// Opens in binary mode so that images, PDFs and fonts compare byte for byte. A path that can't be
// opened gives an empty string, not an error.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A document titled `title` with one text frame whose text is set in
// `family` (missing families stay missing) and a placed image linked to
// photos/beach.png, in a private folder.
struct Fixture {
  fs::path dir;
  engine::Engine engine = make_engine();

  // With `pages` false the spreads are cleared and neither text, image nor asset is added, which
  // leaves a document with nothing to export as PDF.
  explicit Fixture(std::string title = "Issue 3: Spring", std::string family = "DejaVu Sans", bool pages = true) {
    // mkdtemp writes the chosen name over the XXXXXX in place, so this has to be a writable array,
    // not a pointer to a literal.
    char name[] = "/tmp/qw-package-test-XXXXXX";
    dir = mkdtemp(name);
    doc::NewDocumentOptions options;
    options.title = std::move(title);
    doc::Document d = doc::new_document(options);
    if (!pages) d.spreads.clear();
    if (pages) {
      auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, 50}, {300, 400}, d.layers[0].id,
                                                    "Hello", doc::default_para_format());
      doc::Story& s = doc::story_make_mut(d.stories.at(made->second));
      // One run covers the whole text: its length of 5 matches the five letters of "Hello". A
      // change to that text needs the same change here.
      s.chars = {doc::CharRun{5, doc::CharFormat{"[None]", {}}}};
      s.chars.front().format.mut().over.font_family = family;
      s.chars.front().format.mut().over.font_style = "Book";
      fs::create_directories(dir / "photos");
      std::ofstream(dir / "photos/beach.png", std::ios::binary) << kPng;
      doc::Asset a;
      a.id = 900;
      a.name = "beach.png";
      a.mime = "image/png";
      // The link is an absolute path outside `pkg`, so a packaged document that still pointed here
      // could be told from one relinked into Links.
      a.link = (dir / "photos/beach.png").string();
      a.pixels = std::pair<std::uint32_t, std::uint32_t>{1, 1};
      a.data = doc::AssetBytes(std::vector<std::uint8_t>(kPng.begin(), kPng.end()));
      d.assets.emplace(900, doc::AssetRef(a));
      // The image frame starts as a text frame with an empty story. Its content is then replaced
      // by the graphic, and the story it came with is erased by the id returned here.
      auto frame = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 0}, {10, 10}, d.layers[0].id, "",
                                                     doc::default_para_format());
      doc::Graphic g;
      g.asset = 900;
      g.size = {1, 1};
      doc::item_by_id_mut(d, frame->first)->content.value = g;
      d.stories.erase(frame->second);  // the frame shows the image, not text
    }
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  ~Fixture() { fs::remove_all(dir); }
  // Turns a command error into its display text, so that tests can compare refusals as plain
  // strings.
  Result<json::Value, std::string> package(const json::Value& params) {
    auto r = engine::execute_command(engine, "file.package", params);
    if (!r) return fail(r.error().display());
    return std::move(*r);
  }
  // `extra` is spliced in just before the closing brace, so it must be empty or begin with a
  // comma: `,"pdf":true` gives `{"dir":".../pkg","pdf":true}`.
  json::Value params(std::string_view extra = "") const {
    return json::parse(fmt::format(R"({{"dir":"{}"{}}})", (dir / "pkg").string(), extra)).value();
  }
};

// Expects a successful result: `files` must be present and hold only strings, as nothing is
// checked before it is dereferenced.
std::vector<std::string> file_list(const json::Value& result) {
  std::vector<std::string> out;
  for (const json::Value& f : *result.find("files")->as_array()) out.push_back(*f.as_string());
  return out;
}

TEST(Package, FolderHoldsTheRelinkedDocumentItsFilesAndTheReport) {
  Fixture f;
  const auto before = f.engine.slots[0].document;
  auto r = f.package(f.params(R"(,"pdf":true,"instructions":"  Print on matte.\n")"));
  ASSERT_TRUE(r) << r.error();
  const std::string pkg = (f.dir / "pkg").string();
  const std::vector<std::string> files = file_list(*r);
  // Stops the test here on a wrong count, since the lines below index up to files[5]. The six are
  // the document, the linked image, the font, the IDML, the PDF and the report.
  ASSERT_EQ(files.size(), 6u) << json::to_compact(*r).value();
  // The colon of the title "Issue 3: Spring" becomes an underscore in file names, while the report
  // below keeps the title as it was typed.
  EXPECT_EQ(files[0], pkg + "/Issue 3_ Spring.quirewright");
  EXPECT_EQ(files[1], pkg + "/Links/beach.png");
  // Only the start of the font's name is checked, which leaves its ending to the installed font
  // file.
  EXPECT_TRUE(files[2].starts_with(pkg + "/Document Fonts/DejaVuSans")) << files[2];
  EXPECT_EQ(files[3], pkg + "/Issue 3_ Spring.idml");
  EXPECT_EQ(files[4], pkg + "/Issue 3_ Spring.pdf");
  EXPECT_EQ(files[5], pkg + "/Instructions.txt");
  for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_EQ(read(files[1]), kPng);
  EXPECT_TRUE(read(files[4]).starts_with("%PDF-"));

  // The open document keeps its links; the packaged one links into Links.
  EXPECT_EQ(f.engine.slots[0].document, before);
  // A second engine opens the packaged file, so the link's status comes from what was written to
  // disk and not from the state of the engine that packaged it.
  engine::Engine reader = make_engine();
  auto opened = engine::execute_command(reader, "file.open", json::Value::object({{"path", files[0]}}));
  ASSERT_TRUE(opened) << opened.error().display();
  auto links = engine::execute_command(reader, "links.list", json::Value::object({}));
  ASSERT_TRUE(links) << links.error().display();
  // Searches the compact JSON as text, so `path`, `pixels` and `status` must follow each other in
  // this order; a member added between them would fail the test.
  EXPECT_NE(json::to_compact(*links).value().find(R"("path":")" + pkg + R"(/Links/beach.png","pixels":[1,1],"status":"ok")"),
            std::string::npos)
      << json::to_compact(*links).value();

  const std::string report = read(files[5]);
  EXPECT_EQ(*r->find("report")->as_string(), report);
  const std::string expected_head = "Package report: Issue 3: Spring\n\nInstructions\n  Print on matte.\n\n\nFonts\n";
  EXPECT_TRUE(report.starts_with(expected_head)) << report;
  EXPECT_NE(report.find("\nLinks\n  beach.png (ok)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nPreflight: "), std::string::npos) << report;

  // Again into the same folder: the files are replaced, nothing is added.
  ASSERT_TRUE(f.package(f.params(R"(,"pdf":true)")));
  // The walk counts folders as well as files, so Links and Document Fonts are the two beyond the
  // six. The second call gave no instructions, but Instructions.txt still counts because it holds
  // the report.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(f.dir / "pkg")) ++count;
  EXPECT_EQ(count, 8u);  // six files and two folders, no temporary file
}

TEST(Package, OptionsAndNames) {
  // The rows cover an empty title, which falls back to "Untitled"; IDML switched off, which drops
  // just that file; and CON, a device name reserved on Windows, which gets a leading underscore.
  // No row asks for a PDF, and none is expected.
  struct Case {
    std::string title;
    std::string extra;
    std::vector<std::string> top_files;  // the files outside the sub-folders
  } cases[] = {
      {"", "", {"Untitled.quirewright", "Untitled.idml", "Instructions.txt"}},
      {"Spring", R"(,"idml":false)", {"Spring.quirewright", "Instructions.txt"}},
      {"CON", "", {"_CON.quirewright", "_CON.idml", "Instructions.txt"}},
  };
  for (const Case& c : cases) {
    Fixture f(c.title, "Nowhere Sans");
    auto r = f.package(f.params(c.extra));
    ASSERT_TRUE(r) << c.title << c.extra << ": " << r.error();
    std::vector<std::string> top;
    for (const std::string& file : file_list(*r))
      if (fs::path(file).parent_path() == f.dir / "pkg") top.push_back(fs::path(file).filename().string());
    EXPECT_EQ(top, c.top_files) << c.title << c.extra;
    // A missing font is reported, not copied, and makes no fonts folder.
    const std::string report = *r->find("report")->as_string();
    EXPECT_NE(report.find("  Nowhere Sans Book \u2014 MISSING\n"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(f.dir / "pkg/Document Fonts")) << report;
    // Links is expected here because the image is still packaged; only the fonts folder depends on
    // a font having been found.
    EXPECT_TRUE(fs::is_directory(f.dir / "pkg/Links"));
  }
  // A flag of another type is refused before anything is written.
  Fixture f("Spring", "Nowhere Sans");
  // Both flags have the wrong type, but the error names just `idml`: the first bad flag ends the
  // check.
  auto r = f.package(f.params(R"(,"idml":"no","pdf":1)"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid parameters for `file.package`: `idml` must be true or false");
  EXPECT_FALSE(fs::exists(f.dir / "pkg"));
}

TEST(Package, Refusals) {
  {
    Fixture f;
    EXPECT_EQ(f.package(json::Value::object({})).error(), "invalid parameters for `file.package`: missing `dir`");
    EXPECT_EQ(f.package(json::Value::object({{"dir", 3}})).error(),
              "invalid parameters for `file.package`: `dir` must be a string");
  }
  {
    // A link planted for Links: refused, nothing written through it.
    Fixture f;
    // `pkg` has to exist beforehand so that the symbolic link can already be in place when
    // packaging reaches Links.
    fs::create_directories(f.dir / "pkg");
    fs::create_directories(f.dir / "elsewhere");
    fs::create_directory_symlink(f.dir / "elsewhere", f.dir / "pkg/Links");
    EXPECT_EQ(f.package(f.params()).error(), (f.dir / "pkg/Links").string() + ": refusing a redirected output directory");
    EXPECT_TRUE(fs::is_empty(f.dir / "elsewhere"));
    // The refusal ends the whole package, so the report, which comes last, must not appear either.
    EXPECT_FALSE(fs::exists(f.dir / "pkg/Instructions.txt"));
  }
  {
    // No pages and a PDF asked for: the document, links and IDML are
    // written, the report is not.
    Fixture f("Empty", "DejaVu Sans", false);
    // The error comes from the PDF step. What was written before it stays on disk, so a failed
    // package can leave a partly filled folder.
    EXPECT_EQ(f.package(f.params(R"(,"pdf":true)")).error(), "nothing to export (no pages selected)");
    EXPECT_TRUE(fs::exists(f.dir / "pkg/Empty.quirewright"));
    EXPECT_TRUE(fs::exists(f.dir / "pkg/Empty.idml"));
    EXPECT_FALSE(fs::exists(f.dir / "pkg/Instructions.txt"));
  }
}

TEST(Package, ANumberThatIsNotFiniteIsRefusedByName) {
  // A guide at a position that is not a number can't be read back: the
  // package stops there rather than writing a document that won't open.
  Fixture f("Broken");
  // Edits a clone and commits it, rather than changing the document the slot already holds.
  // Committing directly puts the bad number in place without going through any command.
  doc::Document d = engine::clone_document_snapshot(*f.engine.slots[0].document);
  doc::Guide guide;
  guide.position = std::numeric_limits<double>::quiet_NaN();
  d.spreads.at(0).mut().pages.at(0).guides.push_back(guide);
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));
  auto r = f.package(f.params());
  ASSERT_FALSE(r);
  // Looks for the phrase anywhere in the error, so the text around it may change; the member's
  // name must stay in it.
  EXPECT_NE(r.error().find("`position` is not finite"), std::string::npos) << r.error();
  EXPECT_FALSE(fs::exists(f.dir / "pkg/Broken.quirewright"));
}

TEST(Package, FontFilesCopiedOnceOrExplained) {
  char name[] = "/tmp/qw-package-fonts-XXXXXX";
  const fs::path dir = mkdtemp(name);
  // copy_font_file takes a prepared output root, so this must succeed before any font can be
  // copied.
  auto root = engine::prepare_output_root((dir / "pkg").string());
  ASSERT_TRUE(root) << root.error();
  fonts::FontDatabase& db = fonts::font_database();
  const fonts::FontResolver resolver = fonts::get_font_resolver(db, 0);
  const fonts::FontFaceRef installed = fonts::resolve_font_face(resolver, "DejaVu Sans", "Book");
  // Makes sure that the lookup found an installed face, not a substitute, since its origin path is
  // read as a font file below. The machine running the test therefore needs DejaVu Sans Book.
  ASSERT_EQ(installed->origin.kind, fonts::FontOriginKind::installed);
  // `fonts` and `files` are shared by all the calls below. That is how the second copy of the same
  // face can be recognised, and why the count of `files` can be checked again at the end.
  PackageFonts fonts{dir / "pkg/Document Fonts", {}, {}};
  std::vector<std::string> files;
  // The returned string is the note for the font: empty when the file was copied or had been
  // already, otherwise a dash and the reason.
  EXPECT_EQ(copy_font_file(*root, *installed, fonts, files), "");
  EXPECT_EQ(copy_font_file(*root, *installed, fonts, files), "");  // the same file: once
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read(files[0]), read(installed->origin.path));
  EXPECT_EQ(copy_font_file(*root, *fonts::last_resort_face(), fonts, files), " \u2014 included with Omvex Rodove");

  // A file that can't be read is explained, and the package goes on.
  const std::string font_bytes = read(installed->origin.path);
  // Builds faces from the same readable font bytes with just the origin path changed, so a refusal
  // can come only from the path and not from the font data.
  const auto face_from = [&](std::string path) {
    return fonts::build_font_face(
        fonts::FontData::buffer(std::vector<std::uint8_t>(font_bytes.begin(), font_bytes.end())), 0, "DejaVu Sans",
        "Book", {}, fonts::FontOrigin{fonts::FontOriginKind::installed, std::move(path)});
  };
  EXPECT_EQ(copy_font_file(*root, *face_from((dir / "gone.ttf").string()), fonts, files),
            " \u2014 not copied: " + (dir / "gone.ttf").string() + ": No such file or directory (os error 2)");
  EXPECT_EQ(copy_font_file(*root, *face_from(""), fonts, files), " \u2014 not copied: no font file");
  // Still the one file from the first copy: neither the last-resort face nor the two failures
  // added an entry.
  EXPECT_EQ(files.size(), 1u);
  fs::remove_all(dir);
}

TEST(Registry, PackageAndLinkRowsStandInTableOrder) {
  // The checks below rely on `find` returning a pointer into rows stored one after another, so
  // `package + 1` is the next row. Inserting a command between two of these, or reordering them,
  // fails the test.
  const engine::CommandTable& table = get_command_table();
  const engine::CommandDescriptor* package = table.find("file.package");
  // Must stop the test on null, because the following lines do arithmetic on this pointer.
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(table.find("links.copyTo"), package + 1);
  EXPECT_EQ(table.find("file.printers"), package + 2);
  EXPECT_EQ(table.find("file.print"), package + 3);
  const engine::CommandDescriptor* list = table.find("links.list");
  ASSERT_NE(list, nullptr);
  const char* rows[] = {"links.list", "links.relink", "links.relinkFolder", "links.update", "links.embed", "links.goTo"};
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(table.find(rows[i]), list + i) << rows[i];
  // The two flags are separate: `links.goTo` changes state without editing the document, and
  // `links.list` does neither. Packaging writes files but does not count as an edit, in line with
  // the first test, where the open document stays as it was.
  EXPECT_FALSE(list->changes_state);
  EXPECT_TRUE(table.find("links.goTo")->changes_state);
  EXPECT_FALSE(table.find("links.goTo")->edits_document);
  EXPECT_FALSE(package->edits_document);
}

}  // namespace
}  // namespace qw::commands
