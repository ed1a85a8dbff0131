/*
 * Draws the rows of small popup menus: alignment, frame auto-sizing, screen modes, the task bar's
 * options, command lists and number presets. Each menu is called every frame while its popup is
 * open and builds its rows with entry, which lays out the label and reports a pick. A pick then
 * closes the popup, after sending a command through send, changing the interface state directly,
 * or writing to the caller's result. The functions that filter entries and build labels or
 * parameters draw nothing, so they can be used without a window.
 */
#include "qw/desktop/widgets/popup_menus.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Each choice sends its value by the name the commands read it by.
constexpr PopupChoice kParagraphAligns[] = {{"Align Left", doc::enum_name(doc::Align::kLeft)},
                                            {"Align Center", doc::enum_name(doc::Align::kCenter)},
                                            {"Align Right", doc::enum_name(doc::Align::kRight)},
                                            {"Justify", doc::enum_name(doc::Align::kLeftJustified)},
                                            {"Justify All", doc::enum_name(doc::Align::kFullyJustified)}};
constexpr PopupChoice kAutoSizes[] = {{"Off", doc::enum_name(doc::AutoSize::kOff)},
                                      {"Height Only", doc::enum_name(doc::AutoSize::kHeightOnly)},
                                      {"Width Only", doc::enum_name(doc::AutoSize::kWidthOnly)},
                                      {"Height and Width", doc::enum_name(doc::AutoSize::kHeightAndWidth)}};

bool rtl(const AppState& state) { return right_to_left_language(state.ui.language); }

// The command's result is dropped, so a menu closes after a pick whether or not the command
// succeeded.
void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

// One entry of a popup, named `name` for the toolkit and the widget record;
// true when picked this frame. Its label goes through the right-to-left
// layout, so that Arabic is shaped and ordered, and stands at the right
// edge in Arabic and Hebrew.
bool entry(uikit::Window& window, bool rtl, const std::string& name, std::string_view label, bool selected = false,
           bool enabled = true) {
  // The colour is fetched before BeginDisabled, which lowers the style's alpha; fetched after it,
  // the disabled text would be dimmed a second time.
  const ImU32 colour = ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, text_format(window.font_size_points(), colour));
  if (!enabled) ImGui::BeginDisabled();
  // The selectable gets a hidden label and supplies the hit area, the highlight and the spoken
  // name; the visible text is painted over it at the end.
  const std::string id = uikit::hidden_label(name);
  const SpokenMenuText spoken = spoken_menu_text(label);
  const bool picked =
      uikit::selectable({.name = name, .states = spoken.states}, uikit::AccessibleName::shown(spoken.words), id.c_str(),
                        selected, ImGuiSelectableFlags_SpanAvailWidth, ImVec2(text->width, ImGui::GetFontSize()));
  if (!enabled) ImGui::EndDisabled();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  // In a row from 10 to 200 with a spacing of 8, text 60 wide starts at 14, or at 200 - 4 - 60 =
  // 136 when right to left.
  const ImGuiStyle& style = ImGui::GetStyle();
  // The highlight reaches half the item spacing past the text on each side.
  const float x = rtl ? max.x - style.ItemSpacing.x / 2 - text->width : min.x + style.ItemSpacing.x / 2;
  // Rounded to whole coordinates, since centring can land on a half.
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *text,
                        ImVec2(std::round(x), std::round((min.y + max.y - text->height) / 2)));
  return picked && enabled;
}

void show_screen_modes(AppState& state, uikit::Window& window, std::span<const ScreenModeEntry> entries,
                       bool with_normal) {
  // shown_screen_modes passes on labelled entries alone, which is what allows the label to be
  // dereferenced without a check here.
  for (const ScreenModeEntry& e : shown_screen_modes(entries, with_normal))
    if (entry(window, rtl(state), "screen_mode_menu_" + e.mode, tr(state, *e.label))) {
      send(state, "view.screenMode", json::Value::object({{"mode", e.mode}}));
      ImGui::CloseCurrentPopup();
    }
}

}  // namespace


void show_paragraph_align_menu(AppState& state, uikit::Window& window, std::string_view current) {
  for (const PopupChoice& c : kParagraphAligns) {
    // The mark compares the stored value with the current one, not the translated label, so it
    // works in any language. A current value that matches no choice marks no row.
    if (entry(window, rtl(state), "align_menu_" + std::string(c.value), tr(state, c.label), c.value == current)) {
      send(state, "type.para", json::Value::object({{"attrs", json::Value::object({{"align", c.value}})}}));
      ImGui::CloseCurrentPopup();
    }
  }
}


// Takes no current value, so unlike the alignment menu it marks none of its rows.
void show_autosize_menu(AppState& state, uikit::Window& window) {
  for (const PopupChoice& c : kAutoSizes)
    if (entry(window, rtl(state), "autosize_menu_" + std::string(c.value), tr(state, c.label))) {
      send(state, "object.textFrameOptions", json::Value::object({{"autoSize", c.value}}));
      ImGui::CloseCurrentPopup();
    }
}

