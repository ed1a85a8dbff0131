/*
 * Estimates the heap bytes a story holds, going down into the stories of its notes and table
 * cells. One set of record addresses is passed through the whole recursion, so a record shared
 * between paragraphs, runs or nested stories is counted where it is met first and adds nothing
 * later.
 */
#include "qw/doc/story_memory.hpp"

#include "qw/base/memory_budget.hpp"

namespace qw::doc {
namespace {

// A shared record's own bytes and its reference counts.
constexpr std::uint64_t kRecordOverhead = 16;

template <class T>
std::uint64_t record_once(const Shared<T>& r, std::unordered_set<const void*>& seen) {
  return seen.insert(r.operator->()).second ? sizeof(T) + kRecordOverhead : 0;
}

}  // namespace

std::uint64_t story_heap_bytes(const Story& story, std::unordered_set<const void*>& seen) {
  std::uint64_t bytes = text_heap_bytes(story.text.size());
  bytes += story.paras.size() * sizeof(Shared<ParaFormat>);
  for (const Shared<ParaFormat>& p : story.paras.refs()) bytes += record_once(p, seen);
  // Three runs on one format add three CharRun sizes but a single CharFormat plus its overhead.
  bytes += story.chars.size() * sizeof(CharRun);
  for (const CharRun& run : story.chars) bytes += record_once(run.format, seen);
  for (const auto& note : story.extras->notes)
    if (seen.insert(note.operator->()).second) bytes += sizeof(Footnote) + story_heap_bytes(note->text, seen);
  for (const auto& note : story.extras->endnotes)
    if (seen.insert(note.operator->()).second) bytes += sizeof(Footnote) + story_heap_bytes(note->text, seen);
  for (const auto& [id, table] : story.extras->tables) {
    // A table already counted is skipped together with its cells.
    if (!seen.insert(table.operator->()).second) continue;
    bytes += sizeof(Table) + table->cells.size() * sizeof(Cell);
    for (const Cell& cell : table->cells) bytes += story_heap_bytes(cell.text, seen);
  }
  return bytes;
}

// Starts with an empty set, so adding up the results of two stories counts their common records
// twice.
std::uint64_t story_heap_bytes(const Story& story) {
  std::unordered_set<const void*> seen;
  return story_heap_bytes(story, seen);
}

}  // namespace qw::doc
