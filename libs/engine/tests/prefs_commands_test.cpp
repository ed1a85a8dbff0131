/*
 * Runs the preference commands through the engine by id, as a caller would, and compares both the
 * answer and the state left behind. Application preferences are held on the engine itself, while
 * document preferences and the blend space are held in the settings of the open document, so those
 * tests add a document slot first. A successful document change puts a new document in the slot
 * and records an undo step; a refusal must leave the old one in place. Tests therefore keep the
 * earlier document pointer and compare it after the refused calls.
 */
#include <gtest/gtest.h>

#include "qw/doc/new_document.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/prefs_commands.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

TEST(PrefsCommands, RowsAreInTheTable) {
  const Engine core = create_engine();
  auto find_command = [&](std::string_view id) { return core.table().find(id); };
  for (std::string_view id : {"prefs.set", "document.preferences", "edit.transparencyBlendSpace", "script.run"}) {
    const CommandDescriptor* row = find_command(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_NE(row->run, nullptr);
    // The parameter description has to open with its brace group, even for a command whose
    // parameters are optional.
    EXPECT_EQ(row->params.front(), '{');
  }
  // Lookup is by exact id: another case, a trailing space or an empty id finds nothing, and
  // nothing is trimmed or folded.
  EXPECT_EQ(find_command("Prefs.set"), nullptr);
  EXPECT_EQ(find_command("prefs.set "), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
  const CommandDescriptor* prefs = find_command("prefs.set");
  // The command alters state on the engine but no document, which is why the two flags differ.
  EXPECT_TRUE(prefs->changes_state);
  EXPECT_FALSE(prefs->edits_document);
}

TEST(PrefsCommands, PrefsSetMergesAndChecksTypes) {
  Engine e = create_engine();
  // An empty patch merges nothing, so the same command also serves to read the current
  // preferences. On a new engine the answer equals the defaults.
  auto all = execute_command(e, "prefs.set", json::Value::object({}));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 23u);
  EXPECT_EQ(*all, prefs_to_value(make_default_prefs()));

  auto eight = execute_command(e, "prefs.set", json::Value::object({{"polygonSides", 8}}));
  ASSERT_TRUE(eight);
  EXPECT_EQ((*eight)["polygonSides"], json::Value(8));
  EXPECT_EQ(e.prefs.polygon_sides, 8u);
  // A second, empty call still answers 8, which shows that the value was stored and not merely
  // echoed.
  EXPECT_EQ((*execute_command(e, "prefs.set", json::Value::object({})))["polygonSides"], json::Value(8));

  // Values have no range limits; only their types are checked.
  auto zero = execute_command(e, "prefs.set", json::Value::object({{"polygonSides", 0}, {"starInset", -5.0}}));
  ASSERT_TRUE(zero);
  EXPECT_EQ(e.prefs.polygon_sides, 0u);
  // An integer given for a float comes back as given.
  EXPECT_EQ((*execute_command(e, "prefs.set", json::Value::object({{"recoveryMinutes", 2}})))["recoveryMinutes"],
            json::Value(2));
  // The stored preference is a floating-point number even though the answer kept the integer 2.
  EXPECT_EQ(e.prefs.recovery_minutes, 2.0);

  // Names are matched with their case, and "version" is not a preference. With two unknown names
  // the message gives "aaa", although "zzz" is written first.
  struct Case {
    json::Value params;
    std::string error;
  } cases[] = {
      {json::Value::object({{"version", 2}}), "unknown preference version"},
      {json::Value::object({{"zzz", 1}, {"aaa", 2}}), "unknown preference aaa"},
      {json::Value::object({{"PolygonSides", 2}}), "unknown preference PolygonSides"},
      {json::Value::object({{"polygonSides", "eight"}}),
       "`polygonSides`: invalid type: string \"eight\", expected u32"},
      {json::Value::object({{"autocorrect", 1}}), "`autocorrect`: invalid type: integer `1`, expected a boolean"},
  };
  // Taken after the successful calls above, so the comparison in the loop covers values that are
  // no longer the defaults.
  Prefs before = e.prefs;
  for (const auto& c : cases) {
    auto r = execute_command(e, "prefs.set", c.params);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().display(), "invalid parameters for `prefs.set`: " + c.error);
    EXPECT_EQ(e.prefs, before);
  }
  auto fonts = execute_command(e, "prefs.set", json::Value::object({{"recentFonts", json::Value::array({"A"})}}));
  ASSERT_TRUE(fonts);
  EXPECT_EQ(e.prefs.recent_fonts, (std::vector<std::string>{"A"}));
}

