// Dragging selected whole rows or columns to another place in the table.
#include <gtest/gtest.h>

#include <string>

#include "qw/compose/compose.hpp"
#include "qw/compose/table_compose.hpp"
#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Drags are aimed by points on the spread, found by composing the story, and not by cell indices.
// The layout is read when a drag is built, so a drag has to be built after the move that precedes
// it.
class TableDrop : public TableFixture {
 protected:
  // The spread point at the centre of a composed cell of frame 10.
  json::Value centre(std::size_t row, std::size_t column) {
    const doc::Document& d = *slot().document;
    const compose::ComposedStory composed = compose::compose_story(d, StoryId{1}, {});
    const doc::Item& frame = **doc::item_by_id(d, ItemId{10});
    for (const auto& placed : composed.frames.at(0).tables)
      for (const compose::PlacedCell& cell : placed->cells)
        if (cell.row == row && cell.column == column) {
          // The box is in the frame's own text space; the transform turns its middle into the
          // spread point the command expects.
          const Point p = doc::text_frame_text_transform(d, frame)
                              .apply({(cell.box.x0 + cell.box.x1) / 2, (cell.box.y0 + cell.box.y1) / 2});
          return json::Value::array({p.x, p.y});
        }
    // ADD_FAILURE does not stop the test: the null returned below goes into the drag as its point.
    ADD_FAILURE() << "no composed cell " << row << "," << column;
    return json::Value();
  }
  json::Value drag(std::size_t from_row, std::size_t from_col, std::size_t to_row, std::size_t to_col) {
    return json::Value::object(
        {{"frame", 10}, {"from", centre(from_row, from_col)}, {"to", centre(to_row, to_col)}});
  }
};

TEST_F(TableDrop, WholeRowsAndColumnsMoveAsABlock) {
  open();
  const std::uint64_t id = make_table(5, 4);
  for (std::size_t r = 0; r < 5; ++r) set_text(id, r, 0, std::to_string(r));
  slot().selection = {};
  // Rows 1 to 2 across columns 0 to 3, the full width of the table, which makes this a block of
  // whole rows.
  slot().selection.cells = engine::CellSelection{StoryId{1}, id, 1, 0, 2, 3};
  // Row 2 lies inside the block, so nothing moves and the answer has no `to`.
  EXPECT_EQ(ok("table.dropCells", drag(1, 0, 2, 1)), json::Value::object({{"moved", 0}}));
  // Rows 0 1 2 3 4 become 0 3 4 1 2: `to` is the block's first row after the move, 3, not the row
  // 4 it was dropped on.
  EXPECT_EQ(ok("table.dropCells", drag(1, 0, 4, 1)), json::Value::object({{"moved", 2}, {"to", 3}}));
  EXPECT_EQ(text(id, 3, 0), "1");
  EXPECT_EQ(text(id, 4, 0), "2");
  EXPECT_EQ(*slot().selection.cells, (engine::CellSelection{StoryId{1}, id, 3, 0, 4, 3}));
  // The selection followed the block to rows 3 and 4, so this drag starts inside it. Moving up
  // gives 1 2 0 3 4.
  EXPECT_EQ(ok("table.dropCells", drag(3, 2, 0, 0)), json::Value::object({{"moved", 2}, {"to", 0}}));
  EXPECT_EQ(text(id, 0, 0), "1");
  EXPECT_EQ(text(id, 1, 0), "2");

  // Whole columns 2..3 dropped onto column 0.
  set_text(id, 0, 2, "c2");
  slot().selection.cells = engine::CellSelection{StoryId{1}, id, 0, 2, 4, 3};
  EXPECT_EQ(ok("table.dropCells", drag(0, 2, 0, 0)), json::Value::object({{"moved", 2}, {"to", 0}}));
  EXPECT_EQ(text(id, 0, 0), "c2");
  EXPECT_EQ(*slot().selection.cells, (engine::CellSelection{StoryId{1}, id, 0, 0, 4, 1}));

  // A merge spanning rows anywhere refuses the block move.
  ASSERT_TRUE(doc::merge_table_cells(*doc::story_table_mut(story_mut(), id), doc::CellRange{3, 3, 4, 3}));
  // The merge covers rows 3 and 4 of column 3. Neither the selected row 1 nor the target row 0
  // touches it, and the move is refused all the same.
  slot().selection.cells = engine::CellSelection{StoryId{1}, id, 1, 0, 1, 3};
  const RefusedCase refused[] = {
      {"table.dropCells", drag(1, 0, 0, 0),
       "invalid parameters for `table.dropCells`: unmerge cells that span rows first"},
      {"table.dropCells", json::Value::object({{"frame", 10}, {"from", json::Value::object({{"x", 1}, {"y", 2}})},
                                               {"to", json::Value::array({5})}}),
       "invalid parameters for `table.dropCells`: `from` must be an array"},
      {"table.dropCells",
       json::Value::object({{"frame", -1}, {"from", json::Value::array({0, 0})}, {"to", json::Value::array({0, 0})}}),
       "invalid parameters for `table.dropCells`: `frame` required"},
      {"table.dropCells",
       json::Value::object({{"frame", "10"}, {"from", json::Value::array({0, 0})}, {"to", json::Value::array({0, 0})}}),
       "invalid parameters for `table.dropCells`: `frame` required"},
      {"table.dropCells", json::Value::object({{"from", json::Value::array({0, 0})}, {"to", json::Value::array({0, 0})}}),
       "invalid parameters for `table.dropCells`: `frame` required"},
  };
  expect_refused(refused);
  // Starting outside the selection is a text drag, run by the text commands
  // (which this engine does not have).
  auto r = run("table.dropCells", drag(0, 0, 2, 0));
  ASSERT_FALSE(r);
  // Row 1 is still selected, as refusals leave the selection alone, so a start in row 0 is outside
  // it. The error shows the drag was handed on.
  EXPECT_EQ(r.error().display(), "unknown command `text.placeCaret`");
}

}  // namespace
}  // namespace qw::commands
