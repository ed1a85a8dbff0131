#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/type_controls.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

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

  void add(DialogKind kind) {
    auto& table = kind.prefix ? prefixes : exact;
    std::string key = kind.kind;
    table.insert_or_assign(std::move(key), std::move(kind));
  }
};

// The built-in kinds, built once and never changed.
const Registry& builtin_registry() {
  static const Registry r = [] {
    Registry built;
    for (DialogKind& kind : builtin_dialog_kinds()) built.add(std::move(kind));
    return built;
  }();
  return r;
}

// The kinds the layers above registered in one state; an entry here hides
// the built-in kind of the same text and form.
struct DialogKinds {
  Registry registered;
};

const DialogKind* find_exact(const Registry& r, std::string_view kind) {
  auto it = r.exact.find(kind);
  return it == r.exact.end() ? nullptr : &it->second;
}

// The longest prefix of `kind` in `r` longer than `best`'s.
const DialogKind* longer_prefix(const Registry& r, std::string_view kind, const DialogKind* best) {
  for (const auto& [prefix, entry] : r.prefixes)
    if (kind.starts_with(prefix) && (!best || prefix.size() > best->kind.size())) best = &entry;
  return best;
}

// The names of one table of the state's kinds, in byte order.
void add_names(const std::map<std::string, DialogKind, std::less<>>& builtin,
               const std::map<std::string, DialogKind, std::less<>>* registered, std::vector<std::string>& names) {
  std::vector<std::string> own;
  for (const auto& [name, kind] : builtin) own.push_back(name);
  if (registered)
    for (const auto& [name, kind] : *registered)
      if (!builtin.contains(name)) own.push_back(name);
  std::sort(own.begin(), own.end());
  for (std::string& name : own) names.push_back(std::move(name));
}

// Defaults and kept forms of a new dialog of a registered kind.
void build_dialog(const AppState& state, DialogState& dialog) {
  const DialogKind* kind = find_dialog_kind(state, dialog.id);
  if (!kind) return;
  if (const json::Object* defaults = kind->defaults.as_object())
    for (const json::Member& m : *defaults)
      if (!dialog.fields.find(m.key)) dialog.fields.set(m.key, m.value);
  if (kind->normalise) kind->normalise(dialog);
}

bool object_mode(const DialogState& dialog) { return get_json_field_as_bool(dialog.fields, "objectMode"); }

// What a dialog of the kind holds before anything is given: what each of
// its fields takes.
json::Value fresh_fields(AppState& state, const std::string& kind) {
  DialogState fresh{kind, json::Value::empty_object()};
  if (const DialogKind* entry = find_dialog_kind(state, kind); entry && entry->prefill) entry->prefill(state, fresh);
  build_dialog(state, fresh);
  return fresh.fields;
}

// Text that reads as a number or a length ("12", "12 mm", "1p6"); blank
// text keeps the dialog's reading of an emptied field.
bool reads_as_number(const json::Value& value) {
  if (value.is_number()) return true;
  const std::string* text = value.as_string();
  if (!text) return false;
  const json::Value probe = json::Value::object({{"v", value}});
  return field_is_blank(probe, "v") || json_field_number(probe, "v") ||
         get_json_map_field_as_points(probe, "v").has_value();
}

}  // namespace

std::optional<std::string> dialog_field_refusal(const json::Value& like, std::string_view key, const json::Value& value) {
  if (value.is_null() || like.is_null()) return std::nullopt;
  if (like.is_bool() && !value.is_bool())
    return fmt::format("`{}` takes true or false, not {}; it keeps its value", key, json::describe(value));
  if (like.is_number() && !reads_as_number(value))
    return fmt::format("`{}` takes a number, and {} does not read as one; it keeps its value", key, json::describe(value));
  if (like.is_string() && !value.is_string() && !value.is_number())
    return fmt::format("`{}` takes text, not {}; it keeps its value", key, json::describe(value));
  if (like.is_array() && !value.is_array())
    return fmt::format("`{}` takes a list, not {}; it keeps its value", key, json::describe(value));
  if (like.is_object() && !value.is_object())
    return fmt::format("`{}` takes a map, not {}; it keeps its value", key, json::describe(value));
  return std::nullopt;
}

