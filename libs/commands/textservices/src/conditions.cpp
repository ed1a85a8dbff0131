// The conditional-text group: listing, making, editing, deleting and
// applying conditions.
#include <algorithm>
#include <cmath>

#include "document_edit.hpp"
#include "qw/base/shared_each.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/condition_commands.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/table.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/list_edits.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

using namespace services;
using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Keeps the document's list of named conditions in step with the condition names that character
// runs carry. A run refers to a condition by its name alone, so a rename or a deletion has to walk
// the stories with their table cells, footnotes and endnotes. The cmd_ handlers read the
// parameters and pass them to the apply_ bodies, which open an edit with begin_document_edit and
// end it with commit_document_edit; an error in between returns without committing. text_uses
// finds where a name occurs and rename_in_text changes it there.
const std::string_view kConditionMenu[] = {"Window", "Type & Tables", "Conditional Text"};

// Colours of new conditions, by the count of conditions before, modulo 6.
constexpr doc::Rgb8 kDefaultColors[] = {{79, 153, 255}, {255, 79, 79},  {79, 255, 79},
                                        {255, 179, 79}, {179, 79, 255}, {79, 230, 230}};

// Unicode white space trimmed from both ends.
std::string trimmed(std::string_view text) { return std::string(utf8::trim_white_space(text)); }

// Compares the name exactly and returns null when there is none. The pointer goes into the vector
// of conditions, so it must not be used after an entry is added or removed.
doc::Condition* find_condition(doc::Document& d, std::string_view name) {
  auto it = std::find_if(d.conditions.begin(), d.conditions.end(), [&](const auto& c) { return c.name == name; });
  return it == d.conditions.end() ? nullptr : &*it;
}

// A run without a condition list counts as not having the name.
bool list_has(const doc::CharFormat& f, std::string_view name) {
  return f.over.conditions && std::find(f.over.conditions->begin(), f.over.conditions->end(), name) !=
                                  f.over.conditions->end();
}

// Looks only at the story's own runs; text_uses adds the cells and notes.
bool runs_use(const doc::Story& s, std::string_view name) {
  return std::any_of(s.chars.begin(), s.chars.end(), [&](const doc::CharRun& r) {
    return r.format->over.conditions &&
           std::find(r.format->over.conditions->begin(), r.format->over.conditions->end(), name) != r.format->over.conditions->end();
  });
}

// The story's text, cells and notes: whether any run lists the name.
bool text_uses(const doc::Story& s, std::string_view name) {
  // The story's own runs are tried first, and the search ends at the first hit. Cells and notes
  // hold stories themselves, so the recursion also reaches a table inside a cell.
  if (runs_use(s, name)) return true;
  for (const auto& [id, table] : s.extras->tables)
    for (const auto& cell : table->cells)
      if (text_uses(cell.text, name)) return true;
  for (const auto* list : {&s.extras->notes, &s.extras->endnotes})
    for (const auto& note : *list)
      if (text_uses(note->text, name)) return true;
  return false;
}

// With a new name the old one is replaced at its place in each list; with nullopt it is taken out.
// Renaming A to C turns [A, B] into [C, B], and deleting A turns it into [B].
void rename_in_text(doc::Story& s, std::string_view old_name, const std::optional<std::string>& new_name) {
  // The name may occur only in a cell or a note, and then the story's own runs need no edit.
  if (runs_use(s, old_name))
    doc::edit_char_runs_in_range(s, 0, s.text.size(), [&](doc::CharFormat& f) {
      if (!list_has(f, old_name)) return;
      auto& list = *f.over.conditions;
      if (new_name)
        std::replace(list.begin(), list.end(), std::string(old_name), *new_name);
      else
        std::erase(list, std::string(old_name));
      // A list left empty is unset, so that a run without conditions has one form only, the same
      // one set_conditions_on_story_range leaves. This has to come last, as `list` refers into the
      // optional.
      if (list.empty()) f.over.conditions.reset();
    });
  // The cells are searched by reading before table.mut() is called, so a table that does not use
  // the name is not opened for writing.
  for (auto& [id, table] : qw::each_mut(s.extras, &doc::StoryExtras::tables)) {
    if (std::none_of(table->cells.begin(), table->cells.end(),
                     [&](const doc::Cell& c) { return text_uses(c.text, old_name); }))
      continue;
    for (doc::Cell& cell : table.mut().cells)
      if (text_uses(cell.text, old_name)) rename_in_text(cell.text, old_name, new_name);
  }
  // Pointers to the two members let one loop treat footnotes and endnotes alike.
  for (auto list : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(s.extras, list))
      if (text_uses(note->text, old_name)) rename_in_text(note.mut().text, old_name, new_name);
}

