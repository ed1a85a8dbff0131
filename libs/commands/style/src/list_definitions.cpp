// Numbered list definitions of the document settings.
#include "qw/commands/style/list_definitions.hpp"

#include <algorithm>

#include "qw/commands/style/style_commands.hpp"
#include "qw/engine/name_params.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

// Both commands answer with the full list of definitions, not just the one they touched.
json::Value lists_result(const doc::Document& document) {
  json::Array lists;
  for (const doc::NumberedList& list : document.settings.lists)
    lists.push_back(
        json::Value::object({{"name", list.name}, {"continueAcrossStories", list.continue_across_stories}}));
  return json::Value::object({{"lists", std::move(lists)}});
}

CommandResult cmd_list_define(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::string> name = string_param(view, "name");
  if (!name) return fail(invalid("list.define", "missing name"));
  const std::optional<std::string> renamed = string_param(view, "rename");
  if (!engine::check_found_name("name", *name) || (renamed && !engine::check_found_name("rename", *renamed)))
    return fail(invalid("list.define", "bad name"));
  // A flag that was left out is passed on as no value, not as true, so that renaming a list does
  // not also reset its setting.
  const json::Value* flag = view.value("continueAcrossStories");
  return apply_list_define(engine, *name, flag ? flag->get_bool() : std::nullopt, renamed);
}

CommandResult cmd_list_delete(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::string> name = string_param(view, "name");
  if (!name) return fail(invalid("list.delete", "missing name"));
  return apply_list_delete(engine, *name);
}

constexpr std::string_view kListMenu[] = {"Type", "Bulleted and Numbered Lists"};

// `continueAcrossStories` declares no fallback, since leaving it out means two things: keep the
// setting of an existing list, or true for a new one.
const engine::ParamDecl kListDefineMembers[] = {
    {.name = "name", .type = engine::DeclaredType::kString, .required = true, .own_check = true,
        .length = engine::kFoundNameLength},
    {.name = "continueAcrossStories", .type = engine::DeclaredType::kBool, .own_check = true},
    {.name = "rename", .type = engine::DeclaredType::kString, .length = engine::kFoundNameLength},
};
const engine::ParamList kListDefine{kListDefineMembers};
// This name is declared with a lookup among the lists; the one of `list.define` is not, because it
// may name a list still to be added.
const engine::ParamDecl kListDeleteMembers[] = {
    {.name = "name", .type = engine::DeclaredType::kString, .required = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kList}};
const engine::ParamList kListDelete{kListDeleteMembers};

}  // namespace

// The rows point to `kListDefine` and `kListDelete`, so those must outlive the returned
// descriptors.
std::vector<engine::CommandDescriptor> list_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "list.define", "Define Lists\u2026", kListMenu,
       "{name, continueAcrossStories?: true, rename?} \u2014 paragraphs join it with type.para {listType: numbers, "
       "listName}",
       require_document, cmd_list_define, true, true, {}, &kListDefine},
      {std::nullopt, "list.delete", "Delete List", {}, "{name}", require_document, cmd_list_delete, true, true, {}, &kListDelete},
  };
}

// Changes the list called `name`, or adds it when there is none. The names rule is not checked
// here: `cmd_list_define` does that first, and any other caller has to do the same.
engine::CommandResult apply_list_define(Engine& engine, const std::string& name,
                                        std::optional<bool> continue_across_stories,
                                        std::optional<std::string> renamed) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::vector<doc::NumberedList>& lists = edit->document.settings.lists;
  auto found = std::ranges::find_if(lists, [&](const doc::NumberedList& l) { return l.name == name; });
  // Paragraphs join a list by its name: two of one name could not be told
  // apart.
  if (renamed && *renamed != name &&
      std::ranges::any_of(lists, [&](const doc::NumberedList& l) { return l.name == *renamed; }))
    return fail(invalid("list.define", fmt::format("a list named `{}` exists", *renamed)));
  // Only what was given is changed. With "Steps" renamed to "Tasks", an existing "Steps" becomes
  // "Tasks" and keeps its setting; without a "Steps", a new list is added directly as "Tasks",
  // continuing across stories unless told otherwise.
  if (found != lists.end()) {
    if (continue_across_stories) found->continue_across_stories = *continue_across_stories;
    if (renamed) found->name = std::move(*renamed);
  } else {
    lists.push_back({renamed ? std::move(*renamed) : name, continue_across_stories.value_or(true)});
  }
  // Built from the edited document before `commit` takes the edit, so the answer shows the new
  // state.
  json::Value result = lists_result(edit->document);
  commit(engine, *edit);
  return result;
}

engine::CommandResult apply_list_delete(Engine& engine, const std::string& name) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // `std::erase_if` returns how many lists it removed. Zero means the name is unknown, and the
  // function returns without committing.
  if (std::erase_if(edit->document.settings.lists, [&](const doc::NumberedList& l) { return l.name == name; }) == 0)
    return fail(invalid("list.delete", fmt::format("no list `{}`", name)));
  json::Value result = lists_result(edit->document);
  commit(engine, *edit);
  return result;
}

}  // namespace qw::commands
