// Swatch commands: new colour swatches, deleting, listing unnamed colours,
// and renaming a swatch everywhere it is used.
#include <algorithm>

#include <fmt/format.h>

#include "colors.hpp"
#include "handlers.hpp"
#include "qw/base/shared_each.hpp"
#include "qw/commands/style/style_names.hpp"
#include "qw/commands/style/text_renames.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

// Creates, deletes, lists and renames swatches, and keeps the names that refer to them in step.
// The command functions at the end read and check parameters, then pass plain values to the apply
// functions, which work on an edit from `begin_edit` and reach `commit` only after their checks
// have passed. Other parts of the document refer to a swatch by name, so a rename walks groups,
// tints, items, stories and styles, with SwatchRename replacing names and counting the hits. The
// typing format hangs on the engine instead of the document, so it is renamed separately after the
// commit.
doc::Swatch* find_swatch(doc::Document& document, std::string_view name) {
  auto it = std::ranges::find_if(document.swatches, [&](const doc::Swatch& s) { return s.name == name; });
  return it == document.swatches.end() ? nullptr : &*it;
}

// One rename of swatch names: counts what it changed.
struct SwatchRename {
  // Both names are borrowed views, so their strings must outlive the walk and must not be among
  // the names it overwrites.
  std::string_view old;
  std::string_view renamed;
  std::size_t count = 0;
  void operator()(std::string& name) {
    // Only the whole name matches: renaming `Red` leaves `Red 2` as it is and out of the count.
    if (name != old) return;
    name = renamed;
    ++count;
  }
  // An unset colour stays unset and isn't counted.
  void operator()(std::optional<std::string>& name) {
    if (name) (*this)(*name);
  }
  void char_attrs(doc::CharAttrs& a) {
    (*this)(a.fill);
    (*this)(a.stroke);
    (*this)(a.underline_color);
    (*this)(a.strikethrough_color);
  }
  void para_attrs(doc::ParaAttrs& a) {
    if (a.rule_above) (*this)(a.rule_above->color);
    if (a.rule_below) (*this)(a.rule_below->color);
    (*this)(a.shading_color);
    (*this)(a.border_color);
  }
  void table(doc::Table& table) {
    doc::TableOptions& o = table.options;
    (*this)(o.border.color);
    for (auto& edge : o.borders)
      if (edge) (*this)(edge->color);
    // Loops over the addresses of two members of the same type; `*fills` then tests whether that
    // setting is present before its two colours are renamed.
    for (auto* fills : {&o.alt_rows, &o.alt_cols})
      if (*fills) {
        (*this)((*fills)->first_color);
        (*this)((*fills)->next_color);
      }
    for (auto* strokes : {&o.row_strokes, &o.column_strokes})
      if (*strokes) {
        (*this)((*strokes)->first_stroke.color);
        (*this)((*strokes)->next_stroke.color);
      }
  }
};

// The item's fill and stroke, and those of the items of a group.
void rename_swatch_in_item(doc::Item& item, SwatchRename& rename) {
  rename(item.fill->swatch);
  rename(item.stroke->swatch);
  // Groups can hold groups, so the recursion goes as deep as they are nested.
  if (doc::Content::Group* group = item.content.group())
    for (doc::ItemRef& child : group->items) rename_swatch_in_item(doc::item_make_mut(child), rename);
}

// The text of a story, its tables' cells and its notes; true when
// something changed. Refuses stories nested more than 32 levels deep.
Result<bool, CommandError> rename_swatch_in_story(doc::Story& story, SwatchRename& rename, std::size_t depth) {
  // The outermost story has depth 0 and the limit itself still passes; only a deeper story is
  // refused. The message spells the number out, so it has to change along with the constant.
  if (depth > kMaxStoryNesting)
    return fail(invalid("swatch.addToSwatches", "story nesting exceeds 32 levels"));
  // One counter runs through the whole walk and is never reset, so a story finds its own hits by
  // comparing with the count at its start.
  const std::size_t before = rename.count;
  bool nested = false;
  // Each distinct format is renamed once; runs and paragraphs that shared
  // one share its renamed copy.
  doc::edit_run_formats(story, [](std::size_t, const doc::CharRun&) { return true; },
                        [&](doc::CharFormat& f) { rename.char_attrs(f.over); });
  story.paras.edit_each([&](doc::ParaFormat& para) { rename.para_attrs(para.para); });
  for (auto& [id, shared] : qw::each_mut(story.extras, &doc::StoryExtras::tables)) {
    doc::Table& table = shared.mut();
    rename.table(table);
    for (doc::Cell& cell : table.cells) {
      rename(cell.fill);
      for (doc::CellStroke& edge : cell.strokes) rename(edge.color);
      // A cell's text is a story of its own and may hold further tables and notes, hence the
      // recursion one level deeper.
      auto changed = rename_swatch_in_story(cell.text, rename, depth + 1);
      if (!changed) return fail(changed.error());
      nested = nested || *changed;
    }
  }
  for (auto notes : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, notes)) {
      auto changed = rename_swatch_in_story(note.mut().text, rename, depth + 1);
      if (!changed) return fail(changed.error());
      nested = nested || *changed;
    }
  // Hits inside cells and notes count for the stories around them too. If the count was 3 on entry
  // and a cell renames 2 names, it is 5 here, so both the cell's story and this one get a new
  // revision.
  const bool changed = rename.count > before || nested;
  if (changed) doc::bump_rev(story);
  return changed;
}

