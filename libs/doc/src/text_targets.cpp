/*
 * Resolves a text sub-target (a story's own text, one of its footnotes or a table cell) to the
 * Story that holds it, for reading or for editing. The editing path runs the read-only lookup
 * first, then repeats the walk through the mutable accessors. Apart from that, an asset can be
 * copied between documents, reusing an equal one where the destination has it.
 */
#include "qw/doc/text_targets.hpp"

#include <algorithm>

#include "qw/doc/asset_ops.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::doc {
namespace {

// The index of the cell, when the table has that slot.
std::optional<std::size_t> cell_index(const Table& table, const CellTextTarget& cell) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  if (cell.row >= R || cell.column >= C) return std::nullopt;
  // Cells are stored row by row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9. The list
  // may be shorter than rows times columns, hence the second bound.
  std::size_t i = cell.row * C + cell.column;
  if (i >= table.cells.size()) return std::nullopt;
  return i;
}

}  // namespace

const Story* text_target(const Document& doc, StoryId id, const TextSubTarget& sub) {
  const Story* story = story_by_id(doc, id);
  if (!story) return nullptr;
  if (std::holds_alternative<StoryTextTarget>(sub)) return story;
  if (const auto* fn = std::get_if<FootnoteTextTarget>(&sub)) {
    for (const auto& note : story->extras->notes)
      if (note->id == fn->footnote) return &note->text;
    return nullptr;
  }
  // std::get throws for any other alternative, so a new kind of target needs its own branch above
  // this line.
  const auto& cell = std::get<CellTextTarget>(sub);
  auto it = story->extras->tables.find(cell.table);
  if (it == story->extras->tables.end()) return nullptr;
  auto i = cell_index(*it->second, cell);
  return i ? &it->second->cells[*i].text : nullptr;
}

Story* text_target_mut(Document& doc, StoryId id, const TextSubTarget& sub) {
  // Look first, so that a missing target copies nothing.
  if (!text_target(doc, id, sub)) return nullptr;
  Story* story = story_by_id_mut(doc, id);
  if (!story) return nullptr;
  if (std::holds_alternative<StoryTextTarget>(sub)) return story;
  if (const auto* fn = std::get_if<FootnoteTextTarget>(&sub))
    return footnote_story_mut(*story, fn->footnote);
  const auto& cell = std::get<CellTextTarget>(sub);
  Table* table = story_table_mut(*story, cell.table);
  if (!table) return nullptr;
  auto i = cell_index(*table, cell);
  return i ? &table->cells[*i].text : nullptr;
}

std::optional<AssetId> copy_asset_between_documents(Document& dest, const Document& source,
                                                    AssetId asset) {
  auto it = source.assets.find(asset);
  if (it == source.assets.end()) return std::nullopt;
  if (auto equal = find_equal_asset(dest.assets, *it->second)) return equal;
  // Reached only when no equal asset exists, so reusing one uses up no id.
  dest.next_id += 1;
  Asset copy = *it->second;  // the bytes stay shared
  copy.id = dest.next_id;
  return intern_asset(dest.assets, std::move(copy));
}

}  // namespace qw::doc
