// The Keyboard Shortcuts dialog: the searchable list, the recorder and the
// buttons that put shortcuts back.
#include "qw/desktop/actions/shortcuts_dialog.hpp"

#include <imgui.h>

#include <algorithm>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/command_search.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

bool is_modifier_key(int scancode) { return scancode >= 224 && scancode <= 231; }  // left and right Ctrl … Super

// The sorted list, kept in the state until the query, the interface
// language or the engine's table changes: the list has some six hundred
// entries and is drawn every frame. The context is held so that its table
// stays the one the list was made of.
struct ShortcutEntriesCache {
  std::shared_ptr<const engine::EngineContext> context;
  std::string query, language;
  std::vector<ShortcutEntry> entries;
};

// The reference points into the state's cache and holds until a later call rebuilds the list, so
// it should not be kept beyond the frame.
const std::vector<ShortcutEntry>& cached_entries(AppState& state, const std::string& query) {
  ShortcutEntriesCache& cache = state.layer_services.get<ShortcutEntriesCache>();
  // An empty context means the cache was never filled. Comparing pointers is enough to notice a
  // new one: the cache holds the old context, so its address cannot be reused meanwhile.
  if (!cache.context || cache.context != state.engine.context || cache.query != query ||
      cache.language != state.ui.language) {
    cache.entries = shortcut_entries(state.engine.table(), query, state.ui.language);
    cache.context = state.engine.context;
    cache.query = query;
    cache.language = state.ui.language;
  }
  return cache.entries;
}

// Takes the key for the command being recorded, if there is one. The "recording" field holds that
// command's id and is empty when nothing is recorded.
void record_key(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string recording = json_field_text(fields, "recording");
  if (recording.empty()) return;
  // Set in every frame of a recording, also in those where no key has arrived yet.
  frame.enter_taken = true;
  RecordedKey key = recorded_shortcut(frame.window.frame_events());
  // No usable key this frame: the recording stays on and the events are left as they are.
  if (std::holds_alternative<std::monostate>(key)) return;
  // A text, even the empty one that Backspace gives, is sent to the command. Escape carries no
  // text, so it skips this step and only ends the recording.
  if (const std::string* text = std::get_if<std::string>(&key)) {
    CommandOutcome set =
        run_command_from_gui(frame.state, "window.setShortcut", json::Value::object({{"id", recording}, {"shortcut", *text}}));
    // Written after each attempt, so a success without conflicts also clears an older message.
    fields.set("message", shortcut_message(set));
  }
  fields.set("recording", "");
  // The key is the recorder's: no field behind it sees it.
  std::vector<uikit::Event>& events = frame.window.frame_events();
  // One key press can arrive both as a key and as typed text, so both kinds go. This comes last
  // because the recorder reads the same list of events.
  std::erase_if(events, [](const uikit::Event& e) { return e.kind == uikit::EventKind::key_down || e.kind == uikit::EventKind::text; });
}

