/*
 * Keeps three things in agreement: the table markers in a story's text, the table id in each
 * paragraph format, and the table records in the extras. A paragraph can name only one table, and
 * that table's marker has to lie inside it. Code that moves or adds markers finishes by calling
 * reconcile_story_tables, which pairs tables with markers again, splits paragraphs where needed
 * and erases tables that have no marker.
 */
#include "qw/doc/story_tables.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::doc {

// Gives the table a paragraph of its own and returns its marker's offset. A table in the story
// with the same id is replaced.
std::size_t insert_table_into_story(Story& story, std::size_t offset, Table table) {
  const std::size_t p = normalize_offset(story.text, offset);
  const std::size_t i = paragraph_index_at(story, p);
  const auto ranges = story_paragraph_ranges(story);
  const std::size_t s = at(ranges, i).first;
  std::string insert;
  std::size_t lead = 0;
  // Inside a paragraph a line feed goes first: in "abcd" with p = 2, the marker lands at 3,
  // between the paragraphs "ab" and "cd".
  if (s < p) {
    insert.push_back('\n');
    lead = 1;
  }
  insert += marker_text(kTableMarker);
  // At the end of the text this leaves an empty paragraph after the table; before an existing line
  // feed no second one is needed.
  if (p == story.text.size() || story.text[p] != '\n') insert.push_back('\n');
  const std::uint64_t id = table.id;
  story.extras.mut().tables.mut().insert_or_assign(id, Shared<Table>(std::move(table)));
  insert_text_at_run_format(story, p, insert);
  const std::size_t j = paragraph_index_at(story, p + lead);
  if (j >= story.paras.size()) internal_fault("story paragraph formats out of step");
  // Has to be set before reconciling, which would erase the new record if no paragraph named it.
  story.paras.edit(j).table = id;
  // The new anchor has a paragraph of its own, so no line feed is added before it.
  (void)reconcile_story_tables(story, {});
  bump_rev(story);
  return p + lead;
}

std::optional<std::size_t> table_anchor_paragraph(const Story& story, std::uint64_t table_id) {
  for (std::size_t i = 0; i < story.paras.size(); ++i)
    if (story.paras[i].table == table_id) return i;
  return std::nullopt;
}

std::optional<std::size_t> table_anchor_offset(const Story& story, std::uint64_t table_id) {
  auto para = table_anchor_paragraph(story, table_id);
  if (!para) return std::nullopt;
  auto ranges = story_paragraph_ranges(story);
  if (*para >= ranges.size()) return std::nullopt;
  // Gives no offset if the paragraph names the table but has no marker.
  return find_marker_in(story.text, kTableMarker, ranges[*para].first, ranges[*para].second);
}

// Answers for the whole paragraph around the offset, not just for the marker itself.
std::optional<std::uint64_t> table_id_at(const Story& story, std::size_t offset) {
  std::size_t i = paragraph_index_at(story, offset);
  if (i >= story.paras.size()) return std::nullopt;
  return story.paras[i].table;
}

namespace {

// The copy of a shared table made for an edit: every member copied, the
// cells' stories with them.
Shared<Table> clone_table(const Table& table) { return Shared<Table>(table); }

}  // namespace

// Null for an unknown id, tested before anything is opened for writing. A table shared with
// another holder is copied first, so edits through the pointer stay within this story.
Table* story_table_mut(Story& story, std::uint64_t table_id) {
  if (!story.extras->tables.contains(table_id)) return nullptr;
  auto it = story.extras.mut().tables.mut().find(table_id);
  bump_rev(story);
  if (it->second.is_shared()) it->second = clone_table(*it->second);
  return &it->second.mut();
}

