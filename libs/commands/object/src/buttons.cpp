// Buttons and form fields: the records interactive PDF export reads. The
// commands only store them; ids that name no object are skipped.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/button_commands.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Menu path shared by button.set, button.clear and form.set. The form.clear entry and both list
// commands pass an empty path instead.
const std::string_view kInteractiveMenu[] = {"Object", "Interactive"};

// Indexed by the numeric value of doc::FieldKind in apply_form_set, so the labels must stand in
// the order of the enumerators, and a new kind needs its label here or the lookup reads past the
// end.
constexpr std::string_view kKindLabels[] = {"Text Field", "Check Box", "Combo Box", "List Box", "Signature"};

// The item ids of the document spreads, each item before what it holds.
std::vector<ItemId> document_item_ids(const doc::Document& d) {
  std::vector<ItemId> ids;
  // Spread order, then item order within the spread, sets the row order of form.list and
  // button.list.
  for (const doc::SpreadHandle& spread : d.spreads)
    for (const doc::ItemRef& item : spread->items) doc::collect_item_ids(*item, ids);
  return ids;
}

// Turns the action word and its companion member into one optional action, then leaves the edit to
// apply_button_set. Every refusal here comes before an edit is begun, so a bad page or a missing
// url changes nothing.
CommandResult cmd_button_set(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "button.set";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  // The same default as the fallback declared in kButtonMembers; change the two together.
  const std::string action = own_string(view, "action").value_or("nextPage");
  // Stays empty for "none", which matches no branch below. The empty value travels on to
  // apply_button_set and removes the button there.
  std::optional<doc::ButtonAction> chosen;
  if (action == "page") {
    // The index counts from 0 and must lie below the page total: with 3 pages, 0 to 2 pass and 3
    // is refused. Without an active document the range check is skipped, and begin_edit has the
    // say later.
    auto page = engine::uint_member(view, "page");
    if (!page) return fail(engine::invalid_params_error(kId, "`page` (0-based) required"));
    // A button to a page the document does not have would go nowhere.
    if (const engine::DocumentSlot* slot = engine::active_slot(engine);
        slot && *page >= doc::total_pages(*slot->document))
      return fail(engine::invalid_params_error_owned(kId, fmt::format("no page at index {}", *page)));
    chosen = doc::ButtonAction{doc::ButtonAction::GoToPage{*page}};
  } else if (action == "firstPage") {
    chosen = doc::ButtonAction::of(doc::ButtonActionKind::kGoToFirstPage);
  } else if (action == "lastPage") {
    chosen = doc::ButtonAction::of(doc::ButtonActionKind::kGoToLastPage);
  } else if (action == "nextPage") {
    chosen = doc::ButtonAction::of(doc::ButtonActionKind::kGoToNextPage);
  } else if (action == "previousPage") {
    chosen = doc::ButtonAction::of(doc::ButtonActionKind::kGoToPreviousPage);
  } else if (action == "url") {
    auto url = own_string(view, "url");
    if (!url) return fail(engine::invalid_params_error(kId, "`url` required"));
    chosen = doc::ButtonAction{doc::ButtonAction::GoToUrl{std::move(*url)}};
  }
  return apply_button_set(engine, *ids, chosen);
}

// Runs button.set again through the engine with the caller's members kept and `action` set to
// "none", so the target ids are resolved in one place only. The command name is a string here and
// must follow any renaming in buttons_commands.
CommandResult cmd_button_clear(Engine& engine, const engine::DeclaredView& params) {
  return engine::execute_command(engine, "button.set", engine::clone_params_with_field(params.call(), "action", "none"));
}

CommandResult cmd_form_set(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // A word or the map form of one, as the declaration takes it.
  const json::Value* given = params.value("kind");
  // A kind that is absent or can't be read becomes a text field. The result is always a definite
  // kind, so form.set without one also turns an existing check box field into a text field.
  const doc::FieldKind kind =
      given ? read_record<doc::FieldKind>(given).value_or(doc::FieldKind::kTextField) : doc::FieldKind::kTextField;
  // The view goes along because the optional members, from the name to the font size, are read in
  // apply_form_set.
  return apply_form_set(engine, *ids, kind, params);
}

CommandResult cmd_form_clear(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_form_clear(engine, *ids);
}

// The name of the item's form field; none for an item without one or an
// unknown id.
std::optional<std::string> form_field_name_of_item(const doc::Document& d, ItemId id) {
  auto item = doc::item_by_id(d, id);
  if (!item || !(*item)->extras->form_field) return std::nullopt;
  return (*item)->extras->form_field->name;
}

