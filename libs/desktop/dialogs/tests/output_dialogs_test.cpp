// Export PDF, Print and Import Options without a window: the kept export
// settings and presets, the parameters each OK sends, and the files and
// programs they reach.
#include "dialog_driver.hpp"
#include "qw/base/testing/tools.hpp"
#include "qw/desktop/dialogs/output_dialogs.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/text_utils.hpp"

#include <fstream>

namespace qw::desktop::testing {
namespace {

TEST(PdfExportDialog, OpensWithTheKeptSettings) {
  AppState state = dialog_state(2);
  open_dialog(state, "pdfExport", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields,
            parse(R"({"bleed": true, "compressImages": false, "flatten": "", "marksBleed": false, "marksCrop": false,
                      "marksOffset": "6", "marksPageInfo": false, "marksWeight": "0.25", "pages": "all",
                      "preset": "Desktop Printing", "spreads": false, "standard": "none", "tagged": true,
                      "title": "Untitled-1"})"));
  // Saved under a name, the document keeps its own title in the field.
  engine::active_slot(state.engine)->path = "/work/reports/ch1.quirewright";
  open_dialog(state, "pdfExport", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["title"], json::Value("Untitled-1"));
  state.ui.pdf_export.preset = "PDF/X-4";
  state.ui.flattener = "high";
  open_dialog(state, "pdfExport", parse(R"({"pages": "2"})"));  // as a control client opens it
  EXPECT_EQ(state.dialog->fields["preset"], json::Value("PDF/X-4"));
  EXPECT_EQ(state.dialog->fields["flatten"], json::Value("high"));
  EXPECT_EQ(state.dialog->fields["pages"], json::Value("2"));
}

TEST(PdfExportDialog, PresetsSetTheirFieldsOnly) {
  AppState state = dialog_state();
  json::Value fields = new_dialog(state, "pdfExport", {}).fields;
  apply_pdf_preset(fields, "Screen and Email");
  EXPECT_EQ(fields["compressImages"], json::Value(true));
  EXPECT_EQ(fields["marksCrop"], json::Value(false));
  EXPECT_EQ(fields["bleed"], json::Value(true));
  EXPECT_EQ(fields["flatten"], json::Value("low"));
  apply_pdf_preset(fields, "PDF/X-4");
  EXPECT_EQ(fields["standard"], json::Value("x4"));
  EXPECT_EQ(fields["marksCrop"], json::Value(true));
  EXPECT_EQ(fields["marksBleed"], json::Value(true));
  EXPECT_EQ(fields["flatten"], json::Value("low"));
  const json::Value before = fields;
  apply_pdf_preset(fields, "Custom");
  apply_pdf_preset(fields, "nonsense");
  EXPECT_EQ(fields, before);
}

TEST(PdfExportDialog, WhatOkSends) {
  struct Case {
    std::string_view fields, expected;
  };
  const Case cases[] = {
      {R"({"pages": "all", "marksWeight": "0.5mm"})",
       R"({"marks": {"weight": 1.4173228346456694, "offset": 6}, "pages": null})"},
      {R"({"pages": "  ", "marksWeight": "", "title": "Book"})", R"({"marks": {"weight": 0.25}, "title": "Book"})"},
      {R"({"pages": " all", "flatten": "medium"})", R"({"pages": " all", "flatten": "medium"})"},
      {R"({"pages": "2-3", "marksOffset": 9})", R"({"pages": "2-3", "marks": {"offset": 9}})"},
  };
  AppState state = dialog_state();
  for (const Case& c : cases) {
    json::Value params = build_pdf_export_params(new_dialog(state, "pdfExport", parse(c.fields))).value();
    const json::Value expected = parse(c.expected);
    for (const json::Member& m : *expected.as_object()) {
      if (m.value.is_null()) {
        EXPECT_FALSE(params.find(m.key)) << c.fields << " " << m.key;
      } else if (m.value.is_object()) {
        for (const json::Member& inner : *m.value.as_object())
          EXPECT_SAME_JSON(params[m.key][inner.key], inner.value) << c.fields << " " << inner.key;
      } else {
        EXPECT_SAME_JSON(params[m.key], m.value) << c.fields << " " << m.key;
      }
    }
  }
  EXPECT_EQ(build_pdf_export_params(new_dialog(state, "pdfExport", parse(R"({"marksWeight": "abc"})"))).error(),
            "Enter a valid marks weight value, e.g. 12 or 12 mm.");
}

// The interface's PDF export as the program wires it: the command's PDF
// written to the path.
void install_pdf_writer(AppState& state) {
  state.services.try_interface_command = [](AppState& s, std::string_view id, const json::Value& params) -> InterfaceCommandAnswer {
    if (id != "app.exportPdf") return std::nullopt;
    json::Value args = params;
    if (!params["path"].is_string()) return Result<json::Value, std::string>(fail(std::string("no path")));
    const std::string path(*params["path"].get_string());
    args.as_object()->erase("path");
    engine::CommandResult r = engine::execute_command(s.engine, "file.exportPdf", args);
    if (!r) return Result<json::Value, std::string>(fail(engine::format_command_error(r.error())));
    const std::vector<std::uint8_t> bytes = engine::decode_base64(*(*r)["base64"].get_string());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return Result<json::Value, std::string>(json::Value::object({{"path", path}, {"bytes", bytes.size()}}));
  };
}

TEST(PdfExportDialog, ExportsToThePathAndKeepsTheSettings) {
  AppState state = dialog_state(2);
  install_pdf_writer(state);
  // Without a "path" field the export chooses its file itself (the save
  // dialog, or the document's folder); the settings stay.
  open_dialog(state, "pdfExport", parse(R"({"preset": "PDF/X-4", "standard": "x4"})"));
  EXPECT_EQ(commit_dialog(state).error(), "no path");
  EXPECT_EQ(command_calls(state).back().first, "app.exportPdf");
  EXPECT_FALSE(command_calls(state).back().second.find("path"));
  EXPECT_EQ(state.ui.pdf_export.preset, "PDF/X-4");

  const std::string path = ::testing::TempDir() + "dialog_export.pdf";
  open_dialog(state, "pdfExport", json::Value::object({{"path", path}}));
  EXPECT_EQ(state.dialog->fields["preset"], json::Value("PDF/X-4"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(command_calls(state).back().first, "app.exportPdf");
  EXPECT_EQ(command_calls(state).back().second["standard"], json::Value("x4"));
  EXPECT_EQ(qw::testing::run_tool("qpdf --check '" + path + "' >/dev/null 2>&1 && echo ok"), "ok\n");
  EXPECT_NE(qw::testing::run_tool("pdfinfo '" + path + "'").find("Pages:           2"), std::string::npos);
  std::remove(path.c_str());
}

TEST(PrintDialog, OpensWithThePrintersAndSendsCopies) {
  qw::testing::StubPath stubs("qw_dialog_print_");
  stubs.stub("lpstat", R"(case "$*" in
  "-p -d") printf 'printer office is idle.\nprinter lab is idle.\nsystem default destination: lab\n' ;;
esac)");
  stubs.stub("lp", R"(echo "$@" > "$D/args"; /bin/cat > "$D/job.pdf")");
  AppState state = dialog_state(3);
  open_dialog(state, "print", json::Value::empty_object());
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["printers"], parse(R"(["office", "lab"])"));
  EXPECT_EQ(state.dialog->fields["printer"], json::Value("lab"));
  ASSERT_TRUE(set_open_dialog_field(state, "copies", "2"));
  CommandOutcome printed = commit_dialog(state);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_NE(stubs.read("args").find("-n 2"), std::string::npos) << stubs.read("args");
  EXPECT_NE(stubs.read("args").find("-d lab"), std::string::npos) << stubs.read("args");
  EXPECT_TRUE(stubs.read("job.pdf").starts_with("%PDF"));
  EXPECT_EQ(state.last_command_error, "Sent 3 page(s) to lab");
}

TEST(PrintDialog, WhatOkSends) {
  struct Case {
    std::string_view fields, expected;
  };
  const Case cases[] = {
      {R"({"copies": 0, "range": "all"})", R"({"copies": 1, "pages": null, "printer": null})"},
      {R"({"pages": "2"})", R"({"pages": "2"})"},  // neither choice made: the range as typed
      {R"({"copies": "-3"})", R"({"copies": 1})"},
      {R"({"copies": " 2.7 "})", R"({"copies": 2})"},
      {R"({"copies": "", "range": "all", "pages": "3-5"})", R"({"copies": 1, "pages": null})"},
      {R"({"range": "range", "pages": "3-5", "printer": "office"})", R"({"pages": "3-5", "printer": "office"})"},
  };
  for (const Case& c : cases) {
    DialogState d{"print", parse(c.fields)};
    json::Value params = build_print_params(d).value();
    const json::Value expected = parse(c.expected);
    for (const json::Member& m : *expected.as_object())
      EXPECT_SAME_JSON(params[m.key], m.value) << c.fields << " " << m.key;
  }
  EXPECT_EQ(build_print_params(DialogState{"print", parse(R"({"copies": "x"})")}).error(),
            "Enter a valid copies value, e.g. 12 or 12 mm.");
}

TEST(ImportOptionsDialog, PlacesWithTheStyleChoices) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "file.place", "Place", {}, "{path}", always, echo}};
  AppState state = dialog_stub_state(rows);
  open_dialog(state, "importOptions",
              parse(R"({"path": "story.docx", "removeStyles": true, "styleConflicts": "redefine",
                        "map": {"Body": "Text"}, "styles": ["Body"]})"));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(command_calls(state).back(),
            std::make_pair(std::string("file.place"),
                           parse(R"({"path": "story.docx", "removeStyles": true, "styleConflicts": "redefine",
                                     "styleMap": {"Body": "Text"}})")));
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

