#pragma once
// Tables set in stories: each in a paragraph of its own holding its anchor
// character U+E009, the paragraph's `table` naming it. Every text edit ends
// with the reconciliation that gives each table its anchor and paragraph
// again and drops the tables that lost theirs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "qw/doc/story.hpp"

namespace qw::doc {

// (byte offset of an anchor character, the table it belongs to)
using TableReattach = std::pair<std::size_t, std::uint64_t>;

// Sets the table in a paragraph of its own at the offset; returns the
// offset of its anchor character.
std::size_t insert_table_into_story(Story& story, std::size_t offset, Table table);
std::optional<std::size_t> table_anchor_offset(const Story& story, std::uint64_t table_id);
// The index of the first paragraph whose `table` is the id.
std::optional<std::size_t> table_anchor_paragraph(const Story& story, std::uint64_t table_id);
std::optional<std::uint64_t> table_id_at(const Story& story, std::size_t offset);
// The table made the story's own; rev + 1 when found.
Table* story_table_mut(Story& story, std::uint64_t table_id);
// Returns the offsets (in the text before the call, ascending) before which
// a line feed was inserted to give a table its own paragraph.
std::vector<std::size_t> reconcile_story_tables(Story& story,
                                                const std::vector<TableReattach>& reattach);

}  // namespace qw::doc
