/*
 * Pins down the text format of the saved UI state with GoogleTest: which keys are written and in
 * which order, how defaults look, and which inputs the reader takes or refuses. Small builders
 * make docking values as JSON and turn them into records through the docking readers, so the tests
 * work on records the reader itself accepts. The round-trip tests set up a state, serialize it,
 * read the text back and compare both the state and pieces of the text. The reader tests run
 * tables of small JSON texts, each paired with the expected change to a fresh state or with an
 * error message. A key added to the state, or a changed default, has to be followed in the key
 * list, the key counts and the table of defaults here.
 */
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "qw/base/json_codec.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

// Every key of ui.json in the order the writer gives them; three of them
// (docking, dockingHidden, iconGroups) are left out when they hold nothing.
constexpr std::array<std::string_view, 58> kUiKeys = {
    "brightness",     "screenMode",      "frameEdges",         "rulers",
    "guides",         "baselineGrid",    "documentGrid",       "textThreads",
    "hiddenCharacters", "taggedFrames",  "hiddenMenuItems",    "showFullMenus",
    "scripts",        "tagMarkers",      "hiddenPanels",       "colorSettings",
    "proofColors",    "proofSetup",      "dynamicSpelling",    "storyEditorSize",
    "language",       "flattener",       "pdfExport",          "displayQuality",
    "uiScale",        "richBlack",       "overprintPreview",   "shortcuts",
    "controlBar",     "toolsDoubleColumn", "dockTab",          "openPanel",
    "floating",       "docking",         "dockingHidden",      "dockExpanded",
    "iconGroups",     "units",           "workspace",          "customWorkspaces",
    "refPoint",       "alignTo",         "textStyleTab",       "guidesLocked",
    "smartGuides",    "snapToGuides",    "snapToDocumentGrid", "alignEdges",
    "alignCenters",   "smartDimensions", "smartSpacing",       "snapZone",
    "formattingAffectsText", "taskBar",  "taskBarPin",         "about",
    "omvexReduceMotion", "pendingUrls",
};