// The active document exported as a PDF into the test's folder under
// `name`: its path, empty when the export failed.
std::string exported_pdf(AppState& state, std::string_view name) {
  engine::CommandResult pdf = engine::execute_command(state.engine, "file.exportPdf", json::Value::empty_object());
  EXPECT_TRUE(pdf);
  if (!pdf) return {};
  const std::string path = ::testing::TempDir() + std::string(name);
  const std::vector<std::uint8_t> bytes = engine::decode_base64(*(*pdf)["base64"].get_string());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(PlacePdfDialog, PlacesTheChosenPage) {
  AppState state = dialog_state(3);
  const std::string path = exported_pdf(state, "dialog_place.pdf");
  ASSERT_FALSE(path.empty());
  const std::uint64_t uid = engine::active_slot(state.engine)->uid;
  open_dialog(state, "pdfImport",
              json::Value::object({{"path", path}, {"pages", 3}, {"page", "2"}, {"target", uid}}));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(command_calls(state).back().second["pdfPage"], json::Value(2));
  EXPECT_EQ(command_calls(state).back().second["pdfCrop"], json::Value("crop"));
  const doc::Document& d = *engine::active_slot(state.engine)->document;
  ASSERT_EQ(d.assets.size(), 1u);
  EXPECT_EQ(d.assets.begin()->second->page, std::optional<std::uint32_t>(2));

  // Page 0 is page 1; a page that is no number runs nothing.
  open_dialog(state, "pdfImport", json::Value::object({{"path", path}, {"page", "0"}}));
  ASSERT_TRUE(commit_dialog(state));
  EXPECT_EQ(command_calls(state).back().second["pdfPage"], json::Value(1));
  const std::size_t before = state.command_record->size();
  open_dialog(state, "pdfImport", json::Value::object({{"path", path}, {"page", "two"}}));
  EXPECT_EQ(commit_dialog(state).error(), "Enter a valid page value, e.g. 12 or 12 mm.");
  EXPECT_EQ(state.command_record->size(), before);
  // The document it was placed from has closed.
  cancel_dialog(state);
  open_dialog(state, "pdfImport", json::Value::object({{"path", path}, {"target", uid + 1000}}));
  EXPECT_EQ(commit_dialog(state).error(), "Import cancelled: the originating document has closed");
  std::remove(path.c_str());
}

// The dialog as the user meets it: the page row names the PDF's page
// count, the crop drop-down starts on Crop, and OK places the page and
// box chosen in them.
TEST(PlacePdfDialog, ShowsThePageAndCropRowsAndPlacesWhatWasChosen) {
  AppState state = dialog_state(3);
  const std::string path = exported_pdf(state, "dialog_place_rows.pdf");
  ASSERT_FALSE(path.empty());
  const std::uint64_t uid = engine::active_slot(state.engine)->uid;
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "pdfImport", json::Value::object({{"path", path}, {"page", "1"}, {"pages", 3}, {"target", uid}}));
  drive.frames();
  EXPECT_EQ(drive.rect("dialog_page_label").value, std::optional<std::string>("Page (1\u20133):"));
  EXPECT_EQ(drive.rect("pdf_crop").value, std::optional<std::string>("Crop"));
  drive.click("pdf_crop");
  drive.click("pdf_crop_2");
  EXPECT_EQ(state.dialog->fields["crop"], json::Value("bleed"));
  EXPECT_EQ(drive.rect("pdf_crop").value, std::optional<std::string>("Bleed"));
  drive.retype("dialog_page", "2");
  EXPECT_EQ(state.dialog->fields["page"], json::Value("2"));
  drive.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back().first, "file.place");
  EXPECT_EQ(command_calls(state).back().second["pdfPage"], json::Value(2));
  EXPECT_EQ(command_calls(state).back().second["pdfCrop"], json::Value("bleed"));
  const doc::Document& d = *engine::active_slot(state.engine)->document;
  ASSERT_EQ(d.assets.size(), 1u);
  EXPECT_EQ(d.assets.begin()->second->page, std::optional<std::uint32_t>(2));
  std::remove(path.c_str());

  // Without a count the label reads 1; a count given as text is shown;
  // a large count keeps all its digits and a fraction its shortest form.
  for (const auto& [pages, shown] :
       {std::pair{json::Value(), "Page (1\u20131):"}, {json::Value("7"), "Page (1\u20137):"},
        {json::Value(1234567), "Page (1\u20131234567):"}, {json::Value(0.1 + 0.2), "Page (1\u20130.30000000000000004):"}}) {
    json::Value fields = json::Value::object({{"path", "x.pdf"}, {"page", "1"}});
    if (!pages.is_null()) fields.set("pages", pages);
    open_dialog(state, "pdfImport", std::move(fields));
    drive.frames();
    EXPECT_EQ(drive.rect("dialog_page_label").value, std::optional<std::string>(shown));
    cancel_dialog(state);
  }
}

