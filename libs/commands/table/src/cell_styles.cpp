// Cell and table styles: creating one (a cell style optionally from the
// target cell's look), editing one with every cell or table that uses it or
// a style based on it following, and applying one to a table's cells.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "handlers.hpp"
#include "qw/base/shared_each.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/style_names.hpp"
#include "qw/doc/table_styles.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands::table {
namespace {

// A based-on chain can loop (A on B, B on A), and nothing in the walk in styles_derived_from looks
// for that. This bound is what ends it.
constexpr std::size_t kMaxBasedOnSteps = 32;

// Starts from a default stroke, not from the style's present one, so a member left out goes back
// to its default: {"weight": 2} on a red stroke gives weight 2 in "[Black]" at tint 1.
doc::CellStroke read_cell_style_stroke_param(const engine::DeclaredView& value) {
  doc::CellStroke stroke;  // solid, weight 1, "[Black]", tint 1
  // NaN is tested first because std::max(NaN, 0.0) compares false and hands the NaN back. A weight
  // below 0 becomes 0.
  if (auto w = length_member(value, "weight")) stroke.weight = std::isnan(*w) ? 0 : std::max(*w, 0.0);
  if (auto c = string_member(value, "color")) stroke.color = std::string(*c);
  if (auto t = number_member(value, "tint")) stroke.tint = clamp_tint(*t);
  return stroke;
}

// A style's name member: a name sets it, null (or a value of another
// type) takes it away, left out it stays.
void read_style_name(const engine::DeclaredView& params, std::string_view key, std::optional<std::string>& field) {
  // The name is stored without a look at whether such a style exists. A based-on name that finds
  // nothing just ends the walk in styles_derived_from.
  if (const std::optional<std::string_view> name = params.text(key))
    field = std::string(*name);
  else if (params.has(key) || params.given_as_null(key))
    field.reset();
}

// The style's members: a base (or a table style's cell style) of null is
// none.
Status read_cell_style_params(const engine::DeclaredView& params, doc::CellStyle& style, std::string_view name,
                              CommandError& error) {
  // Members are written into `style` as they are read, so a refusal of vj further down leaves it
  // partly changed. Callers must then drop the style or the working document that holds it, and
  // not commit it.
  read_style_name(params, "basedOn", style.based_on);
  if (auto fill = string_member(params, "fill")) style.fill = std::string(*fill);
  if (auto tint = number_member(params, "tint"))
    style.fill_tint = clamp_tint(*tint);
  // A value that is neither a number nor an array of four gives no insets, and the style keeps the
  // ones it had.
  if (const json::Value* v = member(params, "insets"))
    if (std::optional<doc::Insets> insets = read_insets_value(*v)) {
      // The new insets replace all four sides, so the overrides kept for single sides are emptied
      // with them. Left in place, an old side value would stand beside the new set.
      style.insets = insets;
      style.inset_overrides = {};
    }
  // A justification of null names none and is refused, as the decoder
  // words it.
  static const json::Value kNone;
  if (const json::Value* v = params.given_as_null("vj") ? &kNone : member(params, "vj")) {
    auto vj = doc::read_enum<doc::VerticalJustification>(*v);
    if (!vj) {
      // The caller gets the full CommandError through `error` and passes that on; the returned
      // Status only tells it that reading failed.
      error = invalid(name, "vj: " + vj.error().message);
      return qw::error(error.text);
    }
    style.vj = *vj;
  }
  if (params.members("stroke")) {
    // One stroke now stands for the whole cell, so strokes stored per side are cleared in the same
    // step.
    style.stroke = read_cell_style_stroke_param(params.record("stroke"));
    style.strokes = {};
  }
  if (auto p = string_member(params, "paragraphStyle")) style.paragraph_style = std::string(*p);
  return {};
}

// Gives the first style of that name, or null. The pointer looks into the vector, so it must not
// be kept across anything that adds to or copies the list.
template <class Style>
const Style* find_style(const std::vector<Style>& styles, std::string_view name) {
  auto it = std::ranges::find_if(styles, [&](const Style& s) { return s.name == name; });
  return it == styles.end() ? nullptr : &*it;
}

// The styles whose based-on chain (the style itself first, at most 32
// names) passes through `name`, in list order; the style itself always.
template <class Style>
std::vector<std::string> styles_derived_from(const std::vector<Style>& styles, std::string_view name) {
  // Each style is followed upwards until the name turns up. With Mid based on Base and Leaf based
  // on Mid, asking for Base gives Base, Mid and Leaf, while asking for Mid gives Mid and Leaf.
  std::vector<std::string> out;
  for (const Style& style : styles) {
    const Style* at = &style;
    for (std::size_t step = 0; at && step < kMaxBasedOnSteps; ++step) {
      if (at->name == name) {
        out.push_back(style.name);
        break;
      }
      // A style with no base, or with a base that is not in the list, ends the chain here by
      // making `at` null.
      at = at->based_on ? find_style(styles, *at->based_on) : nullptr;
    }
  }
  // A style that is in the list has matched itself at step 0, so this adds the name only when no
  // style in the list bears it.
  if (std::ranges::find(out, name) == out.end()) out.emplace_back(name);
  return out;
}

// The name itself, else the name, a space and the smallest number from 2
// up that no style of the kind has.
std::string unique_cell_style_name(const doc::Styles& styles, const std::string& name) {
  return doc::free_record_name(std::span<const doc::CellStyle>(styles.cell), name);
}

// Only table styles are compared, so a table style may share its name with a cell style. With
// "Head" and "Head 2" taken, "Head" becomes "Head 3".
std::string unique_table_style_name(const doc::Styles& styles, const std::string& name) {
  return doc::free_record_name(std::span<const doc::TableStyle>(styles.table), name);
}

std::vector<std::string> cell_styles_derived_from(const doc::Styles& styles, std::string_view name) {
  return styles_derived_from(styles.cell, name);
}

std::vector<std::string> table_styles_derived_from(const doc::Styles& styles, std::string_view name) {
  return styles_derived_from(styles.table, name);
}

// Writes the resolved look of each affected style into the cells that name it. The changed style
// must already be in `doc.styles`, because the styles are resolved from there and not from the
// command's parameters.
void propagate_cell_styles(doc::Document& doc, const std::vector<std::string>& affected) {
  // The loops below change stories only, so this reference into the document's styles holds to the
  // end.
  const std::vector<doc::CellStyle>& styles = doc.styles->cell;
  std::vector<doc::CellStyle> resolved;
  for (const std::string& name : affected) resolved.push_back(doc::resolve_cell_style(styles, name));
  // Null means that the cell's style is not among the affected ones. The returned pointers stay
  // good because `resolved` is already filled and no longer grows.
  auto resolved_for = [&](std::string_view name) -> const doc::CellStyle* {
    for (const doc::CellStyle& r : resolved)
      if (r.name == name) return &r;
    return nullptr;
  };
  for (auto& [id, ref] : doc.stories) {
    // A read-only look comes first, since taking a story for change may copy it. Stories without
    // an affected cell are left as they are and keep their revision.
    const bool uses = std::ranges::any_of(ref->extras->tables, [&](const auto& entry) {
      return std::ranges::any_of(entry.second->cells, [&](const doc::Cell& c) { return resolved_for(c.style); });
    });
    if (!uses) continue;
    doc::Story& story = doc::story_make_mut(ref);
    for (auto& [table_id, table_ref] : qw::each_mut(story.extras, &doc::StoryExtras::tables)) {
      // The same test per table, so that mut() is called only on tables that will change.
      if (!std::ranges::any_of(table_ref->cells, [&](const doc::Cell& c) { return resolved_for(c.style); })) continue;
      doc::Table& table = table_ref.mut();
      for (doc::Cell& cell : table.cells)
        if (const doc::CellStyle* r = resolved_for(cell.style)) doc::apply_cell_attrs(*r, cell);
    }
    // Raised once for the story, however many of its tables or cells were rewritten.
    ++story.rev;
  }
}

// Unlike read_cell_style_params this has no way to refuse: a member that can't be read leaves its
// field alone, or takes the fallback inside altRows.
void read_table_style_params(const engine::DeclaredView& params, doc::TableStyle& style) {
  read_style_name(params, "basedOn", style.based_on);
  read_style_name(params, "header", style.header);
  read_style_name(params, "body", style.body);
  read_style_name(params, "footer", style.footer);
  read_style_name(params, "leftColumn", style.left_column);
  read_style_name(params, "rightColumn", style.right_column);
  if (params.members("border")) {
    // As with a cell style's stroke, a given border starts from the defaults and clears the
    // borders stored per side.
    style.border = read_cell_style_stroke_param(params.record("border"));
    style.borders = {};
  }
  // The alternating fills are replaced as a whole. {"first": 2} gives counts of 2 and 1, both
  // colours "[None]" at tint 1 and nothing skipped, whatever the style held before.
  if (params.members("altRows")) {
    const engine::DeclaredView v = params.record("altRows");
    // A count past its range is brought to the end of it, as Table Options
    // does.
    auto count = [&](std::string_view key, std::uint32_t fallback) {
      // The cap is applied while the count is still 64 bits wide. Cast first, 4294967297 would
      // wrap to 1 instead of being brought to the limit.
      const std::optional<std::uint64_t> n = commands::table::uint_member(v, key);
      return n ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, doc::kMaxAlternatingCount)) : fallback;
    };
    auto tint = [&](std::string_view key) {
      const std::optional<double> t = number_member(v, key);
      return t ? clamp_tint(*t) : 1.0f;
    };
    doc::AltFills fills;
    fills.first = count("first", 1);
    fills.first_color = std::string(string_member(v, "firstColor").value_or("[None]"));
    fills.first_tint = tint("firstTint");
    fills.next = count("next", 1);
    fills.next_color = std::string(string_member(v, "nextColor").value_or("[None]"));
    fills.next_tint = tint("nextTint");
    fills.skip_first = count("skipFirst", 0);
    fills.skip_last = count("skipLast", 0);
    style.alt_rows = fills;
  }
  if (auto n = length_member(params, "spaceBefore")) style.space_before = *n;
  if (auto n = length_member(params, "spaceAfter")) style.space_after = *n;
}

