#include "frame_setup.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "columns.hpp"
#include "hyphenation.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::compose {

void add_new_composed_frames(std::vector<ComposedFrame>& frames, std::span<const FrameSlot> slots,
                             const std::shared_ptr<const std::vector<std::vector<Box>>>& columns) {
  frames.reserve(slots.size());
  // Made in place, each holding its columns in the chain's list: a book's
  // chain has a thousand frames, made again for every keystroke.
  for (std::size_t i = frames.size(); i < slots.size(); ++i) {
    ComposedFrame& f = frames.emplace_back();
    f.columns = FrameColumns::within(columns, i);
    f.frame_id = slots[i].frame_id;
    f.vertical = slots[i].vertical;
  }
}

std::vector<ComposedFrame> new_composed_frames(std::span<const FrameSlot> slots,
                                               const std::shared_ptr<const std::vector<std::vector<Box>>>& columns) {
  std::vector<ComposedFrame> frames;
  add_new_composed_frames(frames, slots, columns);
  return frames;
}

std::vector<std::vector<Box>> frame_columns_in_order(std::span<const FrameSlot> slots, const doc::Story& story) {
  std::vector<std::vector<Box>> out;
  out.reserve(slots.size());
  for (const FrameSlot& slot : slots) {
    std::vector<Box> columns = slot_columns(slot);
    if (story.direction == doc::TextDirection::kRightToLeft && !slot.vertical)
      std::reverse(columns.begin(), columns.end());
    out.push_back(std::move(columns));
  }
  return out;
}

namespace {

// The counter of a list's level: the list's name for the first level, the
// name and the level after a unit separator for the deeper ones.
std::string level_key(std::string_view name, std::size_t level) {
  std::string key(name);
  if (level > 1) {
    key += '\x1F';
    key += static_cast<char>('0' + level);
  }
  return key;
}

std::vector<std::optional<std::uint32_t>> list_numbers(const doc::Document& document, const doc::Story& story,
                                                       const std::vector<doc::ByteRange>& ranges,
                                                       const std::vector<bool>* same_format, std::size_t first,
                                                       std::size_t count, ListCounters& counters,
                                                       std::vector<std::optional<ListCounts>>* levels = nullptr,
                                                       bool whole = true) {
  // Not whole: the lists end at the last numbered paragraph, so a long
  // story without numbers costs nothing per paragraph.
  std::vector<std::optional<std::uint32_t>> out;
  if (whole) out.reserve(count);
  if (levels) levels->clear();
  const doc::Styles& styles = *document.styles;
  // The resolved format of the paragraph at `resolved`, kept for the
  // paragraphs after it that repeat its format.
  std::optional<doc::ParaProps> para;
  std::size_t resolved = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    if (i >= ranges.size() || i >= story.paras.size() || ranges[i].first >= ranges[i].second) continue;
    const bool repeated = para && resolved + 1 == i && same_format && i < same_format->size() && (*same_format)[i];
    if (!repeated) para = doc::resolve_paragraph_attrs(styles, story.paras[i]).para;
    resolved = i;
    if (para->list_type != doc::ListType::kNumbers || para->list_name.empty()) {
      // The paragraphs after it that repeat its format are not numbered
      // either: a long story of plain text is passed over a run at a time.
      if (same_format)
        while (resolved + 1 < first + count && resolved + 1 < same_format->size() && (*same_format)[resolved + 1])
          ++resolved;
      i = resolved;
      continue;
    }
    // A paragraph of level L counts on its level and starts the deeper
    // levels of its list again.
    const std::size_t level = doc::list_level_of_expression(para->number_expression);
    const std::string key = level_key(para->list_name, level);
    auto counter = counters.find(key);
    if (counter == counters.end())
      counter = counters
                    .emplace(key, level == 1 ? doc::list_number_before_story(document, StoryId(story.id),
                                                                             para->list_name)
                                             : 0)
                    .first;
    std::uint32_t number;
    if (para->start_at)
      number = std::max<std::uint32_t>(*para->start_at, 1);
    else if (counter->second == std::numeric_limits<std::uint32_t>::max())
      number = counter->second;
    else
      number = counter->second + 1;
    counter->second = number;
    for (std::size_t deeper = level + 1; deeper <= 9; ++deeper)
      if (auto d = counters.find(level_key(para->list_name, deeper)); d != counters.end()) d->second = 0;
    const std::size_t index = i - first;
    out.resize(index);
    out.push_back(number);
    if (levels) {
      levels->resize(index);
      ListCounts& at = levels->emplace_back().emplace();
      at.fill(0);
      for (std::size_t k = 1; k < level; ++k)
        if (auto c = counters.find(level_key(para->list_name, k)); c != counters.end()) at[k - 1] = c->second;
      at[level - 1] = number;
    }
  }
  if (whole) {
    out.resize(count);
    if (levels) levels->resize(count);
  }
  return out;
}

}  // namespace

std::vector<std::optional<std::uint32_t>> paragraph_list_numbers(const doc::Document& document,
                                                                 const doc::Story& story, std::size_t first,
                                                                 std::size_t count, ListCounters& counters) {
  return list_numbers(document, story, doc::story_paragraph_ranges(story), nullptr, first, count, counters);
}

std::vector<std::optional<std::uint32_t>> named_list_numbers(const doc::Document& document, const doc::Story& story) {
  ListCounters counters;
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
  return list_numbers(document, story, ranges, nullptr, 0, ranges.size(), counters);
}

std::vector<std::optional<std::uint32_t>> named_list_numbers(const doc::Document& document, const doc::Story& story,
                                                             const std::vector<doc::ByteRange>& ranges,
                                                             const std::vector<bool>& same_format,
                                                             std::vector<std::optional<ListCounts>>* levels) {
  ListCounters counters;
  return list_numbers(document, story, ranges, &same_format, 0, ranges.size(), counters, levels, false);
}

std::vector<LanguageSpan> non_english_runs(const doc::Document& document, const doc::Story& story,
                                           std::size_t paragraph, doc::ByteRange range) {
  std::vector<LanguageSpan> out;
  if (paragraph >= story.paras.size()) return out;
  const doc::Styles& styles = *document.styles;
  const doc::CharProps chars = doc::resolve_paragraph_attrs(styles, story.paras[paragraph]).chars;
  for (RunLanguage& run : paragraph_run_walk(story.chars, range.first, range.second, styles, chars))
    if (is_non_english_language(run.language)) out.push_back({run.start, run.end, std::move(run.language)});
  return out;
}

}  // namespace qw::compose