// Choices that stand side by side in one row, left to right, a click on
// one storing its value: Import Options' three ways with style name
// conflicts, and Print's All, then Range: with its pages field.
TEST(OutputDialogs, ChoicesStandInOneRow) {
  struct Case {
    const char* kind;
    const char* fields;
    std::vector<std::string> row;
    const char* click;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"importOptions", R"({"path": "a.txt", "styleConflicts": "useExisting", "styles": []})",
       {"dialog_conflicts_useExisting", "dialog_conflicts_redefine", "dialog_conflicts_autoRename"},
       "dialog_conflicts_autoRename", "styleConflicts", "autoRename"},
      {"print", R"({"printers": [], "copies": 1, "range": "all"})",
       {"dialog_range_all", "dialog_range_range", "dialog_pages"}, "dialog_range_range", "range", "range"},
  };
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  for (const Case& c : cases) {
    open_dialog(state, c.kind, parse(c.fields));
    drive.frames();
    for (std::size_t i = 1; i < c.row.size(); ++i) {
      const WidgetRect before = drive.rect(c.row[i - 1]), after = drive.rect(c.row[i]);
      EXPECT_EQ(before.min.y, after.min.y) << c.row[i];
      EXPECT_LT(before.max.x, after.min.x) << c.row[i];
    }
    drive.click(c.click);
    EXPECT_EQ(state.dialog->fields[c.key], json::Value(c.value)) << c.kind;
  }
}

