/*
 * Merges items from a source document into the active one. The work is done on a cloned snapshot:
 * missing swatches and styles go in by name, then the items are duplicated, and the result is
 * committed together with the new selection. Since only the commit touches the slot, a failed
 * duplication leaves the active document as it was.
 */
#include "copy_in.hpp"

#include <algorithm>

#include "qw/engine/item_copies.hpp"

namespace qw::commands {
namespace {

template <class Named>
void add_missing_by_name(std::vector<Named>& into, const std::vector<Named>& from) {
  for (const Named& n : from) {
    // `into` is searched as it grows, so a name that occurs twice in `from` is added once, from
    // its first entry.
    bool has = std::any_of(into.begin(), into.end(), [&](const Named& o) { return o.name == n.name; });
    if (!has) into.push_back(n);
  }
}

}  // namespace

Result<std::vector<ItemId>, engine::CommandError> apply_file_place(engine::Engine& engine,
                                                                   const doc::Document& source,
                                                                   const std::vector<ItemId>& ids,
                                                                   doc::SpreadRef spread, double dx, double dy) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  add_missing_by_name(edited.swatches, source.swatches);
  doc::Styles& styles = edited.styles.mut();
  add_missing_by_name(styles.paragraph, source.styles->paragraph);
  add_missing_by_name(styles.character, source.styles->character);
  auto placed = engine::duplicate_items(edited, source, ids, spread, dx, dy);
  if (!placed) return fail(engine::command_error_from_doc_error(placed.error()));
  engine::SelectionState selection;
  for (ItemId id : *placed) selection.items.push_back(id.value);
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return std::move(*placed);
}

}  // namespace qw::commands
