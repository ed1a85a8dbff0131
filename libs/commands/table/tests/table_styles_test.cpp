// Cell styles through the engine's entry point: free names, the target
// cell's look, edits reaching the cells of based-on styles, application.
#include <gtest/gtest.h>

#include <string>

#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Runs the style commands by name and checks both the stored styles and the cells and tables that
// use them. Styles are created and edited through the fixture's ok(), then looked up by name in
// the slot's document, while refusals are matched on their message. Cells hold the resolved values
// of their style, so an edit to a style has to be carried on to the cells and tables that use it,
// directly or through a based-on style. The tests for table styles build on the same fixture,
// since a table style names cell styles for its regions and those must exist first.
class CellStyles : public TableFixture {
 protected:
  // Returns null when no style has the name. The pointer leads into the document now in the slot,
  // so look the style up again after an edit instead of keeping the old pointer.
  const doc::CellStyle* style(std::string_view name) {
    for (const doc::CellStyle& s : slot().document->styles->cell)
      if (s.name == name) return &s;
    return nullptr;
  }
};

// A taken name gets the first free number added to the end of the name that was asked for. The
// third default create finds "Cell Style 1" and "Cell Style 1 2" taken and gives "Cell Style 1 3".
TEST_F(CellStyles, FreeNamesAndTheTargetCellsLook) {
  open();
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1"}}));
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1 2"}}));
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1 3"}}));
  // The number is added to the whole name and not counted up: asking for "Cell Style 1 2" gives
  // "Cell Style 1 2 2", although "Cell Style 1 4" would be free.
  EXPECT_EQ(ok("style.cell.create", json::Value::object({{"name", "Cell Style 1 2"}})),
            json::Value::object({{"name", "Cell Style 1 2 2"}}));

  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 1, 1);
  ok("table.setCell", json::Value::object({{"fill", "[Paper]"}, {"insets", 7}, {"vj", "center"}}));
  // The look is read from the caret's cell first and explicit fields go on top, so the fill is Red
  // and not the cell's [Paper], while insets and vj come from the cell.
  ok("style.cell.create", json::Value::object({{"name", "Look"}, {"fromSelection", true}, {"fill", "Red"}}));
  const doc::CellStyle& look = *style("Look");
  EXPECT_EQ(look.fill, "Red");
  // The single number 7 given to table.setCell was spread over the four sides.
  EXPECT_EQ(look.insets, (doc::Insets{7, 7, 7, 7}));
  EXPECT_EQ(look.vj, doc::VerticalJustification::kCenter);
  ok("style.cell.create", json::Value::object({{"name", "Plain"}, {"fromSelection", false},
                                               {"stroke", json::Value::object({{"weight", 2}})}}));
  // The caret is still in the [Paper] cell, so an unset fill shows that fromSelection false really
  // keeps the cell's look out.
  EXPECT_FALSE(style("Plain")->fill);
  EXPECT_EQ(style("Plain")->stroke, (doc::CellStroke{.weight = 2}));
  // A null vj is refused as a wrong type and not read as "left out", unlike basedOn or a table
  // style's header, where null is accepted.
  const RefusedCase refused[] = {
      {"style.cell.create", json::Value::object({{"vj", "middle"}}),
       "invalid parameters for `style.cell.create`: vj: unknown variant `middle`, expected one of `top`, `center`, "
       "`bottom`, `justify`"},
      {"style.cell.create", json::Value::object({{"vj", nullptr}}),
       "invalid parameters for `style.cell.create`: vj: invalid type: unit value, expected string or map"},
      {"style.cell.edit", json::Value::object({{"name", "Nobody"}}),
       "invalid parameters for `style.cell.edit`: no cell style `Nobody`"},
      {"style.cell.edit", json::Value::empty_object(), "invalid parameters for `style.cell.edit`: missing name"},
      // Taking the selection's look is a switch: 1 is refused, where it was
      // passed over.
      {"style.cell.create", json::Value::object({{"name", "Other"}, {"fromSelection", 1}}),
       "invalid parameters for `style.cell.create`: `fromSelection` must be true or false"},
      {"style.cell.apply", json::Value::object({{"name", "Nobody"}}),
       "invalid parameters for `style.cell.apply`: no cell style `Nobody`"},
  };
  expect_refused(refused);
}

