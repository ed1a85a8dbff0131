#pragma once
// The JSON form of a table of a story and of the records inside it: rows,
// columns, cells (each holding a story of its own and perhaps a placed
// graphic), the table options and the strokes and alternating fills that
// the options share with the table and cell styles.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

// A table: `id`, `rows`, `columns` and `cells` required; `style` left out
// when empty. Every grid operation indexes `cells` by slot, so reading
// refuses a table whose cell count is not rows × columns with "table {id}
// has {n} cells for {rows} rows and {columns} columns".
class TableForm {
 public:
  Status read(json::Value& v, Table& out, const json::ReadContext& ctx) const;
  void write(json::Writer& w, const Table& t) const;
  json::Value to_value(const Table& t) const;
};
const TableForm& describe_json(json::Of<Table>);
const json::Record<Row>& describe_json(json::Of<Row>);
// `width` required.
const json::Record<Column>& describe_json(json::Of<Column>);
// `text` required; `strokeDefined` and `strokePriorities` left out while
// they hold nothing, `style` when empty, `graphic` when absent.
const json::Record<Cell>& describe_json(json::Of<Cell>);
// `borders` left out while no side has a stroke of its own; the
// alternating fills and strokes when absent.
const json::Record<TableOptions>& describe_json(json::Of<TableOptions>);
json::Value table_options_to_value(const TableOptions& options);
const json::Record<CellStroke>& describe_json(json::Of<CellStroke>);
const json::Record<AltFills>& describe_json(json::Of<AltFills>);
const json::Record<AltStrokes>& describe_json(json::Of<AltStrokes>);

}  // namespace qw::doc
