// The end of a drag inside a text frame showing a table: selected whole
// rows or columns dropped onto another row or column move there as a
// block; any other drag selects text from the start to the drop point.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "handlers.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands::table {
namespace {

constexpr std::string_view kName = "table.dropCells";

// The row and column are those of the composed cell that was hit. The hit test on composed boxes
// leaves `story` empty, and table_cell_at_point fills it in afterwards, so compare stories only on
// a result that came through that function.
struct CellAtPoint {
  StoryId story;
  std::uint64_t table = 0;
  std::size_t row = 0, column = 0;
};

// Only an absent, null or non-array value is refused. Inside the array, a missing or non-numeric
// element reads as 0, so [12] gives the point (12, 0), and elements after the second are ignored.
Result<Point, CommandError> read_required_point_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = member(view, key);
  if (v && !v->is_array()) engine::note_wrong_param_type(key, "an array");
  if (!v || !v->is_array()) return fail(invalid(kName, fmt::format("`{}` required", key)));
  auto coordinate = [&](std::size_t i) { return i < v->size() ? (*v)[i].get_f64().value_or(0) : 0.0; };
  return Point{coordinate(0), coordinate(1)};
}

// The table cell whose box, as the frame's share of the story is composed,
// holds the point (in the frame's text space); the story is left to the
// caller.
std::optional<CellAtPoint> table_cell_at_composed_point(const compose::ComposedStory& composed, std::uint64_t frame,
                                                        Point p) {
  for (const compose::ComposedFrame& entry : composed.frames) {
    if (entry.frame_id != frame) continue;
    for (const auto& placed : entry.tables) {
      // Left and top edges belong to the box, right and bottom edges do not, so a point on the
      // border between two adjoining cells hits just one of them: the right or lower one.
      if (!placed || !(placed->left <= p.x && p.x < placed->right && placed->top <= p.y && p.y < placed->bottom))
        continue;
      for (const compose::PlacedCell& cell : placed->cells)
        if (cell.box.x0 <= p.x && p.x < cell.box.x1 && cell.box.y0 <= p.y && p.y < cell.box.y1)
          return CellAtPoint{StoryId{}, placed->table, cell.row, cell.column};
    }
    // The frame was found but none of its cells holds the point, so the search ends without
    // looking at other frames.
    return std::nullopt;
  }
  return std::nullopt;
}

// The table cell whose composed box in the frame holds the spread point.
std::optional<CellAtPoint> table_cell_at_point(const Engine& engine, const doc::Document& doc, std::uint64_t frame,
                                               Point point) {
  const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId(frame));
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *loc);
  const doc::TextFrame* text = item ? item->content.text() : nullptr;
  if (!text) return std::nullopt;
  // This maps the frame's text space to the spread, text transform first and item's parent second.
  // The drag point arrives in spread coordinates, so the inverse is needed; a transform that
  // cannot be inverted counts as no cell.
  const Transform to_spread = doc::item_parent_transform(doc, *loc) * doc::text_frame_text_transform(doc, *item);
  const std::optional<Transform> inverse = to_spread.invert();
  if (!inverse) return std::nullopt;
  const compose::ComposedStoryRef composed = composed_story(engine, doc, text->story);
  auto cell = table_cell_at_composed_point(*composed, frame, inverse->apply(point));
  if (cell) cell->story = text->story;
  return cell;
}

// Runs the two text commands in order, since the second extends from the caret the first one
// places. If placing fails, its error is returned and nothing is extended.
CommandResult text_drag(Engine& engine, std::uint64_t frame, Point from, Point to) {
  auto placed = engine::execute_command(
      engine, "text.placeCaret", json::Value::object({{"frame", frame}, {"point", json::Value::array({from.x, from.y})}}));
  if (!placed) return placed;
  return engine::execute_command(
      engine, "text.extendTo", json::Value::object({{"frame", frame}, {"point", json::Value::array({to.x, to.y})}}));
}