CommandResult cmd_condition_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // A document without conditions answers with an empty array, not with null.
  json::Value out = json::Value::empty_array();
  for (const doc::Condition& c : (*slot)->document->conditions) out.push(doc::condition_to_value(c));
  return out;
}

CommandResult apply_condition_new(Engine& engine, const std::string& name, std::optional<doc::Rgb8> color,
                                  bool visible) {
  constexpr std::string_view kId = "condition.new";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // Names are the only key between runs and conditions, so a second condition with the same name
  // could not be told from the first.
  if (find_condition(edit->doc, name))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("a condition named `{}` exists", name)));
  // The count is taken before the new entry is added. With 7 conditions present, 7 % 6 = 1 picks
  // (255, 79, 79). The count falls when a condition is deleted, so a colour can come up again
  // early. The divisor must match the number of colours in the table.
  const doc::Rgb8 fallback = kDefaultColors[edit->doc.conditions.size() % 6];
  edit->doc.conditions.push_back(doc::Condition{name, color.value_or(fallback), visible});
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"name", name}});
}

CommandResult cmd_condition_new(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "condition.new";
  // Trimming comes before the test for an empty name, so a name of white space only is refused as
  // missing.
  const std::string name = trimmed(string_param(view, "name").value_or(""));
  if (name.empty()) return fail(engine::invalid_params_error(kId, "`name` required"));
  if (!engine::check_found_name("name", name)) return fail(engine::invalid_params_error(kId, "bad name"));
  // A colour that cannot be read arrives as nullopt and gives the default colour, not an error.
  return apply_condition_new(engine, name, read_condition_color(view), view.flag("visible").value_or(true));
}

CommandResult apply_condition_options(Engine& engine, const std::string& name, const std::optional<std::string>& to,
                                      std::optional<doc::Rgb8> color, std::optional<bool> visible) {
  constexpr std::string_view kId = "condition.options";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // The new name must be free. The caller has already dropped a `to` equal to the present name,
  // which would otherwise find the condition itself and fail here.
  if (to && find_condition(edit->doc, *to))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("a condition named `{}` exists", *to)));
  doc::Condition* c = find_condition(edit->doc, name);
  if (!c) return fail(engine::invalid_params_error_owned(kId, fmt::format("no condition `{}`", name)));
  // Colour and visibility change only when they were given, so a call with just one of them leaves
  // the other as it is.
  if (color) c->color = *color;
  if (visible) c->visible = *visible;
  if (to) {
    // The runs are searched for `name`, the caller's own string, which still holds the old name
    // after this assignment. The list entry and the runs change in one commit, so the committed
    // document has both under the new name.
    c->name = *to;
    rename_condition_in_stories(edit->doc, name, to);
  }
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult cmd_condition_options(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "condition.options";
  const std::string name(string_param(view, "name").value_or(""));
  const std::string to_name = trimmed(string_param(view, "to").value_or(""));
  if (!to_name.empty() && !engine::check_found_name("to", to_name))
    return fail(engine::invalid_params_error(kId, "bad name"));
  std::optional<std::string> to = to_name;
  // An empty `to` and one that trims to the present name both mean no rename. For `Draft` with a
  // `to` of ` Draft `, the trimmed text is equal, so only colour and visibility are applied.
  if (to->empty() || *to == name) to.reset();
  return apply_condition_options(engine, name, to, read_condition_color(view), view.flag("visible"));
}

