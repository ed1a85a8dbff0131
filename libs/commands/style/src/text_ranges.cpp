// Text ranges of the selection and the story edits of the style commands.
#include "text_ranges.hpp"

#include <algorithm>
#include <limits>

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::commands {
namespace {

// A caret whose cell names this table sits in the footnote whose id is the
// cell's row.
constexpr std::uint64_t kFootnoteCellTable = std::numeric_limits<std::uint64_t>::max();

doc::TextSubTarget sub_target_of(const engine::TextCaret& caret) {
  if (!caret.cell) return doc::StoryTextTarget{};
  if (caret.cell->table == kFootnoteCellTable) return doc::FootnoteTextTarget{caret.cell->row};
  return doc::CellTextTarget{caret.cell->table, caret.cell->row, caret.cell->column};
}

// Runs are split at both ends; returns the index range of the runs inside.
std::pair<std::size_t, std::size_t> runs_inside(doc::Story& story, std::size_t start, std::size_t end) {
  doc::split_char_run_at(story, start);
  doc::split_char_run_at(story, end);
  std::size_t offset = 0, first = story.chars.size(), last = story.chars.size();
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    if (offset == start && first == story.chars.size()) first = i;
    offset += story.chars[i].len;
    if (offset == end) {
      last = i + 1;
      break;
    }
  }
  if (first > last) first = last;
  return {first, last};
}

}  // namespace

std::vector<TextRange> collect_selected_text_ranges(const engine::Engine& engine) {
  std::vector<TextRange> ranges;
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return ranges;
  const doc::Document& document = *slot->document;
  const engine::SelectionState& selection = slot->selection;
  if (const auto& cells = selection.cells) {
    const doc::Story* story = doc::story_by_id(document, cells->story);
    auto table = story ? story->tables.find(cells->table) : decltype(story->tables.end()){};
    if (story && table != story->tables.end()) {
      const doc::Table& t = *table->second;
      for (std::uint32_t r = cells->r0; r <= cells->r1; ++r)
        for (std::uint32_t c = cells->c0; c <= cells->c1; ++c) {
          const std::size_t index = std::size_t{r} * t.columns.size() + c;
          if (r >= t.rows.size() || c >= t.columns.size() || index >= t.cells.size()) continue;
          ranges.push_back({{cells->story, doc::CellTextTarget{cells->table, r, c}}, 0, t.cells[index].text.text.size()});
        }
    }
    return ranges;
  }
  if (const auto& caret = selection.text) {
    ranges.push_back({{caret->story, sub_target_of(*caret)}, std::min(caret->anchor, caret->focus),
                      std::max(caret->anchor, caret->focus)});
    return ranges;
  }
  for (std::uint64_t id : selection.items) {
    auto item = doc::item_by_id(document, ItemId{id});
    if (!item) continue;
    const doc::TextFrame* frame = (*item)->content.text();
    if (!frame) continue;
    const doc::Story* story = doc::story_by_id(document, frame->story);
    if (story) ranges.push_back({{frame->story, doc::StoryTextTarget{}}, 0, story->text.size()});
  }
  return ranges;
}

doc::Story* range_target_mut(doc::Document& document, const TextRange& range) {
  return doc::text_target_mut(document, range.target.story, range.target.sub);
}

void set_char_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style) {
  start = doc::normalize_offset(story.text, start);
  end = doc::normalize_offset(story.text, end);
  if (start >= end) return;
  auto [first, last] = runs_inside(story, start, end);
  for (std::size_t i = first; i < last; ++i) story.chars[i].style = style;
  doc::normalize_char_runs(story);
  doc::bump_rev(story);
}

void clear_char_overrides_in_range(doc::Story& story, std::size_t start, std::size_t end) {
  start = doc::normalize_offset(story.text, start);
  end = doc::normalize_offset(story.text, end);
  if (start >= end) return;
  auto [first, last] = runs_inside(story, start, end);
  for (std::size_t i = first; i < last; ++i) story.chars[i].over = {};
  doc::normalize_char_runs(story);
  doc::bump_rev(story);
}

void set_para_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style,
                             bool clear) {
  const std::size_t length = story.text.size();
  start = std::min(start, length);
  end = std::min(std::max(start, end), length);
  const std::size_t p1 = doc::count_line_feeds(std::string_view(story.text).substr(0, start));
  const std::size_t p2 = doc::count_line_feeds(std::string_view(story.text).substr(0, end));
  for (std::size_t p = p1; p <= p2 && p < story.paras.size(); ++p) {
    doc::ParaFormat& para = story.paras[p];
    para.style = style;
    if (clear) {
      para.para = {};
      para.chars = {};
    }
  }
  doc::bump_rev(story);
}

}  // namespace qw::commands
