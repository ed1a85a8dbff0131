// "font.list" and "font.replace": the fonts the document's text uses, and
// replacing one font by another in the text and the style sheets.
#include <algorithm>
#include <map>


#include "qw/base/utf8.hpp"
#include "qw/commands/style/style_commands.hpp"
#include "qw/commands/style/text_renames.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/inspect_rows.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "style_common.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

using FontUsage = std::map<std::pair<std::string, std::string>, std::uint64_t>;

// Picks the entry of a composite font that sets `c`. The last entry listing the character wins;
// failing that, the first entry with an empty `characters` is the base; with neither, the result
// is null. With entries "" , "ABC" and "C", a `C` takes the third, an `A` the second and a `z` the
// first. The pointer points into `font.entries` and lasts only as long as that list is unchanged.
const doc::CompositeFontEntry* covering_entry(const doc::CompositeFont& font, char32_t c) {
  const doc::CompositeFontEntry* covering = nullptr;
  for (const doc::CompositeFontEntry& entry : font.entries) {
    if (entry.characters.empty()) continue;
    const std::u32string chars = utf8::to_u32(entry.characters);
    // No early exit here: a later entry must be able to override an earlier one that lists the
    // same character.
    if (chars.find(c) != std::u32string::npos) covering = &entry;
  }
  if (covering) return covering;
  auto base = std::ranges::find_if(font.entries, [](const auto& e) { return e.characters.empty(); });
  return base == font.entries.end() ? nullptr : &*base;
}

// Adds the characters of one text to `usage`, by cutting each run to each paragraph. With runs of
// 5 and 10 bytes and a paragraph at 3 to 8, the first run gives bytes 3 to 5 and the second 5 to
// 8. The cut is needed because a run's font is resolved on top of its paragraph's attributes, so
// one run can have different fonts in different paragraphs.
void count_story_fonts(const doc::Styles& styles, const doc::Story& story, FontUsage& usage) {
  const std::vector<doc::ByteRange> paragraphs = doc::story_paragraph_ranges(story);
  // Ranges and paragraph formats are matched by index; the loop stops at the shorter of the two.
  for (std::size_t p = 0; p < paragraphs.size() && p < story.paras.size(); ++p) {
    const auto [start, end] = paragraphs[p];
    const doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(styles, story.paras[p]);
    // Runs hold only a length, so their start is summed up again from zero for each paragraph. The
    // lengths are bytes, as they index `story.text`.
    std::size_t offset = 0;
    for (const doc::CharRun& run : story.chars) {
      const std::size_t run_start = offset, run_end = offset + run.len;
      offset = run_end;
      const std::size_t from = std::max(run_start, start), to = std::min(run_end, end);
      // An empty paragraph has no characters but still has a font. Its run is the one that holds
      // its start, the end excluded: at 5 with runs 0 to 5 and 5 to 9, the second is taken, so no
      // more than one run answers.
      const bool empty_paragraph = start == end && run_start <= start && start < run_end;
      if (from >= to && !empty_paragraph) continue;
      const std::string_view text = from < to ? std::string_view(story.text).substr(from, to - from) : std::string_view();
      const doc::CharProps props = doc::resolve_char_attrs(styles, resolved.chars, run);
      // A view into `props`, shortened by the prefix only to look up the composite font. A family
      // that is no composite font is counted below under its full name.
      std::string_view family = props.font_family;
      while (family.starts_with("CompositeFont/")) family.remove_prefix(14);
      auto composite = std::ranges::find_if(styles.composite_fonts, [&](const auto& f) { return f.name == family; });
      if (composite != styles.composite_fonts.end()) {
        // Composite fonts are counted character by character under the entry that sets each one,
        // never under the composite's own name. A character that no entry covers is not counted.
        for (char32_t c : utf8::to_u32(text))
          if (const doc::CompositeFontEntry* entry = covering_entry(*composite, c)) ++usage[{entry->family, entry->style}];
        continue;
      }
      // Counts characters, not bytes. For an empty paragraph this adds 0, which still creates the
      // row, so the font is listed.
      usage[{props.font_family, props.font_style}] += utf8::count_chars(text);
    }
  }
}