CommandResult apply_condition_delete(Engine& engine, const std::string& name) {
  constexpr std::string_view kId = "condition.delete";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // Checked before anything is removed, so an unknown name is an error and not a commit without
  // effect.
  if (!find_condition(edit->doc, name))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("no condition `{}`", name)));
  engine::remove_named_entries(edit->doc.conditions, name);
  // With nullopt the name is taken out of the runs while their text stays. Without this step runs
  // would go on naming a condition that is no longer in the list.
  rename_condition_in_stories(edit->doc, name, std::nullopt);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult cmd_condition_delete(Engine& engine, const engine::DeclaredView& params) {
  return apply_condition_delete(engine, std::string(string_param(params, "name").value_or("")));
}

CommandResult apply_condition_apply(Engine& engine, const ConditionAction& action) {
  constexpr std::string_view kId = "condition.apply";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // An unset name is let through: it adds no condition, and with `only` it clears the lists.
  if (action.name && !find_condition(edit->doc, *action.name))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("no condition `{}`", *action.name)));
  // The ranges come from the engine's selection and are applied to the document being edited.
  // Changing conditions alters formats and not text, so handling one range does not move the
  // offsets of the next.
  for (const engine::TextRange& range : engine::collect_selected_text_ranges(engine)) {
    // A caret without selected text gives an empty range, which has no characters to mark.
    if (range.start >= range.end) continue;
    // The range may lie in a table cell, so the text is looked up by story and cell together; a
    // target that is not found is passed over.
    doc::Story* text = doc::text_target_mut(edit->doc, range.story, engine::text_sub_target(range.cell));
    if (text) set_conditions_on_story_range(*text, range.start, range.end, action);
  }
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult cmd_condition_apply(Engine& engine, const engine::DeclaredView& view) {
  ConditionAction action;
  // When string_param gives no value the name stays unset, which is how a request to take off all
  // conditions reaches apply_condition_apply.
  if (auto name = string_param(view, "name")) action.name = std::string(*name);
  action.on = view.flag("on").value_or(true);
  action.only = view.flag("only").value_or(false);
  return apply_condition_apply(engine, action);
}

}  // namespace

// Gives a colour only when the first three entries are all numbers; further entries are ignored,
// and one that is not a number drops the whole colour. Each part is limited to 0..255 and then cut
// to a whole number, so 300, -4 and 127.9 become 255, 0 and 127.
std::optional<doc::Rgb8> read_condition_color(const engine::DeclaredView& params) {
  const std::span<const json::Value> a = params.list("color");
  if (a.size() < 3) return std::nullopt;
  std::uint8_t parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    std::optional<double> n = a[i].get_f64();
    if (!n) return std::nullopt;
    // NaN cannot come from JSON; clamping first keeps the cast defined.
    parts[i] = static_cast<std::uint8_t>(std::trunc(std::clamp(*n, 0.0, 255.0)));
  }
  return doc::Rgb8{parts[0], parts[1], parts[2]};
}

// Builds a new list for each run in the range. Starting from [A, B], applying A gives [B, A],
// taking A off gives [B], and applying A with `only` gives [A]. With `only` and no name, or with
// `on` false, the list ends up empty.
void set_conditions_on_story_range(doc::Story& text, std::size_t start, std::size_t end,
                                   const ConditionAction& action) {
  doc::edit_char_runs_in_range(text, start, end, [&](doc::CharFormat& f) {
    std::vector<std::string> list;
    // With `only` the present list is not copied, and that alone removes the other conditions.
    if (!action.only && f.over.conditions) list = *f.over.conditions;
    if (action.name) {
      // Removing the name before adding it keeps it from being listed twice when the run already
      // has it; it then moves to the end.
      engine::remove_string_from_list(list, *action.name);
      if (action.on) list.push_back(*action.name);
    }
    // An empty list is stored as no list, the form the other functions here treat as no
    // conditions.
    if (list.empty())
      f.over.conditions.reset();
    else
      f.over.conditions = std::move(list);
  });
}