// The keys of the top-level object, in the order the text gives them.
std::vector<std::string> top_keys(const std::string& text) {
  // Works on the text line by line instead of parsing it, so the result shows the order and
  // indentation really written.
  std::vector<std::string> keys;
  // Exactly two spaces and then a quote mark a top-level key: a nested key is indented by four or
  // more, so its third character is a space and the line does not match. Line breaks inside JSON
  // strings are escaped, so script text cannot start a line of its own.
  static const std::regex key(R"re(^  "([^"]+)": )re");
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last line has no newline after it, and substr then takes the rest of the text.
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::smatch m;
    if (std::regex_search(line, m, key)) keys.push_back(m[1]);
    // Needed to end the loop: npos + 1 wraps round to 0, and the scan would start again from the
    // first line.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return keys;
}

// Builds a layout that uses the three node kinds at once: a Split whose first side is a Tabs node
// and whose second is a Stack, plus one floating group. The round-trip test looks for pieces of
// this value in the written text, so a change of a name or number here must be made there as well.
json::Value docking_layout() {
  // Makes a Tabs node from panel ids and the index of the active one.
  auto tabs = [](std::vector<std::string> ids, std::uint64_t active) {
    json::Array panels(ids.begin(), ids.end());
    return json::Value::object({{"Tabs", json::Value::object({{"panels", json::Value(panels)}, {"active", active}})}});
  };
  // The height is null here so that an unset height is carried through reading and writing too.
  json::Value stack = json::Value::object(
      {{"Stack", json::Value::object({{"entries", json::Value::array({json::Value::object(
                                                      {{"panel", "swatches"}, {"open", true}, {"height", nullptr}})})}})}});
  json::Value split = json::Value::object(
      {{"Split", json::Value::object({{"axis", "Horizontal"},
                                      {"size", json::Value::object({{"Ratio", 0.5}})},
                                      {"first", tabs({"properties", "pages"}, 0)},
                                      {"second", stack}})}});
  // The rect mixes whole numbers with 480.5. The whole ones are expected in the text as 240.0 and
  // not as 240, so they must stay floating-point literals.
  json::Value group = json::Value::object({{"panels", json::Value::array({"links"})},
                                           {"active", 0},
                                           {"rect", json::Value::array({240.0, 100.0, 480.5, 400.0})}});
  return json::Value::object({{"root", split}, {"floating", json::Value::array({group})}});
}

// Gives one of two opposite forms, so that a pair of calls covers both sides of each optional
// value. With true the place has an anchor, a null floating rect and a Split placement; with false
// it has a rect, a null anchor and a Tab placement whose "before" is null.
json::Value hidden_place(bool docked) {
  return json::Value::object({{"floating", docked ? json::Value() : json::Value::array({0.0, 0.0, 10.0, 10.0})},
                              {"anchor", docked ? json::Value("properties") : json::Value()},
                              {"placement", docked ? json::Value::object({{"Split", "Left"}})
                                                   : json::Value::object({{"Tab", json::Value::object({{"before", nullptr}})}})},
                              {"size", json::Value::object({{"FixedFirst", 240.0}})},
                              {"stack", json::Value::array({true, nullptr})},
                              {"sibling", json::Value::empty_array()}});
}

// value() takes the record out of the reader's result, so the JSON built above has to stay a
// layout the reader accepts; otherwise the tests using it fail before their own checks.
docking::DockLayout layout_record() { return docking::layout_from_value(docking_layout()).value(); }
docking::Location place_record(bool docked) { return docking::location_from_value(hidden_place(docked)).value(); }

// The panel arrangement is read into the docking records once, with the
// file, and written from them: the state written again is the text read,
// and a null layout reads as none.
TEST(UiStateFile, DockingReadIntoRecordsAndWrittenBackAsRead) {
  // One place of each form goes in, so null and set values of "floating" and "anchor" are both
  // written and read.
  UiState s;
  s.docking = layout_record();
  s.docking_hidden["pages"] = place_record(true);
  s.docking_hidden["layers"] = place_record(false);
  auto text = serialize_ui_state(s);
  ASSERT_TRUE(text) << text.error().message;
  auto back = read_ui_state(*text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->docking, s.docking);
  EXPECT_EQ(back->docking_hidden, s.docking_hidden);
  // Comparing the texts as well as the records also catches a difference in key order or number
  // format that equality of the records would not show.
  EXPECT_EQ(serialize_ui_state(*back).value(), *text);

  // A null layout is no error: the read succeeds and the state simply has no layout.
  auto none = read_ui_state(R"({"docking": null})");
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(none->docking);
}

// Checks the text in three ways: its exact beginning, the full list of top-level keys, and the
// exact form of chosen values.
TEST(UiStateFile, FreshStateWritesItsKeysInOrder) {
  auto text = serialize_ui_state(default_ui_state());
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_TRUE(text->starts_with("{\n  \"brightness\": \"MediumLight\",\n  \"screenMode\": \"preview\",\n"
                                "  \"frameEdges\": true,\n"));
  // The text ends with the closing brace, with no newline after it.
  EXPECT_EQ(text->back(), '}');
  // A fresh state has no layout, hidden places or icon groups, so the three optional keys are
  // taken out of the list.
  std::vector<std::string> expected;
  for (std::string_view k : kUiKeys)
    if (k != "docking" && k != "dockingHidden" && k != "iconGroups") expected.emplace_back(k);
  // 58 keys less the 3 optional ones. If one of those three were renamed in the list but not in
  // the filter, the count would be 56 and fail here.
  EXPECT_EQ(expected.size(), 55u);
  EXPECT_EQ(top_keys(*text), expected);
  // The comma after a value is part of the search, so the value must end there: "snapZone": 4.0,
  // does not match a text with 4 or 4.05. The pendingUrls piece ends in a newline and the brace
  // instead, since that key is the last one.
  for (const char* part : {"\"shortcuts\": {},", "\"hiddenMenuItems\": [],", "\"floating\": [],",
                           "\"customWorkspaces\": [],", "\"pendingUrls\": []\n}", "\"colorSettings\": null,",
                           "\"openPanel\": null,", "\"taskBarPin\": null,", "\"storyEditorSize\": 14.0,",
                           "\"snapZone\": 4.0,", "\"units\": \"picas\",",
                           "\"proofSetup\": {\n    \"target\": {\n      \"kind\": \"workingCmyk\"\n    },\n"
                           "    \"intent\": \"relativeColorimetric\",\n    \"simulatePaper\": false\n  },"})
    EXPECT_NE(text->find(part), std::string::npos) << part;
  // The sample scripts, escaped, and read back unchanged.
  EXPECT_NE(text->find(R"(\"text\": \"\\ue000\", \"raw\": true})"), std::string::npos);
  auto back = read_ui_state(*text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, default_ui_state());
  // Equality alone would also hold if the default state had no scripts at all, so the number is
  // checked separately.
  EXPECT_EQ(back->scripts.size(), 2u);
}

// Every key's default written out as a value: the fresh state, the state
// read from an empty file and the one a new application starts with each
// write these, key by key (the pdfExport object's keys too).
TEST(UiStateFile, TheDefaultsAsWritten) {
  // The line breaks are ordinary "\n" literals between the raw strings, because inside a raw
  // string a backslash and an n would stay two characters.
  const std::string number_the_pages =
      "# A page-number frame at the bottom of the current page.\n"
      R"(frame.create {"rect": [288, 740, 324, 760], "content": "text", "text": ""})" "\n"
      R"(text.select {"story": "$0.story", "anchor": 0, "focus": 0})" "\n"
      R"(text.insert {"text": "\ue000", "raw": true})";  // the six characters of a JSON escape
  const std::string two_columns = "# Four text frames in a 2 \u00D7 2 grid.\n"
                                  R"(frame.grid {"rect": [36, 36, 576, 756], "cols": 2, "rows": 2, "gutter": 12})";
  // A script is stored as a pair of name and text, not as an object with keys.
  const json::Value scripts = json::Value::array(
      {json::Value::array({"Number the pages", number_the_pages}), json::Value::array({"Two-column grid", two_columns})});
  struct Case {
    const char* key;
    const char* value;  // JSON text; empty for "scripts"
  };
  // Holds the 55 keys a fresh state writes; docking, dockingHidden and iconGroups are absent
  // because they are left out when empty. The order of the rows does not matter, since each key is
  // looked up by name.
  const Case cases[] = {
      {"brightness", R"("MediumLight")"}, {"screenMode", R"("preview")"},     {"frameEdges", "true"},
      {"rulers", "true"},                 {"guides", "true"},                 {"baselineGrid", "false"},
      {"documentGrid", "false"},          {"textThreads", "false"},           {"hiddenCharacters", "false"},
      {"taggedFrames", "false"},          {"hiddenMenuItems", "[]"},          {"showFullMenus", "false"},
      {"scripts", ""},                    {"tagMarkers", "false"},            {"hiddenPanels", "0"},
      {"colorSettings", "null"},          {"proofColors", "false"},
      {"proofSetup", R"({"target": {"kind": "workingCmyk"}, "intent": "relativeColorimetric", "simulatePaper": false})"},
      {"dynamicSpelling", "false"},       {"storyEditorSize", "14.0"},        {"language", R"("")"},
      {"flattener", R"("")"},
      {"pdfExport", R"({"preset": "Desktop Printing", "standard": "none", "compressImages": false, "flatten": "",
                       "spreads": false, "bleed": true, "marksCrop": false, "marksBleed": false,
                       "marksPageInfo": false, "marksWeight": "0.25", "marksOffset": "6", "tagged": true})"},
      {"displayQuality", R"("high")"},  // at Fast a new user's placed pictures were grey boxes
         {"uiScale", "1.0"},                 {"richBlack", "true"},
      {"overprintPreview", "false"},      {"shortcuts", "{}"},                {"controlBar", "false"},
      {"toolsDoubleColumn", "false"},     {"dockTab", R"("properties")"},     {"openPanel", "null"},
      {"floating", "[]"},                 {"dockExpanded", "true"},           {"units", R"("picas")"},
      {"workspace", R"("Essentials")"},   {"customWorkspaces", "[]"},         {"refPoint", "0"},
      {"alignTo", R"("selection")"},      {"textStyleTab", "0"},              {"guidesLocked", "false"},
      {"smartGuides", "true"},            {"snapToGuides", "true"},           {"snapToDocumentGrid", "false"},
      {"alignEdges", "true"},             {"alignCenters", "true"},           {"smartDimensions", "true"},
      {"smartSpacing", "true"},           {"snapZone", "4.0"},                {"formattingAffectsText", "false"},
      {"taskBar", "true"},                {"taskBarPin", "null"},             {"about", "false"},
      {"omvexReduceMotion", "false"},     {"pendingUrls", "[]"},
  };
  // Values compared as compact texts, so that 14.0 and 14 differ.
  auto compact = [](const json::Value& v) { return json::to_compact(v).value(); };
  struct Source {
    const char* name;
    UiState state;
  };
  // Three ways to reach the defaults that must agree: the default function, the reader filling in
  // for missing keys, and the state built along with a new application. A default changed in just
  // one of them fails under that source's name.
  const Source sources[] = {{"the fresh state", default_ui_state()},
                            {"an empty file", read_ui_state("{}").value()},
                            {"a new application", new_app_state(tools::make_engine(), {}).ui}};
  for (const Source& source : sources) {
    auto text = serialize_ui_state(source.state);
    ASSERT_TRUE(text) << source.name;
    const json::Value written = json::parse(*text).value();
    // The equal count together with the lookup of each key below proves that the text has no
    // further keys. Without it an extra key would go unnoticed.
    ASSERT_EQ(written.as_object()->size(), std::size(cases)) << source.name;
    for (const Case& c : cases) {
      const json::Value* value = written.find(c.key);
      ASSERT_TRUE(value) << source.name << ": " << c.key;
      // The empty value marks the scripts row, whose expected value was built above instead of
      // being parsed from the table.
      const json::Value expected = *c.value ? json::parse(c.value).value() : scripts;
      EXPECT_EQ(compact(*value), compact(expected)) << source.name << ": " << c.key;
    }
  }
}

// Sets a wide range of fields, reads the written text back and compares whole states, then checks
// the text itself, because a writer and a reader that share the same wrong key name would still
// round-trip. A new field should get a value other than its default here, or losing it would not
// show.
TEST(UiStateFile, EveryFieldRoundTrips) {
  UiState s;
  s.brightness = Brightness::MediumDark;
  s.screen_mode = ScreenMode::presentation;
  s.rulers = false;
  s.hidden_menu_items = {"File/Package…"};
  // Holds quotes, a newline, a tab and a backslash, which JSON must escape, so the text tests both
  // escaping and unescaping.
  s.scripts = {{"Quoted \"one\"", "line 1\n\tline \"2\"\\"}};
  s.hidden_panels = 2;
  s.color_settings = color::ColorSettings{"Display P3", "Coated", color::RenderingIntent::Saturation, false};
  s.proof_setup.target.value = color::ProofTarget::Cmyk{"ISO Coated v2"};
  s.proof_setup.intent = color::RenderingIntent::AbsoluteColorimetric;
  s.proof_setup.separations = std::vector<std::string>{"Cyan"};
  // 12.5, like the 1.25, 10.5 and 120.5 below, is exact in binary, so the float comes back equal
  // after passing through decimal text.
  s.story_editor_size = 12.5f;
  s.language = "ja";
  s.pdf_export.preset = "Press Quality";
  s.pdf_export.marks_crop = true;
  s.display_quality = DisplayQuality::high;
  s.ui_scale = 1.25f;
  s.shortcuts = {{"view.zoomIn", "Ctrl+="}, {"app.about", ""}};
  s.open_panel = "layers";
  s.floating = {{"links", {10.5f, 20.0f}}};
  s.docking = layout_record();
  s.docking_hidden["pages"] = place_record(true);
  s.docking_hidden["layers"] = place_record(false);
  // The second group is empty. The list as a whole still holds something, so the key is written
  // and the empty group has to survive.
  s.icon_groups = std::vector<std::vector<std::string>>{{"pages", "layers"}, {}};
  s.units = geom::Unit::kMillimeters;
  SavedWorkspace plain;
  plain.name = "Plain";
  // Copied before any layout is set, so the two workspaces differ just in name, layout and task
  // bar pin.
  SavedWorkspace docked = plain;
  docked.name = "Docked";
  docked.docking = layout_record();
  docked.task_bar_pin = UiPoint{1.0f, 2.0f};
  s.custom_workspaces = {plain, docked};
  s.ref_point = 8;
  s.snap_zone = 6.25;
  s.task_bar_pin = UiPoint{120.5f, 40.0f};
  s.pending_urls = {"https://example.com/a"};

  auto text = serialize_ui_state(s);
  ASSERT_TRUE(text) << text.error().message;
  auto back = read_ui_state(*text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, s);

  std::vector<std::string> keys = top_keys(*text);
  // All 58, since docking, dockingHidden and iconGroups each hold something here.
  EXPECT_EQ(keys.size(), 58u);
  // Gives the key that follows the named one, or an empty string if the key is missing or last;
  // both are tested before it + 1 is read.
  auto after = [&](const char* key) {
    auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() || it + 1 == keys.end() ? std::string() : *(it + 1);
  };
  // The fresh state leaves out the docking keys, so their places among the others are checked
  // here.
  EXPECT_EQ(after("floating"), "docking");
  EXPECT_EQ(after("docking"), "dockingHidden");
  EXPECT_EQ(after("dockingHidden"), "dockExpanded");
  // The pieces contain line breaks and indentation, so they also fix how deeply a value is nested.
  // "layers" comes first in dockingHidden although "pages" was set first, so the order written is
  // not the order of insertion.
  for (const char* part : {
           "\"brightness\": \"MediumDark\",",
           "\"target\": {\n      \"kind\": \"cmyk\",\n      \"profile\": \"ISO Coated v2\"\n    },",
           "\"taskBarPin\": [\n    120.5,\n    40.0\n  ],",
           // The records keep their declared orders inside the docking value.
           "\"docking\": {\n    \"root\": {\n      \"Split\": {\n        \"axis\": \"Horizontal\",\n"
           "        \"size\": {\n          \"Ratio\": 0.5\n        },\n        \"first\": {\n          \"Tabs\": {\n"
           "            \"panels\": [",
           "\"active\": 0\n",
           "\"rect\": [\n          240.0,\n          100.0,\n          480.5,\n          400.0\n        ]",
           "\"panel\": \"swatches\",\n                \"open\": true,\n                \"height\": null",
           "\"dockingHidden\": {\n    \"layers\": {\n      \"floating\": [",
           "\"placement\": {\n        \"Tab\": {\n          \"before\": null\n        }\n      },",
           "\"placement\": {\n        \"Split\": \"Left\"\n      },",
           "\"colorSettings\": {\n    \"rgb\": \"Display P3\",\n    \"cmyk\": \"Coated\",\n"
           "    \"intent\": \"saturation\",\n    \"bpc\": false\n  },",
       })
    EXPECT_NE(text->find(part), std::string::npos) << part;
  // The workspace without a layout of its own has no "docking" key.
  std::size_t plain_at = text->find("\"name\": \"Plain\"");
  std::size_t docked_at = text->find("\"name\": \"Docked\"");
  // Must come before the slice below: the positions are unsigned, so a reversed pair would give a
  // huge length. It also stops when "Plain" is not found, as npos is the largest value.
  ASSERT_LT(plain_at, docked_at);
  // The slice runs from the name of the first workspace to that of the second, so the layout of
  // "Docked", which is written after its name, is not in it.
  EXPECT_EQ(text->substr(plain_at, docked_at - plain_at).find("\"docking\""), std::string::npos);
  // The test never sets dock_expanded on a workspace, so the true written here is the type's own
  // default.
  EXPECT_NE(text->substr(docked_at).find("\"dockExpanded\": true,\n      \"openPanel\": null"), std::string::npos);
}

// Each case changes a copy of the fresh state to what the reader should give, so a key missing
// from the text is expected at its default. A bad docking or dockingHidden value is dropped and
// the other keys are still read, while a bad value such as refPoint 256, one above the largest
// byte, makes the whole read fail.
TEST(UiStateFile, ReaderCases) {
  UiState fresh = default_ui_state();
  struct Case {
    const char* name;
    const char* text;
    std::function<void(UiState&)> expect;  // applied to a fresh state; none: an error
  };
  std::vector<Case> cases = {
      {"empty object", "{}", [](UiState&) {}},
      {"no scripts", R"({"scripts": []})", [](UiState& s) { s.scripts.clear(); }},
      {"one PDF setting", R"({"pdfExport": {"preset": "X"}})", [](UiState& s) { s.pdf_export.preset = "X"; }},
      {"unknown keys", R"({"later": {"a": 1}, "Rulers": false, "rulers": false})",
       [](UiState& s) { s.rulers = false; }},
      {"a key twice, at its later value", R"({"rulers": false, "about": true, "rulers": true, "guides": false})",
       [](UiState& s) {
         // rulers is not set here: its later value, true, is the default already. If the first
         // value won, rulers would be false and the comparison would fail.
         s.about_open = true;
         s.guides = false;
       }},
      {"docking not a layout", R"({"docking": 3, "guides": false})", [](UiState& s) { s.guides = false; }},
      {"hidden panels not a map", R"({"dockingHidden": [], "about": true})", [](UiState& s) { s.about_open = true; }},
      {"screen mode as a map", R"({"screenMode": {"preview": null}})", [](UiState&) {}},
      {"array form", R"(["Dark", "slug"])",
       [](UiState& s) {
         // In the array form values are matched by position in key order, so the two strings are
         // brightness and screenMode, and the keys after them keep their defaults.
         s.brightness = Brightness::Dark;
         s.screen_mode = ScreenMode::slug;
       }},
      {"display quality", R"({"displayQuality": {"typical": null}})",
       [](UiState& s) { s.display_quality = DisplayQuality::typical; }},
      // A workspace's keys left out read as empty, not as a fresh state's.
      {"workspace by its name alone", R"({"customWorkspaces": [{"name": "W"}, ["V", true]]})",
       [](UiState& s) {
         // These three members must be named because the type's own defaults are not the empty
         // values; a plain SavedWorkspace would have dock_expanded true.
         SavedWorkspace empty{.name = "W", .task_bar = false, .dock_tab = "", .dock_expanded = false};
         SavedWorkspace second = empty;
         second.name = "V";
         // The second element of a workspace in array form is the control bar flag. The next case
         // puts 3 in the third place, also a flag, and is refused.
         second.control_bar = true;
         s.custom_workspaces = {empty, second};
       }},
      {"workspace with a bar that is no flag", R"({"customWorkspaces": [["V", true, 3]]})", nullptr},
      {"display quality capitalised", R"({"displayQuality": "High"})", nullptr},
      {"screen mode capitalised", R"({"screenMode": "Preview"})", nullptr},
      {"the short unit names", R"({"units": "q"})", [](UiState& s) { s.units = geom::Unit::kQ; }},
      {"the two-letter unit", R"({"units": "ha"})", [](UiState& s) { s.units = geom::Unit::kHa; }},
      {"a unit capitalised", R"({"units": "Q"})", nullptr},
      {"colour settings without bpc", R"({"colorSettings": {"rgb": "a", "cmyk": "b", "intent": "perceptual"}})",
       nullptr},
      {"brightness in lower case", R"({"brightness": "mediumDark"})", nullptr},
      {"byte out of range", R"({"refPoint": 256})", nullptr},
      {"not JSON", "{", nullptr},
      {"not an object", "7", nullptr},
  };
  for (const Case& c : cases) {
    auto r = read_ui_state(c.text);
    // An empty std::function marks a text that must be refused; calling it would throw, so the
    // case ends here.
    if (!c.expect) {
      EXPECT_FALSE(r) << c.name;
      continue;
    }
    ASSERT_TRUE(r) << c.name << ": " << r.error().message;
    UiState expected = fresh;
    c.expect(expected);
    EXPECT_EQ(*r, expected) << c.name;
  }
  // A key the reader does not know is accepted but not kept, so it is gone after the next write.
  auto written = serialize_ui_state(*read_ui_state(R"({"later": 1})"));
  EXPECT_EQ(written->find("later"), std::string::npos);
}

// The proof set-up needs its target and intent; its target is a kind with
// the CMYK profile beside it, as an object or as the pair [kind, profile].
TEST(UiStateFile, ProofSetupReader) {
  // Shows how far the array form may be cut short: two elements read, so the last two are
  // optional, while one element lacks the intent and is refused. An srgb target may carry a null
  // profile but not "P", and cmyk must have one. A name may also be given as a one-key object, but
  // its value has to be null, so {"saturation": 1} fails.
  const struct {
    const char* proof_setup;
    const char* error;  // empty: reads
  } cases[] = {
      {R"([["workingCmyk", null], "perceptual"])", ""},
      {R"([["cmyk", "ISO Coated v2"], "perceptual", true, ["Cyan"]])", ""},
      {R"({"target": {"kind": "srgb"}, "intent": "perceptual"})", ""},
      {R"({"target": {"kind": "srgb", "profile": null}, "intent": "perceptual"})", ""},
      {R"({"target": {"kind": "srgb"}})", "missing field `intent`"},
      {R"({"intent": "perceptual"})", "missing field `target`"},
      {R"([["workingCmyk", null]])", "invalid length 1, expected struct ProofSetup with 4 elements"},
      {R"([["srgb"], "perceptual"])", "invalid length 1, expected adjacently tagged enum ProofTarget"},
      {R"([["srgb", "x"], "perceptual"])", "invalid type: string \"x\", expected unit variant ProofTarget::Srgb"},
      {R"({"target": {"kind": "cmyk"}, "intent": "perceptual"})", "missing field `profile`"},
      {R"({"target": ["cmyk", "P", 1], "intent": "perceptual"})", "invalid length 3, expected fewer elements in array"},
      {R"({"target": 5, "intent": "perceptual"})", "invalid type: integer `5`, expected adjacently tagged enum ProofTarget"},
      {R"({"target": {"kind": {"srgb": null}}, "intent": {"saturation": null}})", ""},
      {R"({"target": {"kind": "srgb", "profile": "P"}, "intent": "perceptual"})", "expected unit variant ProofTarget::Srgb"},
      {R"({"target": {"kind": "srgb"}, "intent": {"saturation": 1}})", "expected unit"},
      {R"({"target": {"kind": "srgb"}, "intent": null})", "invalid type: null, expected string or map"},
      {R"({"target": {"kind": "srgb"}, "intent": {"perceptual": 0}})", "invalid type: integer `0`, expected unit"},
      {R"({"target": {"kind": "srgb"}, "intent": {"saturation": null, "perceptual": null}})", "map with a single key"},
  };
  for (const auto& c : cases) {
    // Wraps the case in a whole state, so the error is the one a caller of read_ui_state gets.
    auto r = read_ui_state(std::string(R"({"proofSetup": )") + c.proof_setup + "}");
    if (!*c.error) {
      EXPECT_TRUE(r) << c.proof_setup << ": " << r.error().message;
      continue;
    }
    ASSERT_FALSE(r) << c.proof_setup;
    // Looks for the expected words anywhere in the message, so several cases give just the telling
    // part of it.
    EXPECT_NE(r.error().message.find(c.error), std::string::npos) << c.proof_setup << ": " << r.error().message;
  }
  // The four elements are target, intent, simulatePaper and separations, in that order.
  auto cmyk = read_ui_state(R"({"proofSetup": [["cmyk", "ISO Coated v2"], "perceptual", true, ["Cyan"]]})");
  ASSERT_TRUE(cmyk);
  // The cast turns the Cmyk value into the field's own type, so that both sides of the comparison
  // have the same type.
  EXPECT_EQ(cmyk->proof_setup.target.value, (decltype(cmyk->proof_setup.target.value)(color::ProofTarget::Cmyk{"ISO Coated v2"})));
  EXPECT_TRUE(cmyk->proof_setup.simulatePaper);
  // Written back as an object with the profile beside the kind.
  auto text = serialize_ui_state(*cmyk);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("kind": "cmyk",)"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("profile": "ISO Coated v2")"), std::string::npos) << *text;
}

