#pragma once
// Tables set in story text. When the composer core reaches a table's
// anchor character (U+E009) it hands the table here: the columns are fitted
// to the column width, every cell's text is composed through the composer
// core into one synthetic frame, the row heights follow, and the table is
// broken between row groups across columns and frames, repeating header
// and footer rows. Each slice becomes one ComposedLine and one PlacedTable
// in its frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/shared.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/table.hpp"

namespace qw::fonts {
class FontDatabase;
}

namespace qw::compose {

// Sides in the table model's order.
enum class CellSide : std::uint8_t { kTop, kLeft, kBottom, kRight };

struct PlacedCell {
  std::size_t row = 0, column = 0;
  Box box;                          // x0 left, y0 top, x1 right, y1 bottom
  std::optional<std::string> fill;  // swatch name; none: no fill
  float fill_tint = 1;
  Point text_origin;
  Rc<ComposedStory> text;  // cut to the lines that fit
  Rc<std::string> plain_text;
  bool overset = false;
  std::uint64_t overset_offset = 0;  // in the cell's text
  bool repeated = false;  // a header or footer row repeated in a later slice
  // A graphic cell's picture, drawn in place of the text (which it keeps),
  // its transform taking the picture to the cell's inner box, whose top
  // left corner is graphic_origin.
  std::optional<doc::Graphic> graphic;
  Point graphic_origin;
  bool operator==(const PlacedCell& o) const {
    return row == o.row && column == o.column && box == o.box && fill == o.fill && fill_tint == o.fill_tint &&
           text_origin == o.text_origin && same_record(text, o.text) && same_record(plain_text, o.plain_text) &&
           overset == o.overset && overset_offset == o.overset_offset && repeated == o.repeated &&
           graphic == o.graphic && graphic_origin == o.graphic_origin;
  }
};

struct StrokeSegment {
  doc::CellStroke stroke;
  std::int32_t priority = 0;  // 0 for a table border or a pattern stroke
  CellSide side = CellSide::kTop;
  std::optional<std::pair<std::size_t, std::size_t>> cell;  // (row, column) it came from
  bool from_pattern = false;  // the alternating row or column strokes
  Point from, to;
  bool operator==(const StrokeSegment&) const = default;
};

// One slice of a table in one column of one frame.
struct PlacedTable {
  std::uint64_t table = 0;   // the table's id
  std::uint64_t marker = 0;  // byte offset of its anchor character
  std::uint32_t column = 0;
  std::size_t line = 0;  // index of the slice's line in the frame
  double left = 0, right = 0;
  double top = 0, bottom = 0;
  std::vector<PlacedCell> cells;
  std::vector<StrokeSegment> strokes;  // by priority, ascending
  bool operator==(const PlacedTable&) const = default;
};

// The composer core's position as the table composer reads and moves it.
struct TablePosition {
  std::size_t frame = 0;   // may reach the number of slots: nothing fits
  std::size_t column = 0;
  bool has_content = false;  // a line stands in the column
  double last_baseline = 0;  // of that line
  double last_descent = 0;
  double pending_space = 0;  // space after that line not yet added
  // Where an empty column starts when not at its top (below a region of a
  // spanning paragraph).
  std::optional<double> start_y;
  bool operator==(const TablePosition&) const = default;
};

// The lowest y the composer allows in a frame's column (the room kept for
// footnotes taken off); none: the column's bottom.
using ColumnLimitFn = std::function<std::optional<double>(std::size_t frame, std::size_t column)>;

// Places the table at the position. `frames` are the composed frames, one
// per slot, with their columns filled. On success the position stands
// below the table with the table's spaceAfter pending. False when the table
// does not fit into the remaining frames: slices already emitted stay, and
// the composer treats the table as overset.
bool compose_table(const doc::Document& document, const doc::Table& table, std::uint64_t marker,
                   std::size_t paragraph, const doc::ResolvedParagraph& attrs,
                   std::span<const FrameSlot> slots, TablePosition& position,
                   std::vector<ComposedFrame>& frames, const ComposeOptions& options,
                   fonts::FontDatabase& fonts, const ColumnLimitFn& limit = {});

// A cell's text composed for the table.
struct ComposedCell {
  std::size_t row = 0, column = 0;
  std::uint32_t row_span = 1, col_span = 1;  // cut at the table's edges
  Rc<ComposedStory> text;
  double content_height = 0;
  bool operator==(const ComposedCell&) const = default;
};

// One height per row.
std::vector<double> table_row_heights(std::span<const ComposedCell> cells, const doc::Table& table);
// The rows' own heights, before their cells' texts are measured.
std::vector<double> stored_row_heights(const doc::Table& table);
// The rows `h` grown by the cells: a cell of one at-least row to its text
// and insets, then a cell spanning rows by the last at-least row of them.
// The cells must hold every cell that reaches into the rows they change.
void add_cell_heights(std::span<const ComposedCell> cells, const doc::Table& table, std::vector<double>& h);

// Appends the stroke, or extends the previous segment when it continues it.
void add_stroke_segment(std::vector<StrokeSegment>& segments, const std::optional<StrokeSegment>& segment);

struct CellHit {
  std::uint64_t table = 0;
  std::size_t row = 0, column = 0;
  std::uint64_t offset = 0;  // in the cell's text
  bool operator==(const CellHit&) const = default;
};
std::optional<CellHit> hit_test_table_cell(const ComposedStory& story, std::size_t frame, Point point,
                                           const OffsetAtPointFn& locate);

// The caret at `offset` in the text of cell (row, column) of a table; a
// header or footer cell is found where it is first placed, not where it is
// repeated.
std::optional<InnerCaret> locate_caret_in_table_cell(const ComposedStory& story, std::uint64_t table,
                                                     std::size_t row, std::size_t column, std::uint64_t offset);

// The cell text a placed cell of a table of `story` was composed from (its
// anchored objects are the ones the cell's placements index), or null when
// the story no longer holds that table or cell.
const doc::Story* placed_cell_text(const doc::Story& story, const PlacedTable& table, const PlacedCell& cell);

}  // namespace qw::compose
