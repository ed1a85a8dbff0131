#pragma once
// Tables set in stories: rows, columns and cells (each cell holding a story
// of its own), the table-wide options, and the stroke and fill records that
// tables and the table and cell styles share.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/item.hpp"
#include "qw/doc/paint.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

enum class RowHeightMode : std::uint8_t { kAtLeast, kExactly };
QW_DOC_ENUM_NAMES(RowHeightMode, "atLeast", "exactly");

enum class RowKind : std::uint8_t { kHeader, kBody, kFooter };
QW_DOC_ENUM_NAMES(RowKind, "header", "body", "footer");

// Per-edge values are in the order top, left, bottom, right.
template <class T>
using PerEdge = std::array<T, 4>;

struct CellStroke {
  static constexpr std::string_view kRecordName = "struct CellStroke";
  double weight = 1;
  std::string color = "[Black]";
  float tint = 1;
  StrokeType kind;  // solid
  bool operator==(const CellStroke&) const = default;
};

// The most rows or columns one step of an alternating pattern (or the
// rows it skips at either end) may count, as the table options offer it.
inline constexpr std::uint32_t kMaxAlternatingCount = 999;

// Alternating fills of rows or columns.
struct AltFills {
  static constexpr std::string_view kRecordName = "struct AltFills";
  std::uint32_t first = 1;
  std::string first_color = "[Black]";
  float first_tint = 0.2f;
  std::uint32_t next = 1;
  std::string next_color = "[None]";
  float next_tint = 1;
  std::uint32_t skip_first = 0;
  std::uint32_t skip_last = 0;
  bool operator==(const AltFills&) const = default;
};

// Alternating strokes between rows or columns.
struct AltStrokes {
  static constexpr std::string_view kRecordName = "struct AltStrokes";
  std::uint32_t first = 0;
  std::uint32_t next = 0;
  CellStroke first_stroke;
  CellStroke next_stroke = CellStroke{.weight = 0.25};
  std::uint32_t skip_first = 0;
  std::uint32_t skip_last = 0;
  bool operator==(const AltStrokes&) const = default;
};

struct TableOptions {
  static constexpr std::string_view kRecordName = "struct TableOptions";
  TextDirection direction = TextDirection::kLeftToRight;
  CellStroke border;
  PerEdge<std::optional<CellStroke>> borders;  // replaces `border` on a side
  double space_before = 4;
  double space_after = -4;
  bool repeat_header = true;
  bool repeat_footer = true;
  std::optional<AltFills> alt_rows;
  std::optional<AltFills> alt_cols;
  std::optional<AltStrokes> row_strokes;
  std::optional<AltStrokes> column_strokes;
  bool operator==(const TableOptions&) const = default;
};

struct Row {
  static constexpr std::string_view kRecordName = "struct Row";
  double height = 3;
  RowHeightMode mode = RowHeightMode::kAtLeast;
  RowKind kind = RowKind::kBody;
  bool operator==(const Row&) const = default;
};

struct Column {
  static constexpr std::string_view kRecordName = "struct Column";
  double width = 0;
  bool operator==(const Column&) const = default;
};

struct Cell {
  static constexpr std::string_view kRecordName = "struct Cell";
  std::uint32_t row_span = 1;
  std::uint32_t col_span = 1;
  Story text;  // id 0
  std::string fill = "[None]";
  float fill_tint = 1;
  Insets insets{4, 4, 4, 4};
  VerticalJustification vj = VerticalJustification::kTop;
  double rotation = 0;  // degrees
  PerEdge<CellStroke> strokes;
  PerEdge<bool> border_overrides{};
  PerEdge<bool> stroke_defined{};
  PerEdge<std::int32_t> stroke_priorities{};
  std::string style;  // cell style; empty for none
  std::optional<Graphic> graphic;  // the placed image of a graphic cell
  bool operator==(const Cell&) const = default;
};

struct Table {
  static constexpr std::string_view kRecordName = "struct Table";
  std::uint64_t id = 0;
  std::vector<Row> rows;
  std::vector<Column> columns;
  std::vector<Cell> cells;  // row by row: cell (r, c) at r × columns + c
  TableOptions options;
  std::string style;  // table style; empty for "[Basic Table]"
  bool operator==(const Table&) const = default;
};

// ---- overrides that table and cell styles set ----

struct CellStrokeAttrs {
  static constexpr std::string_view kRecordName = "struct CellStrokeAttrs";
  std::optional<double> weight;
  std::optional<std::string> color;
  std::optional<float> tint;
  std::optional<StrokeType> kind;
  bool operator==(const CellStrokeAttrs&) const = default;
};

struct AltFillsAttrs {
  static constexpr std::string_view kRecordName = "struct AltFillsAttrs";
  std::optional<std::uint32_t> first;
  std::optional<std::string> first_color;
  std::optional<float> first_tint;
  std::optional<std::uint32_t> next;
  std::optional<std::string> next_color;
  std::optional<float> next_tint;
  std::optional<std::uint32_t> skip_first;
  std::optional<std::uint32_t> skip_last;
  bool operator==(const AltFillsAttrs&) const = default;
};

struct AltStrokesAttrs {
  static constexpr std::string_view kRecordName = "struct AltStrokesAttrs";
  std::optional<std::uint32_t> first;
  std::optional<std::uint32_t> next;
  CellStrokeAttrs first_stroke;
  CellStrokeAttrs next_stroke;
  std::optional<std::uint32_t> skip_first;
  std::optional<std::uint32_t> skip_last;
  bool operator==(const AltStrokesAttrs&) const = default;
};

}  // namespace qw::doc
