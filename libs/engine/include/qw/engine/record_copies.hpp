#pragma once
// Copies of the records that commands copy on the way to a change. A copy
// duplicates a record's own members and keeps its shared parts shared: a
// copied story shares its tables, notes, anchors, cross-references, index
// references, anchored objects and editorial notes; a copied group shares
// its children. Each of those is copied in its own turn when changed.
#include "qw/base/shared.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/story.hpp"

namespace qw::engine {

inline doc::Story clone_story(const doc::Story& story) { return story; }
// The copy "table.sortRows" and "swatch.addToSwatches" take.
inline doc::Story clone_story_twin(const doc::Story& story) { return story; }
inline doc::Item clone_item(const doc::Item& item) { return item; }
// The copy of the handlers that take items out of or into containers.
inline doc::Item clone_item_outlined(const doc::Item& item) { return item; }
inline doc::Content clone_item_content(const doc::Content& content) { return content; }
// A new shared table with one owner; the cells' stories are copied by the
// story rules.
inline Shared<doc::Table> clone_table(const Shared<doc::Table>& table) { return Shared<doc::Table>(table.get()); }
inline Shared<doc::EditorialNote> clone_editorial_note(const Shared<doc::EditorialNote>& note) {
  return Shared<doc::EditorialNote>(note.get());
}

}  // namespace qw::engine