// Table cells and notes hold texts of their own, which the story's runs do not cover, so they are
// counted separately into the same map.
void count_all_story_fonts(const doc::Styles& styles, const doc::Story& story, FontUsage& usage) {
  count_story_fonts(styles, story, usage);
  for (const auto& [id, table] : story.extras->tables)
    for (const doc::Cell& cell : table->cells) count_story_fonts(styles, cell.text, usage);
  for (const auto& note : story.extras->notes) count_story_fonts(styles, note->text, usage);
}

CommandResult cmd_font_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& document = *(*slot)->document;
  // One map for all stories: a font used in several of them ends up as a single sum.
  FontUsage usage;
  for (const auto& [id, story] : document.stories) count_all_story_fonts(*document.styles, *story, usage);

  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), document.scratch);
  // The missing fonts and styles first, each part in (family, style) order.
  std::vector<json::Value> first, rest;
  for (engine::FontUsageRow& row : engine::build_font_usage_records(usage, resolver))
    (row.flagged ? first : rest).push_back(std::move(row.row));
  json::Array out(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
  out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return json::Value(std::move(out));
}

struct FontReplace {
  std::string family;
  std::optional<std::string> style;
  std::string to_family;
  std::optional<std::string> to_style;

  // The one place that decides what matches. Styles, composite entries, runs, paragraphs and the
  // `uses` test all come through here, so they cannot disagree.
  bool apply(doc::CharAttrs& attrs) const {
    return replace_font_in_char_attrs(attrs, family, style, to_family, to_style);
  }
  // The runs and the paragraphs' own character sets of one text; each
  // changed set counts.
  std::uint64_t apply(doc::Story& story) const {
    std::uint64_t changed = 0;
    changed += doc::edit_run_formats(story, [](std::size_t, const doc::CharRun&) { return true; },
                                     [&](doc::CharFormat& f) { apply(f.over); });
    changed += story.paras.edit_each([&](doc::ParaFormat& para) { apply(para.chars); });
    // The revision moves only when something changed.
    if (changed > 0) doc::bump_rev(story);
    return changed;
  }
  // Tries the replacement on a scratch copy, so the answer agrees with `apply` while the story
  // stays untouched. It looks only at the story's own runs and paragraphs; callers ask about cells
  // and notes themselves.
  bool uses(const doc::Story& story) const {
    doc::CharAttrs probe;
    auto hit = [&](const doc::CharAttrs& a) {
      probe = a;
      return apply(probe);
    };
    return std::ranges::any_of(story.chars, [&](const doc::CharRun& r) { return hit(r.format->over); }) ||
           std::ranges::any_of(story.paras, [&](const doc::ParaFormat& p) { return hit(p.chars); });
  }
};