// The colour settings are four values, all needed, in an object or an array.
TEST(UiStateFile, ColorSettingsReader) {
  // Too few and too many elements give different messages: 3 values name the struct and its 4
  // elements, 5 values say that fewer were expected. Unlike the proof set-up, no trailing value
  // may be left out; the object form names the missing key instead.
  const struct {
    const char* settings;
    const char* error;  // empty: reads
  } cases[] = {
      {R"(["sRGB", "Coated", "perceptual", true])", ""},
      {R"({"rgb": "sRGB", "cmyk": "Coated", "intent": "perceptual", "bpc": true})", ""},
      {R"(["sRGB", "Coated", "perceptual"])", "invalid length 3, expected struct ColorSettings with 4 elements"},
      {R"(["sRGB", "Coated", "perceptual", true, 1])", "invalid length 5, expected fewer elements in array"},
      {R"({"rgb": "sRGB", "cmyk": "Coated", "intent": "perceptual"})", "missing field `bpc`"},
      {R"(true)", "invalid type: boolean `true`, expected struct ColorSettings"},
  };
  for (const auto& c : cases) {
    auto r = read_ui_state(std::string(R"({"colorSettings": )") + c.settings + "}");
    if (!*c.error) {
      EXPECT_TRUE(r) << c.settings << ": " << r.error().message;
      continue;
    }
    ASSERT_FALSE(r) << c.settings;
    EXPECT_NE(r.error().message.find(c.error), std::string::npos) << c.settings << ": " << r.error().message;
  }
}

