#include "qw/doc/text_splices.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <variant>

#include "qw/base/utf8.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/text_compare.hpp"

namespace qw::doc {
namespace {

struct StorySplice {
  std::uint64_t story = 0;
  std::size_t size_before = 0;
  TextSplice splice;
};

// More changes than this in one edit (a replacement throughout a book) are
// not kept: the stories' texts are then compared instead.
constexpr std::size_t kMostNotedSplices = std::size_t{1} << 18;

struct Notes {
  int depth = 0;
  bool overflowed = false;
  std::vector<StorySplice> splices;
};
thread_local Notes t_notes;

void drop_notes() {
  // A long edit's room is given back rather than kept for the next one.
  if (t_notes.splices.capacity() > 4096) std::vector<StorySplice>().swap(t_notes.splices);
  else t_notes.splices.clear();
  t_notes.overflowed = false;
}

// Whether byte `at` of the text continues a character begun before it.
bool inside_character(const PieceText& text, std::size_t at) {
  return at < text.size() && utf8::is_continuation(static_cast<unsigned char>(text.at(at)));
}

// The noted changes of one story when they lead from a text of
// `size_before` bytes to one of `size_after`, in order; none when they do
// not (some change went unnoted).
std::optional<std::vector<TextSplice>> noted_splices(std::uint64_t story, std::size_t size_before,
                                                     std::size_t size_after) {
  if (t_notes.overflowed) return std::nullopt;
  std::vector<TextSplice> found;
  std::size_t size = size_before;
  for (const StorySplice& noted : t_notes.splices) {
    if (noted.story != story) continue;
    if (noted.size_before != size || noted.splice.at + noted.splice.removed > size) return std::nullopt;
    size = size - noted.splice.removed + noted.splice.inserted;
    found.push_back(noted.splice);
  }
  if (size != size_after) return std::nullopt;
  return found;
}

// Bytes [from, from + length) of the text before the edit that stand at
// `to` after it, the same bytes: text dragged to another place.
struct MovedText {
  std::size_t from = 0, length = 0, to = 0;
};

// A story's changes, in order, and the text they moved when they are a
// deletion and the same bytes put in again elsewhere.
struct TextChanges {
  std::vector<TextSplice> splices;
  std::optional<MovedText> moved;
};

// Insertions that continue one another (a slice put in run by run) as one.
std::vector<TextSplice> joined_insertions(const std::vector<TextSplice>& splices) {
  std::vector<TextSplice> out;
  for (const TextSplice& s : splices) {
    if (!out.empty() && s.removed == 0 && out.back().removed == 0 && s.at == out.back().at + out.back().inserted)
      out.back().inserted += s.inserted;
    else
      out.push_back(s);
  }
  return out;
}

std::optional<MovedText> moved_text(const std::vector<TextSplice>& splices, const PieceText& before,
                                    const PieceText& after) {
  const std::vector<TextSplice> joined = joined_insertions(splices);
  if (joined.size() != 2) return std::nullopt;
  const TextSplice& cut = joined[0];
  const TextSplice& put = joined[1];
  if (cut.removed == 0 || cut.inserted != 0 || put.removed != 0 || put.inserted != cut.removed) return std::nullopt;
  if (before.substr(cut.at, cut.removed) != after.substr(put.at, put.inserted)) return std::nullopt;
  return MovedText{cut.at, cut.removed, put.at};
}

FollowedRange follow_all(FollowedRange range, const TextChanges& changes) {
  // A range within text moved elsewhere goes with it.
  if (const std::optional<MovedText>& m = changes.moved;
      m && range.start < range.end && m->from <= range.start && range.end <= m->from + m->length)
    return {m->to + (range.start - m->from), m->to + (range.end - m->from)};
  for (const TextSplice& splice : changes.splices) range = follow_splice(range, splice);
  return range;
}

// The changes of each story's text between the two documents, worked out
// once per story and only for the stories a kept range lies in.
class StoryChanges {
 public:
  StoryChanges(const Document& before, const Document& after) : before_(before), after_(after) {}

  // None when the story's text did not change or either document lacks it.
  const TextChanges* of(StoryId id) {
    auto [it, made] = known_.try_emplace(id.value);
    if (made) it->second = work_out(id);
    return it->second ? &*it->second : nullptr;
  }

 private:
  std::optional<TextChanges> work_out(StoryId id) const {
    const auto was = before_.stories.find(id);
    const auto now = after_.stories.find(id);
    if (was == before_.stories.end() || now == after_.stories.end()) return std::nullopt;
    const PieceText& old_text = was->second->text;
    const PieceText& new_text = now->second->text;
    if (was->second.same_as(now->second) || old_text.same_record(new_text)) return std::nullopt;
    if (auto noted = noted_splices(id.value, old_text.size(), new_text.size()); noted && !noted->empty()) {
      std::optional<MovedText> moved = moved_text(*noted, old_text, new_text);
      return TextChanges{std::move(*noted), moved};
    }
    std::optional<TextSplice> whole = splice_between(old_text, new_text);
    if (!whole) return std::nullopt;
    return TextChanges{{*whole}, std::nullopt};
  }