// The font replaced in every text of the document, and with
// `redefine_styles` in the text styles and composite fonts too; the
// answer counts the attribute sets that changed.
CommandResult apply_font_replace(Engine& engine, const FontReplace& replace, bool redefine_styles) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  std::uint64_t changed = 0;
  // Writable styles are asked for only when they are to be redefined; otherwise the document's
  // styles are left alone.
  if (redefine_styles) {
    doc::Styles& styles = doc::styles_make_mut(document);
    for (doc::ParagraphStyle& style : styles.paragraph) changed += replace.apply(style.chars);
    for (doc::CharacterStyle& style : styles.character) changed += replace.apply(style.chars);
    for (doc::CompositeFont& font : styles.composite_fonts)
      for (doc::CompositeFontEntry& entry : font.entries)
        {
          // An entry is matched like an attribute set that gives both.
          doc::CharAttrs attrs;
          attrs.font_family = entry.family;
          attrs.font_style = entry.style;
          if (!replace.apply(attrs)) continue;
          // Dereferencing relies on both attributes having been set above and on the replacement
          // leaving them set.
          entry.family = *attrs.font_family;
          entry.style = *attrs.font_style;
          ++changed;
        }
  }
  for (auto& [id, shared] : document.stories) {
    // Stories without the font stay shared with the previous state.
    const doc::Story& current = *shared;
    // Asked of the text, every cell and every note before `story_make_mut`, since a font used only
    // in a note must still open the story for editing.
    const bool used =
        replace.uses(current) ||
        std::ranges::any_of(current.extras->tables, [&](const auto& t) {
          return std::ranges::any_of(t.second->cells, [&](const doc::Cell& c) { return replace.uses(c.text); });
        }) ||
        std::ranges::any_of(current.extras->notes, [&](const auto& note) { return replace.uses(note->text); });
    if (!used) continue;
    doc::Story& story = doc::story_make_mut(shared);
    changed += replace.apply(story);
    for (const auto& [table_id, table] : story.extras->tables) {
      if (std::ranges::none_of(table->cells, [&](const doc::Cell& c) { return replace.uses(c.text); })) continue;
      for (doc::Cell& cell : story.extras.mut().tables.mut().at(table_id).mut().cells) changed += replace.apply(cell.text);
    }
    // Walked by index, so each round reads the notes afresh through `story.extras`, also after
    // `mut()` has been called on it.
    for (std::size_t k = 0; k < story.extras->notes.size(); ++k)
      if (replace.uses(story.extras->notes[k]->text)) changed += replace.apply(story.extras.mut().notes.mut()[k].mut().text);
  }
  // Reached also when nothing matched; the answer is then 0, not an error.
  commit(engine, *edit);
  return json::Value::object({{"changed", changed}});
}

CommandResult cmd_font_replace(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "font.replace";
  FontReplace replace;
  auto family = string_param(view, "family");
  if (!family) return fail(invalid(kId, "missing family"));
  auto to_family = string_param(view, "toFamily");
  if (!to_family) return fail(invalid(kId, "missing toFamily"));
  replace.family = *family;
  replace.to_family = *to_family;
  replace.style = string_param(view, "style");
  replace.to_style = string_param(view, "toStyle");
  const json::Value* redefine = engine::typed_member(view, "redefineStyles", engine::ParamType::Bool);
  // Only an explicit `false` turns this off. Left out, it counts as true, in line with the
  // fallback declared for the parameter.
  const bool redefine_styles = !(redefine && redefine->is_bool() && !*redefine->get_bool());

  return apply_font_replace(engine, replace, redefine_styles);
}

constexpr std::string_view kTypeMenu[] = {"Type"};

}  // namespace

namespace {

using T = engine::DeclaredType;
// Families and styles by their names, as the attributes hold them.
const engine::ParamDecl kFontReplaceMembers[] = {
    {.name = "family", .type = T::kString, .required = true, .length = engine::kNameLength},
    {.name = "style", .type = T::kString, .length = engine::kNameLength},
    {.name = "toFamily", .type = T::kString, .required = true, .length = engine::kNameLength},
    {.name = "toStyle", .type = T::kString, .length = engine::kNameLength},
    {.name = "redefineStyles", .type = T::kBool, .fallback = "true"},
};
const engine::ParamList kFontReplace{kFontReplaceMembers};

}  // namespace

// The rows keep pointers to the parameter lists, which therefore have to be objects at file level
// and not locals of this function.
std::vector<engine::CommandDescriptor> font_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "font.list", "Fonts in Document", {},
       "{} \u2192 [{family, style, characters, missing, styleMissing, source: bundled|installed|document|added "
       "(null when missing)}] (missing first)",
       require_document, cmd_font_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "font.replace", "Find/Replace Font\u2026", kTypeMenu,
       "{family, style?, toFamily, toStyle?, redefineStyles?: true} \u2014 replaces the font in text and (by default) "
       "in paragraph and character styles",
       require_document, cmd_font_replace, true, true, {}, &kFontReplace},
  };
}

}  // namespace qw::commands
