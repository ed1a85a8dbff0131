/*
 * Decides what an activated menu entry does: run its command at once, open a dialog made for it,
 * or open a general form that asks for the command's values first. Entries come in through
 * run_gui_action or activate_menu_entry, whose tests run from the most specific to the most
 * general and end in run_entry. The listing of menu forms repeats those tests without opening
 * anything, so the two have to change together. Closing and saving a document stand beside this,
 * each doing its own checks before it runs engine commands.
 */
#include "qw/desktop/actions/run_entries.hpp"

#include <algorithm>
#include <variant>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/dialogs/command_form.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/output_dialogs.hpp"
#include "qw/desktop/dialogs/page_layout_dialogs.hpp"
#include "qw/desktop/dialogs/style_options.hpp"
#include "qw/desktop/dialogs/toc_dialog.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/desktop/shell/link_updates.hpp"

namespace qw::desktop {

namespace {

bool find_change_open(const AppState& state) { return state.dialog && state.dialog->id == "findChange"; }

// The style named by the selection's attributes for that key, if any.
std::optional<std::string> selection_style(AppState& state, std::string_view key) {
  // The attributes are asked for afresh on each call. A failed command or a result that is no
  // object counts as no style, and is ruled out before the key is looked up.
  engine::CommandResult attrs = engine::execute_command(state.engine, "type.selectionAttrs", json::Value::empty_object());
  if (!attrs || !attrs->is_object()) return std::nullopt;
  // Copied into a string because the view points into attrs, which ends with this function.
  if (std::optional<std::string_view> name = (*attrs)[key].get_string()) return std::string(*name);
  return std::nullopt;
}

// The transforms whose amounts default to nothing at all (a move by 0, a
// rotation, shear or scale that leaves the object as it is): run from a
// menu with no values they would do nothing, so they ask for the amounts
// first, as the selection tool's double click does.
constexpr std::string_view kAmountsFirst[] = {"transform.move", "transform.scale", "transform.rotate",
                                              "transform.shear"};

// A command that needs what a person has to enter first: its label ends
// with an ellipsis, one of its parameters is required, or it is one of the
// transforms above.
bool needs_command_form(const engine::CommandDescriptor& command) {
  // A command without fields never gets a form, even if its label ends with an ellipsis, since
  // there would be nothing to fill in.
  std::vector<CommandFormField> fields = command_form_fields(command);
  if (fields.empty()) return false;
  if (command.label.ends_with("…")) return true;
  if (std::ranges::find(kAmountsFirst, command.id) != std::end(kAmountsFirst)) return true;
  // One required field is enough: a command with two optional fields and one required field asks,
  // one with three optional fields runs straight away.
  for (const CommandFormField& f : fields)
    if (!f.optional) return true;
  return false;
}

// The last step of every path that runs an entry without a form. The outcome is dropped here, so a
// caller learns nothing of a failure from it.
void run_entry(AppState& state, std::string_view id, json::Value params) {
  if (id == "links.update") {
    // Asks before a linked text file edited in the layout is replaced.
    (void)update_link(state, params);
    return;
  }
  (void)run_command_from_gui(state, id, std::move(params));
}

// Ties a command id to the function that opens its dialog. The member is a plain function pointer,
// so a lambda in the table below cannot capture anything.
struct DialogFirst {
  std::string_view id;
  void (*open)(AppState& state);
};
// Commands that open their dialog when run from a menu.
constexpr DialogFirst kDialogFirst[] = {
    {"file.print", open_print_dialog},
    {"layout.documentSetup",
     [](AppState& state) { open_dialog(state, "documentSetup", json::Value::empty_object()); }},
    {"toc.generate", open_toc_generate_dialog},
    {"layout.createGuides", open_create_guides_dialog},
    {"layout.marginsAndColumns", open_margins_and_columns_dialog},
    {"object.textFrameOptions",
     [](AppState& state) { open_dialog(state, "textFrameOptions", json::Value::empty_object()); }},
};

}  // namespace

// Wraps activate_menu_entry to notice an action that takes the Find/Change dialog away, and clears
// the engine's find state then. Since the state holds one dialog at a time, opening another in its
// place counts as well as closing it.
void run_gui_action(AppState& state, std::string_view id, const json::Value& params) {
  const bool find_change_before = find_change_open(state);
  activate_menu_entry(state, id, params);
  if (find_change_before && !find_change_open(state)) state.engine.find_state.reset();
}

void activate_menu_entry(AppState& state, std::string_view id, const json::Value& params) {
  // Parameters that are not null mean the entry already carries its values, so it runs ahead of
  // all the dialog tests below. An empty object is not null and takes this path too.
  if (!params.is_null()) {
    run_entry(state, id, params);
    return;
  }
  if (id == "file.close") {
    request_close_document(state, std::nullopt);
    return;
  }
  // Looked up before the general form, or a command listed here that has required fields would get
  // that form instead of its own dialog.
  for (const DialogFirst& d : kDialogFirst) {
    if (d.id != id) continue;
    d.open(state);
    return;
  }
  if (id == "style.paragraph.create" || id == "style.character.create") {
    open_new_style_options_dialog(state, id == "style.paragraph.create");
    return;
  }
  // Edits the style of the current selection. With no style named there, or the "[No Paragraph
  // Style]" entry, nothing is opened and control falls through to the general handling below.
  if (id == "style.paragraph.edit" || id == "style.character.edit") {
    const bool paragraph = id == "style.paragraph.edit";
    if (std::optional<std::string> style = selection_style(state, paragraph ? "paragraphStyle" : "characterStyle");
        style && *style != "[No Paragraph Style]") {
      open_style_options_dialog(state, paragraph, *style);
      return;
    }
  }
  // An id that belongs to an interface action skips the form, even if the command table knows the
  // same id.
  if (!find_interface_action(id))
    if (const engine::CommandDescriptor* command = state.engine.table().find(id); command && needs_command_form(*command)) {
      // The "cmd:" prefix in front of the command's id names its form; menu_command_forms builds
      // its names the same way.
      open_dialog(state, "cmd:" + std::string(id), json::Value::empty_object());
      return;
    }
  run_entry(state, id, json::Value::empty_object());
}

namespace {

// Walks the menus depth first and keeps menu order. Items with fixed parameters are left out, as
// activate_menu_entry runs those without asking. Ids that occur twice are kept twice; the caller
// drops the repeats.
void collect_menu_ids(const std::vector<MenuNode>& nodes, std::vector<std::string>& out) {
  for (const MenuNode& n : nodes) {
    if (const MenuItem* item = std::get_if<MenuItem>(&n.node); item && item->params.is_null()) out.push_back(item->id);
    if (const MenuSubmenu* sub = std::get_if<MenuSubmenu>(&n.node)) collect_menu_ids(sub->children, out);
  }
}

}  // namespace

// Names the general forms the current menus can lead to, such as "cmd:transform.move" when that
// command is in a menu without parameters and has fields.
std::vector<std::string> menu_command_forms(AppState& state) {
  std::vector<std::string> ids;
  // The shared pointer lives through the loop and keeps the menus alive while they are read. A
  // null one leaves the list empty.
  if (std::shared_ptr<const std::vector<Menu>> menus = menus_for(state))
    for (const Menu& menu : *menus) collect_menu_ids(menu.nodes, ids);
  std::vector<std::string> forms;
  for (const std::string& id : ids) {
    // Leaves out the ids that activate_menu_entry treats specially before it comes to the form. A
    // new special case there needs its counterpart here.
    if (find_interface_action(id) || std::ranges::any_of(kDialogFirst, [&](const DialogFirst& d) { return d.id == id; }) ||
        id.starts_with("style.paragraph.") || id.starts_with("style.character.") || id == "file.close")
      continue;
    const engine::CommandDescriptor* command = state.engine.table().find(id);
    if (!command || !needs_command_form(*command)) continue;
    std::string form = "cmd:" + id;
    if (std::ranges::find(forms, form) == forms.end()) forms.push_back(std::move(form));
  }
  return forms;
}

void request_close_document(AppState& state, std::optional<std::size_t> index) {
  // No index means the active document; with none active either, there is nothing to close. The
  // index is checked against the slots before one is read.
  if (!index) index = state.engine.active;
  if (!index) return;
  if (*index < state.engine.slots.size() && state.engine.slots[*index].modified()) {
    const engine::DocumentSlot& slot = state.engine.slots[*index];
    // The dialog receives the slot's uid and not its index, since an index can point at another
    // document once the slots change.
    open_dialog(state, "closeDocument",
                json::Value::object({{"discard", false},
                                     {"title", engine::get_document_display_name(slot)},
                                     {"uid", slot.uid}}));
    return;
  }
  (void)run_command_from_gui(state, "file.close", json::Value::object({{"index", static_cast<std::uint64_t>(*index)}}));
}

// Serializes the active document, hands the bytes to the host's hook and then runs "file.saveAs"
// under the same name. The caller gets the outcome of that last command, or the failure that
// stopped it earlier.
CommandOutcome save_through_host_hook(AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return fail(std::string("no document"));
  // A document titled Flyer becomes "Flyer.quirewright". The name is built as its own string
  // before any command runs.
  const std::string name = slot->document->title + ".quirewright";
  CommandOutcome serialized = run_command_from_gui(state, "file.serialize", json::Value::empty_object());
  // A failed serialization ends here, before the hook is given anything.
  if (!serialized) return serialized;
  // A missing "base64" (or one that is no text) hands over an empty file.
  const std::optional<std::string_view> text =
      serialized->is_object() ? (*serialized)["base64"].get_string() : std::nullopt;
  const engine::Bytes bytes = engine::decode_base64(text.value_or(""));
  if (state.hooks.host_save) state.hooks.host_save(name, bytes);
  return run_command_from_gui(state, "file.saveAs", json::Value::object({{"path", name}}));
}

}  // namespace qw::desktop
