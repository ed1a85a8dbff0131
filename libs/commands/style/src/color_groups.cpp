// Colour groups (the folders of the Swatches panel) and the Ink Manager.
#include <algorithm>

#include <fmt/format.h>

#include "handlers.hpp"
#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/list_edits.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_records.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

std::vector<std::string> swatch_names_param(const engine::DeclaredView& params) {
  const json::Value* v = engine::typed_member(params, "swatches", engine::ParamType::Array);
  return v && v->is_array() ? engine::collect_json_string_array(*v->as_array()) : std::vector<std::string>{};
}

const doc::Swatch* find_swatch(const doc::Document& document, std::string_view name) {
  auto it = std::ranges::find_if(document.swatches, [&](const doc::Swatch& s) { return s.name == name; });
  return it == document.swatches.end() ? nullptr : &*it;
}

color::ColorGroup* find_group(doc::Document& document, std::string_view name) {
  auto it = std::ranges::find_if(document.color_groups, [&](const auto& g) { return g.name == name; });
  return it == document.color_groups.end() ? nullptr : &*it;
}

void take_out_of_groups(doc::Document& document, const std::vector<std::string>& names) {
  for (color::ColorGroup& group : document.color_groups)
    std::erase_if(group.swatches, [&](const std::string& member) { return std::ranges::find(names, member) != names.end(); });
}

bool is_spot(const doc::Swatch* swatch) {
  const auto* c = swatch ? std::get_if<color::SwatchColor>(&swatch->value.value) : nullptr;
  return c && c->color_type == color::ColorType::kSpot;
}

}  // namespace

namespace {

CommandResult apply_swatch_new_color_group(Engine& engine, const std::vector<std::string>& names,
                                           const std::optional<std::string>& given) {
  constexpr std::string_view kId = "swatch.newColorGroup";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  for (const std::string& name : names)
    if (const doc::Swatch* swatch = find_swatch(document, name); !swatch || swatch->locked)
      return fail(invalid(kId, fmt::format("`{}` can't go in a group", name)));
  std::string name;
  if (given) {
    if (find_group(document, *given)) return fail(invalid(kId, fmt::format("a group named `{}` exists", *given)));
    name = *given;
  } else {
    for (std::size_t n = 1; n <= document.color_groups.size() + 1; ++n) {
      name = engine::numbered_new_name(document, "Color Group", n);
      if (!find_group(document, name)) break;
    }
  }
  take_out_of_groups(document, names);
  document.color_groups.push_back({name, names});
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(name)}});
}

CommandResult apply_swatch_move_to_group(Engine& engine, const std::vector<std::string>& names,
                                         const std::optional<std::string>& target) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  if (target && !find_group(document, *target))
    return fail(invalid("swatch.moveToGroup", fmt::format("no color group `{}`", *target)));
  for (const std::string& name : names)
    if (!find_swatch(document, name))
      return fail(invalid("swatch.moveToGroup",
                          fmt::format("no swatch `{}`{}", name, engine::unknown_swatch_hint(document, name))));
  take_out_of_groups(document, names);
  if (target) {
    color::ColorGroup* group = find_group(document, *target);
    for (const std::string& name : names)
      if (const doc::Swatch* swatch = find_swatch(document, name); swatch && !swatch->locked)
        group->swatches.push_back(name);
  }
  commit(engine, *edit);
  return json::Value();
}

CommandResult apply_swatch_ungroup_color_group(Engine& engine, const std::string& name) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  if (std::erase_if(edit->document.color_groups, [&](const auto& g) { return g.name == name; }) == 0)
    return fail(invalid("swatch.ungroupColorGroup", fmt::format("no color group `{}`", name)));
  commit(engine, *edit);
  return json::Value();
}