// A name or a one-key object whose value is null; other kinds of value are
// refused as such.
TEST(UiStateFile, DisplayQualityReader) {
  // Reads the value directly and not through a whole state, so the message can be compared in full
  // below.
  const auto quality = [](std::string_view text) { return json::read_from_value<DisplayQuality>(*json::parse(text)); };
  EXPECT_EQ(quality(R"("typical")").value(), DisplayQuality::typical);
  EXPECT_EQ(quality(R"({"typical": null})").value(), DisplayQuality::typical);
  // Names are case-sensitive, so "Fast" is unknown although "fast" is listed. An empty object is
  // refused as a map without its single key, and an array is not taken as another form of the
  // name.
  const struct {
    const char* value;
    const char* error;
  } refused[] = {
      {R"({"typical": 0})", "invalid type: integer `0`, expected unit"},
      {R"("Fast")", "unknown variant `Fast`, expected one of `fast`, `typical`, `high`"},
      {R"("")", "unknown variant ``, expected one of `fast`, `typical`, `high`"},
      {R"("best")", "unknown variant `best`, expected one of `fast`, `typical`, `high`"},
      {R"({"high": true})", "invalid type: boolean `true`, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"(2)", "invalid type: integer `2`, expected string or map"},
      {R"(true)", "invalid type: boolean `true`, expected string or map"},
      {R"(["fast"])", "invalid type: sequence, expected string or map"},
  };
  for (const auto& c : refused) {
    auto r = quality(c.value);
    ASSERT_FALSE(r) << c.value;
    EXPECT_EQ(r.error().message, c.error) << c.value;
  }
}

// Puts one unreadable layout and one unreadable hidden place into a state that is otherwise good,
// and checks that the loss stays with those entries.
TEST(UiStateFile, BrokenDockingLosesOnlyItsEntries) {
  json::Value good = docking_layout();
  // The panels are the number 3 where a list is needed, which makes the whole layout unreadable.
  json::Value broken = json::Value::object({{"root", json::Value::object({{"Tabs", json::Value::object({{"panels", 3}})}})},
                                            {"floating", json::Value::empty_array()}});
  // One good and one bad place under the same key: "pages" has to outlive "layers". The same value
  // is used for the state and for the workspace.
  json::Value hidden = json::Value::object({{"pages", hidden_place(true)}, {"layers", json::Value("left")}});
  json::Value workspace = json::Value::object({{"name", "W"}, {"docking", broken}, {"dockingHidden", hidden}});
  json::Value state = json::Value::object({{"docking", good},
                                           {"dockingHidden", hidden},
                                           {"customWorkspaces", json::Value::array({workspace})},
                                           {"units", "points"}});
  std::vector<std::string> dropped;
  // The repair changes its argument in place, so it gets a copy, and the reader below is given the
  // state with its bad entries still in it.
  json::Value repaired = state;
  docking::repair_stored_docking_entries(repaired, &dropped);
  // Only the top-level place is reported. The bad layout and bad place inside the workspace are
  // not in this list, yet the reader drops them too, as the checks on the workspace show.
  ASSERT_EQ(dropped.size(), 1u);
  // A report is the path of the entry, then the reason the reader gave.
  EXPECT_EQ(dropped[0], "dockingHidden.layers: invalid type: string \"left\", expected struct Location");

  auto text = json::to_compact(state);
  auto r = read_ui_state(*text);
  ASSERT_TRUE(r) << r.error().message;
  // A plain setting beside the broken entries is still read.
  EXPECT_EQ(r->units, geom::Unit::kPoints);
  EXPECT_EQ(r->docking, docking::layout_from_value(good).value());
  EXPECT_EQ(r->docking_hidden.size(), 1u);
  EXPECT_TRUE(r->docking_hidden.contains("pages"));
  ASSERT_EQ(r->custom_workspaces.size(), 1u);
  EXPECT_EQ(r->custom_workspaces[0].name, "W");
  // The workspace itself stays, with its name and its good hidden place, but without a layout.
  EXPECT_FALSE(r->custom_workspaces[0].docking);
  EXPECT_EQ(r->custom_workspaces[0].docking_hidden.size(), 1u);

  // Pairs a layout with the full message expected, since here the docking reader is called
  // directly and its error is not dropped.
  struct Bad {
    json::Value layout;
    const char* why;
  } bad[] = {
      {json::Value::object({{"floating", json::Value::empty_array()}, {"root", json::Value::object({{"Grid", 1}})}}),
       "unknown variant `Grid`, expected one of `Split`, `Tabs`, `Stack`"},
      {json::Value::object({{"root", nullptr}}), "missing field `floating`"},
      {json::Value::object({{"root", nullptr},
                            {"floating", json::Value::array({json::Value::object(
                                             {{"panels", json::Value::empty_array()}, {"active", 0},
                                              {"rect", json::Value::array({1, 2, 3})}})})}}),
       "invalid length 3, expected an array of length 4"},
  };
  for (const Bad& b : bad) {
    auto check = docking::layout_from_value(b.layout);
    ASSERT_FALSE(check) << b.why;
    EXPECT_EQ(check.error().message, b.why);
  }
  // The smallest layout that reads: the root may be null, but "floating" has to be there even when
  // it is empty, as the second bad case shows.
  EXPECT_TRUE(docking::layout_from_value(json::Value::object({{"root", nullptr}, {"floating", json::Value::empty_array()}})));
}

}  // namespace
}  // namespace qw::desktop