TEST(PrefsCommands, SettingsPatchRules) {
  // Merging goes one level into an object: "grid" is merged member by member, but a member of
  // "grid" is replaced as a whole. Here "a" stays 1, while "b" goes from {x: 1, y: 2} to {y: 3}
  // and loses its "x".
  json::Value current = json::Value::object({
      {"grid", json::Value::object({{"a", 1}, {"b", json::Value::object({{"x", 1}, {"y", 2}})}})},
      {"list", json::Value::array({1, 2})},
  });
  auto merged = apply_settings_patch(
      "x", current, json::Value::object({{"grid", json::Value::object({{"b", json::Value::object({{"y", 3}})}})}}),
      std::nullopt);
  ASSERT_TRUE(merged);
  EXPECT_EQ((*merged)["grid"]["a"], json::Value(1));
  EXPECT_EQ((*merged)["grid"]["b"], json::Value::object({{"y", 3}}));  // replaced whole one level down
  // Arrays are not merged by element: [1,2] patched with [9] becomes [9].
  auto list = apply_settings_patch("x", current, json::Value::object({{"list", json::Value::array({9})}}), std::nullopt);
  EXPECT_EQ((*list)["list"], json::Value::array({9}));
  // A patch that is not an object changes nothing and is no error; the current value comes back.
  EXPECT_EQ(*apply_settings_patch("x", current, json::Value(3), std::nullopt), current);
}