// The unpinned label starts with spaces in place of the check mark, which keeps the words roughly
// in line between the two states.
std::string task_bar_pin_label(std::string_view translated, bool pinned) {
  return (pinned ? "\u2713 " : "   ") + std::string(translated);
}

// The parameters ask for the opposite of the present state. Unpinning sends just "on": false;
// pinning a bar at (120, 40) sends "on": true with "at": [120, 40]. JSON has no NaN or infinity,
// hence finite_or_null for the coordinates.
json::Value task_bar_pin_params(bool pinned, ImVec2 at) {
  if (pinned) return json::Value::object({{"on", false}});
  return json::Value::object({{"on", true}, {"at", json::Value::array({json::finite_or_null(at.x), json::finite_or_null(at.y)})}});
}

void show_task_bar_options_menu(AppState& state, uikit::Window& window, ImVec2 bar_position) {
  // Read once at the top, so the label, the parameters and the reset row agree within a frame even
  // if a command changes the pin.
  const bool pinned = state.ui.task_bar_pin.has_value();
  if (entry(window, rtl(state), "task_bar_hide", tr(state, "Hide Bar"))) {
    // Hiding sets the flag in the interface state directly, while pinning and resetting go through
    // commands.
    state.ui.task_bar = false;
    ImGui::CloseCurrentPopup();
  }
  if (entry(window, rtl(state), "task_bar_pin", task_bar_pin_label(tr(state, "Pin Bar Position"), pinned))) {
    send(state, "window.taskBarPin", task_bar_pin_params(pinned, bar_position));
    ImGui::CloseCurrentPopup();
  }
  // Reset can be picked only while a pin is set; the false before it is the selected mark.
  if (entry(window, rtl(state), "task_bar_reset", tr(state, "Reset Bar Position"), false, pinned)) {
    send(state, "window.taskBarReset", json::Value::empty_object());
    ImGui::CloseCurrentPopup();
  }
}

// Gives the leading run of labelled entries, three at most: with labels on the first and third of
// three, only the first is shown. The result is a view into the caller's entries, so they must
// outlive it.
std::span<const CommandListEntry> shown_command_list(std::span<const CommandListEntry> entries) {
  const std::size_t most = std::min<std::size_t>(entries.size(), 3);
  std::size_t n = 0;
  while (n < most && entries[n].label) ++n;
  return entries.first(n);
}

void show_command_list_menu(AppState& state, uikit::Window& window, std::span<const CommandListEntry> entries) {
  // The labels are shown as given, without translation here, so the caller has to pass them in the
  // interface's language.
  for (const CommandListEntry& e : shown_command_list(entries))
    if (entry(window, rtl(state), "command_menu_" + e.command, *e.label)) {
      send(state, e.command, json::Value::empty_object());
      ImGui::CloseCurrentPopup();
    }
}

std::vector<ScreenModeEntry> shown_screen_modes(std::span<const ScreenModeEntry> entries, bool with_normal) {
  std::vector<ScreenModeEntry> shown;
  if (with_normal) shown.push_back({"Normal", "normal"});
  // The limit of four counts the caller's entries and not the added "Normal", so up to five rows
  // can result. As in shown_command_list, the first entry without a label ends the list.
  for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 4) && entries[i].label; ++i)
    shown.push_back(entries[i]);
  return shown;
}

void show_screen_mode_menu(AppState& state, uikit::Window& window, std::span<const ScreenModeEntry> entries) {
  show_screen_modes(state, window, entries, false);
}

void show_screen_mode_menu_with_normal(AppState& state, uikit::Window& window,
                                       std::span<const ScreenModeEntry> entries) {
  show_screen_modes(state, window, entries, true);
}

// The tolerance lets a computed value match its preset: 0.1 + 0.2 is not exactly 0.3 in a double
// but still marks it. Without a value, no preset is marked.
bool spin_preset_marked(std::optional<double> value, double preset) {
  return value && std::fabs(*value - preset) < 1e-9;
}

// The result is written only on a pick, so whatever the caller had in it stays otherwise.
void show_spin_preset_menu(uikit::Window& window, std::optional<double> value, const FieldFormat& format,
                           float min_width, std::span<const double> presets, std::optional<double>& result) {
  if (min_width > 0) {
    // The menu's margin is outside its content; the cursor goes back so
    // the width costs no line.
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::Dummy(ImVec2(std::max(0.f, min_width - 2 * uikit::kMenuMargin), 0));
    ImGui::SetCursorPos(at);
  }
  // Rows are named by index, so two presets that format to the same text still have separate
  // names. The false keeps the numbers at the left edge in every language.
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (entry(window, false, fmt::format("spin_preset_{}", i), format_field_value(format, presets[i]),
              spin_preset_marked(value, presets[i]))) {
      result = presets[i];
      ImGui::CloseCurrentPopup();
    }
}

}  // namespace qw::desktop
