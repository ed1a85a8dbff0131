/*
 * Checks the rows of the style command table, then the conditions under which commands are
 * available. The table test reads the descriptors without an engine. The others run commands
 * through the fixture: first with no document open, then with a document but nothing selected, and
 * last with a bare caret in the text.
 */
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

TEST(StyleTable, ThirtyRowsInOrderEachWithAHandler) {
  const std::vector<engine::CommandDescriptor> rows = style_commands();
  const std::string_view ids[] = {
      "style.compositeFont.list", "style.compositeFont.set", "style.exportTag",      "style.paragraph.apply",
      "style.character.apply",    "style.paragraph.create",  "style.paragraph.edit", "style.paragraph.delete",
      "style.character.create",   "style.character.edit",    "style.character.delete", "style.list",
      "style.object.apply",       "style.object.create",     "swatch.create",        "object.gradient",
      "style.group",              "swatch.load",             "swatch.save",          "object.color",
      "color.sample",             "swatch.addToSwatches",    "swatch.addUnnamed",    "swatch.delete",
      "ink.list",                 "ink.options",             "swatch.newColorGroup", "swatch.moveToGroup",
      "swatch.ungroupColorGroup", "swatch.renameColorGroup"};
  // Stops here on a mismatch, because the loop indexes `ids` by the number of rows.
  ASSERT_EQ(rows.size(), std::size(ids));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, ids[i]);
    EXPECT_NE(rows[i].run, nullptr) << rows[i].id;
    EXPECT_NE(rows[i].check, nullptr) << rows[i].id;
    EXPECT_TRUE(rows[i].params.starts_with("{")) << rows[i].id;
  }
  // The indexes follow the list above: 18 is `swatch.save`, 24 `ink.list` and 25 `ink.options`. A
  // row inserted before them shifts these checks.
  EXPECT_EQ(rows[24].label, rows[25].label);
  EXPECT_FALSE(rows[24].changes_state);
  EXPECT_TRUE(rows[25].edits_document);
  EXPECT_TRUE(rows[18].changes_state);  // swatch.save writes a file, not the document
  EXPECT_FALSE(rows[18].edits_document);
}

TEST_F(StyleFixture, EveryRowIsRefusedWithoutADocument) {
  for (auto builder : {style_commands, list_commands, stroke_style_commands, font_commands})
    for (const engine::CommandDescriptor& row : builder()) {
      // No parameters are given, yet `swatch.create` reports the missing document and not its
      // missing color: availability is checked first.
      auto r = run(row.id);
      ASSERT_FALSE(r.has_value()) << row.id;
      EXPECT_EQ(r.error().display(), fmt::format("command `{}` is not available right now: no document open", row.id));
    }
  // The colour settings belong to the process: available without one.
  EXPECT_TRUE(run("color.settings").has_value());
}

TEST_F(StyleFixture, ColourCommandsNeedATarget) {
  open();
  const std::string nothing = "is not available right now: nothing selected";
  for (std::string_view id : {"object.color", "object.gradient", "color.sample", "style.object.apply"}) {
    auto r = run(id, Value::object({{"color", "#000000"}}));
    ASSERT_FALSE(r.has_value()) << id;
    // Searches for the common part only, since the message also holds the command's id.
    EXPECT_NE(r.error().display().find(nothing), std::string::npos) << id;
  }
  select_text(1, 1);  // a caret, no item selected
  // A caret is target enough for `object.color`, while `object.gradient` still counts it as
  // nothing selected.
  EXPECT_TRUE(run("object.color", Value::object({{"color", "#000000"}})).has_value());
  auto gradient = run("object.gradient");
  ASSERT_FALSE(gradient.has_value());
  EXPECT_NE(gradient.error().display().find(nothing), std::string::npos);
}

}  // namespace
}  // namespace qw::commands::testing
