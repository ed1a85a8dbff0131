#pragma once
// The rows of quick-action buttons the Properties panel shows under its
// headings: alignment, pathfinder, frame fitting, text wrap, rotate and
// flip, the appearance buttons and the quick actions. Each button sends one
// command on the selection.
#include <cstdint>
#include <span>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/object_buttons.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// What the Properties panel puts before the names of the controls it
// shares with a panel of their own shown beside it (the stroke weight, the
// text wrap row, the flex section), so that ui.inspect and assistive
// technology tell the two apart (see uikit::RecordedNamePrefix).
inline constexpr std::string_view kOwnNames = "properties_";

using ::qw::desktop::ActionButton;
using ::qw::desktop::action_button_row;
std::span<const ActionButton> pathfinder_buttons();
std::span<const ActionButton> frame_fitting_buttons();
std::span<const ActionButton> rotate_flip_buttons();

// A group of buttons `gap` apart as a row of its own, from the right edge
// in Arabic and Hebrew (the buttons keep their order inside the group).
void button_group_row(AppState& state, uikit::Window& window, std::string_view id,
                      std::span<const ActionButton> buttons, float gap);
// "Align To:" with its target popup, then the six edges sent with the target.
void align_to_row(AppState& state, uikit::Window& window);
// The sizes of the wrap modes' row: the Properties panel's compact buttons
// by default.
struct WrapRowLook {
  float width = 23, height = 21;
  float gap = 7;  // between the mode buttons
  // Between the last mode and "Invert": the spacing and 2 points more.
  float before_invert = 7 + 2;
};
// The Text Wrap panel's: buttons 26 points square, the toolkit's spacing
// between them and 6 points more before "Invert".
WrapRowLook wrap_panel_row_look();
// The wrap modes, the current one selected, and "Invert" while it wraps.
void text_wrap_row(AppState& state, uikit::Window& window, std::string_view mode, bool invert,
                           const WrapRowLook& look = {});
// "Frame Fitting" opens the Text Wrap panel; "fx" switches the drop shadow.
void appearance_actions_row(AppState& state, uikit::Window& window, bool shadow_on);
// "Arrange" and, for two or more items, "Group", else "Lock"; each button
// `width` wide, 10 apart, or where a label has no room in that width each
// on a line of its own, the two widths and the gap wide (so the other rows).
void arrange_group_lock_row(AppState& state, uikit::Window& window, float width, std::size_t count);
// "Convert Shape" and "Arrange".
void convert_shape_arrange_row(AppState& state, uikit::Window& window, float width);
// With no selection, "Import File" and "Insert Page" (after `page`).
void import_file_insert_page_row(AppState& state, uikit::Window& window, float width, std::uint64_t page);
// "Change Case" and "Story Editor".
void change_case_story_editor_row(AppState& state, uikit::Window& window, float width);

// Which quick actions the panel offers: text at an insertion point, text
// frames, a group first (whatever the count) or any other object first.
enum class QuickActions : std::uint8_t { text, text_frames, group, other };
QuickActions quick_actions_for(bool text_mode, bool first_is_text_frame, std::string_view first_kind_label);
// The full-width buttons' width for the available width: 8 less, at least 60.
float quick_action_width(float available);
// The "Quick Actions" body: the case's row of two half-width buttons, then
// its full-width buttons.
void show_quick_actions(AppState& state, uikit::Window& window, QuickActions which, std::size_t count);

// The Text Frame section's column count from a typed value: at least 1,
// truncated (a value that is no number gives 1).
std::uint32_t typed_column_count(double typed);
// The columns and gutter of the first selected text frame, and "Options"
// (the Text Frame Options dialog, replacing any open dialog).
void show_text_frame_section(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
