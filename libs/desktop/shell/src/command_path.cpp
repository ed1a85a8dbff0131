#include "qw/desktop/shell/command_path.hpp"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/clipboard_text.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/status_line.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/engine/clipboard_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/text_utils.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

bool has_text_selection(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->selection.text.has_value();
}


json::Value serialize_spread_ref_to_value(const doc::SpreadRef& ref) {
  const char* kind = ref.kind == doc::SpreadRef::Kind::kParent ? "parent" : "doc";
  return json::Value::object({{"index", ref.index}, {"kind", kind}});
}

// Pastes of the user's own: the system clipboard's text goes along, unless
// it is the text the interface itself put there for copied objects (then
// the engine pastes those objects); plain text outside a text selection
// lands at the centre of the view.
void prepare_paste(AppState& state, json::Value& params) {
  const json::Value* given = params.find("text");
  if (!params.is_object() || !given)
    if (std::optional<std::string> text = interface_clipboard_text(state); text && params.is_object())
      params.set("text", *text);
  const json::Value* text = params.find("text");
  if (state.clipboard_marker && text && text->is_string() &&
      engine::replace_crlf(*text->as_string()) == engine::replace_crlf(*state.clipboard_marker)) {
    params.as_object()->erase("text");
    text = nullptr;
  }
  text = params.find("text");
  if (!has_text_selection(state) && text && text->is_string() && !text->as_string()->empty()) {
    if (auto center = view_center_in_spread(state)) {
      params.set("spread", serialize_spread_ref_to_value(center->first));
      params.set("at", json::Value::array({json::finite_or_null(center->second.x), json::finite_or_null(center->second.y)}));
    }
  }
}

// Paste, Paste in Place and Select All of the user's own (a key, a menu,
// replayed input) act on the spread in view, not on the first one: with
// page 2 in view Ctrl+V put the copy out of sight on page 1, and Ctrl+A
// took the objects of every page.
void aim_at_spread_in_view(const AppState& state, std::string_view id, json::Value& params) {
  if (state.in_control_request || has_text_selection(state)) return;
  if (id != "edit.paste" && id != "edit.pasteInPlace" && id != "edit.selectAll") return;
  if (params.is_null()) params = json::Value::empty_object();
  if (!params.is_object() || params.find("spread")) return;
  if (auto center = view_center_in_spread(state)) params.set("spread", serialize_spread_ref_to_value(center->first));
  // Copied objects whose copies would land out of sight, at their copied
  // place on another page or another spread, go to the middle of the view:
  // with page 3 in view a frame copied from page 1 was pasted at x 1001 pt,
  // off every page.
  if (id != "edit.paste" || params.find("at") || params.find("text") || !state.engine.clipboard_document) return;
  const doc::Document& clip = *state.engine.clipboard_document;
  if (clip.spreads.empty() || clip.spreads.front()->items.empty()) return;
  Box copied;
  for (const auto& item : clip.spreads.front()->items) copied = copied.united(doc::item_bounds(*item));
  const Point landing{copied.center().x + engine::kPasteOffset, copied.center().y + engine::kPasteOffset};
  if (auto shown = view_box_in_spread(state); shown && !shown->second.contains(landing))
    params.set("at", json::Value::array({json::finite_or_null(shown->second.center().x), json::finite_or_null(shown->second.center().y)}));
}

void copy_to_system_clipboard(AppState& state, const json::Value& result) {
  // The user's own copy is what pastes take from now on, not the text a
  // control client handed over.
  state.control_paste_text->reset();
  std::string text;
  if (const json::Value* copied = result.find("text"); result.is_object() && copied && copied->is_string()) {
    state.clipboard_marker.reset();
    text = *copied->as_string();
  } else {
    state.clipboard_marker = engine_clipboard_text(state.engine);
    text = *state.clipboard_marker;
  }
  if (!state.window) return;
  // The engine holds the copy either way; other programs do not see it.
  if (Status copied = state.window->copy_text(text); !copied)
    state.last_command_error = "Couldn't put the copy on the system clipboard: " + copied.error().message;
}

void record_call(AppState& state, std::string_view id, const json::Value& params, const CommandOutcome& outcome) {
  if (!state.command_record) return;
  state.command_record->push_back(
      CommandCallRecord{std::string(id), params, outcome.has_value(), outcome ? std::string() : outcome.error()});
}