// One grid row per entry: the command's name, its shortcut's face (a
// button that starts recording) and, for an overridden one, Default. The
// id whose Default was clicked, if any.
std::optional<std::string> shortcut_table_rows(DialogFrame& frame, const std::vector<ShortcutEntry>& entries,
                                               const std::string& recording) {
  json::Value& fields = frame.dialog.fields;
  std::optional<std::string> reset;
  // Only the rows in view are drawn; the clipper works out their range from the number of entries.
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(entries.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const ShortcutEntry& e = entries[static_cast<std::size_t>(i)];
      const std::string id(e.id);
      // Button labels repeat from row to row, such as the dash of commands without a shortcut. The
      // row number keeps their ImGui ids apart.
      ImGui::PushID(i);
      dialog_grid_row();
      dialog_grid_cell();
      ImGui::AlignTextToFramePadding();
      dialog_text(frame, shortcut_list_name(frame.state.ui.language, e.label));
      // The tooltip gives the id and, where there is one, the menu path in brackets. Interface
      // actions have no path and show the id alone.
      if (ImGui::IsItemHovered())
        show_tooltip(frame.window, (id + (e.menu_path.empty() ? "" : "  (" + e.menu_path + ")")));
      dialog_grid_cell();
      // A dash stands for no shortcut. The prompt of a running recording goes before the shortcut
      // the command still has.
      std::string face = "\u2014";
      if (id == recording) face = tr(frame, "Press keys\u2026");
      else if (std::optional<std::string> text = shortcut_text_for(frame.state, id)) face = format_shortcut_for_display(frame.state.ui.language, *text);
      // Named by the command whose shortcut it shows; its face is its value.
      const std::string command = shortcut_list_name(frame.state.ui.language, e.label);
      if (uikit::button({.name = "dialog_shortcut_" + id}, uikit::AccessibleName(command), (face + "##key").c_str(),
                        ImVec2(110, 0))) {
        // Takes effect in the next frame, as record_key has already run in this one. The message
        // is cleared because it belongs to an earlier attempt. Clicking another row during a
        // recording moves the recording there.
        fields.set("recording", id);
        fields.set("message", "");
      }
      dialog_grid_cell();
      // Asks whether an override exists, not whether it holds a text, so a command whose shortcut
      // was removed can get its default back too.
      if (frame.state.ui.shortcuts.contains(id)) {
        if (const std::string reset_caption = tr(frame, "Default");
            uikit::small_button({.name = "dialog_shortcut_default_" + id}, uikit::AccessibleName(reset_caption),
                                (reset_caption + "##default").c_str()))
          reset = id;
      }
      end_dialog_grid_row();
      ImGui::PopID();
    }
  return reset;
}

// Draws the dialog and applies changes as they are made. A recorded key is handled before the rows
// are drawn; a clicked Default is handled after them.
void show_keyboard_shortcuts_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  // Heard by its hint, as no label stands beside it.
  edit_json_text_field(frame, "query", dialog_heard(frame, "Search commands"), 420, tr(frame, "Search commands"));
  record_key(frame);
  // Read after record_key, so a row whose key has just been recorded shows its shortcut again in
  // the same frame instead of the prompt.
  const std::string recording = json_field_text(fields, "recording");
  const std::vector<ShortcutEntry>& entries = cached_entries(frame.state, json_field_text(fields, "query"));
  std::optional<std::string> reset;
  ImGui::BeginChild("##shortcut_list", ImVec2(0, 360), true);
  // In the interface's direction: mirrored, the command's name rightmost.
  if (begin_dialog_grid(frame, "shortcuts", 3, 12, 4)) {
    reset = shortcut_table_rows(frame, entries, recording);
    end_dialog_grid();
  }
  ImGui::EndChild();
  // Run only once the list is closed, so the overrides do not change while the rows are reading
  // them. The null shortcut asks for the default and differs from the empty text, which stands for
  // no shortcut.
  if (reset)
    (void)run_command_from_gui(frame.state, "window.setShortcut", json::Value::object({{"id", *reset}, {"shortcut", json::Value()}}));
  if (const std::string message = json_field_text(fields, "message"); !message.empty()) {
    // The colour pushed here has to be popped after the text whichever way it is drawn, or it
    // would spill over onto the widgets that follow.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(240, 180, 60, 255));
    if (frame.mirrored) dialog_wrapped_text(frame, message, "dialog_message");
    else uikit::text_wrapped({.name = "dialog_message"}, message);
    ImGui::PopStyleColor();
  }
  if (dialog_text_button(frame, "dialog_resetShortcuts", tr(frame, "Reset All to Defaults")))
    (void)run_command_from_gui(frame.state, "window.resetShortcuts", json::Value::empty_object());
}

}  // namespace

// Builds the list from the commands and interface actions that match the query, sorted by the
// label shown in the given language.
std::vector<ShortcutEntry> shortcut_entries(const engine::CommandTable& table, std::string_view query,
                                            std::string_view language) {
  // Lowered once here and passed to the matcher for every entry.
  const std::string q = lower_case(query);
  std::vector<ShortcutEntry> out;
  for (const engine::CommandDescriptor& c : table.rows()) {
    if (!command_matches(language, q, c.label, c.id)) continue;
    std::string path;
    // Joins the menu's parts with an arrow sign: "File" and "Export" become "File › Export". The
    // separator is left out before the first part.
    for (std::string_view part : c.menu) path += (path.empty() ? "" : " \u203a ") + std::string(part);
    out.push_back({c.id, c.label, std::move(path)});
  }
  for (const InterfaceAction& a : interface_actions())
    if (command_matches(language, q, a.label, a.id)) out.push_back({a.id, a.label, {}});
  // The sort is stable, so entries with equal labels keep the order they were added in, commands
  // before interface actions.
  std::ranges::stable_sort(out, {}, [&](const ShortcutEntry& e) { return shown_command_label(language, e.label); });
  return out;
}

