// Cell styles through the engine's entry point: free names, the target
// cell's look, edits reaching the cells of based-on styles, application.
#include <gtest/gtest.h>

#include <string>

#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

class CellStyles : public TableFixture {
 protected:
  const doc::CellStyle* style(std::string_view name) {
    for (const doc::CellStyle& s : slot().document->styles->cell)
      if (s.name == name) return &s;
    return nullptr;
  }
};

TEST_F(CellStyles, FreeNamesAndTheTargetCellsLook) {
  open();
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1"}}));
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1 2"}}));
  EXPECT_EQ(ok("style.cell.create"), json::Value::object({{"name", "Cell Style 1 3"}}));
  EXPECT_EQ(ok("style.cell.create", json::Value::object({{"name", "Cell Style 1 2"}})),
            json::Value::object({{"name", "Cell Style 1 2 2"}}));

  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 1, 1);
  ok("table.setCell", json::Value::object({{"fill", "Blue"}, {"insets", 7}, {"vj", "center"}}));
  ok("style.cell.create", json::Value::object({{"name", "Look"}, {"fromSelection", true}, {"fill", "Red"}}));
  const doc::CellStyle& look = *style("Look");
  EXPECT_EQ(look.fill, "Red");
  EXPECT_EQ(look.insets, (doc::Insets{7, 7, 7, 7}));
  EXPECT_EQ(look.vj, doc::VerticalJustification::kCenter);
  ok("style.cell.create", json::Value::object({{"name", "Plain"}, {"fromSelection", 1},
                                               {"stroke", json::Value::object({{"weight", 2}})}}));
  EXPECT_FALSE(style("Plain")->fill);
  EXPECT_EQ(style("Plain")->stroke, (doc::CellStroke{.weight = 2}));
  const RefusedCase refused[] = {
      {"style.cell.create", json::Value::object({{"vj", "middle"}}),
       "invalid parameters for `style.cell.create`: vj: unknown variant `middle`, expected one of `top`, `center`, "
       "`bottom`, `justify`"},
      {"style.cell.create", json::Value::object({{"vj", nullptr}}),
       "invalid parameters for `style.cell.create`: vj: invalid type: null, expected string or map"},
      {"style.cell.edit", json::Value::object({{"name", "Nobody"}}),
       "invalid parameters for `style.cell.edit`: no cell style `Nobody`"},
      {"style.cell.edit", json::Value::empty_object(), "invalid parameters for `style.cell.edit`: missing name"},
      {"style.cell.apply", json::Value::object({{"name", "Nobody"}}),
       "invalid parameters for `style.cell.apply`: no cell style `Nobody`"},
  };
  expect_refused(refused);
}

TEST_F(CellStyles, EditsReachCellsOfBasedOnStyles) {
  open();
  ok("style.cell.create", json::Value::object({{"name", "Base"}, {"fill", "Red"}}));
  ok("style.cell.create", json::Value::object({{"name", "Child"}, {"basedOn", "Base"}, {"insets", 2}}));
  ok("style.cell.create", json::Value::object({{"name", "Other"}, {"fill", "Green"}}));
  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 0, 0);
  EXPECT_EQ(ok("style.cell.apply", json::Value::object({{"name", "Base"}})), json::Value::object({{"cells", 1}}));
  caret_in_cell(id, 1, 1);
  ok("style.cell.apply", json::Value::object({{"name", "Child"}}));
  caret_in_cell(id, 0, 1);
  ok("style.cell.apply", json::Value::object({{"name", "Other"}}));
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->fill, "Red");
  EXPECT_EQ(doc::table_cell(table(id), 1, 1)->style, "Child");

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

}  // namespace
}  // namespace qw::commands
