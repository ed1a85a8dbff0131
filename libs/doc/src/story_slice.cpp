#include "qw/doc/story_slice.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "story_ids.hpp"

namespace qw::doc {
namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

template <class T>
void share_range(const std::vector<Shared<T>>& from, std::vector<Shared<T>>& to, std::size_t i,
                 std::size_t j) {
  for (std::size_t k = i; k < j && k < from.size(); ++k) to.push_back(from[k]);
}

// The next table id of a story: largest key + 1, 1 when it has none.
std::uint64_t next_table_id(const Story& story) {
  if (story.tables.empty()) return 1;
  std::uint64_t largest = story.tables.rbegin()->first;
  if (largest < kMaxId) return largest + 1;
  std::uint64_t id = 1;
  while (story.tables.contains(id)) ++id;
  return id;
}

}  // namespace

StorySlice extract_story_slice(const Story& story, std::size_t start, std::size_t end) {
  const std::string_view text = story.text;
  const std::size_t s = normalize_offset(text, start);
  const std::size_t e = std::max(s, normalize_offset(text, end));
  StorySlice slice = new_story(0);
  slice.direction = story.direction;
  slice.text.assign(text.substr(s, e - s));

  const std::size_t g = count_line_feeds(text.substr(0, s));
  const std::size_t h = g + count_line_feeds(text.substr(s, e - s));
  if (h >= story.paras.size()) internal_fault("story paragraph formats out of step");
  slice.paras.assign(story.paras.begin() + static_cast<std::ptrdiff_t>(g),
                     story.paras.begin() + static_cast<std::ptrdiff_t>(h + 1));

  slice.chars.clear();
  std::uint64_t pos = 0;
  for (const CharRun& run : story.chars) {
    std::uint64_t a = pos, b = pos + run.len;
    pos = b;
    std::uint64_t lo = std::max<std::uint64_t>(a, s), hi = std::min<std::uint64_t>(b, e);
    if (hi > lo) slice.chars.push_back(CharRun{hi - lo, run.format});
  }
  if (slice.chars.empty()) slice.chars.push_back(CharRun{0, run_format_record_at(story, s)});

  auto share = [&](char32_t marker, const auto& from, auto& to) {
    std::size_t i = count_marker_in(text, marker, 0, s);
    std::size_t j = i + count_marker_in(text, marker, s, e);
    if (j > i) share_range(*from, to.mut(), i, j);
  };
  share(kFootnoteMarker, story.notes, slice.notes);
  share(kEndnoteMarker, story.endnotes, slice.endnotes);
  share(kEditorialNoteMarker, story.editorial, slice.editorial);
  share(kTextAnchorMarker, story.anchors, slice.anchors);
  share(kCrossRefMarker, story.xrefs, slice.xrefs);
  share(kIndexRefMarker, story.index_refs, slice.index_refs);
  share(kAnchoredObjectMarker, story.objects, slice.objects);

  if (find_marker_in(slice.text, kTableMarker, 0, slice.text.size())) {
    for (const ParaFormat& f : slice.paras) {
      if (!f.table) continue;
      auto it = story.tables.find(*f.table);
      if (it != story.tables.end()) slice.tables.mut().emplace(it->first, it->second);
    }
  }
  (void)reconcile_story_tables(slice, {});
  return slice;
}