// Rows (or columns) first to last of the selected block move to stand at
// `target`, and the selection follows them.
CommandResult apply_table_drop_cells(Engine& engine, const engine::CellSelection& sel, bool rows, std::size_t first,
                                     std::size_t last, std::size_t target) {
  const std::size_t n = last - first + 1;
  auto edit = begin_table_edit(engine, sel.story, sel.table, kName);
  if (!edit) return fail(invalid(kName, "no table"));
  doc::Table& t = *edit->table;
  auto move = [&](std::size_t i, std::size_t j) {
    return rows ? doc::move_table_row(t, i, j) : doc::move_table_column(t, i, j);
  };
  std::size_t new_first = target;
  // Going down, the row at `first` is moved each time, because the next one of the block slides up
  // into its place: rows 1 to 2 dropped on 4 run move(1, 4) twice and end at 3 to 4. Going up, the
  // rows not yet moved keep their indexes: rows 3 to 4 dropped on 1 run move(3, 1), then move(4,
  // 2).
  for (std::size_t k = 0; k < n; ++k) {
    Status moved = target > last ? move(first, target) : move(first + k, target + k);
    // Returning here skips finish_table_edit, so the moves already made in the working copy are
    // not committed.
    if (!moved) return fail(invalid(kName, moved.error().message));
  }
  // Downwards the last row of the block lands on the target, so with n = 2 and target 4 the block
  // starts at 3.
  if (target > last) new_first = target - n + 1;
  engine::CellSelection block = sel;
  const auto lo = static_cast<std::uint32_t>(new_first), hi = static_cast<std::uint32_t>(new_first + n - 1);
  if (rows) {
    block.r0 = lo;
    block.r1 = hi;
  } else {
    block.c0 = lo;
    block.c1 = hi;
  }
  edit->selection.cells = block;
  // Passing false keeps the cell selection set above instead of normalising it.
  return finish_table_edit(engine, *edit, json::Value::object({{"moved", n}, {"to", new_first}}), false);
}

}  // namespace

CommandResult cmd_table_drop_cells(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::uint64_t> frame = view.integer<std::uint64_t>("frame");
  if (!frame) return fail(invalid(kName, "`frame` required"));  // refused by its declaration first
  auto from = read_required_point_param(view, "from");
  if (!from) return fail(from.error());
  auto to = read_required_point_param(view, "to");
  if (!to) return fail(to.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& doc = *(*slot)->document;
  const std::optional<CellAtPoint> a = table_cell_at_point(engine, doc, *frame, *from);
  const std::optional<CellAtPoint> b = table_cell_at_point(engine, doc, *frame, *to);
  const std::optional<engine::CellSelection> sel = (*slot)->selection.cells;
  // The drop point's story needs no comparison of its own, as both points were looked up in the
  // same frame.
  if (!sel || !a || !b || a->story != sel->story || a->table != sel->table || b->table != sel->table)
    return text_drag(engine, *frame, *from, *to);
  const doc::Story* story = doc::story_by_id(doc, sel->story);
  auto it = story ? story->extras->tables.find(sel->table) : decltype(story->extras->tables.end()){};
  // The null story test must stay first, because `it` refers to no map in that case. The grid is
  // validated before cells_in_range walks it.
  if (!story || it == story->extras->tables.end() || !doc::validate_table(*it->second))
    return text_drag(engine, *frame, *from, *to);
  const doc::Table& table = *it->second;
  const doc::CellRange range{sel->r0, sel->c0, sel->r1, sel->c1};
  const auto in_selection = doc::cells_in_range(table, range);
  // A drag that begins outside the selected cells is a text drag, even when it ends inside them.
  if (std::ranges::find(in_selection, doc::SlotPos{a->row, a->column}) == in_selection.end())
    return text_drag(engine, *frame, *from, *to);
  // With three columns, c0 = 0 and c1 = 2 span whole rows. When the entire table is selected both
  // flags are true and rows win.
  const bool rows = sel->c0 == 0 && sel->c1 + 1 == table.columns.size();
  const bool columns = sel->r0 == 0 && sel->r1 + 1 == table.rows.size();
  if (!rows && !columns) return text_drag(engine, *frame, *from, *to);

  const std::size_t first = rows ? sel->r0 : sel->c0, last = rows ? sel->r1 : sel->c1;
  const std::size_t target = rows ? b->row : b->column;
  // Dropping the block onto itself succeeds without opening an edit, so document and selection
  // stay as they are.
  if (first <= target && target <= last) return json::Value::object({{"moved", 0}});
  return apply_table_drop_cells(engine, *sel, rows, first, last, target);
}

}  // namespace qw::commands::table
