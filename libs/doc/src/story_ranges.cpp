// Formatting byte ranges of a story through one action per run or
// paragraph, and renaming styles in a story.
#include "qw/doc/story_ranges.hpp"

#include <algorithm>
#include <string>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qw/base/fault.hpp"
#include "qw/base/record_pool.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

// Returns the number of runs whose format changed. An empty or reversed range returns 0 before any
// run is split or the revision raised.
std::size_t edit_char_runs_in_range(Story& story, std::size_t start, std::size_t end,
                                    const CharFormatAction& action) {
  start = normalize_offset(story.text, start);
  end = normalize_offset(story.text, end);
  if (start >= end) return 0;
  // Splitting at both ends makes the range fall on run boundaries. Runs of 5 and 5 bytes with the
  // range 3 to 7 become 3, 2, 2 and 3, and the middle two are picked.
  split_char_run_at(story, start);
  split_char_run_at(story, end);
  // Marked by index up front; this holds because edit_run_formats replaces formats but does not
  // add or remove runs. The runs are normalized only after these indices have been used.
  std::vector<bool> inside;
  std::size_t at = 0;
  for (const CharRun& run : std::as_const(story.chars)) {
    const std::size_t run_end = at + run.len;
    inside.push_back(run.len > 0 && at >= start && run_end <= end);
    at = run_end;
  }
  const std::size_t changed =
      edit_run_formats(story, [&](std::size_t i, const CharRun&) { return inside[i]; }, action);
  normalize_char_runs(story);
  bump_rev(story);
  return changed;
}

void edit_paragraphs_in_range(Story& story, std::size_t start, std::size_t end, const ParaFormatAction& action) {
  const std::size_t first_at = normalize_offset(story.text, start);
  // A reversed range is treated as empty at start, which still edits the paragraph holding start.
  const std::size_t last_at = normalize_offset(story.text, std::max(start, end));
  const std::string_view text = story.text;
  // A paragraph's index is the number of line feeds before it. In "a\nb\nc" the range 2 to 4 gives
  // first 1 and last 2, so a range that ends right at the start of a paragraph includes that
  // paragraph.
  const std::size_t first = static_cast<std::size_t>(std::count(text.begin(), text.begin() + first_at, '\n'));
  const std::size_t last = first + static_cast<std::size_t>(
                                       std::count(text.begin() + first_at, text.begin() + last_at, '\n'));
  if (last >= story.paras.size())
    internal_fault("story " + std::to_string(story.id) + " has " + std::to_string(story.paras.size()) +
                   " paragraph formats for paragraph " + std::to_string(last));
  story.paras.edit_each(first, last + 1, [&](ParaFormat& para) {
    // The link to a table has to agree with the markers in the text, so whatever the action does
    // to it is undone.
    const std::optional<std::uint64_t> table = para.table;
    action(para);
    para.table = table;
  });
  bump_rev(story);
}

// The action runs once for each distinct format record among the picked runs, and the result is
// reused for the other runs on that record. Three picked runs sharing one record mean one call
// and, if it changes the format, a return value of 3. It should therefore depend on the format
// alone, not on which run is being edited.
std::size_t edit_run_formats(Story& story, const RunPick& pick, const CharFormatAction& action) {
  std::unordered_map<const CharFormat*, Shared<CharFormat>> done;
  std::size_t changed = 0;
  const auto& runs = std::as_const(story.chars);
  // A changed format equal to one another run holds takes that run's
  // record: emphasis set twice in a story is one record. The story's
  // records are pooled once, on the first change.
  std::optional<RecordPool<CharFormat>> held;
  auto record_of = [&](CharFormat&& format) {
    if (!held) {
      held.emplace();
      std::unordered_set<const CharFormat*> seen;
      // Held only to seed the pool with the runs' records; the record it gives back is the run's own.
      for (const CharRun& run : runs)
        if (seen.insert(run.format.operator->()).second) (void)held->share(run.format);
    }
    return held->share(std::move(format));
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!pick(i, runs[i])) continue;
    const Shared<CharFormat> was = runs[i].format;
    auto it = done.find(was.operator->());
    if (it == done.end()) {
      CharFormat copy = *was;
      action(copy);
      // If the action changed nothing, the old record itself is stored, so the check below leaves
      // its runs unwritten.
      it = done.emplace(was.operator->(), copy == *was ? was : record_of(std::move(copy))).first;
    }
    if (it->second.same_as(was)) continue;
    story.chars[i].format = it->second;
    ++changed;
  }
  return changed;
}

void replace_char_style_in_para_attrs(ParaAttrs& attrs, std::string_view old_name, std::string_view new_name) {
  if (attrs.drop_cap_style && *attrs.drop_cap_style == old_name) *attrs.drop_cap_style = new_name;
  if (attrs.number_char_style && *attrs.number_char_style == old_name) *attrs.number_char_style = new_name;
  // Works on the optional lists of entries with a style name; an absent list stays absent.
  auto rename_in = [&](auto& list) {
    if (!list) return;
    for (auto& entry : *list)
      if (entry.style == old_name) entry.style = new_name;
  };
  rename_in(attrs.nested_styles);
  rename_in(attrs.grep_styles);
  rename_in(attrs.nested_line_styles);
}

// Any kind but kParagraph is handled as a character style, which can be named by runs and also by
// paragraph attributes. The revision goes up even if no name matched.
void rename_style_in_story(Story& story, StyleKind kind, std::string_view old_name, std::string_view new_name) {
  if (kind == StyleKind::kParagraph) {
    story.paras.edit_each([&](ParaFormat& para) {
      if (para.style == old_name) para.style = new_name;
    });
  } else {
    edit_run_formats(story, [&](std::size_t, const CharRun& run) { return run.format->style == old_name; },
                     [&](CharFormat& f) { f.style = new_name; });
    story.paras.edit_each([&](ParaFormat& para) { replace_char_style_in_para_attrs(para.para, old_name, new_name); });
  }
  bump_rev(story);
  // Testing for emptiness first keeps extras from being opened for writing in a story without
  // tables. The recursion reaches tables nested inside cells as well.
  if (!story.extras->tables.empty())
    for (auto& [id, table] : story.extras.mut().tables.mut())
      for (Cell& cell : table.mut().cells) rename_style_in_story(cell.text, kind, old_name, new_name);
  if (!story.extras->notes.empty())
    for (auto& note : story.extras.mut().notes.mut()) rename_style_in_story(note.mut().text, kind, old_name, new_name);
}

}  // namespace qw::doc
