/*
 * Drives the readers and writers of prefs.json and ui.json, on text alone and through files in a
 * temporary folder, and checks values, warnings and what is left on disk. Damage is handled at two
 * depths. A key or list element that does not read is dropped with a warning, and the file stays
 * in place with a .bad copy beside it. A text that is no single record yields the defaults, and
 * the file itself moves to .bad. Saving follows the same care, so a test that saves over a file
 * also depends on the text already there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "control_fixture.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"

namespace qw::desktop {
namespace {

using test::make_temp_folder;
using test::read_file;

// Gives each test a folder of its own, since the framework builds a new fixture object per test.
// Files left by one test, a .bad copy above all, therefore cannot satisfy a check in another.
class ConfigFolder : public ::testing::Test {
 protected:
  void SetUp() override { folder = make_temp_folder("qw-config"); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The stream is a temporary, closed at the end of the statement, so a load on the next line sees
  // the whole text. Opening it truncates, so a second put under the same name replaces the first.
  void put(std::string_view name, std::string_view text) { std::ofstream(folder / name) << text; }
  std::filesystem::path folder;
};

TEST_F(ConfigFolder, PrefsRoundTripInTheIndentedForm) {
  // The folder is still empty here: a file that does not exist gives the defaults silently,
  // without the warning a damaged one brings.
  auto fresh = load_prefs_file(folder);
  EXPECT_FALSE(fresh.from_file);
  EXPECT_TRUE(fresh.warnings.empty());
  EXPECT_EQ(fresh.value, engine::make_default_prefs());

  engine::Prefs p = engine::make_default_prefs();
  // One name covers three kinds of character: the quote and the tab must be escaped in the file,
  // while the two-byte UTF-8 letter must be written as it is. The `t` after \x89 is no hex digit,
  // so it ends the escape.
  p.favorite_fonts = {"Quote \" Tab \t \xc3\x89toile"};
  // A whole number in a floating field: it must be written as 5.0, not 5.
  p.star_inset = 5;
  // The folder "new" does not exist yet, so the save has to create it.
  ASSERT_TRUE(save_prefs_file(folder / "new", p));
  std::string text = read_file(folder / "new" / "prefs.json");
  EXPECT_TRUE(text.starts_with("{\n  \"showHiddenCharacters\": false,\n  \"typographersQuotes\": true,\n"
                               "  \"polygonSides\": 6,\n  \"starInset\": 5.0,\n"));
  EXPECT_NE(text.find("  \"favoriteFonts\": [\n    \"Quote \\\" Tab \\t \xc3\x89toile\"\n  ],\n"), std::string::npos);
  EXPECT_NE(text.find("  \"recentFonts\": [],\n"), std::string::npos);
  EXPECT_NE(text.find("  \"autocorrectList\": [\n    [\n      \"teh\",\n      \"the\"\n    ],\n"), std::string::npos);
  // The text ends at the closing brace, with no newline after it.
  EXPECT_TRUE(text.ends_with("  \"linkTextFiles\": false\n}"));
  auto back = load_prefs_file(folder / "new");
  EXPECT_TRUE(back.from_file);
  EXPECT_EQ(back.value, p);
}

// The reader of prefs.json's text: what reads is kept, a key that does not
// read is dropped alone, a text that is not one record is set aside.
TEST(PrefsText, KeptDroppedOrSetAside) {
  engine::Prefs d = engine::make_default_prefs();
  // Whitespace around the record is accepted, and the `version` key neither changes a value nor
  // counts as dropped.
  for (const char* good : {"{}", " {\"version\": 2}\r\n\t"}) {
    ConfigRead<engine::Prefs> r = load_prefs_json(good);
    EXPECT_FALSE(r.set_aside) << good;
    EXPECT_TRUE(r.dropped.empty()) << good;
    EXPECT_EQ(r.value, d) << good;
  }
  // Number forms are lenient in one direction only: an integer reads into the floating starInset,
  // but 6.0 does not read into the integer polygonSides, as the first dropped case shows.
  EXPECT_EQ(load_prefs_json(R"({"polygonSides": 8})").value.polygon_sides, 8u);
  EXPECT_EQ(load_prefs_json(R"({"starInset": 5})").value.star_inset, 5.0);
  // Each text puts a good starInset after the bad key, so a reader that stopped at the first error
  // would fail the last check. `why` is only the start of the expected message.
  struct Dropped {
    const char* text;
    const char* why;
  } dropped[] = {
      {R"({"polygonSides": 6.0, "starInset": 5})", "`polygonSides`: invalid type: floating point `6.0`"},
      {R"({"polygonSides": -1, "starInset": 5})", "`polygonSides`: invalid value: integer `-1`"},
      {R"({"typographersQuotes": 1, "starInset": 5})", "`typographersQuotes`: invalid type: integer `1`"},
      {R"({"autocorrectList": [["teh"]], "starInset": 5})", "`autocorrectList[0]`: invalid length 1"},
  };
  for (const Dropped& c : dropped) {
    ConfigRead<engine::Prefs> r = load_prefs_json(c.text);
    EXPECT_FALSE(r.set_aside) << c.text;
    ASSERT_EQ(r.dropped.size(), 1u) << c.text;
    EXPECT_TRUE(r.dropped[0].starts_with(c.why)) << r.dropped[0];
    EXPECT_EQ(r.value.star_inset, 5.0) << c.text;  // the rest reads
  }
  // The repeated key is refused even though both values are equal, so repetition itself is the
  // error. Every text here must give the full defaults and a reason.
  for (const char* bad : {R"({"starInset": 0.5, "starInset": 0.5})", "{} {}", "{} x", "null"}) {
    ConfigRead<engine::Prefs> r = load_prefs_json(bad);
    EXPECT_TRUE(r.set_aside) << bad;
    EXPECT_FALSE(r.why.empty()) << bad;
    EXPECT_EQ(r.value, d) << bad;
  }
}

// A key that does not read is dropped alone; the file as it was is kept.
TEST_F(ConfigFolder, BadPrefsKeysAreDroppedWithAWarning) {
  // Of the four keys two are of the wrong type, one is good and `later` is ignored, so exactly two
  // warnings are due, not three.
  const std::string original = R"({"polygonSides": 6.0, "autocorrect": true, "typographersQuotes": 1, "later": [1]})";
  put("prefs.json", original);
  auto load = load_prefs_file(folder);
  EXPECT_TRUE(load.from_file);
  engine::Prefs expected = engine::make_default_prefs();
  expected.autocorrect = true;
  EXPECT_EQ(load.value, expected);
  ASSERT_EQ(load.warnings.size(), 2u);
  EXPECT_EQ(load.warnings[0],
            "prefs.json: dropped `polygonSides`: invalid type: floating point `6.0`, expected u32; the rest loads, "
            "the file as it was is kept as prefs.json.bad");
  EXPECT_TRUE(load.warnings[1].starts_with("prefs.json: dropped `typographersQuotes`: "));
  EXPECT_EQ(read_file(folder / "prefs.json.bad"), original);
  // Loading only copies the file to .bad; prefs.json keeps its text until something saves over it.
  EXPECT_EQ(read_file(folder / "prefs.json"), original);

  // Of a list, only the elements that do not read.
  put("prefs.json", R"({"favoriteFonts": ["Inter", 7, "Noto Serif"], "autocorrectList": [["a", "b"], ["c"]]})");
  load = load_prefs_file(folder);
  EXPECT_EQ(load.value.favorite_fonts, (std::vector<std::string>{"Inter", "Noto Serif"}));
  EXPECT_EQ(load.value.autocorrect_list, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));
  // The index in a warning is the element's place in the file's list, so 7 is `favoriteFonts[1]`.
  // The warnings do not follow the file's order: favoriteFonts comes first in the text but second
  // here.
  ASSERT_EQ(load.warnings.size(), 2u);
  EXPECT_TRUE(load.warnings[0].starts_with("prefs.json: dropped `autocorrectList[1]`: invalid length 1")) << load.warnings[0];
  EXPECT_TRUE(load.warnings[1].starts_with("prefs.json: dropped `favoriteFonts[1]`: invalid type: integer `7`"))
      << load.warnings[1];
}

// Positions in the messages count from 1: the unfinished record has 17 characters and the error is
// put at column 17, and in "{} x" the x is column 4. The array of 24 values is refused for its
// length, not for being an array.
TEST_F(ConfigFolder, UnreadableFilesAreSetAside) {
  struct Case {
    const char* name;
    const char* text;
    const char* why;
  } cases[] = {
      {"not JSON", "{\"polygonSides\": ", "EOF while parsing a value at line 1 column 17"},
      {"key twice", R"({"autocorrect": true, "autocorrect": false})", "duplicate field `autocorrect`"},
      {"trailing text", "{} x", "trailing characters at line 1 column 4"},
      {"not a record", "\"prefs\"", "invalid type: string \"prefs\", expected struct Prefs"},
      {"too many values", "[false, true, 6, 0.0, true, true, true, false, false, false, false, true, false, [], [],"
                          " false, true, false, [], true, true, 0.5, false, 1]",
       "invalid length 24, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    put("prefs.json", c.text);
    // Clears the previous case's copy, so the .bad file read below can only come from this load.
    // Removing a file that is not there is no error, which the first case relies on.
    std::filesystem::remove(folder / "prefs.json.bad");
    auto load = load_prefs_file(folder);
    // from_file tells whether the values came from the file, not whether one existed.
    EXPECT_FALSE(load.from_file) << c.name;
    EXPECT_EQ(load.value, engine::make_default_prefs()) << c.name;
    ASSERT_EQ(load.warnings.size(), 1u) << c.name;
    EXPECT_NE(load.warnings[0].find(c.why), std::string::npos) << c.name << ": " << load.warnings[0];
    EXPECT_TRUE(load.warnings[0].ends_with("; it is kept as prefs.json.bad and the defaults are used")) << c.name;
    // Unlike a file with dropped keys, this one is moved rather than copied.
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json")) << c.name;
    EXPECT_EQ(read_file(folder / "prefs.json.bad"), c.text) << c.name;
  }
}

TEST_F(ConfigFolder, SavingOverADamagedFileKeepsItFirst) {
  // Nothing loads this file before the save, so the save itself must notice that the old text does
  // not read and keep it.
  put("ui.json", "{\"units\": ");
  ASSERT_TRUE(save_ui_state_file(folder, default_ui_state()));
  EXPECT_EQ(read_file(folder / "ui.json.bad"), "{\"units\": ");
  EXPECT_EQ(read_file(folder / "ui.json"), *serialize_ui_state(default_ui_state()));
  // A file that reads is simply replaced.
  UiState s;
  s.about_open = true;
  ASSERT_TRUE(save_ui_state_file(folder, s));
  // The .bad file still holds the first damaged text, which shows that the second save did not set
  // the readable file aside over it.
  EXPECT_EQ(read_file(folder / "ui.json.bad"), "{\"units\": ");
  EXPECT_TRUE(load_ui_state_file(folder).value.about_open);
}

// ui.json takes a key given twice at its later value, the saved workspaces
// and the rest with it; prefs.json sets such a file aside (above).
TEST_F(ConfigFolder, UiStateKeyGivenTwiceTakesItsLaterValue) {
  const std::string text = R"({"rulers": true, "customWorkspaces": [{"name": "Mine"}], "rulers": false})";
  put("ui.json", text);
  auto load = load_ui_state_file(folder);
  EXPECT_TRUE(load.from_file);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(load.warnings.empty()) << load.warnings.front();
  EXPECT_FALSE(load.value.rulers);
  ASSERT_EQ(load.value.custom_workspaces.size(), 1u);
  EXPECT_EQ(load.value.custom_workspaces[0].name, "Mine");
  EXPECT_FALSE(std::filesystem::exists(folder / "ui.json.bad"));
  // Saving over it replaces it without setting it aside.
  ASSERT_TRUE(save_ui_state_file(folder, load.value));
  EXPECT_FALSE(std::filesystem::exists(folder / "ui.json.bad"));
  // The save wrote the later value alone, so the reload again gives false.
  EXPECT_FALSE(load_ui_state_file(folder).value.rulers);
}

TEST_F(ConfigFolder, UiStateFileRoundTripAndBadKeys) {
  auto fresh = load_ui_state_file(folder);
  EXPECT_EQ(fresh.value, default_ui_state());
  ASSERT_TRUE(save_ui_state_file(folder, fresh.value));
  std::string text = read_file(folder / "ui.json");
  EXPECT_TRUE(text.starts_with("{\n  \"brightness\": \"MediumLight\",\n"));
  EXPECT_TRUE(text.ends_with("  \"pendingUrls\": []\n}"));

  // Holds four faults at different depths: a top-level value, a layout inside a workspace, a flag
  // inside a workspace and one entry of a map. Each must cost no more than the smallest part that
  // can be left out.
  const std::string original = R"({
  "units": "furlongs",
  "rulers": false,
  "customWorkspaces": [
    {"name": "Mine", "docking": {"root": 3, "floating": []}, "dockTab": "pages"},
    {"name": "Other", "controlBar": "yes"}
  ],
  "dockingHidden": {"pages": 1}
})";
  put("ui.json", original);
  auto load = load_ui_state_file(folder);
  EXPECT_TRUE(load.from_file);
  EXPECT_FALSE(load.value.rulers);
  // Picas is the default, which stands in for the dropped unit.
  EXPECT_EQ(load.value.units, geom::Unit::kPicas);
  // The workspace that does not read ("yes" is not a flag) is dropped
  // alone; the other keeps all but its damaged layout.
  ASSERT_EQ(load.value.custom_workspaces.size(), 1u);
  EXPECT_EQ(load.value.custom_workspaces[0].name, "Mine");
  EXPECT_EQ(load.value.custom_workspaces[0].dock_tab, "pages");
  // A damaged layout leaves the workspace with none at all, not with a partly read one.
  EXPECT_FALSE(load.value.custom_workspaces[0].docking);
  // Listed in the order the loader reports them, which is not the file's: `units` is first in the
  // text and last here. The loop compares by index, so a change in that order fails the test.
  std::vector<std::string> expected_starts = {
      "ui.json: dropped `dockingHidden.pages`: invalid type: integer `1`, expected struct Location",
      "ui.json: dropped `customWorkspaces[0].docking`: invalid type: integer `3`, expected string or map",
      "ui.json: dropped `customWorkspaces[1]`: invalid type: string \"yes\", expected a boolean",
      "ui.json: dropped `units`: unknown variant `furlongs`, expected one of ",
  };
  ASSERT_EQ(load.warnings.size(), expected_starts.size());
  for (std::size_t i = 0; i < expected_starts.size(); ++i) {
    EXPECT_TRUE(load.warnings[i].starts_with(expected_starts[i])) << load.warnings[i];
    EXPECT_TRUE(load.warnings[i].ends_with("; the rest loads, the file as it was is kept as ui.json.bad"));
  }
  EXPECT_EQ(read_file(folder / "ui.json.bad"), original);
}

TEST_F(ConfigFolder, NumberThatIsNotFiniteIsWrittenAsNull) {
  UiState s;
  // JSON has no form for NaN. The writer puts null, which the reader then drops as no number, so
  // one bad float costs a warning and its default while about_open survives.
  s.ui_scale = std::nanf("");
  s.about_open = true;
  ASSERT_TRUE(save_ui_state_file(folder, s));
  std::string text = read_file(folder / "ui.json");
  EXPECT_NE(text.find("\"uiScale\": null,"), std::string::npos);
  auto back = load_ui_state_file(folder);
  EXPECT_TRUE(back.value.about_open);
  EXPECT_EQ(back.value.ui_scale, 1.0f);
  ASSERT_EQ(back.warnings.size(), 1u);
  EXPECT_TRUE(back.warnings[0].starts_with("ui.json: dropped `uiScale`: invalid type: null, expected f32"))
      << back.warnings[0];
}


// Values of the right form that cannot be used are bad keys as well; a
// layout in its array form reads, and is kept in the form the file writes.
TEST_F(ConfigFolder, UnusableValuesAreDroppedAndDockingArraysRead) {
  // uiScale is a number but outside 0.5 to 3, and 1e39 is beyond the largest float, about 3.4e38.
  // The layout array gives the root first and the floating list second.
  put("ui.json", R"({
  "uiScale": 5,
  "storyEditorSize": 1e39,
  "displayQuality": "Fast",
  "rulers": "true",
  "guides": false,
  "docking": [{"Tabs": {"panels": ["pages", "layers"], "active": 1}}, []],
  "dockingHidden": {"info": [null, "pages", {"Tab": {"before": null}}, null, [true, 240]], "links": 3},
  "customWorkspaces": [{"name": "Mine"}, {"name": "Theirs", "docking": {"floating": 1}}]
})");
  auto load = load_ui_state_file(folder);
  EXPECT_EQ(load.value.ui_scale, 1.0f);
  EXPECT_EQ(load.value.story_editor_size, 14.0f);
  EXPECT_EQ(load.value.display_quality, DisplayQuality::high);
  // True is also the default, so the value alone cannot tell a dropped string from one taken as a
  // flag; the warning checked below does.
  EXPECT_TRUE(load.value.rulers);
  EXPECT_FALSE(load.value.guides);
  ASSERT_TRUE(load.value.docking);
  // Comparing the written form shows that the array was read by position and comes out as a record
  // with named keys.
  EXPECT_EQ(json::to_compact(docking::layout_to_value(*load.value.docking, docking::NumberForm::File)).value(),
            R"({"floating":[],"root":{"Tabs":{"active":1,"panels":["pages","layers"]}}})");
  EXPECT_TRUE(load.value.docking_hidden.contains("info"));
  EXPECT_FALSE(load.value.docking_hidden.contains("links"));
  ASSERT_EQ(load.value.custom_workspaces.size(), 2u);
  EXPECT_FALSE(load.value.custom_workspaces[1].docking);
  // Joined into one text, so the checks below ask only that each warning is present, whatever the
  // order or number.
  std::string warnings;
  for (const std::string& w : load.warnings) warnings += w + "\n";
  // The file says 5, but the message gives 5.0, because the value is reported as a floating
  // number.
  for (const char* key : {"`uiScale`: invalid value: floating point `5.0`, expected an interface scale from 0.5 to 3",
                          "`storyEditorSize`: invalid value", "`displayQuality`: unknown variant `Fast`",
                          "`rulers`: invalid type: string \"true\", expected a boolean", "`dockingHidden.links`",
                          "`customWorkspaces[1].docking`"})
    EXPECT_NE(warnings.find(key), std::string::npos) << key << " in\n" << warnings;
  // The next exit keeps both workspaces and the layout.
  ASSERT_TRUE(save_ui_state_file(folder, load.value));
  auto again = load_ui_state_file(folder);
  // The save wrote only values that read, so the second load has nothing to drop and returns an
  // equal state.
  EXPECT_TRUE(again.warnings.empty());
  EXPECT_EQ(again.value, load.value);
}

}  // namespace
}  // namespace qw::desktop
