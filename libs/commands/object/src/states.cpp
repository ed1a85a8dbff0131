// Multi-state objects: a group whose members are its states, of which the
// one at `active_state` shows when the page is drawn or exported.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/commands/object/state_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Turns groups into multi-state objects and lists, shows, renames and releases their states. The
// states are a list of names plus an active index in the item's extras, set up with one name per
// group member; the members themselves stay in the group. Command handlers find the object and
// read the parameters, then the apply functions look the item up in an edit, check it, change the
// extras and commit. Listing reads the current document without an edit. States must have been
// created before one can be shown or renamed.
const std::string_view kStatesMenu[] = {"Window", "Interactive", "Object States"};

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// The object of every row but "states.create": `id`, else the first
// selected object.
Result<ItemId, CommandError> state_object(const Engine& engine, const engine::DeclaredView& params) {
  // An `id` is taken as it stands, before any look at the open document, so callers still have to
  // check that the item exists.
  if (auto id = engine::uint_member(params, "id")) return ItemId(*id);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->selection.items.empty()) return fail(invalid("states", "select a multi-state object"));
  return ItemId(slot->selection.items.front());
}

// A group of one member does not count, as there would be nothing to switch between. The is_group
// test comes first because the group pointer is followed right after it.
bool is_state_group(const doc::Item& item) { return item.is_group() && item.content.group()->items.size() > 1; }

// A single target must already be a group of two or more members, and its members become the
// states. Several targets are grouped first and the new group is converted.
CommandResult cmd_states_create(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "states.create";
  auto targets = resolve_targets(engine, params);
  if (!targets) return fail(targets.error());
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (targets->size() == 1) {
    if (!slot) return fail(CommandError::no_active_document());
    if (auto item = doc::item_by_id(*slot->document, targets->front()); item && is_state_group(**item))
      return apply_states_create(engine, targets->front());
  } else if (targets->size() >= 2 && slot) {
    // Grouping and converting are one edit: when the conversion fails the
    // group goes again with it.
    engine::DocumentRef document = slot->document;
    // Grouping changes the slot through a call of its own, so the document, selection and
    // generation are all kept from before it. Taking this copy after the grouping would leave
    // nothing to go back to.
    engine::SelectionState selection = slot->selection;
    const std::uint64_t generation = slot->generation;
    auto grouped = apply_object_group(engine, *targets);
    if (!grouped) return grouped;
    // Starts out as a failure, so a grouping reply without a usable `id` also ends in the restore
    // below.
    CommandResult converted = fail(invalid(kId, "no such group"));
    if (auto id = (*grouped)["id"].get_u64()) converted = apply_states_create(engine, ItemId(*id));
    if (!converted) {
      // The three go back together; a restored document with a later selection could name a group
      // that is no longer in it.
      slot->document = std::move(document);
      slot->selection = std::move(selection);
      slot->generation = generation;
    }
    return converted;
  } else if (targets->size() >= 2) {
    // Reached with several targets but no active slot, since the branch above also asks for the
    // slot.
    return fail(CommandError::no_active_document());
  }
  // Covers an empty target list and a single target that is missing, is not a group or has fewer
  // than two members.
  return fail(invalid(kId, "select two or more objects (or a group)"));
}

// An object without states is not an error here: the reply then holds an empty list beside the
// stored active index.
CommandResult cmd_states_list(Engine& engine, const engine::DeclaredView& params) {
  auto id = state_object(engine, params);
  if (!id) return fail(id.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto item = doc::item_by_id(*slot->document, *id);
  if (!item) return fail(invalid("states.list", "no such object"));
  json::Array names;
  for (const std::string& s : (*item)->extras->states) names.emplace_back(s);
  return json::Value::object({{"states", json::Value(std::move(names))}, {"active", (*item)->extras->active_state}});
}

CommandResult cmd_states_show(Engine& engine, const engine::DeclaredView& view) {
  auto id = state_object(engine, view);
  if (!id) return fail(id.error());
  // Both ways of naming the state are handed on; apply_states_show decides between them and
  // refuses when neither is given.
  return apply_states_show(engine, *id, engine::uint_member(view, "index"), text_param(view, "name"));
}

CommandResult cmd_states_rename(Engine& engine, const engine::DeclaredView& view) {
  auto id = state_object(engine, view);
  if (!id) return fail(id.error());
  auto index = engine::uint_member(view, "index");
  if (!index) return fail(invalid("states.rename", "`index` required"));
  // A missing name is passed as empty text, in line with the fallback declared for `name`, while a
  // missing index is refused above.
  return apply_states_rename(engine, *id, *index, text_param(view, "name").value_or(""));
}

CommandResult cmd_states_release(Engine& engine, const engine::DeclaredView& params) {
  auto id = state_object(engine, params);
  if (!id) return fail(id.error());
  return apply_states_release(engine, *id);
}

}  // namespace