// Returns the offsets, as they were before the call's own insertions, at which it put in a line
// feed. Callers that hold offsets must shift them by the number of splits at or before them.
std::vector<std::size_t> reconcile_story_tables(Story& story,
                                                const std::vector<TableReattach>& reattach) {
  if (story.extras->tables.empty() &&
      std::none_of(story.paras.cbegin(), story.paras.cend(), [](const ParaFormat& f) {
        return f.table.has_value();
      }))
    return {};

  const std::string_view text = story.text;
  std::map<std::size_t, std::uint64_t> assignment;
  std::set<std::uint64_t> claimed;
  const std::string anchor = marker_text(kTableMarker);

  // Explicit pairs come first and win over the links in the paragraphs. Pairs that point at no
  // marker, name an unknown table or reuse a marker or table are passed over.
  for (const auto& [offset, id] : reattach) {
    if (offset > text.size() || text.substr(offset, 3) != anchor) continue;
    if (!story.extras->tables.contains(id) || assignment.contains(offset) || claimed.contains(id)) continue;
    claimed.insert(id);
    assignment.emplace(offset, id);
  }

  auto ranges = story_paragraph_ranges(story);
  const std::size_t count = std::min(ranges.size(), story.paras.size());
  // Tables still unpaired take the first free marker in the paragraph that names them. If two
  // paragraphs name one table, the first with a free marker gets it.
  for (std::size_t i = 0; i < count; ++i) {
    const auto& table = std::as_const(story.paras)[i].table;
    if (!table || !story.extras->tables.contains(*table) || claimed.contains(*table)) continue;
    for (std::size_t at_offset :
         marker_offsets_in(text, kTableMarker, ranges[i].first, ranges[i].second)) {
      if (assignment.contains(at_offset)) continue;
      claimed.insert(*table);
      assignment.emplace(at_offset, *table);
      break;
    }
  }

  std::vector<std::size_t> splits;
  for (std::size_t i = 0; i < count; ++i) {
    auto offsets = marker_offsets_in(text, kTableMarker, ranges[i].first, ranges[i].second);
    if (offsets.size() < 2) continue;
    bool any = std::any_of(offsets.begin(), offsets.end(),
                           [&](std::size_t o) { return assignment.contains(o); });
    // In a paragraph with several markers, at least one of them paired, each marker after the
    // first starts a new paragraph.
    if (any) splits.insert(splits.end(), offsets.begin() + 1, offsets.end());
  }
  // Working from the back keeps the offsets still to be used valid.
  for (auto it = splits.rbegin(); it != splits.rend(); ++it)
    insert_text_at_run_format(story, *it, "\n");

  if (!splits.empty()) {
    // Markers are three bytes long, so three in a row at 0, 3 and 6 give splits 3 and 6. The
    // marker at 3 moves to 4 and the one at 6 to 8; one sitting exactly on a split moves too,
    // hence upper_bound.
    std::map<std::size_t, std::uint64_t> moved;
    for (const auto& [a, id] : assignment) {
      std::size_t shift = static_cast<std::size_t>(
          std::upper_bound(splits.begin(), splits.end(), a) - splits.begin());
      moved.emplace(a + shift, id);
    }
    assignment = std::move(moved);
    ranges = story_paragraph_ranges(story);
  }

  const std::size_t after = std::min(ranges.size(), story.paras.size());
  for (std::size_t i = 0; i < after; ++i) {
    // The first paired marker at or after the paragraph's start counts only if it lies before the
    // paragraph's end; otherwise the link is cleared.
    auto it = assignment.lower_bound(ranges[i].first);
    std::optional<std::uint64_t> table;
    if (it != assignment.end() && it->first < ranges[i].second) table = it->second;
    // Written only where it changes: the formats stay shared with the
    // story's earlier snapshot otherwise.
    if (story.paras[i].table != table) story.paras.edit(i).table = table;
  }
  const auto unclaimed = [&](const auto& entry) { return !claimed.contains(entry.first); };
  // Checked before erasing, so the table map is not opened for writing when each table has its
  // marker.
  if (std::ranges::any_of(story.extras->tables, unclaimed)) std::erase_if(story.extras.mut().tables.mut(), unclaimed);
  return splits;
}

}  // namespace qw::doc
