// The table commands' parameters as declared: a number at its bound is
// taken, one past it refused by name (or brought into range where the
// command always has), a key no table command reads is refused by name,
// and so is a required one left out; a refusal leaves the document, the
// selection and the generation as they were.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/engine/param_decl.hpp"
#include "table_fixture.hpp"

namespace qw::commands::testing {
namespace {

class TableDeclared : public TableFixture {};

struct Case {
  std::string_view id;
  std::string_view params;
  std::string_view error;  // a part of the refusal; empty: taken
};

TEST_F(TableDeclared, BoundsUnknownKeysAndMissingOnes) {
  const Case cases[] = {
      // Inserting: counts and sides.
      {"table.insertRow", R"({"count": 1000, "where": "above"})", ""},
      {"table.insertRow", R"({"count": 2, "side": "above"})", "unknown parameter `side` (story, table, rows, row"},
      {"table.insertColumn", R"({"count": 1, "width": 10000})", ""},
      {"table.insertRowAbove", R"({"count": 1, "where": "below"})", "unknown parameter `where`"},
      {"table.insertColumnRight", R"({"count": "2"})", "`count` must be an integer"},
      // Targets: a row of -1 names none.
      {"table.deleteRow", R"({"rows": [-1, 0]})", "`rows[0]` must be at least 0, not -1"},
      {"table.merge", R"({"rows": [0, 1], "cols": [0, 1], "colums": [0, 1]})", "unknown parameter `colums`"},
      {"table.get", R"({"table": 99})", "no table 99"},
      // Moving and sorting.
      {"table.moveRow", R"({"from": 0})", "`to` required"},
      {"table.moveColumn", R"({"from": 0, "to": 1, "copy": true})", "unknown parameter `copy`"},
      {"table.sortRows", R"({"column": 0, "descending": "yes"})", "`descending` must be true or false"},
      // Cells: a stroke's members and the swatches named.
      {"table.setCell", R"({"tint": 1, "insets": 15552, "stroke": {"weight": 15552, "edges": "outer"}})", ""},
      {"table.setCell", R"({"insets": 15553})", "`insets` must be from 0 to 15552 pt, not 15553"},
      {"table.setCell", R"({"stroke": {"wieght": 1}})", "unknown key `stroke.wieght` (weight, color, tint, type, edges)"},
      {"table.setCell", R"({"stroke": {"edges": "diagonal"}})", "`stroke.edges` must be one of all, outer, inner"},
      {"table.setColumnWidth", R"({"rows": [0, 0]})", "missing width"},
      {"table.setRowHeight", R"({"height": 20, "mode": "about"})", "unknown mode `about`"},
      // Selecting.
      {"table.select", R"({"what": "everything"})", "`what` must be one of cell, row, column, table"},
      {"table.selectRow", R"({"rows": [1, 1]})", ""},
      {"table.nextCell", R"({"wrap": true})", "unknown parameter `wrap` (none)"},
      // Styles.
      {"style.cell.create", R"({"name": "Head", "stroke": {"weight": 1, "colour": "[Black]"}})",
       "unknown key `stroke.colour` (weight, color, tint)"},
      {"style.table.create", R"({"name": "Striped", "altRows": {"first": 1, "frist": 2}})", "unknown key `altRows.frist`"},
      {"style.cell.apply", R"({"story": 1})", "missing name"},
      {"table.convertToText", R"({"separator": "comma"})", "unknown parameter `separator`"},
      {"table.distributeRows", "[]", "parameters must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    open("ab");
    const std::uint64_t id = make_table(3, 3);
    caret_in_cell(id, 0, 0);
    Unchanged before(slot());
    auto r = run(c.id, json::parse(c.params).value());
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error().display();
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << r.error().display();
    before.expect_same(slot());
  }
}

// The New Table dialog's fields: body rows and columns past their range are
// brought to its end; the description shows each range.
TEST_F(TableDeclared, InsertShowsItsRangesAndKeepsThem) {
  const engine::CommandDescriptor* row = engine_.table().find("table.insert");
  ASSERT_TRUE(row && row->declared);
  const json::Value schema = engine::declared_params_schema(*row->declared);
  const json::Value& rows = schema["properties"]["rows"];
  EXPECT_EQ(rows["minimum"], json::Value(1.0));
  EXPECT_EQ(rows["maximum"], json::Value(500.0));
  EXPECT_EQ(rows["default"], json::Value(4));
  EXPECT_EQ(schema["additionalProperties"], json::Value(false));
  open("ab");
  caret(1);
  const json::Value r = ok("table.insert", json::Value::object({{"rows", 501}, {"cols", 201}}));
  EXPECT_EQ(table(*r["table"].get_u64()).rows.size(), 500u);
  EXPECT_EQ(table(*r["table"].get_u64()).columns.size(), 200u);
}

}  // namespace
}  // namespace qw::commands::testing