// A style's tint is brought into 0..1 and its insets and stroke weight up to
// 0, as table.setCell brings a cell's; past the largest page they are refused.
TEST_F(CellStyles, TintsInsetsAndWeightsAreBroughtIntoRange) {
  open();
  // The tints 5 and 3 come down to 1, the stroke weight -2 goes up to 0, and the single inset -4
  // becomes 0 on the four sides.
  ok("style.cell.create", json::Value::object({{"name", "Loud"},
                                               {"tint", 5},
                                               {"insets", -4},
                                               {"stroke", json::Value::object({{"weight", -2}, {"tint", 3}})}}));
  const doc::CellStyle& loud = *style("Loud");
  EXPECT_EQ(loud.fill_tint, 1.0f);
  EXPECT_EQ(loud.insets, (doc::Insets{0, 0, 0, 0}));
  EXPECT_EQ(loud.stroke, (doc::CellStroke{.weight = 0, .tint = 1}));
  // The sides are brought into range one by one: in 2, -1, 3, 4 just the second changes, to 0.
  // Editing follows the same rule as creating.
  ok("style.cell.edit", json::Value::object({{"name", "Loud"}, {"tint", -1}, {"insets", json::Value::array({2, -1, 3, 4})}}));
  EXPECT_EQ(style("Loud")->fill_tint, 0.0f);
  EXPECT_EQ(style("Loud")->insets, (doc::Insets{2, 0, 3, 4}));

  // A table style's border is held to the same limits as a cell style's stroke: weight -1 becomes
  // 0 and tint 2 becomes 1.
  ok("style.table.create", json::Value::object({{"name", "Ruled"},
                                                {"border", json::Value::object({{"weight", -1}, {"tint", 2}})}}));
  const doc::TableStyle* ruled = nullptr;
  for (const doc::TableStyle& s : slot().document->styles->table)
    if (s.name == "Ruled") ruled = &s;
  // Stops the test here if the style was not found, since the next line follows the pointer.
  ASSERT_NE(ruled, nullptr);
  EXPECT_EQ(ruled->border, (doc::CellStroke{.weight = 0, .tint = 1}));
}

TEST_F(CellStyles, EditsReachCellsOfBasedOnStyles) {
  open();
  ok("style.cell.create", json::Value::object({{"name", "Base"}, {"fill", "Red"}}));
  // Child sets insets but no fill, so the Red its cell shows further down can come from Base
  // alone. Other is unrelated and serves as the control.
  ok("style.cell.create", json::Value::object({{"name", "Child"}, {"basedOn", "Base"}, {"insets", 2}}));
  ok("style.cell.create", json::Value::object({{"name", "Other"}, {"fill", "Green"}}));
  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 0, 0);
  // The result counts the cells that were styled: one for a caret in a cell, and four at the end
  // of the test, where the caret in the anchor stands for the whole 2 × 2 table.
  EXPECT_EQ(ok("style.cell.apply", json::Value::object({{"name", "Base"}})), json::Value::object({{"cells", 1}}));
  caret_in_cell(id, 1, 1);
  ok("style.cell.apply", json::Value::object({{"name", "Child"}}));
  caret_in_cell(id, 0, 1);
  ok("style.cell.apply", json::Value::object({{"name", "Other"}}));
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->fill, "Red");
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->style, "Child");

  // One edit reaches cell 0,0, which uses Base directly, and cell 1,1, which uses it through
  // Child. The latter keeps Child's own insets of 2, and the Green cell of Other is untouched.
  ok("style.cell.edit", json::Value::object({{"name", "Base"}, {"fill", "Yellow"}}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->fill, "Yellow");
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->fill, "Yellow");
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->insets, (doc::Insets{2, 2, 2, 2}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 1)->fill, "Green");
  // Detached from its parent, the child no longer follows.
  ok("style.cell.edit", json::Value::object({{"name", "Child"}, {"basedOn", nullptr}, {"fill", "Black"}}));
  ok("style.cell.edit", json::Value::object({{"name", "Base"}, {"fill", "White"}}));
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->fill, "Black");
  // The caret in the anchor paragraph applies to every cell.
  caret(*doc::table_anchor_offset(story(), id));
  EXPECT_EQ(ok("style.cell.apply", json::Value::object({{"name", "Other"}})), json::Value::object({{"cells", 4}}));
}

// Keeps the cell style lookup of its base and adds one for table styles, which are stored in a
// separate list.
class TableStyles : public CellStyles {
 protected:
  // Null when the name is unknown; as with cell styles, the pointer belongs to the document in the
  // slot at the time of the call.
  const doc::TableStyle* table_style(std::string_view name) {
    for (const doc::TableStyle& s : slot().document->styles->table)
      if (s.name == name) return &s;
    return nullptr;
  }
};