TEST(PrefsCommands, DocumentPreferences) {
  Engine e = create_engine();
  // Availability comes before the parameters: without an open document, even an empty read is
  // refused.
  auto refused = execute_command(e, "document.preferences", json::Value::object({}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(),
            "command `document.preferences` is not available right now: no document open");

  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  // The reference points into the engine's slot list, so it is taken after the slot is added and
  // no other slot is added while it is in use.
  DocumentSlot& slot = e.slots[0];
  // Holding the shared pointer keeps the earlier document alive, so equal addresses later really
  // mean the same document and not reused memory.
  auto doc_before = slot.document;
  auto all = execute_command(e, "document.preferences", json::Value::object({}));
  ASSERT_TRUE(all) << all.error().display();
  EXPECT_EQ(all->size(), 13u);
  // A plain read must neither swap the document nor leave an undo step.
  EXPECT_EQ(slot.document.get(), doc_before.get());
  EXPECT_TRUE(slot.undo_list.empty());

  // The new value is derived from the current one, so the patch is a real change whatever the
  // default is.
  std::uint32_t before_sub = slot.document->settings.grid.subdivisions;
  double before_h = slot.document->settings.grid.horizontal;
  auto grid = execute_command(e, "document.preferences",
                              json::Value::object({{"grid", json::Value::object({{"subdivisions", before_sub + 3}})}}));
  ASSERT_TRUE(grid) << grid.error().display();
  EXPECT_EQ(slot.document->settings.grid.subdivisions, before_sub + 3);
  // Only "subdivisions" was given; the other grid members keep their values because the patch is
  // merged into the current record.
  EXPECT_EQ(slot.document->settings.grid.horizontal, before_h);
  ASSERT_EQ(slot.undo_list.size(), 1u);
  EXPECT_EQ(slot.undo_list[0].label, "Document Preferences");

  auto doc_now = slot.document;
  // Neither name is accepted as a document preference, and the refusal comes before the slot's
  // document is replaced.
  for (std::string_view key : {"pageWidth", "intent"}) {
    auto r = execute_command(e, "document.preferences", json::Value::object({{std::string(key), 500}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(),
              "invalid parameters for `document.preferences`: unknown preference " + std::string(key));
  }
  EXPECT_EQ(slot.document.get(), doc_now.get());
}

// The grids and the advanced type settings are records, read in their
// array form too: the elements in member order, the rest left at their
// defaults; the answer holds the values as they were given.
TEST(PrefsCommands, DocumentPreferenceRecordsInArrayForm) {
  Engine e = create_engine();
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  DocumentSlot& slot = e.slots[0];
  // [40] sets only "start", leaving the increment at 12. [50, 20] fills the superscript size and
  // position, and the subscript size stays 58.3.
  auto r = execute_command(e, "document.preferences",
                           json::Value::object({{"baselineGrid", json::Value::array({40})},
                                                {"advancedType", json::Value::array({50, 20})}}));
  ASSERT_TRUE(r) << r.error().display();
  const doc::DocSettings& s = slot.document->settings;
  EXPECT_EQ(s.baseline_grid.start, 40.0);
  EXPECT_EQ(s.baseline_grid.increment, 12.0);
  EXPECT_EQ(s.advanced_type.superscript_size, 50.0);
  EXPECT_EQ(s.advanced_type.superscript_position, 20.0);
  EXPECT_EQ(s.advanced_type.subscript_size, 58.3);
  // The answer is not expanded into the full record: one element was given, and one comes back.
  EXPECT_EQ(json::to_compact((*r)["baselineGrid"]).value(), "[40]");

  auto doc_now = slot.document;
  // The record has five members, so a sixth element is too many. A range error names the position
  // in the array, [0], because the caller gave no member name.
  const std::pair<json::Value, std::string_view> refused[] = {
      {json::Value::array({40, 12, "topOfPage", json::Value::array({1, 2, 3}), 1, 5}),
       "`baselineGrid`: invalid length 6, expected fewer elements in array"},
      {json::Value::array({-5}), "`baselineGrid[0]` must be from 0 to 15552 pt, not -5"},
  };
  for (const auto& [grid, text] : refused) {
    auto bad = execute_command(e, "document.preferences", json::Value::object({{"baselineGrid", grid}}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "invalid parameters for `document.preferences`: " + std::string(text));
  }
  EXPECT_EQ(slot.document.get(), doc_now.get());
}

// The answer is the merged object: a member laid over the current record
// keeps its other members, and a number given as an integer is answered as
// given while the settings hold it as a float.
TEST(PrefsCommands, DocumentPreferencesAnswerTheMergedValues) {
  Engine e = create_engine();
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  auto r = execute_command(e, "document.preferences",
                           json::Value::object({{"keyboardIncrement", 2},
                                                {"baselineGrid", json::Value::object({{"start", 40}})}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(e.slots[0].document->settings.keyboard_increment, 2.0);
  EXPECT_EQ(json::to_compact((*r)["keyboardIncrement"]).value(), "2");
  // "start" prints as 40 because it came from the caller, whereas "increment" prints as 12.0
  // because it came from the stored float.
  EXPECT_EQ(json::to_compact((*r)["baselineGrid"]).value(),
            R"({"color":[140,205,230],"increment":12.0,"relativeTo":"topOfPage","start":40,"viewThreshold":0.75})");
  EXPECT_EQ(r->size(), 13u);
}

// The units and the baseline grid's reference are enumerations, taken in
// their map form too; a word of another case is refused either way.
TEST(PrefsCommands, DocumentPreferenceEnumerationsInMapForm) {
  Engine e = create_engine();
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  // In map form the word is the single key of an object and its value is null, as in
  // {"millimeters": null}.
  auto r = execute_command(
      e, "document.preferences",
      json::Value::object({{"horizontalUnits", json::Value::object({{"millimeters", json::Value()}})},
                           {"baselineGrid", json::Value::object({{"relativeTo", json::Value::object(
                                                                                    {{"topMargin", json::Value()}})}})}}));
  ASSERT_TRUE(r) << r.error().display();
  const doc::DocSettings& s = e.slots[0].document->settings;
  EXPECT_EQ(s.horizontal_units, geom::Unit::kMillimeters);
  EXPECT_EQ(s.baseline_grid.relative_to, doc::GridRelative::kTopMargin);

  auto doc_now = e.slots[0].document;
  // Refused in turn are a capitalised word, a value other than null, and two words at once.
  for (const json::Value& bad : {json::Value::object({{"Points", json::Value()}}),
                                 json::Value::object({{"points", 1}}),
                                 json::Value::object({{"points", json::Value()}, {"picas", json::Value()}})}) {
    auto refused = execute_command(e, "document.preferences", json::Value::object({{"verticalUnits", bad}}));
    EXPECT_FALSE(refused) << json::to_compact(bad).value_or("?");
  }
  EXPECT_EQ(e.slots[0].document.get(), doc_now.get());
}

// A wrong word, a missing member, a number and parameters that are no object all get the same
// message, which lists the accepted words.
TEST(PrefsCommands, BlendSpace) {
  Engine e = create_engine();
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  for (const json::Value& bad : {json::Value::object({{"space", "RGB"}}), json::Value::object({}),
                                 json::Value::object({{"space", 1}}), json::Value(5)}) {
    auto r = execute_command(e, "edit.transparencyBlendSpace", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `edit.transparencyBlendSpace`: `space`: cmyk or rgb");
  }
  auto rgb = execute_command(e, "edit.transparencyBlendSpace", json::Value::object({{"space", "rgb"}}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(*rgb, json::Value::object({{"space", "rgb"}}));
  EXPECT_EQ(e.slots[0].document->settings.blend_space, doc::BlendSpace::kRgb);
  // The map form is accepted here as well, but the answer is the plain word "cmyk", unlike the
  // document preferences, which answer in the form they were given.
  auto obj = execute_command(e, "edit.transparencyBlendSpace",
                             json::Value::object({{"space", json::Value::object({{"cmyk", nullptr}})}}));
  ASSERT_TRUE(obj);
  EXPECT_EQ((*obj)["space"], json::Value("cmyk"));
}

}  // namespace
}  // namespace qw::engine