void rename_condition_in_stories(doc::Document& document, std::string_view old_name,
                                 const std::optional<std::string>& new_name) {
  // Each story is searched by reading first, and only one that uses the name is opened for writing
  // through mut().
  for (auto& [id, ref] : document.stories)
    if (text_uses(*ref, old_name)) rename_in_text(ref.mut(), old_name, new_name);
}

namespace {

using T = engine::DeclaredType;

// A condition is found by its name, which the handlers check as a name a
// list can show again; a colour's parts past 0..255 are brought into it.
constexpr engine::ParamDecl kConditionName{.name = "name", .type = T::kString, .required = true,
                                           .length = engine::kNameLength, .lookup = engine::Lookup::kCondition};
// The limits repeat those in read_condition_color, which brings the parts into range itself;
// change both together.
constexpr engine::ParamDecl kConditionColor{
    .name = "color", .type = T::kArray, .minimum = 0, .maximum = 255, .element = T::kNumber,
    .clamp = engine::Clamp::kBoth, .hint = "r, g, b"};
constexpr engine::ParamDecl kVisible{.name = "visible", .type = T::kBool};

// A new condition's name, and a new name, are held to the names rule.
constexpr engine::ParamDecl kNewConditionName{
    .name = "name", .type = T::kString, .required = true, .length = engine::kFoundNameLength};
// The name has no condition lookup here, unlike kConditionName, because it must not belong to an
// existing condition.
const engine::ParamDecl kNewMembers[] = {kNewConditionName, kConditionColor, kVisible};
const engine::ParamList kNew{kNewMembers};
// Here `name` finds the condition and `to` is its new name. `to` is optional, so colour or
// visibility can be changed alone.
const engine::ParamDecl kOptionMembers[] = {
    kConditionName, {.name = "to", .type = T::kString,
        .length = engine::kNameLength, .hint = "new name"}, kConditionColor, kVisible};
const engine::ParamList kOptions{kOptionMembers};
const engine::ParamDecl kNameMembers[] = {kConditionName};
const engine::ParamList kNameOnly{kNameMembers};
// `name: null` with `only` takes every condition off.
const engine::ParamDecl kApplyMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .nullable = true,
        .length = engine::kNameLength, .lookup = engine::Lookup::kCondition},
    {.name = "on", .type = T::kBool, .fallback = "true"},
    {.name = "only", .type = T::kBool, .fallback = "false"},
};
// The fallbacks declared for `on` and `only` are the values cmd_condition_apply uses when they are
// absent, so the two places must agree.
const engine::ParamList kApply{kApplyMembers};

}  // namespace

// condition.apply asks for an insertion point because it works on the selected text; the other
// rows need only an open document. The parameter lists are passed by address and so must outlive
// the returned rows.
std::vector<engine::CommandDescriptor> condition_commands() {
  return {
      {std::nullopt, "condition.list", "Conditions", {}, "{} \u2192 [{name, color, visible}]", engine::require_document,
       cmd_condition_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "condition.new", "New Condition\u2026", kConditionMenu,
       "{name, color?: [r, g, b], visible?} \u2192 {name}", engine::require_document, cmd_condition_new, true, true,
       {}, &kNew},
      {std::nullopt, "condition.options", "Condition Options\u2026", {},
       "{name, to?: new name, color?: [r, g, b], visible?: bool}", engine::require_document, cmd_condition_options,
       true, true, {}, &kOptions},
      {std::nullopt, "condition.delete", "Delete Condition", {},
       "{name} \u2014 the text it was applied to stays (shown)", engine::require_document, cmd_condition_delete, true,
       true, {}, &kNameOnly},
      {std::nullopt, "condition.apply", "Apply Condition", {},
       "{name, on?: bool (default true), only?: bool (remove the others)} \u2014 to the selected text; `name: null` "
       "with `only` removes all",
       engine::require_insertion_point, cmd_condition_apply, true, true, {}, &kApply},
  };
}

}  // namespace qw::commands