// The table counterpart of propagate_cell_styles, with the same need: the edited style must be in
// `doc.styles` before the call. Tables are matched by the style name they carry.
void propagate_table_styles(doc::Document& doc, const std::vector<std::string>& affected) {
  std::vector<doc::TableStyle> resolved;
  for (const std::string& name : affected) resolved.push_back(doc::resolve_table_style(*doc.styles, name));
  // A table style refers to its header, body, footer and column cell styles by name, so the list
  // of cell styles goes along with each application.
  const std::vector<doc::CellStyle> cell_styles = doc.styles->cell;
  auto resolved_for = [&](std::string_view name) -> const doc::TableStyle* {
    for (const doc::TableStyle& r : resolved)
      if (r.name == name) return &r;
    return nullptr;
  };
  for (auto& [id, ref] : doc.stories) {
    // Skips stories with no table in an affected style before anything is taken for change, so
    // their revision stays too.
    if (!std::ranges::any_of(ref->extras->tables, [&](const auto& entry) { return resolved_for(entry.second->style); }))
      continue;
    doc::Story& story = doc::story_make_mut(ref);
    for (auto& [table_id, table_ref] : qw::each_mut(story.extras, &doc::StoryExtras::tables))
      if (const doc::TableStyle* r = resolved_for(table_ref->style))
        doc::apply_table_style_to_table(*r, table_ref.mut(), cell_styles);
    ++story.rev;
  }
}

}  // namespace