std::size_t insert_story_slice(Story& story, std::size_t offset, const StorySlice& slice) {
  const std::size_t p = normalize_offset(story.text, offset);
  if (slice.text.empty()) return p;

  const std::size_t v = paragraph_index_at(story, p);
  std::vector<TableReattach> reattach;
  std::optional<std::pair<std::size_t, std::uint64_t>> held;
  if (v < story.paras.size() && story.paras[v].table) {
    const auto ranges = story_paragraph_ranges(story);
    const auto range = at(ranges, v);
    if (auto a = find_marker_in(story.text, kTableMarker, range.first, range.second))
      held = std::make_pair(*a, *story.paras[v].table);
  }

  // Counts of each marker kind before p, on the text before the insertion.
  auto before = [&](char32_t marker) { return count_markers_before(story, marker, p); };
  const std::size_t c_notes = before(kFootnoteMarker), c_end = before(kEndnoteMarker),
                    c_edit = before(kEditorialNoteMarker), c_anchor = before(kTextAnchorMarker),
                    c_xref = before(kCrossRefMarker), c_index = before(kIndexRefMarker),
                    c_object = before(kAnchoredObjectMarker);

  std::size_t pos = p, taken = 0;
  for (const CharRun& run : slice.chars) {
    if (run.len == 0) continue;
    if (taken + run.len > slice.text.size()) internal_fault("slice runs beyond its text");
    insert_text_with_format(story, pos, std::string_view(slice.text).substr(taken, run.len), run.format);
    pos += run.len;
    taken += run.len;
  }
  const std::size_t inserted = taken;
  if (held) reattach.emplace_back(held->first < p ? held->first : held->first + inserted, held->second);

  for (std::size_t k = 1; k < slice.paras.size() && v + k < story.paras.size(); ++k)
    story.paras.set(v + k, without_table(slice.paras.ref(k)));

  auto place_shared = [](const auto& from, auto& to, std::size_t c) {
    for (std::size_t k = 0; k < from.size(); ++k)
      if (c + k < to.size()) to.mut()[c + k] = from[k];
  };
  place_shared(slice.objects, story.objects, c_object);
  place_shared(slice.xrefs, story.xrefs, c_xref);
  place_shared(slice.index_refs, story.index_refs, c_index);
  auto place_notes = [](const auto& from, auto& to, std::size_t c, std::size_t limit) {
    for (std::size_t k = 0; k < from.size() && k < limit; ++k)
      if (c + k < to.size()) to.mut()[c + k] = Shared<Footnote>(Footnote{to[c + k]->id, from[k]->text});
  };
  const std::size_t all = std::numeric_limits<std::size_t>::max();
  place_notes(slice.notes, story.notes, c_notes, all);
  place_notes(slice.endnotes, story.endnotes, c_end,
              count_marker_in(slice.text, kEndnoteMarker, 0, slice.text.size()));
  std::size_t edit_limit = count_marker_in(slice.text, kEditorialNoteMarker, 0, slice.text.size());
  for (std::size_t k = 0; k < slice.editorial.size() && k < edit_limit; ++k)
    if (c_edit + k < story.editorial.size())
      story.editorial.mut()[c_edit + k] = Shared<EditorialNote>(EditorialNote{
          story.editorial[c_edit + k]->id, slice.editorial[k]->author, slice.editorial[k]->text});
  for (std::size_t k = 0; k < slice.anchors.size(); ++k)
    if (c_anchor + k < story.anchors.size())
      story.anchors.mut()[c_anchor + k] =
          Shared<TextAnchor>(TextAnchor{story.anchors[c_anchor + k]->id, slice.anchors[k]->name});

  if (!slice.tables.empty()) {
    std::uint64_t next = next_table_id(story);
    auto ranges = story_paragraph_ranges(slice);
    for (std::size_t i = 0; i < slice.paras.size() && i < ranges.size(); ++i) {
      const auto& table = slice.paras[i].table;
      if (!table) continue;
      auto it = slice.tables.find(*table);
      if (it == slice.tables.end()) continue;
      auto a = find_marker_in(slice.text, kTableMarker, ranges[i].first, ranges[i].second);
      if (!a) continue;
      Table copy = *it->second;
      while (story.tables.contains(next)) next = next == kMaxId ? 1 : next + 1;
      copy.id = next;
      story.tables.mut().insert_or_assign(next, Shared<Table>(std::move(copy)));
      reattach.emplace_back(p + *a, next);
      next = next == kMaxId ? 1 : next + 1;
    }
  }

  auto splits = reconcile_story_tables(story, reattach);
  bump_rev(story);
  std::size_t e = p + inserted;
  return e + static_cast<std::size_t>(
                 std::count_if(splits.begin(), splits.end(), [&](std::size_t o) { return o < e; }));
}

void append_story(Story& story, Story second) {
  if (second.text.empty()) return;
  if (story.text.empty()) {
    story.text = std::move(second.text);
    story.paras = std::move(second.paras);
    story.chars = std::move(second.chars);
    story.tables = std::move(second.tables);
    story.notes = std::move(second.notes);
    story.endnotes = std::move(second.endnotes);
    story.anchors = std::move(second.anchors);
    story.xrefs = std::move(second.xrefs);
    story.index_refs = std::move(second.index_refs);
    story.objects = std::move(second.objects);
    story.editorial = std::move(second.editorial);
    story.file_link = std::move(second.file_link);
    story.direction = second.direction;
    story.vertical = second.vertical;
    bump_rev(story);
    return;
  }

  // Tables of the second story take new ids in this one.
  std::map<std::uint64_t, std::uint64_t> renamed;
  std::uint64_t next = next_table_id(story);
  for (auto& [old_id, table] : second.tables.mut()) {
    while (story.tables.contains(next)) next = next == kMaxId ? 1 : next + 1;
    Table& own = table.mut();  // moved when held only here, copied when shared
    own.id = next;
    story.tables.mut().emplace(next, std::move(table));
    renamed[old_id] = next;
    next = next == kMaxId ? 1 : next + 1;
  }
  second.paras.edit_each([&](ParaFormat& f) {
    if (!f.table) return;
    auto it = renamed.find(*f.table);
    if (it == renamed.end()) f.table.reset();
    else f.table = it->second;
  });

  story.text.push_back('\n');
  story.text += second.text;
  if (story.chars.empty()) story.chars.push_back(CharRun{});
  story.chars.back().len += 1;
  story.chars.insert(story.chars.end(), second.chars.begin(), second.chars.end());
  story.paras.insert(story.paras.end(), second.paras.begin(), second.paras.end());

  for (const auto& note : second.notes)
    story.notes.mut().push_back(Shared<Footnote>(Footnote{new_note_id(story.notes), note->text}));
  for (const auto& note : second.endnotes)
    story.endnotes.mut().push_back(Shared<Footnote>(Footnote{new_note_id(story.endnotes), note->text}));
  for (const auto& note : second.editorial) {
    std::uint64_t id = next_record_id(story.editorial, [](const auto& n) { return n->id; });
    story.editorial.mut().push_back(Shared<EditorialNote>(EditorialNote{id, note->author, note->text}));
  }
  auto append = [](auto& to, const auto& from) {
    if (!from.empty()) to.mut().insert(to.mut().end(), from.begin(), from.end());
  };
  append(story.anchors, second.anchors);
  append(story.xrefs, second.xrefs);
  append(story.index_refs, second.index_refs);
  append(story.objects, second.objects);
  bump_rev(story);
}

}  // namespace qw::doc