// The imported file's path stands in 10.5-point text laid out as the
// interface's texts are (a name in Arabic shaped), not in the toolkit's
// own smaller font.
TEST(ImportOptionsDialog, ThePathStandsInSmallText) {
  for (std::string_view path : {"story.txt", "\u0642\u0635\u0629.txt"}) {
    AppState state = dialog_state(1);
    auto window = offscreen();
    ASSERT_TRUE(window);
    float small = 0;
    Driver drive{state, *window, [&](uikit::Window& w) {
                   show_dialog_window(state, w);
                   small = uikit::layout_bidi_text(w, path, text_format(10.5f, 0))->height;
                 }};
    open_dialog(state, "importOptions",
                json::Value::object({{"path", std::string(path)}, {"styleConflicts", "useExisting"},
                                     {"styles", json::Value::empty_array()}}));
    drive.frames();
    const WidgetRect shown = drive.rect("dialog_import_path");
    EXPECT_NEAR(shown.max.y - shown.min.y, small, 0.5f) << path;
  }
}

// The mapping rows stand 4 points apart, closer than the dialogs' other
// grids, so that more of them show in the list.
TEST(ImportOptionsDialog, TheStyleMappingRowsStandFourPointsApart) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "importOptions",
              parse(R"({"path": "a.txt", "styleConflicts": "useExisting", "styles": ["Body", "Head", "Note"]})"));
  drive.frames();
  const WidgetRect body = drive.rect("imp_mapBody");
  const WidgetRect head = drive.rect("imp_mapHead");
  const WidgetRect note = drive.rect("imp_mapNote");
  EXPECT_FLOAT_EQ(head.min.y - body.max.y, 4);
  EXPECT_FLOAT_EQ(note.min.y - head.max.y, 4);
  // The list is as tall as its three rows (at most 180): the buttons follow
  // soon after the last one.
  EXPECT_LT(drive.rect("dialog_ok").min.y - note.max.y, 80);

  // A row writes its choice into "map" only while that is an object (as
  // the dialog opens it); any other "map" stays as it is, picked or not.
  EXPECT_EQ(state.dialog->fields["map"], json::Value::empty_object());
  EXPECT_EQ(body.value, std::optional<std::string>("(import)"));
  drive.click("imp_mapBody");
  drive.click("imp_mapBody_1");
  ASSERT_TRUE(state.dialog->fields["map"].is_object());
  EXPECT_TRUE(state.dialog->fields["map"].find("Body"));
  open_dialog(state, "importOptions", parse(R"({"path": "a.txt", "styles": ["Body"], "map": "none"})"));
  drive.frames();
  drive.click("imp_mapBody");
  drive.click("imp_mapBody_1");
  EXPECT_EQ(state.dialog->fields["map"], json::Value("none"));
}

// An incoming style is shown by the name the file gives it, also when an
// interface text is spelt the same and the interface speaks another
// language; the unmapped face "(import)" stays as written.
TEST(ImportOptionsDialog, TheIncomingStyleNamesAreNotTranslated) {
  AppState state = dialog_state(1);
  state.ui.language = "de";
  ASSERT_NE(translate_ui_text("de", "Cancel"), "Cancel");
  auto window = offscreen();
  ASSERT_TRUE(window);
  window->keep_plain_texts(true);
  Driver drive{state, *window};
  open_dialog(state, "importOptions",
              parse(R"({"path": "a.txt", "styleConflicts": "useExisting", "styles": ["Cancel"]})"));
  drive.frames();
  const WidgetRect button = drive.rect("imp_mapCancel");
  EXPECT_EQ(button.value, std::optional<std::string>("(import)"));
  std::optional<uikit::DrawnText> shown;
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(window->widget_store()))
    if (t.max.y > button.min.y && t.min.y < button.max.y && t.max.x <= button.min.x) shown = t;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, "Cancel");
}

}  // namespace
}  // namespace qw::desktop::testing
