/*
 * Renames or removes a condition name on the runs of a story, then recurses into its table cells,
 * footnotes and endnotes; separately, swaps the font in one set of character attributes.
 */
#include "qw/base/shared_each.hpp"
#include "qw/commands/style/text_renames.hpp"

#include <algorithm>

#include "qw/base/ascii.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"

namespace qw::commands {

namespace {

bool names_condition(const doc::CharRun& run, std::string_view name) {
  const auto& conditions = run.format->over.conditions;
  return conditions && std::ranges::find(*conditions, name) != conditions->end();
}

}  // namespace

Status rename_condition_in_story(doc::Story& story, std::string_view old, std::optional<std::string_view> renamed,
                                 std::size_t depth) {
  // Each cell or note adds one to the depth. On this error the outer stories already changed stay
  // changed.
  if (depth > kMaxStoryNesting) return error("story nesting exceeds 32 levels");
  // A story that doesn't use the name skips the edit and keeps its revision, but its nested
  // stories are still visited.
  if (std::ranges::any_of(story.chars, [&](const doc::CharRun& run) { return names_condition(run, old); })) {
    doc::edit_run_formats(
        story, [&](std::size_t, const doc::CharRun& run) { return names_condition(run, old); },
        [&](doc::CharFormat& f) {
          // The predicate passed only runs that have a list, so it can be dereferenced.
          auto& list = *f.over.conditions;
          if (renamed) {
            std::ranges::replace(list, std::string(old), std::string(*renamed));
          } else {
            std::erase(list, std::string(old));
            // Removing "A" from {"A"} leaves no override rather than an empty list.
            if (list.empty()) f.over.conditions.reset();
          }
        });
    doc::normalize_char_runs(story);
    doc::bump_rev(story);
  }
  for (auto& [id, table] : qw::each_mut(story.extras, &doc::StoryExtras::tables))
    for (doc::Cell& cell : table.mut().cells)
      if (auto done = rename_condition_in_story(cell.text, old, renamed, depth + 1); !done) return done;
  for (auto notes : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, notes))
      if (auto done = rename_condition_in_story(note.mut().text, old, renamed, depth + 1); !done) return done;
  return {};
}

bool replace_font_in_char_attrs(doc::CharAttrs& attrs, std::string_view family, std::optional<std::string_view> style,
                                std::string_view new_family, std::optional<std::string_view> new_style) {
  if (!attrs.font_family || !equal_ignoring_ascii_case(*attrs.font_family, family)) return false;
  // Without `style` every style of the family matches; with one, attributes that set no style
  // don't.
  if (style && (!attrs.font_style || !equal_ignoring_ascii_case(*attrs.font_style, *style))) return false;
  attrs.font_family = std::string(new_family);
  // Without `new_style` the old style name stays beside the new family.
  if (new_style) attrs.font_style = std::string(*new_style);
  return true;
}

}  // namespace qw::commands
