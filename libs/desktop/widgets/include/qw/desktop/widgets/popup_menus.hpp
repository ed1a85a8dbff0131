#pragma once
// The bodies of the small popups that the task bar, the tools panel, spin
// fields and the docking menus open. Each is drawn inside a popup its
// caller has opened (between the toolkit's BeginPopup and EndPopup) and is
// rebuilt every frame from what the caller gives it; a pick runs its
// command through the command path (a failure shows in the status line)
// and closes the popup. Every entry records its rectangle under a stable
// name, so tests and control clients can aim at it.
#include <vector>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/spin_field.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A label and the value a pick sends.
struct PopupChoice {
  std::string_view label;
  std::string_view value;
};

// Five entries, the one whose value is `current` exactly marked (none for
// any other text); a pick runs type.para.
void show_paragraph_align_menu(AppState& state, uikit::Window& window, std::string_view current);

// Four plain entries; a pick runs object.textFrameOptions.
void show_autosize_menu(AppState& state, uikit::Window& window);

// The pin entry's text: a check mark while pinned, three spaces (so the
// texts line up) while not.
std::string task_bar_pin_label(std::string_view translated, bool pinned);
// What a pick of the pin entry sends to window.taskBarPin: off while
// pinned, else on at the bar's position (a coordinate that is no finite
// number written as null).
json::Value task_bar_pin_params(bool pinned, ImVec2 bar_position);
// "Hide Bar" (clears the shown flag, no command), the pin entry and
// "Reset Bar Position" (only while pinned). The pinned state is read once,
// before the entries.
void show_task_bar_options_menu(AppState& state, uikit::Window& window, ImVec2 bar_position);

// An entry of a tools panel button's command list; a missing label ends
// the list.
struct CommandListEntry {
  std::optional<std::string> label;
  std::string command;
};
// The entries (at most three) up to the first without a label.
std::span<const CommandListEntry> shown_command_list(std::span<const CommandListEntry> entries);
void show_command_list_menu(AppState& state, uikit::Window& window, std::span<const CommandListEntry> entries);

// An entry of the screen mode menus; a missing label ends the list.
struct ScreenModeEntry {
  std::optional<std::string> label;
  std::string mode;
};
// The entries a menu shows: "Normal" first when asked, then the given ones
// (at most four) up to the first without a label.
std::vector<ScreenModeEntry> shown_screen_modes(std::span<const ScreenModeEntry> entries, bool with_normal);
// A pick runs view.screenMode with its mode.
void show_screen_mode_menu(AppState& state, uikit::Window& window, std::span<const ScreenModeEntry> entries);
void show_screen_mode_menu_with_normal(AppState& state, uikit::Window& window,
                                       std::span<const ScreenModeEntry> entries);

// Whether a spin field's preset is marked for its current value.
bool spin_preset_marked(std::optional<double> value, double preset);
// Each preset in the field's format, the current one marked; a pick goes
// to `result`, which the spin field applies. At least `min_width` wide
// when that is above 0.
void show_spin_preset_menu(uikit::Window& window, std::optional<double> value, const FieldFormat& format,
                           float min_width, std::span<const double> presets, std::optional<double>& result);

}  // namespace qw::desktop