// Everything in the document that names the swatch `old` names `renamed`:
// colour groups, items, story text, tints based on it and the colours of
// styles.
Result<void, CommandError> rename_swatch_uses(doc::Document& document, std::string_view old,
                                              std::string_view renamed) {
  SwatchRename rename{old, renamed};
  for (color::ColorGroup& group : document.color_groups)
    for (std::string& member : group.swatches) rename(member);
  // Only the base a tint refers to changes here; the renamed swatch's own entry in the list is
  // left to the caller.
  for (doc::Swatch& swatch : document.swatches)
    if (auto* tint = std::get_if<color::SwatchTint>(&swatch.value.value)) rename(tint->base);
  for (auto* spreads : {&document.spreads, &document.parents})
    for (doc::SpreadHandle& spread : *spreads)
      for (doc::ItemRef& item : spread.mut().items) rename_swatch_in_item(doc::item_make_mut(item), rename);
  for (auto& [id, shared] : document.stories) {
    // Walk a copy and keep it only when it changed, so unchanged stories
    // stay shared with the previous state.
    doc::Story copy = *shared;
    auto changed = rename_swatch_in_story(copy, rename, 0);
    // Groups, tints and items have already been renamed at this point, so after an error the
    // caller must drop the edit instead of committing it.
    if (!changed) return fail(changed.error());
    if (*changed) shared = doc::StoryRef(std::move(copy));
  }
  // Styles name swatches too; leaving them behind would lose the colour.
  SwatchRename in_styles{old, renamed};
  const doc::Styles& styles = *document.styles;
  doc::Styles copy = styles;
  for (doc::ParagraphStyle& style : copy.paragraph) {
    in_styles.char_attrs(style.chars);
    in_styles.para_attrs(style.para);
  }
  for (doc::CharacterStyle& style : copy.character) in_styles.char_attrs(style.chars);
  for (doc::ObjectStyle& style : copy.object) {
    if (style.fill) in_styles(style.fill->swatch);
    if (style.stroke) in_styles(style.stroke->swatch);
  }
  for (doc::CellStyle& style : copy.cell) in_styles(style.fill);
  // The styles have a counter of their own because the other one may already hold hits from items
  // or text. A swatch used by ten items but by no style leaves this count at 0, and the styles are
  // not replaced.
  if (in_styles.count > 0) doc::styles_make_mut(document) = std::move(copy);
  return {};
}

// The typing format waiting at the active document's caret follows a
// renamed swatch.
void rename_swatch_in_typing_format(Engine& engine, std::string_view old, std::string_view renamed) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // The waiting format belongs to one document slot; if that isn't the active one, its names refer
  // to another document's swatches and must stay.
  if (!slot || !engine.caret_format || engine.caret_format->slot != slot->uid) return;
  SwatchRename rename{old, renamed};
  rename.char_attrs(engine.caret_format->attrs);
}

// A new swatch of the colour, named `wanted` or that with a number.
CommandResult apply_swatch_create(Engine& engine, const std::string& wanted, const color::Color& color, bool spot) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // The result can differ from `wanted`, so from here on only `name` is used, and it is what the
  // caller gets back.
  std::string name = unique_swatch_name(edit->document.swatches, wanted);
  // The braces fill the fields of the swatch by position, so they must follow the order in which
  // the struct declares them. The name is copied, since the reply still needs it.
  edit->document.swatches.push_back(
      {name,
       {color::SwatchColor{color, spot ? color::ColorType::kSpot : color::ColorType::kProcess}},
       false,
       true,
       false});
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(name)}});
}

