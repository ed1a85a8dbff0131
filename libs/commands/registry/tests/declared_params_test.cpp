// The declared parameters of the edit, document, data merge, file, output,
// layout and style commands, each checked by the one reader before its
// command runs: a number at its bound is taken and one past it refused by
// name, a key the command does not take is refused with the keys it does,
// and a required one left out is named; nothing is changed by a refusal.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sample_document.hpp"

namespace qw::commands {
namespace {

// Setup text for a case: a command id followed by its JSON parameters. It puts object 25 in the
// selection before the command under test runs; a row with an empty setup starts without this
// step.
constexpr std::string_view kDeck = R"(selection.set {"ids": [25]})";

// A misspelt or foreign key is answered with the keys the command does take, in parentheses, and
// with `(none)` where it takes none. An element of a list is named by its index, so a bad first
// coordinate is `at[0]` and a bad third one `rect[2]`.
TEST(DeclaredParams, EditAndDocument) {
  // Each row holds the setup, the command id, its parameters and a piece of the refusal's text. An
  // empty last field means that the call must succeed, as the paste at 155520 does where 155521 is
  // refused.
  const CallCase cases[] = {
      {"", "selection.set", R"({"ids": [25], "ad": true})", "unknown parameter `ad` (ids, add, content)"},
      {"", "selection.set", R"({"ids": [25, "a"]})", "no object with id \"a\""},
      {"", "selection.toggle", "{}", "missing id"},
      {"layout.pages.insert {}", "edit.undo", R"({"n": 1})", "unknown parameter `n` (none)"},
      {"", "edit.paste", R"({"text": "x", "at": [155521, 0]})", "`at[0]` must be from -155520 to 155520 pt"},
      {"", "edit.paste", R"({"text": "x", "at": [155520, 0]})", ""},
      {kDeck, "edit.clear", R"({"ids": [25], "all": true})", "unknown parameter `all` (ids, id)"},
      {"", "tool.select", R"({"tool": "type", "mode": 1})", "unknown parameter `mode` (tool)"},
      {"", "document.inspect", R"({"x": 1})", "unknown parameter `x` (none)"},
      {"", "index.generate", R"({"rect": [0, 0, 155521, 10]})", "`rect[2]` must be from -155520 to 155520 pt"},
  };
  run_call_cases(cases);
}

// The misspelt keys `delimter` and `recrod` are the input being tested. Correcting their spelling
// would make these rows pass the key check, and the refusals they expect would not come.
TEST(DeclaredParams, DataMerge) {
  // The limit of 1000001 is one past the top of its range. It is refused by name although the rows
  // given beside it are few, so the range is held whatever the amount of data.
  const CallCase cases[] = {
      {"", "data.source.select", R"({"path": "x.csv", "delimter": "tab"})", "unknown parameter `delimter`"},
      {"", "data.placeholder.add", "{}", "missing `field`"},
      {"", "data.preview", R"({"recrod": 1})", "unknown parameter `recrod` (record)"},
      // The spread a merge once took is refused in its own words.
      {"", "data.merge", R"({"spread": 0})", "the spread parameter has been removed"},
      {"", "data.merge", R"({"rows": [["a"], ["1"]], "limit": 1000001})", "`limit` must be from 1 to 1000000"},
  };
  run_call_cases(cases);
}

// Lengths here share the bound of 15552 pt: a gutter or mark weight of 15552 is taken and a gutter
// of 15553 refused. A member of the marks' record is named by its path, such as `marks.offset`,
// and file.print words its refusal as file.exportPdf does.
TEST(DeclaredParams, FilesAndOutput) {
  // The rows with an empty object leave out a required parameter, and the refusal must name it:
  // `path` for file.saveAs, `dir` for file.package.
  const CallCase cases[] = {
      {"", "file.new", R"({"pages": 3, "colums": 2})", "unknown parameter `colums`"},
      {"", "file.new", R"({"gutter": 15553})", "`gutter` must be from 0 to 15552 pt, not 15553"},
      {"", "file.new", R"({"gutter": 15552, "bleed": 0})", ""},
      {"", "file.saveAs", "{}", "missing `path`"},
      {"", "file.close", R"({"index": -1})", "`index` must be at least 0, not -1"},
      // A page shown for more than an hour wrote a 44-digit /Dur.
      {"", "file.exportPdf", R"({"advanceSeconds": 1e40})", "`advanceSeconds` must be from 0 to 3600 s, not 1e+40"},
      {"", "file.exportPdf", R"({"advanceSeconds": 3600, "pages": [1]})", ""},
      {"", "file.exportPdf", R"({"marks": {"crop": true, "offset": 1e40}})", "`marks.offset` must be from 0 to 15552 pt"},
      // The marks' record is held to its members, where a mark of another
      // type or a misspelt one was left off without a word.
      {"", "file.exportPdf", R"({"marks": {"crop": "yes"}})", "`marks.crop` must be true or false"},
      {"", "file.exportPdf", R"({"marks": {"crops": true}})", "unknown key `marks.crops`"},
      {"", "file.print", R"({"dryRun": true, "marks": {"weight": -1}})", "`marks.weight` must be from 0 to 15552 pt, not -1"},
      {"", "file.exportPdf", R"({"marks": {"crop": true, "weight": 15552, "offset": 0}})", ""},
      {"", "file.exportPdf", R"({"standart": "x4"})", "unknown parameter `standart`"},
      {"", "file.printBooklet", R"({"spaceBetween": 15553})", "`spaceBetween` must be from 0 to 15552 pt, not 15553"},
      {"", "preflight.run", R"({"minPpi": 9601})", "`minPpi` must be from 0 to 9600 ppi, not 9601"},
      {"", "file.package", "{}", "missing `dir`"},
  };
  run_call_cases(cases);
}

// The refusals here differ in form, and the expected texts follow each command's own words:
// `anchor` gives its bounds without a sentence, `missing name` has no backquotes, and the guide's
// range adds which kind of guide it holds for. Unifying the wording in a command means changing
// its row here.
TEST(DeclaredParams, Layout) {
  // The layer.set row gives an id and a misspelt key together and expects the key to be named, so
  // a complaint about the id must not come first.
  const CallCase cases[] = {
      {"", "layout.pages.insert", R"({"count": 2, "aftr": 0})", "unknown parameter `aftr` (count, after, parent)"},
      {"", "layout.pageSize", R"({"pages": [1], "anchor": 9})", "`anchor`: 0\u20138"},
      {"", "layout.pageSize", R"({"pages": [1], "anchor": 8, "width": 400})", ""},
      {"", "guide.add", R"({"orientation": "vertical", "position": 155521})",
       "`position` must be from -155520 to 155520 pt for a vertical guide"},
      {"", "layout.createGuides", R"({"rows": 1001})", "`rows` must not exceed 1000"},
      {"", "layer.set", R"({"id": 999, "nmae": "Art"})", "unknown parameter `nmae`"},
      {"", "bookmark.rename", R"({"index": 0})", "missing name"},
      {"", "page.transition", R"({"pages": [1], "kind": "fade", "duration": 60})", ""},
      {"", "xml.newTag", R"({"name": "Chapter", "color": [0, 0, 256]})", "`color[2]` must be from 0 to 255, not 256"},
  };
  run_call_cases(cases);
}

// The key check reaches into lists of records: a wrong key in the first entry of a composite font
// is reported as `entries[0].relativ`, with the index counted from 0. For color.convert the colour
// itself is well formed, so only the extra `from` can cause the refusal.
TEST(DeclaredParams, Styles) {
  const CallCase cases[] = {
      {"", "style.paragraph.create", R"({"name": "Body 2", "prar": {}})", "unknown parameter `prar`"},
      {kDeck, "object.gradient", R"({"angle": 361})", "`angle` must be from -360 to 360\u00b0, not 361"},
      {"", "style.compositeFont.set", R"({"name": "Mixed", "entries": [{"family": "Serif", "relativ": 1}]})",
       "unknown key `entries[0].relativ`"},
      {"", "font.replace", R"({"family": "Serif"})", "missing toFamily"},
      {"", "swatch.renameColorGroup", R"({"name": "Brand", "to": "Mark", "too": 1})", "unknown parameter `too` (name, to)"},
      {"", "color.convert", R"({"color": {"model": "rgb", "r": 1, "g": 0, "b": 0}, "to": "lab", "from": "rgb"})",
       "unknown parameter `from` (color, to)"},
  };
  run_call_cases(cases);
}

// A PNG of 4 × 4 pixels and a text file, each placed from its bytes.
constexpr std::string_view kDot =
    R"("name": "dot.png", "base64": "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAF0lEQVR4AWM8oaHBAAT/gZgRRDOSLgAAqDMMYWSGroYAAAAASUVORK5CYII=")";
// Like the picture above, this is a run of JSON members without braces, so it is no valid JSON
// until `with` has wrapped it.
constexpr std::string_view kText = R"("name": "a.txt", "base64": "aGVsbG8=")";

// Wraps two runs of JSON members in one pair of braces. The comma is written only when `rest`
// holds something: kText with `"page": 0` becomes name, base64, page, while an empty `rest` leaves
// no trailing comma, which JSON forbids. `source` must not be empty when `rest` is given, or the
// object would begin with a comma.
std::string with(std::string_view source, std::string_view rest) {
  return "{" + std::string(source) + (rest.empty() ? "" : ", ") + std::string(rest) + "}";
}

// Each pair is the parameters and the expected refusal, empty for success. The same command runs
// in every row, so its id is added when the rows are turned into cases.
TEST(DeclaredParams, Placing) {
  // The first two rows test the result and not only the parameters. With x 140000 and width 15520
  // the right edge is 155520, just on the bound, and is taken. With x 155520 and width 15552 each
  // number is within its own range, but the edge falls at 171072, which is the number the refusal
  // shows.
  const std::string calls[][2] = {
      {with(kDot, R"("x": 140000, "y": -155520, "width": 15520)"), ""},
      // At the bound, a picture wider than what is left of the widest
      // spread would not open where it was placed.
      {with(kDot, R"("x": 155520, "y": -155520, "width": 15552)"),
       "path.subpaths[].anchors[].p 171072.0 is outside -155520..155520, which a document file does not hold"},
      {with(kDot, R"("x": 155521)"), "`x` must be from -155520 to 155520 pt, not 155521"},
      {with(kDot, R"("width": 0)"), "`width` must be from 0.01 to 15552 pt, not 0"},
      {with(kDot, R"("width": 0.01, "loadCursor": false)"), ""},
      {with(kDot, R"("loadCursor": "yes")"), "`loadCursor` must be true or false"},
      {with(kDot, R"("pdfPag": 2)"), "unknown parameter `pdfPag` (path, base64, name, frame, spread, x, y"},
      {with(kText, R"("page": 0)"), ""},  // 0 counts as the first page
      {with(kText, R"("page": -1)"), "`page` must be at least 1, not -1"},
      {with(kText, R"("page": 1, "removeStyles": true, "styleConflicts": "redefine")"), ""},
      {with(kText, R"("link": 1)"), "`link` must be true or false"},
      {with(kText, R"("styleMap": {"Body": 1})"), "`styleMap.Body` must be the name of a document style"},
      {with(kText, R"("styleMap": {"Body": "Basic Paragraph"})"), ""},
  };
  std::vector<CallCase> cases;
  // The pair is bound by reference, so `params` and `error` stay in `calls`, which outlives the
  // run below. A copy would end with each round, and a case holding only views of it would be left
  // dangling.
  for (const auto& [params, error] : calls) cases.push_back({"", "file.place", params, error});
  run_call_cases(cases);

  // Text placed into a group would have made it a text frame without its
  // members; a picture is refused the same way.
  for (std::string_view source : {kText, kDot}) {
    SCOPED_TRACE(source);
    // A new sample for each source, so the second round does not meet the group made in the first.
    Sample s;
    auto group = s.run("object.group", R"({"ids": [25, 27]})");
    ASSERT_TRUE(group) << group.error().display();
    // Taken after the grouping, so that only file.place can account for a difference.
    const engine::DocumentRef before = s.slot().document;
    // The group's id is read from the command's own result, since it is given out when the group
    // is made.
    const std::string frame = "\"frame\": " + json::to_compact((*group)["id"]).value_or("");
    auto r = s.run("file.place", with(source, frame));
    if (refused_as_expected(r, "is a group: place the")) {
      // Compares the document's address, not its content: a refusal must leave the very same
      // document in the slot, not an equal copy of it.
      EXPECT_EQ(s.slot().document.get(), before.get());
    }
  }
}

// Range and type are separate checks: 1.5 subdivisions lie within 1 to 100 and are still refused,
// because the count must be an integer. Nested members are named by their path, such as
// `grid.subdivisions`.
TEST(DeclaredParams, PreferencesScriptsAndBlendSpace) {
  // Unknown keys of document.preferences are reported as an unknown preference with a plain dotted
  // path, where script.run and edit.transparencyBlendSpace use the common wording with the list of
  // keys.
  const CallCase cases[] = {
      {"", "document.preferences", R"({"baselineGrid": {"viewThreshold": 40}, "advancedType": {"subscriptSize": 200}})", ""},
      {"", "document.preferences", R"({"baselineGrid": {"viewThreshold": 40.5}})",
       "`baselineGrid.viewThreshold` must be from 0.05 to 40, not 40.5"},
      {"", "document.preferences", R"({"advancedType": {"superscriptSize": 201}})",
       "`advancedType.superscriptSize` must be from 1 to 200%, not 201"},
      {"", "document.preferences", R"({"grid": {"subdivisions": 100, "horizontal": 15552}})", ""},
      {"", "document.preferences", R"({"grid": {"subdivisions": 101}})", "`grid.subdivisions` must be from 1 to 100, not 101"},
      {"", "document.preferences", R"({"grid": {"subdivisions": 1.5}})", "`grid.subdivisions` must be an integer, not 1.5"},
      {"", "document.preferences", R"({"pasteboard": [0, 15553]})", "`pasteboard[1]` must be from 0 to 15552 pt, not 15553"},
      {"", "document.preferences", R"({"marginColor": [0, 0, 256]})", "`marginColor[2]` must be from 0 to 255, not 256"},
      {"", "document.preferences", R"({"baselineGrid": {"relativeTo": "topOfSpread"}})",
       "`baselineGrid.relativeTo` must be one of topOfPage, topMargin"},
      {"", "document.preferences", R"({"horizontalUnits": "furlongs"})", "`horizontalUnits` must be one of points, picas"},
      {"", "document.preferences", R"({"grid": {"inback": true}})",
       "invalid parameters for `document.preferences`: unknown preference grid.inback"},
      {"", "document.preferences", R"({"pageWidth": 500})", "unknown preference pageWidth"},
      {"", "script.run", "{}", "invalid parameters for `script.run`: `text` required"},
      {"", "script.run", R"({"text": "", "steps": 1})", "unknown parameter `steps` (text)"},
      {"", "edit.transparencyBlendSpace", R"({"space": "rgb", "spaces": "rgb"})", "unknown parameter `spaces` (space)"},
      {"", "edit.transparencyBlendSpace", "{}", "invalid parameters for `edit.transparencyBlendSpace`: `space`: cmyk or rgb"},
      {"", "edit.transparencyBlendSpace", R"({"space": "rgb"})", ""},
  };
  run_call_cases(cases);
}

// The application preferences are no part of the document: a refusal
// leaves them as they were.
TEST(DeclaredParams, ApplicationPreferences) {
  // The row with 0.1 minutes and the key `polygonSide` joins a valid value to an unknown key. A
  // command that stored values while still reading the rest would leave 0.1 behind, and the
  // comparison below would show it.
  const struct {
    std::string_view params, error;
  } cases[] = {
      {R"({"recoveryMinutes": 60, "polygonSides": 0})", ""},
      {R"({"recoveryMinutes": 60.5})", "`recoveryMinutes` must be from 0.1 to 60 min, not 60.5"},
      {R"({"recoveryMinutes": 0.05})", "`recoveryMinutes` must be from 0.1 to 60 min, not 0.05"},
      {R"({"recoveryMinutes": 0.1, "polygonSide": 8})", "invalid parameters for `prefs.set`: unknown preference polygonSide"},
      {R"({"polygonSides": "eight"})", "`polygonSides`: invalid type: string \"eight\", expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    engine::Engine engine = make_engine();
    // This must be a copy: a reference would compare the preferences with themselves and could
    // never differ.
    const engine::Prefs before = engine.prefs;
    auto r = engine::execute_command(engine, "prefs.set", json::parse(c.params).value());
    // Only a refused call is compared with the earlier state, as an accepted one is free to change
    // the preferences.
    if (refused_as_expected(r, c.error)) {
      EXPECT_EQ(engine.prefs, before);
    }
  }
}

}  // namespace
}  // namespace qw::commands