CommandResult apply_swatch_rename_color_group(Engine& engine, const std::string& name, const std::string& to) {
  constexpr std::string_view kId = "swatch.renameColorGroup";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  if (to.empty() || find_group(edit->document, to)) return fail(invalid(kId, fmt::format("can't rename to `{}`", to)));
  color::ColorGroup* group = find_group(edit->document, name);
  if (!group) return fail(invalid(kId, fmt::format("no color group `{}`", name)));
  group->name = to;
  commit(engine, *edit);
  return json::Value();
}

}  // namespace

CommandResult cmd_swatch_new_color_group(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.newColorGroup";
  const std::vector<std::string> names = swatch_names_param(view);
  const std::optional<std::string> given = string_param(view, "name");
  if (given && !engine::check_found_name("name", *given)) return fail(invalid(kId, "bad name"));
  return apply_swatch_new_color_group(engine, names, given);
}

CommandResult cmd_swatch_move_to_group(Engine& engine, const engine::DeclaredView& view) {
  const std::vector<std::string> names = swatch_names_param(view);
  const std::optional<std::string> target = string_param(view, "group");
  return apply_swatch_move_to_group(engine, names, target);
}

CommandResult cmd_swatch_ungroup_color_group(Engine& engine, const engine::DeclaredView& view) {
  const std::string name = string_param(view, "name").value_or("");
  return apply_swatch_ungroup_color_group(engine, name);
}

CommandResult cmd_swatch_rename_color_group(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.renameColorGroup";
  const std::string name = string_param(view, "name").value_or("");
  // Every Unicode white space at either end goes first (a tab or a line
  // feed, a no-break or an ideographic space as well as a blank); what
  // remains is the name, which must then be one.
  const std::string to(utf8::trim_white_space(string_param(view, "to").value_or("")));
  if (!to.empty() && !engine::check_found_name("to", to)) return fail(invalid(kId, "bad name"));
  return apply_swatch_rename_color_group(engine, name, to);
}

CommandResult cmd_ink_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& document = *(*slot)->document;
  json::Array inks;
  for (json::Value& row : engine::spot_ink_rows(document)) inks.push_back(std::move(row));
  return json::Value::object({{"allToProcess", document.inks.all_to_process}, {"inks", std::move(inks)}});
}

namespace {

// What one "ink.options" call asks for.
struct InkOptionsChange {
  std::optional<bool> all_to_process;
  std::optional<bool> to_process;
  std::optional<std::string> ink;
  std::optional<std::string> alias;
  bool alias_removed = false;  // `alias` given as null
};

CommandResult apply_ink_options(Engine& engine, const InkOptionsChange& change) {
  constexpr std::string_view kId = "ink.options";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& document = edit->document;
  doc::InkManager& inks = document.inks;
  if (change.all_to_process) inks.all_to_process = *change.all_to_process;
  if (const std::optional<std::string>& ink = change.ink) {
    if (!is_spot(find_swatch(document, *ink))) return fail(invalid(kId, fmt::format("`{}` isn't a spot ink", *ink)));
    if (change.alias) {
      const std::string_view target = *change.alias;
      if (!is_spot(find_swatch(document, target)) || target == *ink)
        return fail(invalid(kId, fmt::format("can't alias to `{}`", target)));
    }
    if (change.to_process) {
      engine::remove_string_from_list(inks.to_process, *ink);
      if (*change.to_process) inks.to_process.push_back(*ink);
    }
    if (change.alias || change.alias_removed) {
      std::erase_if(inks.aliases, [&](const auto& pair) { return pair.first == *ink; });
      if (change.alias) inks.aliases.emplace_back(*ink, *change.alias);
    }
  }
  commit(engine, *edit);
  return json::Value();
}

}  // namespace

CommandResult cmd_ink_options(Engine& engine, const engine::DeclaredView& view) {
  InkOptionsChange change;
  change.all_to_process = view.flag("allToProcess");
  change.to_process = view.flag("toProcess");
  change.ink = string_param(view, "ink");
  // null takes the alias away.
  change.alias_removed = view.given_as_null("alias");
  if (const std::optional<std::string_view> alias = view.text("alias")) change.alias = std::string(*alias);
  return apply_ink_options(engine, change);
}

}  // namespace qw::commands