// Gives the item a fresh list of state names, replacing one it had, and makes the first state
// active. The minimum of two members is checked by cmd_states_create and not here, so another
// caller has to check it beforehand.
CommandResult apply_states_create(Engine& engine, ItemId group) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Item* item = doc::item_by_id_mut(edit->doc, group);
  if (!item) return fail(invalid("states.create", "no such group"));
  const std::size_t members = item->content.group() ? item->content.group()->items.size() : 0;
  std::vector<std::string> states;
  json::Array names;
  // Names are numbered from 1, while the active index and the `index` parameter count from 0: in a
  // group of three, the name made with 3 belongs to index 2.
  for (std::size_t i = 1; i <= members; ++i) {
    states.push_back(engine::numbered_new_name(edit->doc, "State", i));
    // The reply's copy has to be made inside the loop, because the list is moved into the item
    // afterwards.
    names.emplace_back(states.back());
  }
  item->extras.mut().states = std::move(states);
  item->extras.mut().active_state = 0;
  commit(engine, *edit);
  return json::Value::object({{"id", group.value}, {"states", json::Value(std::move(names))}});
}

// Makes one state active, chosen by index or by name. When both are given the index wins and the
// name is not looked at.
CommandResult apply_states_show(Engine& engine, ItemId id, std::optional<std::uint64_t> index,
                                const std::optional<std::string>& name) {
  constexpr std::string_view kId = "states.show";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Item* item = doc::item_by_id_mut(edit->doc, id);
  if (!item) return fail(invalid(kId, "no such object"));
  if (item->extras->states.empty()) return fail(invalid(kId, "not a multi-state object"));
  std::uint64_t chosen = 0;
  if (index) {
    chosen = *index;
  } else if (name) {
    // The first match counts, so of two states with the same name the later one can be reached by
    // its index alone.
    auto it = std::ranges::find(item->extras->states, *name);
    if (it == item->extras->states.end()) return fail(invalid(kId, fmt::format("no state `{}`", *name)));
    chosen = static_cast<std::uint64_t>(it - item->extras->states.begin());
  } else {
    return fail(invalid(kId, "`index` or `name` required"));
  }
  // Valid indexes run from 0 to the count minus 1: with three states 2 passes and 3 is refused. A
  // state found by name passes in any case.
  if (chosen >= item->extras->states.size()) return fail(invalid(kId, fmt::format("no state {}", chosen)));
  item->extras.mut().active_state = chosen;
  commit(engine, *edit);
  return json::Value::object({{"active", chosen}});
}

CommandResult apply_states_rename(Engine& engine, ItemId id, std::uint64_t index, std::string name) {
  constexpr std::string_view kId = "states.rename";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Item* item = doc::item_by_id_mut(edit->doc, id);
  if (!item) return fail(invalid(kId, "no such object"));
  // This also refuses an object without states, whose count of 0 leaves no valid index.
  if (index >= item->extras->states.size()) return fail(invalid(kId, fmt::format("no state {}", index)));
  item->extras.mut().states.mut()[index] = std::move(name);
  commit(engine, *edit);
  return json::Value();
}

// Drops the state names and leaves the group and its members in place. An object that has no
// states is accepted as well and is still committed.
CommandResult apply_states_release(Engine& engine, ItemId id) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Item* item = doc::item_by_id_mut(edit->doc, id);
  if (!item) return fail(invalid("states.release", "no such object"));
  item->extras.mut().states.clear();
  // The index is reset along with the list, so that it does not point past the end of an empty
  // one.
  item->extras.mut().active_state = 0;
  commit(engine, *edit);
  return json::Value();
}

namespace {

// The state is named by its index or its name; a missing one is refused
// in the handler's words.
constexpr engine::ParamDecl kStateObjectMembers[] = {kTargetId};
// Shared by listing and releasing, which need no more than the object.
constexpr engine::ParamList kStateObject{kStateObjectMembers};
// Just the lower limit of `index` can be declared, because the upper one depends on how many
// states the object has; apply_states_show checks that.
constexpr engine::ParamDecl kShowStateMembers[] = {
    kTargetId,
    {.name = "index", .type = T::kInteger, .minimum = 0, .fault_words = "`index` must be a non-negative integer"},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
};
constexpr engine::ParamList kShowState{kShowStateMembers};
constexpr engine::ParamDecl kRenameStateMembers[] = {
    kTargetId,
    {.name = "index", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`index` must be a non-negative integer"},
    // Left out, the empty text; a name given is held to the names rule.
    {.name = "name", .type = T::kString, .fallback = "\"\"", .length = engine::kNameLength, .given_name = true},
};
constexpr engine::ParamList kRenameState{kRenameStateMembers};

}  // namespace

// The row for states.list differs from the others in having both flags false; its handler is the
// one that starts no edit.
std::vector<engine::CommandDescriptor> states_commands() {
  using engine::require_selection;
  return {
      {std::nullopt, "states.create", "Convert Selection to Multi-State Object", kStatesMenu,
       "{ids? (default: the selection; one group's objects or several objects become states)} \u2192 {id, states}",
       require_selection, cmd_states_create, true, true, {}, &kTargetsOnly},
      {std::nullopt, "states.list", "Object States", {}, "{id?} \u2192 {states, active}", require_selection,
       cmd_states_list, false, false, {}, &kStateObject},
      {std::nullopt, "states.show", "Show State", {}, "{id?, index? | name?}", require_selection, cmd_states_show, true,
       true, {}, &kShowState},
      {std::nullopt, "states.rename", "State Options", {}, "{id?, index, name}", require_selection, cmd_states_rename,
       true, true, "name", &kRenameState},
      {std::nullopt, "states.release", "Release State to Objects", {},
       "{id?} \u2014 back to a plain group (every state shows)", require_selection, cmd_states_release, true, true, {}, &kStateObject},
  };
}

}  // namespace qw::commands
