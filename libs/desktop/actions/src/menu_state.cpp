// What the menus show of each entry: whether it can be chosen and its check
// mark, both read afresh from the settings every frame.
#include <cstdint>

#include "action_support.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/color/proof.hpp"
#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/table.hpp"

namespace qw::desktop {

namespace {

using action_support::document_active;

// A command is refused when its check returns something that tests as true, so the check reports
// an objection and not consent. An id that the table doesn't know and a command without a check
// both count as available.
bool command_available(const AppState& state, std::string_view id) {
  const engine::CommandDescriptor* command = state.engine.table().find(id);
  return !command || !command->check || !command->check(state.engine);
}

CheckState flag(bool on) { return on ? CheckState::checked : CheckState::unchecked; }

// Ties an entry id to a yes-or-no setting through a pointer to member, so that one loop can read
// them all.
struct SettingCheck {
  std::string_view id;
  bool UiState::*field;
};
// A new entry for a plain bool of UiState needs only a row here to get its check mark. Settings
// that live elsewhere or have more than two values are handled one by one in
// menu_entry_check_state.
constexpr SettingCheck kSettingChecks[] = {
    {"view.rulers", &UiState::rulers},
    {"view.guides", &UiState::guides},
    {"view.frameEdges", &UiState::frame_edges},
    {"view.tagMarkers", &UiState::tag_markers},
    {"view.textThreads", &UiState::text_threads},
    {"view.smartGuides", &UiState::smart_guides},
    {"view.snapToGuides", &UiState::snap_to_guides},
    {"view.snapToDocumentGrid", &UiState::snap_to_document_grid},
    {"view.baselineGrid", &UiState::baseline_grid},
    {"view.taggedFrames", &UiState::tagged_frames},
    {"view.hiddenCharacters", &UiState::hidden_characters},
    {"view.overprintPreview", &UiState::overprint_preview},
    {"view.proofColors", &UiState::proof_colors},
    {"edit.dynamicSpelling", &UiState::dynamic_spelling},
    {"window.controlBar", &UiState::control_bar},
    {"window.taskBar", &UiState::task_bar},
    {"window.toolsDoubleColumn", &UiState::tools_double_column},
};

// The names must equal those in the params of the brightness entries, because the check mark
// compares the two texts.
std::string_view brightness_name(Brightness b) {
  switch (b) {
    case Brightness::Dark: return "dark";
    case Brightness::MediumDark: return "mediumDark";
    case Brightness::MediumLight: return "mediumLight";
    case Brightness::Light: return "light";
    case Brightness::HighContrast: return "highContrast";
  }
  // Reached only if the value is none of the named enumerators.
  return "dark";
}

// Entries without JSON have null params, so the type is tested before the key is looked up. A
// value that is not a string gives nothing as well.
std::optional<std::string_view> text_of(const json::Value& params, std::string_view key) {
  return params.is_object() ? params[key].get_string() : std::nullopt;
}

// The story the text commands act on: the one edited, else the first
// selected text frame's.
const doc::Story* text_target_story(const AppState& state) {
  // Needs an active document, since it reads the active index without testing it. The caller asks
  // document_active first.
  const engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  if (slot.selection.text) return doc::story_by_id(*slot.document, slot.selection.text->story);
  for (std::uint64_t id : slot.selection.items)
    if (std::optional<doc::ItemRef> item = doc::item_by_id(*slot.document, ItemId(id)); item && (*item)->content.text())
      return doc::story_by_id(*slot.document, (*item)->content.text()->story);
  // Nothing is being edited and no selected item is a text frame.
  return nullptr;
}

}  // namespace

bool is_menu_entry_enabled(const AppState& state, std::string_view id) {
  // These entries are variants of one command, so its check decides for all of them. The test
  // comes before the lookup of interface actions, whose rule would ask only for an open document.
  if (id.size() >= 4 && id.starts_with("fit.")) return command_available(state, "object.fit");
  // Interface actions need an open document unless their id starts with app., window. or help., so
  // app.openDialog stays available with nothing open while view.rulers does not.
  if (find_interface_action(id))
    return document_active(state) || id.starts_with("app.") || id.starts_with("window.") || id.starts_with("help.");
  return command_available(state, id);
}

// Returns checked or unchecked for entries that stand for a setting, and plain for those that have
// no state to show. Entries that share an id are told apart by their params.
CheckState menu_entry_check_state(const AppState& state, std::string_view id, const json::Value& params) {
  const UiState& ui = state.ui;
  for (const SettingCheck& c : kSettingChecks)
    if (c.id == id) return flag(ui.*c.field);
  if (id == "view.flattenerPreview") return flag(state.transients.flattener_preview);
  if (id == "window.taskBarPin") return flag(ui.task_bar_pin.has_value());
  if (id == "window.split") return flag(state.transients.split_view);
  if (id == "window.newWindow") return flag(state.second_window_shown);
  if (id == "view.fastDisplay") return flag(ui.display_quality == DisplayQuality::fast);
  if (id == "view.typicalDisplay") return flag(ui.display_quality == DisplayQuality::typical);
  if (id == "view.highQualityDisplay") return flag(ui.display_quality == DisplayQuality::high);
  if (id == "view.togglePreview") return flag(ui.screen_mode == ScreenMode::preview);
  if (id == "view.screenMode") {
    std::optional<std::string_view> mode = text_of(params, "mode");
    if (!mode) return CheckState::plain;
    // Named as ui.json names it, exactly.
    Res<ScreenMode> named = json::read_from_value<ScreenMode>(json::Value(std::string(*mode)));
    return named ? flag(*named == ui.screen_mode) : CheckState::plain;
  }
  // If the key is missing, text_of gives nothing, which equals no name, and the entry is unchecked
  // rather than plain.
  if (id == "window.brightness") return flag(text_of(params, "brightness") == brightness_name(ui.brightness));
  if (id == "window.workspace") return flag(text_of(params, "name") == std::string_view(ui.workspace));
  if (id == "app.language") return flag(text_of(params, "lang").value_or("") == ui.language);
  if (id == "app.flattener") return flag(text_of(params, "preset").value_or("") == ui.flattener);
  if (id == "view.proofSetup") {
    // The target is looked for first; a simulatePaper entry has none and goes on to the next test,
    // where the presence of the key counts and not its value "toggle".
    if (std::optional<std::string_view> target = text_of(params, "target"))
      return flag(*target == color::proof_target_key(ui.proof_setup.target));
    if (params.is_object() && params.find("simulatePaper")) return flag(ui.proof_setup.simulatePaper);
    return CheckState::plain;
  }
  if (id == "view.rotateSpread") {
    const json::Value* angle = params.is_object() ? params.find("angle") : nullptr;
    // Only the entry with angle 0, Clear Rotation, has a state. The entries for 90, -90 and 180
    // always stay plain.
    if (!angle || !angle->is_integer() || angle->get_i64() != std::optional<std::int64_t>(0)) return CheckState::plain;
    if (!document_active(state)) return CheckState::unchecked;
    // Checked only if no spread is turned. The first page speaks for its spread, spreads without
    // pages are passed over, and a rotation of 4 counts like 0 because of the remainder.
    for (const auto& spread : state.engine.slots[*state.engine.active].document->spreads)
      if (!spread->pages.empty() && spread->pages.front().view_rotation % 4 != 0) return CheckState::unchecked;
    return CheckState::checked;
  }
  if (id == "changes.track")
    return flag(document_active(state) && state.engine.slots[*state.engine.active].document->settings.track_changes);
  if (id == "type.storyDirection") {
    std::optional<bool> vertical = params.is_object() ? params["vertical"].get_bool() : std::nullopt;
    // The story is looked up only with an active document, as text_target_story requires. Without
    // a story neither direction applies, and both entries are plain.
    const doc::Story* story = document_active(state) ? text_target_story(state) : nullptr;
    if (!vertical || !story) return CheckState::plain;
    return flag(story->vertical == *vertical);
  }
  return CheckState::plain;
}

// Builds the text to show from the untranslated label: first the translation, then the mark in
// front. Workspace names have a translation of their own and stand in brackets, and the reset
// entry ignores its label and names the current workspace.
std::string menu_item_text(const AppState& state, std::string_view id, std::string_view label, const json::Value& params) {
  const std::string& lang = state.ui.language;
  std::string text;
  if (id == "window.resetWorkspace")
    text = std::string(tr(state, "Reset")) + " " + translate_workspace_name(lang, state.ui.workspace);
  else if (id == "window.workspace")
    text = "[" + translate_workspace_name(lang, label) + "]";
  else
    text = std::string(tr(state, label));
  // An unchecked entry is indented by three spaces and a plain one gets nothing, so a setting that
  // is off still looks different from an entry without a state.
  switch (menu_entry_check_state(state, id, params)) {
    case CheckState::checked: return "\u2713 " + text;
    case CheckState::unchecked: return "   " + text;
    case CheckState::plain: return text;
  }
  return text;
}

}  // namespace qw::desktop