// The names of the form fields among the items, in the ids' order.
std::vector<std::string> form_field_names_of_items(const doc::Document& d, const std::vector<ItemId>& ids) {
  // Items without a field add nothing, so the result may be shorter than the ids and can't be
  // matched to them by position. Repeated names are kept.
  std::vector<std::string> names;
  for (ItemId id : ids)
    if (std::optional<std::string> name = form_field_name_of_item(d, id)) names.push_back(std::move(*name));
  return names;
}

// Builds one row of form.list. An empty result tells the caller to leave the item out, so ordinary
// items need no filter of their own. The multiline, required and font size settings are not part
// of the row.
std::optional<json::Value> form_field_summary(const doc::Document& d, ItemId id) {
  auto item = doc::item_by_id(d, id);
  if (!item || !(*item)->extras->form_field) return std::nullopt;
  const doc::FormField& f = *(*item)->extras->form_field;
  json::Array options;
  for (const std::string& o : f.options) options.emplace_back(o);
  return json::Value::object({{"id", id.value},
                              {"kind", json::to_value(f.kind)},
                              {"name", f.name},
                              {"value", f.value},
                              {"options", json::Value(std::move(options))}});
}

// A document without fields gives an empty array, while having no active document is an error.
CommandResult cmd_form_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  json::Array out;
  for (ItemId id : document_item_ids(*slot->document))
    if (auto row = form_field_summary(*slot->document, id)) out.push_back(std::move(*row));
  return json::Value(std::move(out));
}

CommandResult cmd_button_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  json::Array out;
  for (ItemId id : document_item_ids(*slot->document)) {
    auto item = doc::item_by_id(*slot->document, id);
    // Only items that carry a button get a row; one whose action was set to "none" has lost it and
    // drops out.
    if (!item || !(*item)->extras->button) continue;
    out.push_back(json::Value::object(
        {{"id", id.value}, {"name", *(*item)->name}, {"action", json::to_value(*(*item)->extras->button)}}));
  }
  return json::Value(std::move(out));
}

}  // namespace

// Gives every found item the same action; an empty action takes the button away. Other extras,
// such as a form field, stay as they are.
CommandResult apply_button_set(Engine& engine, const std::vector<ItemId>& ids,
                               const std::optional<doc::ButtonAction>& action) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids)
    if (doc::Item* item = doc::item_by_id_mut(edit->doc, id)) item->extras.mut().button = action;
  // The whole id list is handed over, including ids the loop skipped.
  return json::Value::object({{"buttons", commit_changed(engine, *edit, ids)}});
}

// Creates fields or updates existing ones. Members missing from the params keep the value the
// field already has, except the kind, which is always overwritten. Names are settled item by item,
// so the order of the ids matters.
CommandResult apply_form_set(Engine& engine, const std::vector<ItemId>& ids, doc::FieldKind kind,
                             const engine::DeclaredView& params) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  // Taken from the whole document before any change, so it also holds the present names of the
  // targets. It only steers generated names; a name given by the caller is not compared with it.
  std::vector<std::string> in_use = form_field_names_of_items(d, document_item_ids(d));

  const auto given_name = text_param(params, "name");
  const auto value = text_param(params, "value");
  const json::Value* options = params.value("options");
  const auto multiline = params.flag("multiline");
  const auto required = params.flag("required");
  // A text size within the largest page (0 is the automatic size).
  const auto font_size = params.number("fontSize");
  // Counts from 1 because p doubles as the name suffix. A skipped id still uses up its number:
  // three ids with the second unknown and the name "Age" give "Age1" and "Age3".
  for (std::size_t p = 1; p <= ids.size(); ++p) {
    doc::Item* item = doc::item_by_id_mut(d, ids[p - 1]);
    if (!item) continue;
    // Works on a copy of the present field, or on a fresh one, and stores it back at the end of
    // the pass.
    doc::FormField field = item->extras->form_field.value_or(doc::FormField{});
    field.kind = kind;
    // The number of ids decides, not the number of items found. One id takes the name as given;
    // two or more get a suffix, so even an empty name becomes "1" and "2".
    if (given_name) field.name = ids.size() < 2 ? *given_name : fmt::format("{}{}", *given_name, p);
    // Reached by a new field without a given name, or when a single id was given an empty one. A
    // field that already has a name keeps it.
    if (field.name.empty()) {
      const std::string_view label = kKindLabels[static_cast<std::size_t>(kind)];
      // Tries n = 1, 2, 3 and so on until the candidate is not in use; if those for 1 and 2 are
      // taken, the one for 3 is chosen. This ends only because the candidates differ with n.
      for (std::uint64_t n = 1;; ++n) {
        std::string candidate = engine::numbered_new_name(d, label, n);
        if (std::ranges::find(in_use, candidate) == in_use.end()) {
          field.name = std::move(candidate);
          break;
        }
      }
    }
    // Recorded at once so that the next unnamed item in this call gets a different name. It has to
    // come before the field is moved into the item below.
    in_use.push_back(field.name);
    if (value) field.value = *value;
    // A given array replaces the former options as a whole; anything but an array leaves them
    // alone.
    if (options && options->is_array()) field.options = engine::collect_json_string_items(*options->as_array());
    if (multiline) field.multiline = *multiline;
    if (required) field.required = *required;
    // A negative size becomes 0, the automatic size: -3 is stored as 0.
    if (font_size) field.font_size = *font_size < 0 ? 0 : *font_size;
    item->extras.mut().form_field = std::move(field);
  }
  return json::Value::object({{"fields", commit_changed(engine, *edit, ids)}});
}