// Builds the style on its own first and opens the edit only when the parameters have been
// accepted, so a refusal never touches the document.
CommandResult cmd_style_cell_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "style.cell.create";
  doc::CellStyle style;
  style.name = std::string(string_member(view, "name").value_or("Cell Style 1"));
  if (!engine::check_found_name("name", style.name)) return fail(invalid(kName, "bad name"));
  // Only true takes the cell's look: another value (1) is passed over.
  if (const json::Value* from = view.value("fromSelection"); from && from->get_bool() == true) {
    // The target may be a range of cells; only its first corner, r0 and c0, is used for the look.
    auto target = resolve_table_target(engine, view, kName);
    if (!target) return fail(target.error());
    const doc::Story* story = doc::story_by_id(*engine::active_slot(engine)->document, target->story);
    // Without a story the iterator is just an empty value of the right type. The next line tests
    // `story` first, so that value is never compared.
    auto it = story ? story->extras->tables.find(target->table) : decltype(story->extras->tables.end()){};
    if (!story || it == story->extras->tables.end()) return fail(invalid(kName, "no cell"));
    const doc::Table& table = *it->second;
    // The grid runs row by row, one entry per slot, and gives the origin of the cell covering it.
    // In a table of 3 columns, slot (1, 2) is entry 1 * 3 + 2 = 5.
    const doc::SlotPos origin = doc::table_cell_grid(table)[target->r0 * table.columns.size() + target->c0];
    const doc::Cell* cell = doc::table_cell(table, origin.first, origin.second);
    if (!cell) return fail(invalid(kName, "no cell"));
    style.fill = cell->fill;
    style.fill_tint = cell->fill_tint;
    style.insets = cell->insets;
    style.vj = cell->vj;
    // The style has one stroke for the whole cell, and it is taken from the first of the cell's
    // strokes; the others are not read.
    style.stroke = cell->strokes[0];
    if (!cell->text.paras.empty()) style.paragraph_style = cell->text.paras.front().style;
  }
  CommandError error;
  // Read after the cell's look has been copied, so a member given in the call wins over the one
  // taken from the cell.
  if (!read_cell_style_params(view, style, kName, error)) return fail(error);
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Styles& styles = doc::styles_make_mut(edit->doc);
  // The name is made free against the styles of the working copy that will be committed, not
  // against an earlier state.
  style.name = unique_cell_style_name(styles, style.name);
  // Built before the push_back below moves `style` away. It tells the caller the final name, which
  // may differ from the one asked for.
  json::Value result = json::Value::object({{"name", style.name}});
  styles.cell.push_back(std::move(style));
  // False leaves the selection as it is: adding a style removes no row, column or text that a
  // caret could point to.
  return finish_table_edit(engine, *edit, std::move(result), false);
}