  const Document& before_;
  const Document& after_;
  std::map<std::uint64_t, std::optional<TextChanges>> known_;
};

// The record of `before`'s list with the id, by the same place first.
template <class Record>
const Record* record_before(const std::vector<Record>& before, std::size_t index, std::uint64_t id,
                            std::unordered_map<std::uint64_t, const Record*>& by_id) {
  if (index < before.size() && before[index].id == id) return &before[index];
  if (by_id.empty())
    for (const Record& record : before) by_id.try_emplace(record.id, &record);
  const auto found = by_id.find(id);
  return found == by_id.end() ? nullptr : found->second;
}

template <class Range>
void follow(Range& range, const Range* was, StoryChanges& changes) {
  // An inverted range (which only a file can hold) is left as it was read.
  if (!was || !(*was == range) || range.start > range.end) return;
  const TextChanges* text = changes.of(range.story);
  if (!text) return;
  const FollowedRange moved = follow_all({range.start, range.end}, *text);
  range.start = moved.start;
  range.end = moved.end;
}

}  // namespace

FollowedRange follow_splice(FollowedRange range, const TextSplice& splice) {
  const std::uint64_t a = splice.at;
  const std::uint64_t b = a + splice.removed;
  const std::uint64_t n = splice.inserted;
  const auto after_splice = [&](std::uint64_t x) { return x - splice.removed + n; };
  const bool empty = range.start == range.end;
  FollowedRange out;
  if (splice.removed == 0) {
    out.start = range.start >= a ? range.start + n : range.start;
    out.end = range.end > a ? range.end + n : range.end;
  } else if (!empty && a <= range.start && range.end <= b && (a != range.start || b != range.end)) {
    // The range's text went within a larger change: none of it is left.
    out = {a, a};
  } else {
    out.start = range.start <= a ? range.start : range.start >= b ? after_splice(range.start) : a;
    out.end = range.end <= a ? range.end : range.end >= b ? after_splice(range.end) : a + n;
  }
  if (empty || out.end < out.start) out.end = out.start;
  return out;
}

std::optional<TextSplice> splice_between(const PieceText& before, const PieceText& after) {
  if (before.same_record(after)) return std::nullopt;
  const std::size_t common = std::min(before.size(), after.size());
  std::size_t head = same_bytes(before, after, common, false);
  if (head == before.size() && head == after.size()) return std::nullopt;
  // Both texts hold the same bytes up to `head`, so a character that
  // starts there in one starts there in the other.
  while (head > 0 && (inside_character(before, head) || inside_character(after, head))) --head;
  std::size_t tail = same_bytes(before, after, common - head, true);
  while (tail > 0 && inside_character(before, before.size() - tail)) --tail;
  return TextSplice{head, before.size() - head - tail, after.size() - head - tail};
}

TextEditRecording::TextEditRecording() {
  if (t_notes.depth++ == 0) drop_notes();
}

TextEditRecording::~TextEditRecording() {
  if (--t_notes.depth == 0) drop_notes();
}

void note_story_splice(std::uint64_t story, std::size_t size_before, const TextSplice& splice) {
  if (t_notes.depth == 0 || story == 0 || t_notes.overflowed) return;
  if (t_notes.splices.size() >= kMostNotedSplices) {
    t_notes.overflowed = true;
    t_notes.splices.clear();
    return;
  }
  t_notes.splices.push_back({story, size_before, splice});
}

void follow_text_edits(const Document& before, Document& after) {
  const auto has_text_range = [](const auto& list, const auto& range_of) {
    return std::ranges::any_of(list, [&](const auto& record) { return range_of(record) != nullptr; });
  };
  const auto link_range = [](auto& link) { return std::get_if<HyperlinkSource::Text>(&link.source.value); };
  const auto placeholder_range = [](auto& p) { return std::get_if<PlaceholderAnchor::Text>(&p.anchor.value); };
  if (has_text_range(after.hyperlinks, link_range) || has_text_range(after.data_merge.placeholders, placeholder_range)) {
    StoryChanges changes(before, after);
    std::unordered_map<std::uint64_t, const Hyperlink*> links_by_id;
    for (std::size_t i = 0; i < after.hyperlinks.size(); ++i) {
      Hyperlink& link = after.hyperlinks[i];
      auto* range = link_range(link);
      if (!range) continue;
      const Hyperlink* was = record_before(before.hyperlinks, i, link.id, links_by_id);
      follow(*range, was ? link_range(*was) : nullptr, changes);
    }
    std::unordered_map<std::uint64_t, const Placeholder*> placeholders_by_id;
    for (std::size_t i = 0; i < after.data_merge.placeholders.size(); ++i) {
      Placeholder& p = after.data_merge.placeholders[i];
      auto* range = placeholder_range(p);
      if (!range) continue;
      const Placeholder* was = record_before(before.data_merge.placeholders, i, p.id, placeholders_by_id);
      follow(*range, was ? placeholder_range(*was) : nullptr, changes);
    }
  }
  drop_notes();
}

std::set<std::string> text_range_faults(const Document& document) {
  std::set<std::string> faults;
  const auto check = [&](std::string_view kind, std::uint64_t id, StoryId story, std::uint64_t start,
                         std::uint64_t end) {
    const auto found = document.stories.find(story);
    if (found == document.stories.end()) return;
    const PieceText& text = found->second->text;
    const bool within = start <= end && end <= text.size();
    if (within && !inside_character(text, start) && !inside_character(text, end)) return;
    faults.insert(fmt::format("{} {}: bytes {}..{} of story {}, whose text holds {} bytes{}", kind, id, start, end,
                              story.value, text.size(), within ? ", start or end inside a character" : ""));
  };
  for (const Hyperlink& link : document.hyperlinks)
    if (const auto* range = std::get_if<HyperlinkSource::Text>(&link.source.value))
      check("hyperlink", link.id, range->story, range->start, range->end);
  for (const Placeholder& p : document.data_merge.placeholders)
    if (const auto* range = std::get_if<PlaceholderAnchor::Text>(&p.anchor.value))
      check("placeholder", p.id, range->story, range->start, range->end);
  return faults;
}

}  // namespace qw::doc
