// The file, export and dialog-opening actions of the interface: what the
// export runners hand the engine and the writer, when they write nothing,
// the default names the save dialog is offered, and the dialogs the openers
// fill (or refuse to open).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/background_exports.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/decode.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// A state whose save dialog answers `chosen` (none: cancelled) and records
// the name it was offered, and whose writer keeps the files in memory.
struct Fixture {
  AppState state = new_app_state(tools::make_engine(), {});
  std::optional<std::string> chosen;
  std::optional<std::string> opened;  // the open dialog's answer
  std::vector<std::string> offered;   // default names the save dialog got
  std::vector<std::string> asked;     // kinds the open dialog was asked for
  std::map<std::string, std::vector<std::uint8_t>> files;

  explicit Fixture(std::uint64_t pages = 1, std::string title = "Brochure") {
    state.command_record.emplace();
    // Dialogs that answer at once.
    state.hooks.file_chooser = [this](FileChooserRequest r, std::function<void(std::optional<std::string>)> answer) {
      (r.save ? offered : asked).push_back(r.save ? r.suggested : r.purpose);
      answer(r.save ? chosen : opened);
    };
    state.hooks.write_file_bytes = [this](std::string_view path,
                                          std::span<const std::uint8_t> bytes) -> Result<void, std::string> {
      if (path.starts_with("/refused/")) return fail(std::string("permission denied"));
      files[std::string(path)].assign(bytes.begin(), bytes.end());
      return {};
    };
    install_control_actions(state);
    if (pages) {
      doc::NewDocumentOptions o;
      o.pages = pages;
      doc::Document d = doc::new_document(o);
      d.title = std::move(title);
      std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(std::move(d), std::nullopt));
      engine::activate_document_slot(state.engine, i);
    }
  }

  Result<json::Value, std::string> run(std::string_view id, std::string_view params = "{}") {
    return run_command_from_gui(state, id, parse(params));
  }
  // The parameters the engine command `id` was last run with.
  std::optional<json::Value> params_of(std::string_view id) const {
    for (auto r = state.command_record->rbegin(); r != state.command_record->rend(); ++r)
      if (r->id == id) return r->params;
    return std::nullopt;
  }
  // Answers engine command `id` with `result` instead of running it.
  void stand_in(std::string id, json::Value result) {
    auto before = std::move(state.services.try_interface_command);
    state.services.try_interface_command = [before, id, result](AppState& s, std::string_view asked,
                                                            const json::Value& p) -> InterfaceCommandAnswer {
      if (asked == id) return Result<json::Value, std::string>(result);
      return before ? before(s, asked, p) : std::nullopt;
    };
    // Ahead of the stand-in, the actions themselves.
    install_control_actions(state);
  }
};

std::string error_of(const Result<json::Value, std::string>& r) { return r ? "(ok)" : r.error(); }

