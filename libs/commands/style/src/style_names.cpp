// Free names for new styles and swatches, and renaming a paragraph or
// character style together with every place that names it.
#include "qw/commands/style/style_names.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/style_names.hpp"

namespace qw::commands {
namespace {

template <class T>
std::string free_name(std::span<const T> entries, std::string_view wanted) {
  return doc::free_record_name(entries, wanted);
}

// The parent that a style named `replacement` and based on `old` takes:
// `old`'s own parent, unless that is `replacement` itself.
template <class T>
std::optional<std::string> grandparent(const std::vector<T>& styles, std::string_view old,
                                       std::string_view replacement) {
  // With C based on B and B on A, replacing B by C gives C the parent A. Were B itself based on C,
  // passing that on would base C on itself, so nothing is returned, as also when `old` is not
  // listed or has no parent.
  auto it = std::ranges::find_if(styles, [&](const T& s) { return s.name == old; });
  if (it == styles.end() || !it->based_on || *it->based_on == replacement) return std::nullopt;
  return it->based_on;
}

// Styles based on `old` move to `replacement`, except `replacement` itself, which takes `parent`,
// since a style based on itself would make the chain endless. `parent` is a copy made beforehand,
// so rewriting the list does not change it midway.
template <class T>
void relink_based_on(std::vector<T>& styles, std::string_view old, std::string_view replacement,
                     const std::optional<std::string>& parent) {
  for (T& style : styles) {
    if (!style.based_on || *style.based_on != old) continue;
    if (style.name == replacement)
      style.based_on = parent;
    else
      style.based_on = std::string(replacement);
  }
}

// These are the places in paragraph attributes searched for a character style. replace_style_uses
// rewrites only the stories found through this test, so a place left out here would keep the old
// name in a story that uses it nowhere else.
bool para_attrs_use_char_style(const doc::ParaAttrs& attrs, std::string_view name) {
  if (attrs.drop_cap_style && *attrs.drop_cap_style == name) return true;
  if (attrs.number_char_style && *attrs.number_char_style == name) return true;
  auto named = [&](const auto& list) {
    return list && std::ranges::any_of(*list, [&](const auto& entry) { return entry.style == name; });
  };
  return named(attrs.nested_styles) || named(attrs.nested_line_styles) || named(attrs.grep_styles);
}

// The story's own text, without its footnotes and cells.
bool text_uses_style(const doc::Story& story, TextStyleKind kind, std::string_view name) {
  if (kind == TextStyleKind::kParagraph)
    return std::ranges::any_of(story.paras, [&](const doc::ParaFormat& p) { return p.style == name; });
  // A character style is used by a run, or through a paragraph's own attributes, such as its drop
  // cap.
  return std::ranges::any_of(story.chars, [&](const doc::CharRun& r) { return r.format->style == name; }) ||
         std::ranges::any_of(story.paras,
                             [&](const doc::ParaFormat& p) { return para_attrs_use_char_style(p.para, name); });
}

// A cell holds a story of its own, so this calls back into story_uses_style and thereby reaches
// the notes and tables inside cells.
bool cells_use_style(const doc::Table& table, TextStyleKind kind, std::string_view name) {
  return std::ranges::any_of(table.cells,
                             [&](const doc::Cell& cell) { return story_uses_style(cell.text, kind, name); });
}

}  // namespace

std::string unique_paragraph_style_name(std::span<const doc::ParagraphStyle> styles, std::string_view wanted) {
  return free_name(styles, wanted);
}
std::string unique_character_style_name(std::span<const doc::CharacterStyle> styles, std::string_view wanted) {
  return free_name(styles, wanted);
}
namespace {

// "{base} {number}" when no style of the kind bears that name (compared
// byte for byte), else nothing.
std::optional<std::string> free_numbered_style_name(TextStyleKind kind, const doc::Styles& styles,
                                                    std::string_view base, std::uint64_t number) {
  std::string candidate = fmt::format("{} {}", base, number);
  const auto named = [&](const auto& style) { return style.name == candidate; };
  const bool taken = kind == TextStyleKind::kParagraph ? std::ranges::any_of(styles.paragraph, named)
                                                       : std::ranges::any_of(styles.character, named);
  if (taken) return std::nullopt;
  return candidate;
}

}  // namespace

// Only styles of the given kind count, so a character style "Body" does not block a paragraph
// style "Body". Numbering starts at 2: with "Body" and "Body 2" taken the result is "Body 3". A
// number already in `wanted` is not raised: a taken "Body 2" is tried next as "Body 2 2".
std::string unique_text_style_name(const doc::Styles& styles, TextStyleKind kind, std::string_view wanted) {
  const auto named = [&](const auto& style) { return style.name == wanted; };
  const bool taken = kind == TextStyleKind::kParagraph ? std::ranges::any_of(styles.paragraph, named)
                                                       : std::ranges::any_of(styles.character, named);
  if (!taken) return std::string(wanted);
  // The list of styles is finite, so a free number turns up long before the bound; the line after
  // the loop gives the remaining path a result.
  for (std::uint64_t n = 2; n < std::numeric_limits<std::uint64_t>::max(); ++n)
    if (std::optional<std::string> name = free_numbered_style_name(kind, styles, wanted, n)) return std::move(*name);
  return fmt::format("{} copy", wanted);
}
std::string unique_object_style_name(std::span<const doc::ObjectStyle> styles, std::string_view wanted) {
  return free_name(styles, wanted);
}
std::string unique_swatch_name(std::span<const doc::Swatch> swatches, std::string_view wanted) {
  return free_name(swatches, wanted);
}

bool story_uses_style(const doc::Story& story, TextStyleKind kind, std::string_view name) {
  if (text_uses_style(story, kind, name)) return true;
  if (std::ranges::any_of(story.extras->notes,
                          [&](const auto& note) { return story_uses_style(note->text, kind, name); }))
    return true;
  return std::ranges::any_of(story.extras->tables,
                             [&](const auto& entry) { return cells_use_style(*entry.second, kind, name); });
}

// The definition is renamed first, so when replace_style_uses runs, no style is called `old` any
// more and its children simply follow to the new name. `renamed` has to be free among the styles
// of the kind, and neither view may point into a name that is being overwritten.
void rename_style(doc::Document& document, TextStyleKind kind, std::string_view old, std::string_view renamed) {
  doc::Styles& styles = doc::styles_make_mut(document);
  auto rename_all = [&](auto& list) {
    for (auto& style : list)
      if (style.name == old) style.name = renamed;
  };
  if (kind == TextStyleKind::kParagraph)
    rename_all(styles.paragraph);
  else
    rename_all(styles.character);
  replace_style_uses(document, kind, old, renamed);
}

// Only references change; the style `old` itself stays listed. When a style is to be removed, call
// this while it is still there, because grandparent reads its parent from the list.
void replace_style_uses(doc::Document& document, TextStyleKind kind, std::string_view old,
                        std::string_view replacement) {
  doc::Styles& styles = doc::styles_make_mut(document);
  // Character styles are named by other character styles, by the attributes of paragraph styles
  // and by the footnote options; paragraph styles by other paragraph styles, as parent or next
  // style, and by object styles. The stories, which can name either kind, come last.
  if (kind == TextStyleKind::kCharacter) {
    relink_based_on(styles.character, old, replacement, grandparent(styles.character, old, replacement));
    for (doc::ParagraphStyle& style : styles.paragraph)
      doc::replace_char_style_in_para_attrs(style.para, old, replacement);
    if (document.footnote_options.ref_char_style == old)
      document.footnote_options.ref_char_style = replacement;
  } else {
    relink_based_on(styles.paragraph, old, replacement, grandparent(styles.paragraph, old, replacement));
    for (doc::ParagraphStyle& style : styles.paragraph)
      if (style.next_style && *style.next_style == old) style.next_style = std::string(replacement);
    for (doc::ObjectStyle& style : styles.object)
      if (style.paragraph_style && *style.paragraph_style == old) style.paragraph_style = std::string(replacement);
  }
  // Only the stories that name the style are copied and bumped, so the
  // others stay shared with the previous document state.
  const doc::StyleKind story_kind =
      kind == TextStyleKind::kParagraph ? doc::StyleKind::kParagraph : doc::StyleKind::kCharacter;
  for (auto& [id, story] : document.stories)
    if (story_uses_style(*story, kind, old))
      doc::rename_style_in_story(doc::story_make_mut(story), story_kind, old, replacement);
}

}  // namespace qw::commands