// `name` picks the style to change, so this command can't rename one.
CommandResult cmd_style_cell_edit(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kName = "style.cell.edit";
  const std::optional<std::string_view> name = string_member(params, "name");
  if (!name) return fail(invalid(kName, "missing name"));
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // Checked before the styles are taken for change, which also means that the search below always
  // finds its style.
  if (!find_style(edit->doc.styles->cell, *name))
    return fail(invalid(kName, fmt::format("no cell style `{}`", *name)));
  doc::Styles& styles = doc::styles_make_mut(edit->doc);
  // Searched for again in the list just made changeable, since a pointer found before that step
  // could still look into the shared one.
  auto it = std::ranges::find_if(styles.cell, [&](const doc::CellStyle& s) { return s.name == *name; });
  CommandError error;
  // Returning here drops `edit` with its partly changed style; the open document has not been
  // touched.
  if (!read_cell_style_params(params, *it, kName, error)) return fail(error);
  // Runs after the new values are in, including a new basedOn, so that both the list of derived
  // styles and their resolved looks reflect the edit.
  propagate_cell_styles(edit->doc, cell_styles_derived_from(styles, *name));
  return finish_table_edit(engine, *edit, json::Value(), false);
}

// Resolves the style through its base styles once, then writes the result into each cell of the
// target range.
CommandResult cmd_style_cell_apply(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "style.cell.apply";
  const std::optional<std::string_view> name = string_member(view, "name");
  if (!name) return fail(invalid(kName, "missing name"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::vector<doc::CellStyle>& styles = (*slot)->document->styles->cell;
  if (!find_style(styles, *name)) return fail(invalid(kName, fmt::format("no cell style `{}`", *name)));
  // Held by value, so the cells are filled from it without going back to the document's style list
  // while the working copy is being changed.
  const doc::CellStyle resolved = doc::resolve_cell_style(styles, *name);
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto edit = begin_table_edit(engine, target->story, target->table, kName);
  if (!edit) return fail(edit.error());
  std::size_t count = 0;
  for (const doc::SlotPos& pos :
       doc::cells_in_range(*edit->table, doc::CellRange{target->r0, target->c0, target->r1, target->c1}))
    if (doc::Cell* cell = doc::table_cell(*edit->table, pos.first, pos.second)) {
      doc::apply_cell_attrs(resolved, *cell);
      // Counts the cells that were given the style, which is the number reported; positions
      // without a cell are passed over.
      ++count;
    }
  return finish_table_edit(engine, *edit, json::Value::object({{"cells", count}}));
}

}  // namespace qw::commands::table

namespace qw::commands::table {

CommandResult cmd_style_table_create(Engine& engine, const engine::DeclaredView& params) {
  doc::TableStyle style;
  style.name = std::string(string_member(params, "name").value_or("Table Style 1"));
  if (!engine::check_found_name("name", style.name)) return fail(invalid("style.table.create", "bad name"));
  // The parameters go into a loose style, as in cmd_style_cell_create, before any edit is begun.
  read_table_style_params(params, style);
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Styles& styles = doc::styles_make_mut(edit->doc);
  style.name = unique_table_style_name(styles, style.name);
  json::Value result = json::Value::object({{"name", style.name}});
  styles.table.push_back(std::move(style));
  return finish_table_edit(engine, *edit, std::move(result), false);
}

CommandResult cmd_style_table_edit(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kName = "style.table.edit";
  const std::optional<std::string_view> name = string_member(params, "name");
  if (!name) return fail(invalid(kName, "missing name"));
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (!find_style(edit->doc.styles->table, *name))
    return fail(invalid(kName, fmt::format("no table style `{}`", *name)));
  doc::Styles& styles = doc::styles_make_mut(edit->doc);
  auto it = std::ranges::find_if(styles.table, [&](const doc::TableStyle& s) { return s.name == *name; });
  read_table_style_params(params, *it);
  // Must follow read_table_style_params: both the derived names and the resolved styles are read
  // from the changed list.
  propagate_table_styles(edit->doc, table_styles_derived_from(styles, *name));
  return finish_table_edit(engine, *edit, json::Value(), false);
}

// Applies to the whole table. The target's rows and columns are not used, though a range given out
// of bounds still makes resolve_table_target refuse the call.
CommandResult cmd_style_table_apply(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "style.table.apply";
  const std::optional<std::string_view> name = string_member(view, "name");
  if (!name) return fail(invalid(kName, "missing name"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Styles& styles = *(*slot)->document->styles;
  if (!find_style(styles.table, *name)) return fail(invalid(kName, fmt::format("no table style `{}`", *name)));
  const doc::TableStyle resolved = doc::resolve_table_style(styles, *name);
  const std::vector<doc::CellStyle> cell_styles = styles.cell;
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto edit = begin_table_edit(engine, target->story, target->table, kName);
  if (!edit) return fail(edit.error());
  doc::apply_table_style_to_table(resolved, *edit->table, cell_styles);
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace qw::commands::table