// The swatch leaves the list and its colour groups.
CommandResult apply_swatch_delete(Engine& engine, const std::string& name) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  const doc::Swatch* swatch = find_swatch(document, name);
  if (!swatch)
    return fail(invalid("swatch.delete", fmt::format("no swatch `{}`{}", name, engine::unknown_swatch_hint(document, name))));
  if (swatch->locked) return fail(invalid("swatch.delete", "special swatches can't be deleted"));
  // `swatch` points into this list and must not be used after the erase.
  std::erase_if(document.swatches, [&](const doc::Swatch& s) { return s.name == name; });
  // Only the groups are cleaned up here; items, text, styles and tints that name the swatch are
  // not touched.
  for (color::ColorGroup& group : document.color_groups) std::erase(group.swatches, name);
  commit(engine, *edit);
  return json::Value();
}

// Every hidden swatch shows in the list.
CommandResult apply_swatch_add_unnamed(Engine& engine) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::uint64_t added = 0;
  for (doc::Swatch& swatch : edit->document.swatches)
    if (swatch.hidden) {
      swatch.hidden = false;
      ++added;
    }
  commit(engine, *edit);
  return json::Value::object({{"added", added}});
}

// The swatch `wanted` shows in the list, renamed to `renamed` with every
// use of it when that is given.
CommandResult apply_swatch_add_to_swatches(Engine& engine, const std::string& wanted,
                                           const std::optional<std::string>& renamed) {
  constexpr std::string_view kId = "swatch.addToSwatches";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  doc::Swatch* swatch = find_swatch(document, wanted);
  if (!swatch)
    return fail(invalid(kId, fmt::format("no swatch `{}`{}", wanted, engine::unknown_swatch_hint(document, wanted))));
  if (swatch->locked) return fail(invalid(kId, "special swatches are already listed"));
  // The edit is already changed here, but a later refusal returns before the commit.
  swatch->hidden = false;
  std::string result = swatch->name;
  // Giving the swatch its present name counts as no rename; otherwise the check below would find
  // the swatch itself and refuse the name as taken.
  if (renamed && *renamed != swatch->name) {
    // Has to come before the new name is assigned, or the lookup would find this very swatch.
    if (find_swatch(document, *renamed)) return fail(invalid(kId, fmt::format("a swatch named `{}` exists", *renamed)));
    // A copy, because the next line overwrites the name, and a view of it would then no longer
    // match the old uses.
    const std::string old = swatch->name;
    swatch->name = *renamed;
    swatch->named = true;
    if (auto done = rename_swatch_uses(document, old, *renamed); !done) return fail(done.error());
    result = *renamed;
    commit(engine, *edit);
    // Runs only once the rename has succeeded and is committed, so a refused rename can't leave
    // the typing format with a name the document doesn't have.
    rename_swatch_in_typing_format(engine, old, *renamed);
    return json::Value::object({{"name", std::move(result)}});
  }
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(result)}});
}

}  // namespace

CommandResult cmd_swatch_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.create";
  const json::Value* given = view.value("color");
  if (!given) return fail(invalid(kId, "missing color"));
  auto color = read_color_param_checked(*given);
  if (!color) return fail(invalid(kId, with_reason("bad color", color.error())));
  const bool spot = true_param(view, "spot");
  // Without a `name` the swatch is named after its colour value; that derived name passes through
  // the same check as a given one.
  const std::string wanted = string_param(view, "name").value_or(color_value_name(*color));
  if (!engine::check_found_name("name", wanted)) return fail(invalid(kId, "bad name"));
  return apply_swatch_create(engine, wanted, *color, spot);
}

CommandResult cmd_swatch_delete(Engine& engine, const engine::DeclaredView& params) {
  return apply_swatch_delete(engine, string_param(params, "name").value_or(""));
}

CommandResult cmd_swatch_add_unnamed(Engine& engine, const engine::DeclaredView&) { return apply_swatch_add_unnamed(engine); }

CommandResult cmd_swatch_add_to_swatches(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.addToSwatches";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  std::optional<std::string> wanted = string_param(view, "swatch");
  if (!wanted) {
    // Without `swatch`, the first selected item supplies the name; further selected items are
    // ignored.
    const auto& items = (*slot)->selection.items;
    if (items.empty()) return fail(invalid(kId, "select an object or give `swatch`"));
    auto item = doc::item_by_id(*(*slot)->document, ItemId{items.front()});
    if (!item) return fail(invalid(kId, "no such item"));
    // Any `target` other than `stroke`, or none at all, means the fill.
    wanted = string_param(view, "target") == "stroke" ? (*item)->stroke->swatch : (*item)->fill->swatch;
  }
  const std::optional<std::string> renamed = string_param(view, "name");
  if (renamed && !engine::check_found_name("name", *renamed)) return fail(invalid(kId, "bad name"));
  return apply_swatch_add_to_swatches(engine, *wanted, renamed);
}

}  // namespace qw::commands
