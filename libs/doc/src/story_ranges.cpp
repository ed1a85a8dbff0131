// Formatting byte ranges of a story through one action per run or
// paragraph, and renaming styles in a story.
#include "qw/doc/story_ranges.hpp"

#include <algorithm>
#include <string>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

void edit_char_runs_in_range(Story& story, std::size_t start, std::size_t end, const CharFormatAction& action) {
  start = normalize_offset(story.text, start);
  end = normalize_offset(story.text, end);
  if (start >= end) return;
  split_char_run_at(story, start);
  split_char_run_at(story, end);
  std::size_t at = 0;
  for (CharRun& run : story.chars) {
    const std::size_t run_end = at + run.len;
    if (run.len > 0 && at >= start && run_end <= end) {
      CharFormat format{std::move(run.style), std::move(run.over)};
      action(format);
      run.style = std::move(format.style);
      run.over = std::move(format.over);
    }
    at = run_end;
    if (at >= end) break;
  }
  normalize_char_runs(story);
  bump_rev(story);
}

void edit_paragraphs_in_range(Story& story, std::size_t start, std::size_t end, const ParaFormatAction& action) {
  const std::size_t first_at = normalize_offset(story.text, start);
  const std::size_t last_at = normalize_offset(story.text, std::max(start, end));
  const std::string_view text = story.text;
  const std::size_t first = static_cast<std::size_t>(std::count(text.begin(), text.begin() + first_at, '\n'));
  const std::size_t last = first + static_cast<std::size_t>(
                                       std::count(text.begin() + first_at, text.begin() + last_at, '\n'));
  if (last >= story.paras.size())
    internal_fault("story " + std::to_string(story.id) + " has " + std::to_string(story.paras.size()) +
                   " paragraph formats for paragraph " + std::to_string(last));
  for (std::size_t i = first; i <= last; ++i) {
    ParaFormat& para = story.paras[i];
    const std::optional<std::uint64_t> table = para.table;
    action(para);
    para.table = table;
  }
  bump_rev(story);
}

void rename_char_style_references(ParaAttrs& attrs, std::string_view old_name, std::string_view new_name) {
  if (attrs.drop_cap_style && *attrs.drop_cap_style == old_name) *attrs.drop_cap_style = new_name;
  auto rename_in = [&](auto& list) {
    if (!list) return;
    for (auto& entry : *list)
      if (entry.style == old_name) entry.style = new_name;
  };
  rename_in(attrs.nested_styles);
  rename_in(attrs.grep_styles);
  rename_in(attrs.nested_line_styles);
}

void rename_style_in_story(Story& story, StyleKind kind, std::string_view old_name, std::string_view new_name) {
  if (kind == StyleKind::kParagraph) {
    for (ParaFormat& para : story.paras)
      if (para.style == old_name) para.style = new_name;
  } else {
    for (CharRun& run : story.chars)
      if (run.style == old_name) run.style = new_name;
    for (ParaFormat& para : story.paras) rename_char_style_references(para.para, old_name, new_name);
  }
  bump_rev(story);
  for (auto& [id, table] : story.tables)
    for (Cell& cell : table.mut().cells) rename_style_in_story(cell.text, kind, old_name, new_name);
  for (auto& note : story.notes) rename_style_in_story(note.mut().text, kind, old_name, new_name);
}

}  // namespace qw::doc
