// Graphic cells: an image placed into a table cell, fitted to the cell's
// inner box and centred; the cell keeps its text underneath.
#include <algorithm>
#include <cmath>
#include <utility>

#include "handlers.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "qw/engine/source_param.hpp"

namespace qw::commands::table {

namespace {

// The image decoded at `size` placed into the target's first cell, fitted
// (or, with `fill`, filling) its inner box and centred; an equal asset
// already in the document is used again.
CommandResult apply_table_place_graphic(Engine& engine, const TableTarget& target, const engine::SourceFile& source,
                                        images::PixelSize size, bool fill) {
  constexpr std::string_view kName = "table.placeGraphic";
  const images::Bytes bytes(source.bytes.data(), source.bytes.size());
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  doc::Asset asset;
  asset.name = source.name;
  asset.mime = std::string(images::sniff_mime_type(bytes));
  asset.link = source.path;
  asset.pixels = std::pair{size.width, size.height};
  asset.data = doc::AssetBytes(std::vector<std::uint8_t>(source.bytes.begin(), source.bytes.end()));
  // An equal asset already in the document is used again; a new one takes
  // the next id.
  const std::optional<doc::AssetId> existing = doc::find_equal_asset(edit->doc.assets, asset);
  if (!existing) asset.id = ++edit->doc.next_id;
  const doc::AssetId asset_id = existing ? *existing : doc::intern_asset(edit->doc.assets, std::move(asset));

  doc::Table& t = *edit->table;
  const auto grid = doc::table_cell_grid(t);
  const std::size_t cols = t.columns.size();
  const auto [row, col] = grid[target.r0 * cols + target.c0];
  doc::Cell* cell = doc::table_cell(t, row, col);
  if (!cell) return fail(invalid(kName, "no cell"));
  const std::size_t rows_spanned = std::min<std::size_t>(std::max<std::uint32_t>(cell->row_span, 1), t.rows.size() - row);
  const std::size_t cols_spanned = std::min<std::size_t>(std::max<std::uint32_t>(cell->col_span, 1), cols - col);
  double width = 0, height = 0;
  for (std::size_t c = col; c < col + cols_spanned; ++c) width += t.columns[c].width;
  for (std::size_t r = row; r < row + rows_spanned; ++r) height += t.rows[r].height;
  const double inner_w = std::max(1.0, width - cell->insets.left - cell->insets.right);
  const double inner_h = std::max(1.0, height - cell->insets.top - cell->insets.bottom);
  const double sx = inner_w / size.width, sy = inner_h / size.height;
  double s = fill ? std::max(sx, sy) : std::min(sx, sy);
  if (std::isnan(sx)) s = sy;
  if (std::isnan(sy)) s = sx;
  doc::Graphic graphic;
  graphic.asset = asset_id;
  graphic.size = doc::Size{static_cast<double>(size.width), static_cast<double>(size.height)};
  graphic.xf = Transform{s, 0, 0, s, (inner_w - s * size.width) / 2, (inner_h - s * size.height) / 2};
  graphic.auto_fit = fill ? doc::Fitting::kFillProportionally : doc::Fitting::kFitProportionally;
  graphic.fit_align = 4;
  cell->graphic = graphic;
  json::Value result = json::Value::object({{"asset", asset_id}, {"col", col}, {"row", row}});
  return finish_table_edit(engine, *edit, std::move(result));
}

}  // namespace

CommandResult cmd_table_place_graphic(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.placeGraphic";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto source = engine::read_source_param(view);
  if (!source) return fail(source.error());
  const images::Bytes bytes(source->bytes.data(), source->bytes.size());
  const std::optional<images::PixelSize> size = images::measure_placed_content(bytes);
  if (!size || size->width == 0 || size->height == 0) return fail(invalid(kName, "unsupported or corrupt image"));
  const bool fill = string_member(view, "fit") == "fill";

  return apply_table_place_graphic(engine, *target, *source, *size, fill);
}

}  // namespace qw::commands::table