TEST_F(TableStyles, CreateReadsRegionsBorderAndFills) {
  open();
  EXPECT_EQ(ok("style.table.create"), json::Value::object({{"name", "Table Style 1"}}));
  EXPECT_EQ(ok("style.table.create"), json::Value::object({{"name", "Table Style 1 2"}}));
  // A region's cell style that names no cell style is refused (it was kept).
  EXPECT_FALSE(run("style.table.create", json::Value::object({{"name", "Grid"}, {"header", "No Such Style"}})));
  ok("style.cell.create", json::Value::object({{"name", "Head Cells"}}));
  // The refused attempt above must have left nothing behind, otherwise "Grid" would be taken and
  // this style would get a number after its name.
  ok("style.table.create",
     json::Value::object({{"name", "Grid"}, {"header", "Head Cells"}, {"border", json::Value::object({{"weight", 0.5}})},
                          {"altRows", json::Value::object({{"firstTint", 3}})}, {"spaceBefore", -2}}));
  const doc::TableStyle& grid = *table_style("Grid");
  EXPECT_EQ(grid.header, "Head Cells");
  EXPECT_EQ(grid.border, (doc::CellStroke{.weight = 0.5}));
  // Just firstTint was given. The count of 1 and the colour [None] are filled in, and the tint 3
  // is brought down to 1.
  EXPECT_EQ(grid.alt_rows, (doc::AltFills{.first = 1, .first_color = "[None]", .first_tint = 1}));
  // A negative space is kept as given, unlike insets and stroke weights, which are raised to 0.
  EXPECT_EQ(grid.space_before, -2);
  // Null means different things for the two fields: it clears the header's cell style, but leaves
  // the alternating fills set.
  ok("style.table.edit", json::Value::object({{"name", "Grid"}, {"header", nullptr}, {"altRows", nullptr}}));
  EXPECT_FALSE(table_style("Grid")->header);
  EXPECT_TRUE(table_style("Grid")->alt_rows);
  const RefusedCase refused[] = {
      {"style.table.edit", json::Value::object({{"name", 3}}),
       "invalid parameters for `style.table.edit`: `name` must be a string"},
  };
  expect_refused(refused);
  // The name is checked before the target: a table row that is not there is never reached.
  caret_in_cell(make_table(1, 1), 0, 0);
  // Row 7 does not exist in this 1 × 1 table, so both parameters are wrong; the message about the
  // name shows which is looked at first.
  const RefusedCase unknown[] = {
      {"style.table.apply", json::Value::object({{"name", "Nobody"}, {"rows", json::Value::array({7})}}),
       "invalid parameters for `style.table.apply`: no table style `Nobody`"},
  };
  expect_refused(unknown);
}

TEST_F(TableStyles, ApplyAndEditsReachTablesOfBasedOnStyles) {
  open();
  ok("style.cell.create", json::Value::object({{"name", "Head"}, {"fill", "Red"}}));
  ok("style.cell.create", json::Value::object({{"name", "Head2"}, {"fill", "Blue"}}));
  ok("style.table.create", json::Value::object({{"name", "Base"}, {"header", "Head"}, {"spaceAfter", 9}}));
  // Child sets nothing of its own, so what the second table shows must have come from Base.
  ok("style.table.create", json::Value::object({{"name", "Child"}, {"basedOn", "Base"}}));
  const std::uint64_t first = make_table(2, 2, json::Value::object({{"headerRows", 1}}));
  const std::uint64_t second = make_table(2, 2, json::Value::object({{"headerRows", 1}}));
  // The caret is in a body row, yet the header cell 0,0 takes its fill too: a table style goes to
  // the whole table whichever cell is current.
  caret_in_cell(first, 1, 1);
  EXPECT_EQ(ok("style.table.apply", json::Value::object({{"name", "Base"}})), json::Value());
  caret_in_cell(second, 0, 0);
  ok("style.table.apply", json::Value::object({{"name", "Child"}}));
  EXPECT_EQ(table(first).style, "Base");
  EXPECT_EQ(table(second).options.space_after, 9);
  // Follows the full chain: the table uses Child, Child is based on Base, Base names Head for its
  // header, and Head fills with Red.
  EXPECT_EQ(doc::table_cell(table(second), 0, 0)->fill, "Red");
  // Swaps which cell style the header uses, without touching Head itself. The header cells of both
  // tables must be worked out again, giving Blue.
  ok("style.table.edit", json::Value::object({{"name", "Base"}, {"header", "Head2"}}));
  EXPECT_EQ(doc::table_cell(table(first), 0, 0)->fill, "Blue");
  EXPECT_EQ(doc::table_cell(table(second), 0, 0)->fill, "Blue");
}

// "[Basic Table]" is stored as no style, as a table that never had one; so
// an edit of it reaches no table that took it.
TEST_F(TableStyles, TheBasicTableIsStoredAsNoStyle) {
  open();
  ok("style.table.create", json::Value::object({{"name", "Base"}}));
  const std::uint64_t id = make_table(2, 2, json::Value::empty_object());
  caret_in_cell(id, 0, 0);
  // A real style goes on first, so that the empty name checked later is a change and not the state
  // the table began in.
  ok("style.table.apply", json::Value::object({{"name", "Base"}}));
  EXPECT_EQ(table(id).style, "Base");
  ok("style.table.apply", json::Value::object({{"name", "[Basic Table]"}}));
  EXPECT_EQ(table(id).style, "");
  ok("style.table.edit", json::Value::object({{"name", "[Basic Table]"}, {"spaceAfter", 7}}));
  // The edit itself is accepted. The table's stored style is empty, so nothing links it to [Basic
  // Table] and the new space of 7 must not arrive.
  EXPECT_NE(table(id).options.space_after, 7);
}

}  // namespace
}  // namespace qw::commands