// A command from outside the open dialog while it previews (a control
// client's, a menu's) would run inside the preview and vanish with it on
// Cancel: the preview is withdrawn first, and the dialog previews again on
// its next frame on top of the command's result.
void withdraw_preview_before(AppState& state, std::string_view id) {
  if (!state.dialog || !state.dialog->fields.is_object() || !state.dialog->fields.find("_previewed")) return;
  const engine::CommandDescriptor* row = state.engine.table().find(id);
  if (!row || !(row->changes_state || row->edits_document)) return;
  state.dialog->fields.as_object()->erase("_previewed");
  engine::cancel_interaction(state.engine);
}

}  // namespace

bool is_interactive_call(const AppState& state) { return !state.in_control_request && !state.control_clipboard->load(); }

std::optional<std::string> interface_clipboard_text(const AppState& state) {
  if (*state.control_paste_text) return *state.control_paste_text;
  return state.hooks.read_clipboard_text ? state.hooks.read_clipboard_text() : std::nullopt;
}

CommandOutcome run_command_from_gui(AppState& state, std::string_view id, json::Value params) {
  if (state.services.try_interface_command) {
    InterfaceCommandAnswer answer = state.services.try_interface_command(state, id, params);
    if (answer) {
      CommandOutcome outcome = answer->has_value() ? CommandOutcome(**answer) : fail(answer->error());
      record_call(state, id, params, outcome);
      // An interface action that fails from the menus, a key or a panel
      // says why, as an engine command does: those callers drop the answer.
      // A control request hands it to its client and leaves the status as
      // it was.
      if (!outcome && !state.in_control_request) show_refusal(state, outcome.error());
      return outcome;
    }
  }
  bool interactive = is_interactive_call(state);
  // A paste that brings the clipboard's text (the canvas's, replayed input's
  // too) is read as the user's own.
  const bool brings_text = !state.in_control_request && params.is_object() && params.find("text");
  if (id == "edit.paste" || (id == "edit.pasteWithoutFormatting" && has_text_selection(state))) {
    if (interactive || brings_text) prepare_paste(state, params);
    // A control client's paste takes the clipboard text it handed over.
    else if (*state.control_paste_text && params.is_object() && !params.find("text"))
      params.set("text", **state.control_paste_text);
  }
  aim_at_spread_in_view(state, id, params);

  withdraw_preview_before(state, id);
  engine::CommandResult result = engine::execute_command(state.engine, id, params);
  CommandOutcome outcome = result ? CommandOutcome(std::move(*result))
                                  : CommandOutcome(fail(engine::format_command_error(result.error())));
  after_command_update(state);
  record_call(state, id, params, outcome);
  if (!outcome) {
    show_refusal(state, outcome.error());
    return outcome;
  }
  // A step that changed something takes away the reason an earlier one
  // was refused; a query leaves it.
  if (const engine::CommandDescriptor* row = state.engine.table().find(id);
      row && (row->changes_state || row->edits_document))
    clear_refusal(state);
  if (interactive && (id == "edit.cut" || id == "edit.copy")) copy_to_system_clipboard(state, *outcome);
  return outcome;
}

std::string file_label(const json::Value& params) {
  if (std::optional<std::string_view> path = params["path"].get_string()) {
    std::string_view p = *path;
    std::size_t slash = p.rfind('/');
    std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return std::string(p);
    return std::string(last);
  }
  if (std::optional<std::string_view> name = params["name"].get_string()) return std::string(*name);
  return {};
}

namespace {

// The alerts raised while another alert showed, in the order raised.
struct WaitingAlerts {
  std::vector<DialogState> alerts;
};

}  // namespace

void show_alert(AppState& state, DialogState alert) {
  std::vector<DialogState>& waiting = state.layer_services.get<WaitingAlerts>().alerts;
  if ((state.dialog && state.dialog->id == "alert") || !waiting.empty())
    waiting.push_back(std::move(alert));
  else
    state.dialog = std::move(alert);
}

void show_import_warnings(AppState& state, const std::string& label, const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  std::string joined, lines;
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    joined += (i ? "; " : "") + warnings[i];
    lines += (i ? "\n" : "") + warnings[i];
  }
  state.last_command_error = label.empty() ? joined : label + ": " + joined;
  json::Value fields = json::Value::object({{"title", "Import Warnings"}, {"message", lines}});
  if (!label.empty()) fields.set("file", label);
  show_alert(state, new_dialog(state, "alert", std::move(fields)));
}

