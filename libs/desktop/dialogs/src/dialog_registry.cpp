#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/type_controls.hpp"

#include <algorithm>
#include <map>

#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/interaction.hpp"
#include "builtin_kinds.hpp"
#include "find_change_scope.hpp"

namespace qw::desktop {

namespace {

struct Registry {
  std::map<std::string, DialogKind, std::less<>> exact;
  std::map<std::string, DialogKind, std::less<>> prefixes;
};

Registry& registry() {
  static Registry r = [] {
    Registry built;
    for (DialogKind& kind : builtin_dialog_kinds()) {
      auto& table = kind.prefix ? built.prefixes : built.exact;
      std::string key = kind.kind;
      table.insert_or_assign(std::move(key), std::move(kind));
    }
    return built;
  }();
  return r;
}

// Defaults and kept forms of a new dialog of a registered kind.
void build_dialog(DialogState& dialog) {
  const DialogKind* kind = find_dialog_kind(dialog.id);
  if (!kind) return;
  if (const json::Object* defaults = kind->defaults.as_object())
    for (const json::Member& m : *defaults)
      if (!dialog.fields.find(m.key)) dialog.fields.set(m.key, m.value);
  if (kind->normalise) kind->normalise(dialog);
}

bool object_mode(const DialogState& dialog) { return field_is_true(dialog.fields, "objectMode"); }

}  // namespace

DialogKind make_dialog_kind(std::string kind, std::string title, DialogCommit commit, DialogBody body,
                            DialogPrefill prefill) {
  DialogKind k;
  k.kind = std::move(kind);
  k.title = std::move(title);
  k.commit = std::move(commit);
  k.body = std::move(body);
  k.prefill = std::move(prefill);
  return k;
}

void register_dialog_kind(DialogKind kind) {
  auto& table = kind.prefix ? registry().prefixes : registry().exact;
  std::string key = kind.kind;
  table.insert_or_assign(std::move(key), std::move(kind));
}

const DialogKind* find_dialog_kind(std::string_view kind) {
  Registry& r = registry();
  if (auto it = r.exact.find(kind); it != r.exact.end()) return &it->second;
  const DialogKind* best = nullptr;
  for (const auto& [prefix, entry] : r.prefixes)
    if (kind.starts_with(prefix) && (!best || prefix.size() > best->kind.size())) best = &entry;
  return best;
}

std::vector<std::string> dialog_kind_names() {
  std::vector<std::string> names;
  for (const auto& [name, kind] : registry().exact) names.push_back(name);
  for (const auto& [name, kind] : registry().prefixes) names.push_back(name);
  return names;
}

void install_dialogs(AppState& state) {
  (void)registry();  // built now, not on the first frame that opens a dialog
  set_dialog_builder(&build_dialog);
  install_dialog_window(state);
  register_control_bar_type_controls(state);
}

void open_dialog(AppState& state, std::string kind, json::Value given) {
  if (state.dialog) {
    if (state.dialog->id == "findChange") state.engine.search_cursor.reset();
    if (state.dialog->id == "pdfImport") state.pending_pdf_import.reset();
    if (state.dialog->fields.find("_previewed")) engine::cancel_interaction(state.engine);
  }
  // What the document and the kept settings say comes before the kind's
  // defaults, which fill only what is left.
  DialogState dialog{std::move(kind), given.is_object() ? std::move(given) : json::Value::empty_object()};
  if (const DialogKind* entry = find_dialog_kind(dialog.id); entry && entry->prefill) entry->prefill(state, dialog);
  build_dialog(dialog);
  dialog.automation = state.in_control_request;
  state.dialog = std::move(dialog);
}

bool set_dialog_field(DialogState& dialog, std::string key, json::Value value) {
  if (dialog.id != "findChange" || (key != "objectMode" && key != "scope" && key != "story")) {
    dialog.fields.set(std::move(key), std::move(value));
    return false;
  }
  const bool old_mode = object_mode(dialog);
  const engine::SearchScope old_scope = find_change_scope(dialog);
  dialog.fields.set(std::move(key), std::move(value));
  if (object_mode(dialog) != old_mode) return true;
  return find_change_scope(dialog) != old_scope;
}

Result<void, std::string> set_open_dialog_field(AppState& state, std::string key, json::Value value) {
  if (!state.dialog) return fail(std::string("no dialog open"));
  if (set_dialog_field(*state.dialog, std::move(key), std::move(value))) state.engine.search_cursor.reset();
  if (state.in_control_request) state.dialog->automation = true;
  return {};
}

Result<json::Value, std::string> serialize_dialog_state(const DialogState& dialog) {
  json::Value fields = dialog.fields.is_object() ? dialog.fields : json::Value::empty_object();
  return json::Value::object({{"fields", std::move(fields)}, {"id", dialog.id}});
}

CommandOutcome commit_dialog(AppState& state) {
  if (!state.dialog) return fail(std::string("no dialog open"));
  DialogState dialog = std::move(*state.dialog);
  state.dialog.reset();
  const DialogKind* kind = find_dialog_kind(dialog.id);
  if (!kind || !kind->commit) return fail("unknown dialog " + dialog.id);
  // What the opener would have filled in, for a dialog opened or set
  // without it.
  if (kind->prefill) kind->prefill(state, dialog);
  // A dialog a control client opened or filled writes and reads files under
  // the client's confinement, whoever presses OK.
  if (dialog.automation) {
    engine::ScopedAutomationPolicy confinement(state.automation_policy);
    return kind->commit(state, std::move(dialog));
  }
  return kind->commit(state, std::move(dialog));
}

void cancel_dialog(AppState& state) {
  if (state.dialog) {
    if (state.dialog->id == "findChange") state.engine.search_cursor.reset();
    // The PDF whose page was being asked for is not placed.
    if (state.dialog->id == "pdfImport") state.pending_pdf_import.reset();
    const bool previewed = state.dialog->fields.find("_previewed") != nullptr;
    state.dialog.reset();
    if (previewed) engine::cancel_interaction(state.engine);
  }
}

void reopen_dialog_with_status(AppState& state, DialogState dialog, std::string status) {
  dialog.fields.set("status", std::move(status));
  state.dialog = std::move(dialog);
}

CommandOutcome reopen_with_error(AppState& state, DialogState dialog, std::string message) {
  reopen_dialog_with_status(state, std::move(dialog), message);
  return fail(std::move(message));
}

std::string dialog_title(const AppState& state, const DialogState& dialog) {
  const DialogKind* kind = find_dialog_kind(dialog.id);
  std::string english = !kind ? std::string("Dialog") : kind->title_of ? kind->title_of(state, dialog) : kind->title;
  return std::string(translate_ui_text(state.ui.language, english));
}

}  // namespace qw::desktop