namespace {

// Why `value` cannot go under `key` of `dialog`, by what the field takes:
// what a new dialog of the kind holds there (`fresh`), else the form its
// kind reads the field in when given, else what the dialog holds.
std::optional<std::string> field_type_refusal(const AppState& state, const DialogState& dialog,
                                              const json::Value& fresh, std::string_view key, const json::Value& value) {
  const json::Value* like = fresh.find(key);
  if (!like || like->is_null())
    if (const DialogKind* kind = find_dialog_kind(state, dialog.id)) like = kind->read_when_given.find(key);
  if (!like || like->is_null()) like = dialog.fields.find(key);
  return like ? dialog_field_refusal(*like, key, value) : std::nullopt;
}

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

bool reads_when_given(const DialogKind& kind, std::string_view field) {
  return std::ranges::find(kind.opened_on, field) != kind.opened_on.end() || kind.read_when_given.find(field) ||
         std::ranges::any_of(kind.read_prefixes, [&](const std::string& prefix) {
           return field.size() > prefix.size() && field.starts_with(prefix);
         });
}

void register_dialog_kind(AppState& state, DialogKind kind) {
  state.layer_services.get<DialogKinds>().registered.add(std::move(kind));
}

const DialogKind* find_dialog_kind(const AppState& state, std::string_view kind) {
  const DialogKinds* own = state.layer_services.find<DialogKinds>();
  if (own)
    if (const DialogKind* found = find_exact(own->registered, kind)) return found;
  if (const DialogKind* found = find_exact(builtin_registry(), kind)) return found;
  // A prefix the state registered wins over a built-in one of the same
  // length, which is the one it replaced.
  const DialogKind* best = own ? longer_prefix(own->registered, kind, nullptr) : nullptr;
  return longer_prefix(builtin_registry(), kind, best);
}

json::Value fresh_dialog_fields(AppState& state, const std::string& kind) { return fresh_fields(state, kind); }

std::optional<std::string> dialog_opening_refusal(const AppState& state, std::string_view kind,
                                                  const json::Value& given) {
  const DialogKind* entry = find_dialog_kind(state, kind);
  if (!entry || entry->opened_on.empty()) return std::nullopt;
  const json::Object* fields = given.as_object();
  if (fields && std::ranges::any_of(entry->opened_on, [&](const std::string& p) {
        const json::Value* v = given.find(p);
        return v && !v->is_null();
      }))
    return std::nullopt;
  std::string named;
  for (const std::string& p : entry->opened_on) named += fmt::format("{}`{}`", named.empty() ? "" : " or ", p);
  std::string was_given;
  if (fields)
    for (const json::Member& m : *fields) was_given += fmt::format("{}`{}`", was_given.empty() ? "" : ", ", m.key);
  return fmt::format("missing {}: the {} dialog opens on {}; it was given {}", named, kind, entry->opened_on_what,
                     was_given.empty() ? std::string("none") : was_given);
}

std::vector<std::string> dialog_kind_names(const AppState& state) {
  const DialogKinds* own = state.layer_services.find<DialogKinds>();
  std::vector<std::string> names;
  add_names(builtin_registry().exact, own ? &own->registered.exact : nullptr, names);
  add_names(builtin_registry().prefixes, own ? &own->registered.prefixes : nullptr, names);
  return names;
}

void install_dialogs(AppState& state) {
  (void)builtin_registry();  // built now, not on the first frame that opens a dialog
  state.services.build_dialog = &build_dialog;
  install_dialog_window(state);
  register_control_bar_type_controls(state);
}

DialogState built_dialog(AppState& state, std::string kind, json::Value given) {
  // What the document and the kept settings say comes before the kind's
  // defaults, which fill only what is left.
  DialogState dialog{std::move(kind), given.is_object() ? std::move(given) : json::Value::empty_object()};
  if (const DialogKind* entry = find_dialog_kind(state, dialog.id); entry && entry->prefill)
    entry->prefill(state, dialog);
  build_dialog(state, dialog);
  return dialog;
}

void open_dialog(AppState& state, std::string kind, json::Value given) {
  if (state.dialog) {
    if (state.dialog->id == "findChange") state.engine.find_state.reset();
    if (state.dialog->id == "pdfImport") state.pending_pdf_import.reset();
    if (state.dialog->fields.find("_previewed")) engine::cancel_interaction(state.engine);
  }
  DialogState dialog = built_dialog(state, std::move(kind), std::move(given));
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
  // A value of another type than the field takes is refused and the field
  // keeps what it holds: "five" for a start number was stored, and OK then
  // read it as no number without a word.
  const json::Value fresh = fresh_fields(state, state.dialog->id);
  if (std::optional<std::string> refused = field_type_refusal(state, *state.dialog, fresh, key, value))
    return fail(std::move(*refused));
  if (const DialogKind* kind = find_dialog_kind(state, state.dialog->id); kind && kind->field_refusal)
    if (std::optional<std::string> refused = kind->field_refusal(key, value)) return fail(std::move(*refused));
  if (set_dialog_field(*state.dialog, std::move(key), std::move(value))) state.engine.find_state.reset();
  if (state.in_control_request) state.dialog->automation = true;
  return {};
}

std::optional<std::string> requested_field_refusal(AppState& state, const DialogState& dialog, std::string_view key,
                                                   const json::Value& value) {
  const json::Value fresh = fresh_fields(state, dialog.id);
  const DialogKind* kind = find_dialog_kind(state, dialog.id);
  // A dialog that holds no field of its own as it opens (New Workspace, a
  // command's form) reads what it is given: there is no list to hold a
  // name against, whatever it was given already.
  bool holds_any = false;
  if (const json::Object* own = fresh.as_object())
    for (const json::Member& m : *own) holds_any = holds_any || !m.key.starts_with('_');
  const bool has_it = !holds_any || key.starts_with('_') || dialog.fields.find(key) || fresh.find(key) ||
                      (kind && reads_when_given(*kind, key));
  if (!has_it) {
    std::string names;
    if (const json::Object* fields = dialog.fields.as_object())
      for (const json::Member& m : *fields)
        if (!m.key.starts_with('_')) names += fmt::format("{}{}", names.empty() ? "" : ", ", m.key);
    if (!names.empty()) return fmt::format("the {} dialog has no field `{}` (it has {})", dialog.id, key, names);
  }
  if (std::optional<std::string> refused = field_type_refusal(state, dialog, fresh, key, value)) return refused;
  if (kind && kind->field_refusal)
    if (std::optional<std::string> refused = kind->field_refusal(key, value)) return refused;
  if (const std::string* section = value.as_string(); section && key == "section" && kind && kind->sections) {
    const DialogSections sections = kind->sections(dialog.fields);
    if (std::ranges::none_of(sections, [&](const auto& s) { return s.first == *section; })) {
      std::string ids;
      for (const auto& s : sections) ids += fmt::format("{}{}", ids.empty() ? "" : ", ", s.first);
      return fmt::format("the {} dialog has no section `{}` (it has {})", dialog.id, *section, ids);
    }
  }
  return std::nullopt;
}

Result<json::Value, std::string> serialize_dialog_state(const DialogState& dialog) {
  json::Value fields = dialog.fields.is_object() ? dialog.fields : json::Value::empty_object();
  return json::Value::object({{"fields", std::move(fields)}, {"id", dialog.id}});
}

CommandOutcome commit_dialog(AppState& state) {
  if (!state.dialog) return fail(std::string("no dialog open"));
  DialogState dialog = std::move(*state.dialog);
  state.dialog.reset();
  const DialogKind* kind = find_dialog_kind(state, dialog.id);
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
    if (state.dialog->id == "findChange") state.engine.find_state.reset();
    const bool previewed = state.dialog->fields.find("_previewed") != nullptr;
    state.dialog.reset();
    if (previewed) engine::cancel_interaction(state.engine);
  }
  // A PDF waiting for its page to be chosen is not placed.
  state.pending_pdf_import.reset();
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
  const DialogKind* kind = find_dialog_kind(state, dialog.id);
  std::string english = !kind ? std::string("Dialog") : kind->title_of ? kind->title_of(state, dialog) : kind->title;
  std::string title(tr(state, english));
  // A command's form is named by the command's label without its
  // ellipsis, dropped after the translation (which may write three dots);
  // other titles, an alert's own among them, are shown as given.
  if (!dialog.id.starts_with("cmd:")) return title;
  while (title.ends_with("\u2026")) title.resize(title.size() - 3);
  while (title.ends_with("...")) title.resize(title.size() - 3);
  while (title.ends_with(' ')) title.pop_back();
  return title;
}

}  // namespace qw::desktop