std::vector<std::string> answer_warnings(const json::Value& answer) {
  std::vector<std::string> out;
  if (const json::Value* list = answer.is_object() ? answer.find("warnings") : nullptr; list && list->is_array())
    for (const json::Value& w : *list->as_array())
      if (w.is_string()) out.push_back(*w.as_string());
  return out;
}

void show_waiting_alert(AppState& state) {
  std::vector<DialogState>& waiting = state.layer_services.get<WaitingAlerts>().alerts;
  if (state.dialog || waiting.empty()) return;
  state.dialog = std::move(waiting.front());
  waiting.erase(waiting.begin());
}

namespace {

// What a failed file command says of the file, without the command's own
// wording around it ("invalid parameters for `file.place`: …"): the alert
// names the file, and the reason is what the person can act on.
std::string file_failure_reason(std::string_view error, std::string_view id) {
  for (const std::string& wrapper :
       {fmt::format("invalid parameters for `{}`: ", id), fmt::format("command `{}` is not available right now: ", id)})
    if (error.starts_with(wrapper)) return std::string(error.substr(wrapper.size()));
  return std::string(error);
}

void alert_file_failure(AppState& state, std::string_view id, const std::string& file, std::string_view error) {
  const char* title = id == "file.place" ? "Can't Place the File" : "Can't Open the File";
  if (state.dialog && state.dialog->id == "findChange") state.engine.find_state.reset();
  show_alert(state, new_dialog(state, "alert",
                               json::Value::object({{"title", title},
                                                    {"file", file},
                                                    {"message", file_failure_reason(error, id)}})));
}

// Why a named file cannot be opened or placed before its command is asked:
// a folder (dropped on the window) or an empty file, which the commands
// would refuse in their own words.
std::optional<std::string> unusable_file(const json::Value& params) {
  const std::optional<std::string_view> path = params["path"].get_string();
  if (!path) return std::nullopt;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(std::string(*path), error);
  if (error) return std::nullopt;
  if (std::filesystem::is_directory(status)) return std::string("it is a folder, not a file");
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(std::string(*path), error) == 0 && !error)
    return std::string("the file is empty (0 bytes)");
  return std::nullopt;
}

}  // namespace

std::optional<CommandOutcome> show_document_of_file(AppState& state, std::string_view path) {
  const std::vector<engine::DocumentSlot>& slots = state.engine.slots;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::error_code error;
    const std::optional<std::string>& own = slots[i].path;
    if (!own || (*own != path && !std::filesystem::equivalent(*own, std::string(path), error))) continue;
    CommandOutcome shown = run_command_from_gui(state, "file.activate", json::Value::object({{"index", i}}));
    if (!shown) return shown;
    return CommandOutcome(json::Value::object({{"index", i}}));
  }
  return std::nullopt;
}

CommandOutcome run_file_command(AppState& state, std::string_view id, json::Value params) {
  std::string label = file_label(params);
  if (std::optional<std::string> unusable = unusable_file(params)) {
    state.last_command_error = label + ": " + *unusable;
    alert_file_failure(state, id, label, *unusable);
    return fail(std::move(*unusable));
  }
  // A file that is open already (a copy recovered after a crash among them)
  // is shown, not opened a second time beside it: the open copy holds what
  // was done since it was saved.
  if (const std::optional<std::string_view> path = params["path"].get_string(); id == "file.open" && path)
    if (std::optional<CommandOutcome> shown = show_document_of_file(state, *path)) return std::move(*shown);
  CommandOutcome outcome = run_command_from_gui(state, id, std::move(params));
  if (!outcome) {
    alert_file_failure(state, id, label, outcome.error());
    return outcome;
  }
  std::vector<std::string> warnings = answer_warnings(*outcome);
  // An IDML package lists the families its text is set in that are not
  // installed apart from its warnings: they are told as warnings too.
  if (const json::Value* list = outcome->find("missingFonts"); outcome->is_object() && list && list->is_array())
    for (const json::Value& f : *list->as_array())
      if (f.is_string())
        warnings.push_back("font `" + *f.as_string() + "` is not installed; its text is set in Source Sans 3");
  show_import_warnings(state, label, warnings);
  return outcome;
}

}  // namespace qw::desktop