// Resetting a field that isn't there does nothing, so ids of ordinary items are harmless. A button
// on the same item stays. Unlike the two functions above, it returns an empty value instead of a
// list of changes.
CommandResult apply_form_clear(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids)
    if (doc::Item* item = doc::item_by_id_mut(edit->doc, id)) item->extras.mut().form_field.reset();
  commit(engine, *edit);
  return json::Value();
}

namespace {

// An action the handler does not know, or one without its page or its
// address, is refused in its words.
constexpr std::string_view kButtonActions[] = {"page",         "firstPage", "lastPage", "nextPage",
                                               "previousPage", "url",       "none"};
// Whether `page` or `url` is needed depends on the action, so neither is declared as required and
// cmd_button_set checks for them itself.
constexpr engine::ParamDecl kButtonMembers[] = {
    {.name = "action", .type = T::kString, .fallback = "\"nextPage\"", .values = kButtonActions, .own_words = "unknown action `{}`"},
    {.name = "page", .type = T::kInteger, .minimum = 0, .fault_words = "`page` must be a non-negative integer"},
    {.name = "url", .type = T::kString, .own_check = true, .length = engine::kAddressLength},
};
constexpr auto kButtonParams = joined<kButtonMembers, kTargetIdMembers>();
// The descriptors in buttons_commands keep a pointer to this list, so it must live at namespace
// scope.
const engine::ParamList kButton{kButtonParams};

// A font size lies within the largest page, below 0 none.
constexpr std::string_view kFieldKinds[] = {"textField", "checkBox", "comboBox", "listBox", "signature"};
// The handlers look these members up by name, so a renamed one must also change in cmd_form_set or
// apply_form_set.
constexpr engine::ParamDecl kFormMembers[] = {
    // Any fault of the kind is refused in the same words.
    {.name = "kind", .type = T::kString, .values = kFieldKinds, .map_form = true,
     .fault_words = "`kind`: textField|checkBox|comboBox|listBox|signature"},
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "value", .type = T::kString, .length = engine::kHeadingLength},
    {.name = "options", .type = T::kArray, .element = T::kString, .own_check = true, .length = engine::kNameLength,
     .hint = "text, parted by commas"},
    {.name = "multiline", .type = T::kBool},
    {.name = "required", .type = T::kBool},
    {.name = "fontSize", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
};
constexpr auto kFormParams = joined<kFormMembers, kTargetIdMembers>();
const engine::ParamList kForm{kFormParams};

}  // namespace

// Ties each command name to its handler and its declared params. The commands that edit require a
// selection, while the two lists require only an open document.
std::vector<engine::CommandDescriptor> buttons_commands() {
  using engine::require_document;
  using engine::require_selection;
  return {
      {std::nullopt, "button.set", "Convert to Button", kInteractiveMenu,
       "{ids?, action: page|firstPage|lastPage|nextPage|previousPage|url|none, page?, url?} \u2014 the selected "
       "objects act on release in interactive PDF",
       require_selection, cmd_button_set, true, true, "action", &kButton},
      {std::nullopt, "button.clear", "Convert to Object", kInteractiveMenu, "{ids?}", require_selection,
       cmd_button_clear, true, true, {}, &kTargetsOnly},
      {std::nullopt, "form.set", "Convert to Form Field", kInteractiveMenu,
       "{ids?, kind: textField|checkBox|comboBox|listBox|signature, name?, value?, options?: [string], multiline?, "
       "required?, fontSize?} \u2014 interactive PDF form fields",
       require_selection, cmd_form_set, true, true, "kind", &kForm},
      {std::nullopt, "form.clear", "Convert to Object", {}, "{ids?} \u2014 no longer a form field", require_selection,
       cmd_form_clear, true, true, {}, &kTargetsOnly},
      {std::nullopt, "form.list", "Form Fields", {}, "{} \u2192 [{id, kind, name, value, options}]", require_document,
       cmd_form_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "button.list", "Buttons", {}, "{} \u2192 [{id, name, action}]", require_document,
       cmd_button_list, false, false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