TEST(ExportRunners, PdfExportsRunWithoutAPathAndWriteTheDecodedBytes) {
  Fixture f;
  f.state.ui.flattener = "medium";
  auto r = f.run("app.exportPdf", R"({"path": "/out/a.pdf", "bleed": false})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*f.params_of("file.exportPdf"), parse(R"({"bleed": false, "flatten": "medium", "tagged": true})"));
  const std::vector<std::uint8_t>& pdf = f.files.at("/out/a.pdf");
  ASSERT_GT(pdf.size(), 100u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_EQ((*r)["bytes"], json::Value(pdf.size()));
  EXPECT_EQ((*r)["path"], json::Value("/out/a.pdf"));
  EXPECT_TRUE(r->find("pages") && r->find("warnings"));
  EXPECT_TRUE(f.offered.empty());

  // No flattener chosen: no "flatten"; a given one is kept.
  f.state.ui.flattener.clear();
  ASSERT_TRUE(f.run("app.exportPdf", R"({"path": "/out/b.pdf"})"));
  EXPECT_EQ(*f.params_of("file.exportPdf"), parse(R"({"bleed": true, "tagged": true})"));
  ASSERT_TRUE(f.run("app.exportInteractivePdf", R"({"path": "/out/c.pdf", "view": "fitWidth"})"));
  EXPECT_EQ(*f.params_of("file.exportPdf"), parse(R"({"bleed": true, "bookmarksPanel": true, "media": true,
                                                     "pageLayout": "single", "tagged": true, "view": "fitWidth"})"));

  // Without parameters the Export PDF dialog opens and nothing runs.
  f.state.command_record->clear();
  EXPECT_EQ(f.run("app.exportPdf"), json::Value());
  ASSERT_TRUE(f.state.dialog);
  EXPECT_EQ(f.state.dialog->id, "pdfExport");
  EXPECT_FALSE(f.params_of("file.exportPdf"));
}

TEST(ExportRunners, TheSaveDialogIsOfferedTheTitleAndACancelWritesNothing) {
  Fixture f(3);
  struct Case {
    const char* action;
    const char* params;
    const char* offered;
  };
  const Case cases[] = {
      {"app.exportPdf", R"({"bleed": true})", "Brochure.pdf"},
      {"app.exportPng", "{}", "Brochure-p1.png"},
      {"app.exportPng", R"({"page": 2})", "Brochure-p3.png"},
      {"app.exportIdml", "{}", "Brochure.idml"},
      {"app.exportHtml", "{}", "Brochure.html"},
      {"app.exportText", "{}", "Brochure.rtf"},
      {"app.exportEpub", "{}", "Brochure.epub"},
      {"app.printBooklet", "{}", "Brochure.pdf"},
  };
  for (const Case& c : cases) {
    f.offered.clear();
    EXPECT_EQ(f.run(c.action, c.params), json::Value()) << c.action;
    EXPECT_EQ(f.offered, std::vector<std::string>{c.offered}) << c.action;
  }
  EXPECT_TRUE(f.files.empty());

  // The same request from a control client never waits on a dialog: it is
  // told to give the path.
  f.offered.clear();
  f.state.in_control_request = true;
  EXPECT_EQ(error_of(f.run("app.exportIdml")), "Export IDML: a control request opens no file dialog; give the file's \"path\"");
  EXPECT_TRUE(f.offered.empty());
}

TEST(ExportRunners, ContentMissingOrUnwritableLeavesTheTargetAlone) {
  Fixture f;
  f.files["/out/keep.pdf"] = {'o', 'l', 'd'};
  f.stand_in("file.exportPdf", parse(R"({"pages": 1})"));
  EXPECT_EQ(error_of(f.run("app.exportPdf", R"({"path": "/out/keep.pdf"})")),
            "the export produced no content, so nothing was written");
  f.stand_in("file.exportHtml", parse(R"({"base64": ""})"));
  EXPECT_EQ(error_of(f.run("app.exportHtml", R"({"path": "/out/keep.pdf"})")),
            "the export produced no content, so nothing was written");
  EXPECT_EQ(f.files.at("/out/keep.pdf"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

  EXPECT_EQ(error_of(f.run("app.exportIdml", R"({"path": "/refused/a.idml"})")), "permission denied");
  f.state.hooks.write_file_bytes = nullptr;
  EXPECT_EQ(error_of(f.run("app.exportIdml", R"({"path": "/out/a.idml"})")), "no writer");

  Fixture none(0);
  for (const char* action : {"app.exportPdf", "app.exportPng", "app.exportIdml", "app.exportXml", "app.exportEpub"})
    EXPECT_EQ(error_of(none.run(action, R"({"path": "/out/x"})")), "no document") << action;
}

TEST(ExportRunners, FileExportsPassTheirParametersLessThePath) {
  Fixture f;
  f.stand_in("file.exportText", parse(R"({"text": "plain words"})"));
  struct Case {
    const char* path;
    const char* format;
  };
  for (const Case& c : {Case{"/out/a.TXT", "txt"}, Case{"/out/a.rtf", "rtf"}, Case{"/out/noext", "rtf"}}) {
    auto r = f.run("app.exportText", fmt::format(R"({{"path": "{}", "format": "doc", "story": 3}})", c.path));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*f.params_of("file.exportText"), json::Value::object({{"format", c.format}, {"story", 3}})) << c.path;
    EXPECT_EQ((*r)["bytes"], json::Value(11));
  }
  f.stand_in("file.exportEpub", parse(R"({"base64": "UEsDBA=="})"));
  auto epub = f.run("app.exportEpub", R"({"path": "/out/b.epub", "cover": false, "toc": true})");
  ASSERT_TRUE(epub) << epub.error();
  EXPECT_EQ(*f.params_of("file.exportEpub"), parse(R"({"cover": true, "toc": true})"));
  EXPECT_EQ(f.files.at("/out/b.epub"), (std::vector<std::uint8_t>{'P', 'K', 3, 4}));
  EXPECT_EQ(*epub, parse(R"({"bytes": 4, "path": "/out/b.epub"})"));
}

TEST(ExportRunners, PngExportsRenderTheChosenPage) {
  Fixture f(4);
  auto r = f.run("app.exportPng", R"({"path": "/out/p.png", "page": 1})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, parse(R"({"height": 1584, "path": "/out/p.png", "width": 1224})"));
  auto decoded = images::decode_image_to_rgba(f.files.at("/out/p.png"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 1224u);
  struct Case {
    const char* params;
    const char* error;
  };
  const Case cases[] = {
      {R"({"page": 99})", "no page 99 (the document has 4 pages, indices are 0-based)"},
      {R"({"page": -1})", "`page` must be a nonnegative integer representable as a page index"},
      {R"({"page": 1.5})", "`page` must be a nonnegative integer representable as a page index"},
      {R"({"scale": 1000})", "no such page"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(f.run("app.exportPng", c.params)), c.error) << c.params;
}

// In the program exports run on a worker over the document's snapshot: the
// call answers at once, the file is written by a later frame, and what the
// user does meanwhile is not in it.
TEST(ExportRunners, BackgroundExportsWriteTheSnapshotLater) {
  Fixture f(2);
  f.state.exports_in_background = true;
  auto started = f.run("app.exportPdf", R"({"path": "/out/a.pdf", "bleed": false})");
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, parse(R"({"exporting": "/out/a.pdf"})"));
  EXPECT_EQ(f.state.last_command_error, "Exporting a.pdf\u2026");
  // Pages added while the export runs belong to the next one.
  ASSERT_TRUE(f.run("layout.pages.insert", R"({"after": 0, "count": 3})"));
  wait_for_background_exports(f.state);
  EXPECT_TRUE(f.state.background_exports.empty());
  EXPECT_EQ(f.state.last_command_error, "");
  const std::vector<std::uint8_t>& pdf = f.files.at("/out/a.pdf");
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_EQ(*f.params_of("file.exportPdf"), parse(R"({"bleed": false, "tagged": true})"));
  const std::string text(pdf.begin(), pdf.end());
  EXPECT_NE(text.find("/Count 2"), std::string::npos);
  EXPECT_EQ(doc::total_pages(*engine::active_slot(f.state.engine)->document), 5u);

  // A failure nobody waits for goes to the status line and writes nothing;
  // the other runners go the same way.
  f.files["/out/keep.pdf"] = {'o', 'l', 'd'};
  ASSERT_TRUE(f.run("app.exportPdf", R"({"path": "/out/keep.pdf", "pages": 99})"));
  ASSERT_TRUE(f.run("app.exportIdml", R"({"path": "/out/b.idml"})"));
  wait_for_background_exports(f.state);
  EXPECT_EQ(f.files.at("/out/keep.pdf"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_NE(f.state.last_command_error.find("bad page 99"), std::string::npos) << f.state.last_command_error;
  EXPECT_EQ(std::string(f.files.at("/out/b.idml").begin(), f.files.at("/out/b.idml").begin() + 2), "PK");

  // What the finish writes goes through the writer, refusals and all.
  ASSERT_TRUE(f.run("app.exportPdf", R"({"path": "/refused/c.pdf"})"));
  wait_for_background_exports(f.state);
  EXPECT_EQ(f.state.last_command_error, "permission denied");
}

// What an export cannot hold is named in the status line after the file's
// name, as the command's answer names it, whether the export runs at once
// or in the background; an export that leaves nothing out says nothing.
TEST(ExportRunners, WhatAnExportLeavesOutIsSaidInTheStatusLine) {
  Fixture f(2);
  ASSERT_TRUE(f.run("app.exportPdf", R"({"path": "/out/plain.pdf"})"));
  EXPECT_EQ(f.state.last_command_error, "");
  auto a = f.run("frame.create", R"({"rect": [72, 72, 200, 200], "content": "text", "text": "Ferm\u00e9"})");
  auto b = f.run("frame.create", R"({"rect": [72, 72, 200, 200], "content": "text", "text": "Ouvert"})");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(f.run("states.create", fmt::format(R"({{"ids": [{}, {}]}})", *(*a)["id"].get_u64(), *(*b)["id"].get_u64())));
  for (const bool background : {false, true}) {
    f.state.exports_in_background = background;
    f.state.last_command_error.clear();
    auto r = f.run("app.exportPdf", R"({"path": "/out/states.pdf"})");
    ASSERT_TRUE(r) << r.error();
    wait_for_background_exports(f.state);
    ASSERT_TRUE(f.files.contains("/out/states.pdf"));
    EXPECT_TRUE(f.state.last_command_error.starts_with("states.pdf: object states of `"))
        << background << ": " << f.state.last_command_error;
    EXPECT_NE(f.state.last_command_error.find("(2 states)"), std::string::npos) << f.state.last_command_error;
    f.files.clear();
  }
  f.state.exports_in_background = false;
  ASSERT_TRUE(f.run("app.exportFixedEpub", R"({"path": "/out/book.epub"})"));
  EXPECT_EQ(f.state.last_command_error,
            "book.epub: object states are not exported: 1 object(s) show only their active state");
}

// A host that keeps saved files itself (a download, say) is handed the
// document's file under its title, for Save and Save As alike, and no
// file dialog is asked; "file.saveAs" then runs with that name.
TEST(FileActions, AHostSaveServiceIsHandedTheDocumentsFile) {
  Fixture f;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> handed;
  f.state.hooks.host_save = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
    handed.emplace_back(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  };
  auto serialized = f.run("file.serialize");
  ASSERT_TRUE(serialized) << serialized.error();
  const engine::Bytes file = engine::decode_base64(*(*serialized)["base64"].get_string());
  ASSERT_FALSE(file.empty());
  f.stand_in("file.saveAs", parse(R"({"saved": true})"));
  f.state.engine.slots[0].path = "/out/b.quirewright";
  for (const char* action : {"app.save", "app.saveDialog"}) {
    handed.clear();
    f.state.command_record->clear();
    auto saved = f.run(action);
    ASSERT_TRUE(saved) << action << ": " << saved.error();
    EXPECT_EQ(*saved, parse(R"({"saved": true})")) << action;
    ASSERT_EQ(handed.size(), 1u) << action;
    EXPECT_EQ(handed[0].first, "Brochure.quirewright");
    EXPECT_EQ(handed[0].second, file) << action;
    EXPECT_EQ(*f.params_of("file.saveAs"), parse(R"({"path": "Brochure.quirewright"})")) << action;
    EXPECT_FALSE(f.params_of("file.save")) << action;
  }
  EXPECT_TRUE(f.offered.empty());

  // A file without its bytes in "base64" hands over an empty one.
  f.stand_in("file.serialize", parse(R"({"bytes": 3})"));
  handed.clear();
  ASSERT_TRUE(f.run("app.save"));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_TRUE(handed[0].second.empty());

  Fixture none(0);
  none.state.hooks.host_save = f.state.hooks.host_save;
  handed.clear();
  EXPECT_EQ(error_of(none.run("app.save")), "no document");
  EXPECT_TRUE(handed.empty());
}

TEST(FileActions, SavingAsksForAPathOnlyForAnUnsavedDocument) {
  Fixture f;
  f.chosen = "/out/b.quirewright";
  auto saved = f.run("app.save");
  EXPECT_EQ(f.offered, std::vector<std::string>{"Brochure.quirewright"});
  EXPECT_EQ(*f.params_of("file.saveAs"), parse(R"({"path": "/out/b.quirewright"})"));
  (void)saved;
  // A document with a path of its own is saved in place.
  f.state.engine.slots[0].path = "/out/b.quirewright";
  f.offered.clear();
  (void)f.run("app.save");
  EXPECT_TRUE(f.offered.empty());
  EXPECT_EQ(*f.params_of("file.save"), parse("{}"));

  Fixture none(0);
  none.chosen.reset();
  EXPECT_EQ(none.run("app.save"), json::Value());
  EXPECT_EQ(none.offered, std::vector<std::string>{""});

  // The other save dialogs, cancelled: nothing runs.
  Fixture g;
  for (const char* action : {"app.saveCopyDialog", "app.packageDialog", "app.saveDialog"})
    EXPECT_EQ(g.run(action), json::Value()) << action;
  EXPECT_EQ(g.offered, (std::vector<std::string>{"Brochure copy.quirewright", "Brochure Folder", "Brochure.quirewright"}));
  EXPECT_TRUE(g.state.command_record->size() == 3u);  // the three actions alone
}

TEST(FileActions, PackagingReportsItsFilesInTheStatusLine) {
  Fixture f;
  f.chosen = "/out/Brochure Folder";
  f.stand_in("file.package",
             parse(R"({"dir": "/out/Brochure Folder", "files": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]})"));
  ASSERT_TRUE(f.run("app.packageDialog"));
  EXPECT_EQ(f.state.last_command_error, "Packaged 12 files into /out/Brochure Folder");
}

TEST(FileActions, PlacingWithOptionsOpensImportOptionsForWordAndRtf) {
  Fixture f;
  f.opened = "/in/Report.DOCX";
  f.stand_in("place.styles", parse(R"({"paragraph": ["Body"], "character": ["Em"], "conflicts": []})"));
  EXPECT_EQ(f.run("app.placeWithOptions"), json::Value());
  ASSERT_TRUE(f.state.dialog);
  EXPECT_EQ(f.state.dialog->id, "importOptions");
  EXPECT_EQ(f.state.dialog->fields,
            parse(R"({"charStyles": ["Em"], "conflicts": [], "map": {}, "path": "/in/Report.DOCX",
                      "removeStyles": false, "styleConflicts": "useExisting", "styles": ["Body"]})"));
  EXPECT_EQ(f.asked, std::vector<std::string>{"place"});

  // Any other file is placed with the place cursor.
  f.state.dialog.reset();
  f.opened = "/in/photo.png";
  (void)f.run("app.placeWithOptions");
  EXPECT_EQ(*f.params_of("file.place"), parse(R"({"loadCursor": true, "path": "/in/photo.png"})"));

  f.opened.reset();
  f.state.command_record->clear();
  EXPECT_EQ(f.run("app.placeWithOptions"), json::Value());
  EXPECT_EQ(f.state.command_record->size(), 1u);
  f.state.hooks.file_chooser = nullptr;
  EXPECT_EQ(error_of(f.run("app.graphicCell")),
            "Place Graphic in Cell: this run has no file dialogs (QUIREWRIGHT_NO_FILE_CHOOSER=1), so no file was chosen");
}

TEST(FileActions, SwatchesAreSavedWhereTheRequestSaysAndNeverEmpty) {
  Fixture f;
  auto r = f.run("app.saveSwatches", R"({"path": "/out/s.ase"})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(f.offered.empty());
  const std::vector<std::uint8_t>& ase = f.files.at("/out/s.ase");
  EXPECT_EQ(std::string(ase.begin(), ase.begin() + 4), "ASEF");
  EXPECT_EQ(*r, json::Value::object({{"bytes", ase.size()}, {"path", "/out/s.ase"}}));

  f.files["/out/keep.ase"] = {1};
  f.stand_in("swatch.save", parse("{}"));
  EXPECT_FALSE(f.run("app.saveSwatches", R"({"path": "/out/keep.ase"})"));
  EXPECT_EQ(f.files.at("/out/keep.ase"), std::vector<std::uint8_t>{1});
  // Without a path it asks, offering the usual name.
  EXPECT_EQ(f.run("app.saveSwatches"), json::Value());
  EXPECT_EQ(f.offered, std::vector<std::string>{"Swatches.ase"});
}

TEST(FileActions, LoadingSwatchesLoadsTheChosenFile) {
  Fixture f;
  f.opened = "/in/brand.ase";
  (void)f.run("app.loadSwatches");
  EXPECT_EQ(f.asked, std::vector<std::string>{"swatches"});
  ASSERT_TRUE(f.params_of("swatch.load"));
  EXPECT_EQ(*f.params_of("swatch.load"), parse(R"({"path": "/in/brand.ase"})"));
}

// A run without file dialogs: each file action does its work where it can
// do without a chosen file, and says in the status line why not otherwise.
TEST(FileActions, WithoutFileDialogsEachActionWorksOrSaysWhyNot) {
  Fixture f(2, "Leaflet");
  f.state.hooks.file_chooser = nullptr;
  const std::string reason = ": this run has no file dialogs (QUIREWRIGHT_NO_FILE_CHOOSER=1), so no file was chosen";
  for (const char* action : {"app.save", "app.saveDialog", "app.saveCopyDialog", "app.packageDialog", "app.exportPdf",
                             "app.exportIdml", "app.openDialog", "app.placeDialog", "app.loadSwatches"}) {
    f.state.last_command_error.clear();
    auto r = f.run(action, std::string_view(action) == "app.exportPdf" ? R"({"bleed": true})" : "{}");
    ASSERT_FALSE(r) << action;
    EXPECT_TRUE(r.error().ends_with(reason)) << action << ": " << r.error();
    EXPECT_EQ(f.state.last_command_error, r.error()) << action;
  }
  EXPECT_TRUE(f.files.empty());

  // A document with a file of its own exports next to it.
  engine::active_slot(f.state.engine)->path = "/work/Leaflet.quirewright";
  auto pdf = f.run("app.exportPdf", R"({"bleed": true})");
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ((*pdf)["path"], json::Value("/work/Leaflet.pdf"));
  ASSERT_TRUE(f.files.contains("/work/Leaflet.pdf"));
  EXPECT_EQ(std::string(f.files["/work/Leaflet.pdf"].begin(), f.files["/work/Leaflet.pdf"].begin() + 5), "%PDF-");
  ASSERT_TRUE(f.run("app.save"));
  EXPECT_TRUE(f.params_of("file.save"));
}

// ---- dialog openers ----

TEST(DialogOpeners, PreconditionsRefuseAndLeaveTheOpenDialog) {
  struct Case {
    const char* action;
    const char* error;
  };
  const Case without_document[] = {
      {"app.findFontDialog", "no document open"},
      {"app.footnoteOptionsDialog", "no document open"},
      {"app.rubyDialog", "no document open"},
      {"app.insertTableDialog", "place the insertion point in a text frame to create a table"},
      {"app.insertXrefDialog", "place the insertion point in text to insert a cross-reference"},
      {"app.paragraphRulesDialog", "select text or a text frame"},
      {"app.fittingOptions", "select a frame with a placed graphic"},
  };
  Fixture none(0);
  for (const Case& c : without_document) {
    none.state.dialog = new_dialog(none.state, "goToPage", {});
    EXPECT_EQ(error_of(none.run(c.action)), c.error) << c.action;
    EXPECT_EQ(none.state.dialog->id, "goToPage") << c.action;
  }
  // A text frame selected is no placed graphic.
  Fixture f;
  auto frame = f.run("frame.create", R"({"rect": [10, 10, 100, 100]})");
  ASSERT_TRUE(frame);
  (void)f.run("object.content", fmt::format(R"({{"ids": [{}], "type": "text"}})", *(*frame)["id"].get_u64()));
  (void)f.run("edit.select", fmt::format(R"({{"ids": [{}]}})", *(*frame)["id"].get_u64()));
  EXPECT_EQ(error_of(f.run("app.fittingOptions")), "select a frame with a placed graphic");
}

TEST(DialogOpeners, OpenersFillTheirDialogs) {
  Fixture f;
  // As the program does at start-up: a dialog made anywhere gets its kind's
  // defaults, the same as one the openers make.
  install_dialogs(f.state);
  struct Case {
    const char* action;
    const char* params;
    const char* kind;
    const char* fields;  // the given fields, before the kind's defaults
  };
  const Case cases[] = {
      {"app.newDocumentDialog", "{}", "newDocument", "{}"},
      {"app.menus", "{}", "menus", R"({"query": ""})"},
      {"app.keyboardShortcuts", "{}", "keyboardShortcuts", R"({"query": "", "recording": ""})"},
      {"app.userDictionary", "{}", "userDictionary", R"({"word": ""})"},
      {"app.findFontDialog", "{}", "findFont", "{}"},
      {"app.rubyDialog", "{}", "ruby", R"({"text": ""})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.run(c.action, c.params), json::Value()) << c.action;
    ASSERT_TRUE(f.state.dialog) << c.action;
    EXPECT_EQ(f.state.dialog->id, c.kind);
    EXPECT_EQ(f.state.dialog->fields, new_dialog(f.state, c.kind, parse(c.fields)).fields) << c.action;
  }
  // Find/Change opened again starts a fresh search.
  f.state.engine.find_state = engine::SearchCursor{};
  (void)f.run("app.findChange");
  EXPECT_FALSE(f.state.engine.find_state);
  EXPECT_EQ(f.state.dialog->id, "findChange");
  // Colour settings open even when the query fails.
  EXPECT_EQ(f.run("app.colorSettings"), json::Value());
  EXPECT_EQ(f.state.dialog->id, "colorSettings");
  // The footnote options as they are in the document.
  ASSERT_EQ(f.run("app.footnoteOptionsDialog"), json::Value());
  EXPECT_EQ(f.state.dialog->fields,
            new_dialog(f.state, "footnoteOptions", json::to_value(f.state.engine.slots[0].document->footnote_options))
                .fields);
}

TEST(DialogOpeners, TablesRubyAndRulesReadTheTextSelection) {
  Fixture f;
  auto frame = f.run("frame.create", R"({"rect": [72, 72, 300, 200]})");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(f.run("text.placeCaret", fmt::format(R"({{"frame": {}, "point": [80, 80]}})", *(*frame)["id"].get_u64())));
  EXPECT_EQ(f.run("app.insertTableDialog", R"({"bodyRows": 3})"), json::Value());
  EXPECT_EQ(f.state.dialog->fields["bodyRows"], json::Value(3));
  EXPECT_EQ(f.run("app.rubyDialog"), json::Value());
  EXPECT_EQ(f.state.dialog->fields["text"], json::Value(""));
  for (const char* rule : {R"({"rule": "RuleBelow"})", "{}"}) {
    ASSERT_EQ(f.run("app.paragraphRulesDialog", rule), json::Value()) << rule;
    EXPECT_EQ(f.state.dialog->fields["rule"], json::Value("ruleAbove"));
  }
  ASSERT_EQ(f.run("app.paragraphRulesDialog", R"({"rule": "ruleBelow"})"), json::Value());
  EXPECT_EQ(f.state.dialog->fields["rule"], json::Value("ruleBelow"));
  EXPECT_TRUE(f.state.dialog->fields["current"].find("ruleAbove"));
}

TEST(PreferencesFill, JoinsApplicationDocumentAndInterfaceSettings) {
  Fixture none(0);
  none.state.ui.ui_scale = 1.25f;
  none.state.engine.prefs.autocorrect_list = {{"teh", "the"}, {"adn", "and"}};
  json::Value fields = preferences_dialog_fields(none.state);
  EXPECT_EQ(fields["uiScale"], json::Value(125));
  EXPECT_EQ(fields["autocorrectText"], json::Value("teh \u2192 the\nadn \u2192 and"));
  EXPECT_EQ(fields["section"], json::Value("general"));
  EXPECT_FALSE(fields.find("bg.viewThreshold"));  // no document: none of its fields
  EXPECT_FALSE(fields.find("userWords"));

  Fixture f;
  auto set = f.run("document.preferences", R"({"advancedType": {"superscriptSize": 58.3, "subscriptSize": 33},
                                                 "baselineGrid": {"viewThreshold": 0.755}, "pasteboard": [36, 0]})");
  ASSERT_TRUE(set) << set.error();
  json::Value with_doc = preferences_dialog_fields(f.state);
  EXPECT_EQ(with_doc["adv.superscriptSize"], json::Value("58.3"));
  EXPECT_EQ(with_doc["adv.subscriptSize"], json::Value("33"));
  EXPECT_EQ(with_doc["bg.viewThreshold"], json::Value(76));
  for (const char* key : {"horizontalUnits", "adv.superscriptSize", "bg.start", "grid.horizontal", "pasteboard.h",
                          "keyboardIncrement", "userWords", "snap.zone", "displayQuality"})
    EXPECT_TRUE(with_doc.find(key)) << key;
  EXPECT_TRUE(with_doc["adv.superscriptSize"].is_string());
  EXPECT_EQ(f.run("app.preferences"), json::Value());
  EXPECT_EQ(f.state.dialog->id, "preferences");
}

}  // namespace
}  // namespace qw::desktop