// The name without the ellipsis that marks a command with a dialog: "Place…" is listed as "Place".
// The bare name's own translation is preferred; failing that, the translation of the full label is
// trimmed.
std::string shortcut_list_name(std::string_view language, std::string_view label) {
  constexpr std::string_view kEllipsis = "\u2026";
  std::string_view bare = label;
  while (bare.ends_with(kEllipsis)) bare.remove_suffix(kEllipsis.size());
  // Asked first, so that a bare name the catalogue lacks is not kept as a
  // text shown untranslated.
  if (bare.size() == label.size() || language.empty() || has_translation(language, bare))
    return std::string(translate_ui_text(language, bare));
  // Reached only when the label had an ellipsis and the catalogue lacks the bare name. A
  // translation that does not end with an ellipsis is used whole.
  std::string_view shown = translate_ui_text(language, label);
  if (!shown.ends_with(kEllipsis)) return std::string(shown);
  while (shown.ends_with(kEllipsis)) shown.remove_suffix(kEllipsis.size());
  // Some languages put a space before the ellipsis, which would be left hanging at the end. The
  // plain, the no-break and the narrow no-break space are tried in turn.
  for (std::string_view space : {" ", "\u00a0", "\u202f"})
    if (shown.ends_with(space)) shown.remove_suffix(space.size());
  return std::string(shown);
}

// The first key press that is no modifier decides, and later ones in the same frame are ignored.
// Modifiers alone are passed over, so holding Shift while reaching for the next key does not end
// the recording.
RecordedKey recorded_shortcut(const std::vector<uikit::Event>& events) {
  for (const uikit::Event& e : events) {
    if (e.kind != uikit::EventKind::key_down || is_modifier_key(e.key)) continue;
    // Escape cancels whatever modifiers are held, so it can never be recorded as a shortcut.
    if (e.key == uikit::kKeyEscape) return RecordEscape{};
    const uikit::Modifiers mods = uikit::modifiers_of(e.mods);
    // Backspace on its own gives the empty text, which removes the shortcut. With a modifier held
    // it is recorded like other keys.
    if (e.key == uikit::kKeyBackspace && !mods.alt && !mods.ctrl && !mods.shift && !mods.command && !mods.mac_cmd)
      return std::string();
    return shortcut_text_from_key(mods, e.key);
  }
  return std::monostate{};
}

// The line under the list: the error if the command failed, nothing if no other command shares the
// shortcut, or else the ids that do.
std::string shortcut_message(const CommandOutcome& outcome) {
  if (!outcome) return outcome.error();
  const json::Value* conflicts = outcome->find("conflicts");
  // A missing list, one of another type and an empty one all mean there is nothing to report.
  if (!conflicts || !conflicts->is_array() || conflicts->as_array()->empty()) return std::string();
  std::string out = "Also used by: ";
  bool first = true;
  for (const json::Value& id : *conflicts->as_array()) {
    // The comma goes before every id but the first, so two conflicts read "Also used by:
    // file.print, file.close".
    if (!first) out += ", ";
    first = false;
    out += id.is_string() ? *id.as_string() : std::string();
  }
  return out;
}

DialogKind keyboard_shortcuts_dialog_kind() {
  // Confirming the dialog has nothing left to do and returns a null value, because each change was
  // already run as a command from the body.
  DialogKind kind = make_dialog_kind("keyboardShortcuts", "Keyboard Shortcuts",
                                     [](AppState&, DialogState) -> CommandOutcome { return json::Value(); }, show_keyboard_shortcuts_dialog_body);
  kind.defaults = json::Value::object({{"query", ""}, {"recording", ""}});
  // The dialog claims the keys only while a recording is on, by the same field that record_key
  // tests.
  kind.takes_keys = [](const DialogState& d) { return !json_field_text(d.fields, "recording").empty(); };
  return kind;
}

}  // namespace qw::desktop
