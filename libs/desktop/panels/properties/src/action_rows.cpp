/*
 * Draws the rows of action buttons, their popup menus and the text frame fields for the panels. It
 * works in ImGui's immediate mode: a row is laid out anew each time it is called, and a click or a
 * committed field leads to its command, dialog or panel in the same frame. show_quick_actions
 * picks a set of rows by QuickActions; QuickPair fits two buttons to the width, and menu_button
 * hangs a popup whose entries go through popup_entry. With RowCursor, next() comes before each
 * piece and end() closes the line. The align target chosen in a menu stays in the interface state
 * and goes out with a later edge click.
 */
#include "qw/desktop/panels/properties/action_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/properties/document_section.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// The last column is a bare edge word here, not JSON as in kPathfinder: align_to_row puts it under
// "edge" and adds the target itself. A button's place in the table is also part of its widget id
// ("objalign0" for left edges), so a new order changes the ids.
constexpr ActionButton kAlign[] = {
    {"objalign-left", "Align left edges", "object.align", "left"},
    {"objalign-hcenter", "Align horizontal centers", "object.align", "hcenter"},
    {"objalign-right", "Align right edges", "object.align", "right"},
    {"objalign-top", "Align top edges", "object.align", "top"},
    {"objalign-vcenter", "Align vertical centers", "object.align", "vcenter"},
    {"objalign-bottom", "Align bottom edges", "object.align", "bottom"},
};
// The last column is JSON text holding the whole parameter object, so these buttons need no code
// of their own.
constexpr ActionButton kPathfinder[] = {
    {"pf-add", "Add", "object.pathfinder", R"({"op": "add"})"},
    {"pf-subtract", "Subtract", "object.pathfinder", R"({"op": "subtract"})"},
    {"pf-intersect", "Intersect", "object.pathfinder", R"({"op": "intersect"})"},
    {"pf-exclude", "Exclude Overlap", "object.pathfinder", R"({"op": "exclude"})"},
    {"pf-minus-back", "Minus Back", "object.pathfinder", R"({"op": "minusBack"})"},
};

// An entry of a popup the panel's buttons open, recorded as
// "<popup>.<value>" for real input: the toolkit's own left to right; read
// from the right, shaped and against the popup's right edge.
bool popup_entry(AppState& state, uikit::Window& window, std::string_view popup, std::string_view label,
                 std::string_view value, bool selected = false) {
  // The value is part of the entry's name, as in "align_to_menu.page", so two entries of one popup
  // must not share a value. Names stay the same in every interface language because only the label
  // is translated.
  const std::string name = std::string(popup) + "." + std::string(value);
  const std::string_view text = tr(state, label);
  return mirrored_menu_entry(window, name, text, rtl(state), MenuEntryLook::row, selected);
}

// Serves two kinds of table. With an empty `key` an entry's value is itself the command to send,
// without parameters; otherwise the value is sent to `command` under `key`.
void menu_entries(AppState& state, uikit::Window& window, std::string_view popup,
                  std::span<const std::pair<const char*, const char*>> entries, std::string_view command,
                  std::string_view key) {
  // The loop goes on after a click, so the entries below the chosen one are still drawn in that
  // frame.
  for (const auto& [label, value] : entries) {
    if (!popup_entry(state, window, popup, label, value)) continue;
    if (key.empty()) {
      send(state, value, json::Value::empty_object());
    } else {
      // This branch takes the command's result itself so that a failure can be stored with the
      // menu's name before it. The prefix is fixed, so another menu that passes a key would report
      // its errors under "Convert Shape" too.
      auto r = run_command_from_gui(state, command, one_key(key, std::string(value)));
      if (!r) state.last_command_error = "Convert Shape: " + r.error();
    }
    // Reached whether the command succeeded or failed: a click closes the menu either way.
    ImGui::CloseCurrentPopup();
  }
}

// The values are command names, sent as they stand; a new entry needs a command that works without
// parameters.
constexpr std::pair<const char*, const char*> kArrange[] = {
    {"Bring to Front", "object.bringToFront"},
    {"Bring Forward", "object.bringForward"},
    {"Send Backward", "object.sendBackward"},
    {"Send to Back", "object.sendToBack"},
};
// The values are what "object.convertShape" gets under "to", not command names.
constexpr std::pair<const char*, const char*> kShapes[] = {
    {"Rectangle", "rectangle"},
    {"Rounded Rectangle", "roundedRectangle"},
    {"Beveled Rectangle", "beveledRectangle"},
    {"Inverse Rounded Rectangle", "inverseRoundedRectangle"},
    {"Ellipse", "ellipse"},
    {"Triangle", "triangle"},
    {"Polygon", "polygon"},
    {"Line", "line"},
    {"Orthogonal Line", "orthogonalLine"},
};
constexpr std::pair<const char*, const char*> kCases[] = {
    {"UPPERCASE", "allCaps"}, {"Small Caps", "smallCaps"}, {"Normal", "normal"}};

// The menus of the quick actions' buttons, drawn in the button's popup.
void arrange_menu(AppState& state, uikit::Window& window, std::string_view popup) {
  // The empty command and key select the branch of menu_entries that sends the entry's value as
  // the command.
  menu_entries(state, window, popup, kArrange, {}, {});
}

void convert_shape_menu(AppState& state, uikit::Window& window, std::string_view popup) {
  // Choosing "Ellipse" runs "object.convertShape" with "ellipse" under "to".
  menu_entries(state, window, popup, kShapes, "object.convertShape", "to");
}

// Has its own loop instead of using menu_entries, because a case goes to "type.char" through
// attrs() rather than as one plain key.
void show_change_case_menu(AppState& state, uikit::Window& window, std::string_view popup) {
  for (const auto& [label, value] : kCases)
    if (popup_entry(state, window, popup, label, value)) {
      send(state, "type.char", attrs("capitalization", std::string(value)));
      ImGui::CloseCurrentPopup();
    }
}

// A text button that opens a popup menu "<id>_menu" below itself, hanging
// from the button's reading start as the panel's other popups do; `body`
// gets the popup's name.
template <class Body>
void menu_button(AppState& state, uikit::Window& window, const char* id, const char* label, float width, Body body) {
  // The id names both the button and its popup: "quick_arrange" opens "quick_arrange_menu", and an
  // entry in it is recorded as "quick_arrange_menu.object.bringForward". Two menu buttons with one
  // id in the same window would share a popup.
  WidgetResponse r = flat_text_button(window, id, uikit::AccessibleName(tr(state, label)), tr(state, label), width);
  const std::string popup = std::string(id) + "_menu";
  // OpenPopup only marks the popup as open, on the frame of the click; the popup is drawn by the
  // begin call below, which has to run every frame under the same name and at the same ImGui id
  // level.
  if (r.clicked) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(r, rtl(state));
  // EndPopup belongs inside this branch: ImGui allows it only after a begin that returned true.
  if (uikit::begin_menu_popup(popup.c_str())) {
    body(popup);
    ImGui::EndPopup();
  }
}

}  // namespace

// The span points at a table that lives as long as the program, so callers may keep it.
std::span<const ActionButton> pathfinder_buttons() { return kPathfinder; }
std::span<const ActionButton> frame_fitting_buttons() { return frame_fitting_actions(); }
std::span<const ActionButton> rotate_flip_buttons() { return rotate_flip_actions(); }

// The group's whole width is reserved as one piece before the buttons are drawn, so the row cursor
// places the group and the buttons keep their order inside it.
void button_group_row(AppState& state, uikit::Window& window, std::string_view id,
                      std::span<const ActionButton> buttons, float gap) {
  RowCursor row(state);
  row.next(button_group_width(buttons.size(), gap));
  action_button_row(state, window, id, buttons, gap);
  row.end(21);
}

namespace {

// The first entry is also the fallback: align_to_row shows its label when the stored target
// matches none, and its value equals the "selection" used for an empty target. Keep it first.
constexpr std::pair<const char*, const char*> kAlignTargets[] = {
    {"Align to Selection", "selection"}, {"Align to Key Object", "keyObject"}, {"Align to Margins", "margins"},
    {"Align to Page", "page"},           {"Align to Spread", "spread"}};

// The align-to targets, the current one marked; the one chosen is kept in
// the interface state.
void show_align_to_menu(AppState& state, uikit::Window& window, std::string_view target) {
  // `target` marks the current entry. A pick sends no command; it only changes what the next edge
  // button will send.
  for (const auto& [label, value] : kAlignTargets)
    if (popup_entry(state, window, "align_to_menu", label, value, target == value)) {
      state.ui.align_to = value;
      ImGui::CloseCurrentPopup();
    }
}

}  // namespace

void align_to_row(AppState& state, uikit::Window& window) {
  // This is a copy, so it stays valid when the menu below overwrites align_to. A new pick
  // therefore shows on the button and in the sent "to" from the next frame.
  const std::string target = state.ui.align_to.empty() ? "selection" : state.ui.align_to;
  // Measured before anything is placed, while the cursor still stands at the row's start; later it
  // would give only what is left.
  const float room = ImGui::GetContentRegionAvail().x;
  // The button is named by the entry chosen in its menu, in the
  // interface's language.
  std::string_view chosen = kAlignTargets[0].first;
  // An unknown stored target leaves the first label standing, while `target` itself is still sent
  // unchanged.
  for (const auto& [label, value] : kAlignTargets)
    if (target == value) chosen = label;
  RowCursor row(state);
  row.next(23);
  WidgetResponse to = icon_action_button(window, "align_to", "align-to", tr(state, chosen), 23, 21);
  if (to.clicked) ImGui::OpenPopup("align_to_menu");
  hang_popup_below(to, rtl(state));
  if (uikit::begin_menu_popup("align_to_menu")) {
    show_align_to_menu(state, window, target);
    ImGui::EndPopup();
  }
  row.next(1, 8);
  WidgetResponse divider = allocate_space(1, 21);
  // Half a point in from the left puts the line in the middle of its 1-point column.
  ImGui::GetWindowDrawList()->AddLine(ImVec2(divider.min.x + 0.5f, divider.min.y),
                                      ImVec2(divider.min.x + 0.5f, divider.max.y), bar_colors(window).at(23));
  // The edges are one group: they keep their order in either direction.
  // In a panel too narrow for them beside the Align To button they stand
  // under it, as many to a line as fit.
  const std::size_t count = std::size(kAlign);
  // The sum is the Align To button (23), a gap (8), the divider (1), a gap (8) and the six edge
  // buttons with theirs.
  const bool beside = 23 + 8 + 1 + 8 + button_group_width(count, 8) <= room;
  // n buttons take n * 31 - 8 points, so the count that fits is (room + 8) / 31 rounded down. In
  // 120 points that is 128 / 31, or 4, and the six stand as 4 and 2. The lower bound of 1 also
  // keeps the loop below from stepping by zero.
  const std::size_t per_line =
      beside ? count : std::clamp<std::size_t>(static_cast<std::size_t>((room + 8) / (23 + 8)), 1, count);
  // Runs once when the edges fit beside the button, since per_line is then the whole count.
  for (std::size_t first = 0; first < count; first += per_line) {
    const std::size_t n = std::min(per_line, count - first);
    if (beside) {
      row.next(button_group_width(n, 8), 8);
    } else {
      // Closes the line above, at 25 instead of the buttons' height of 21 to leave 4 points
      // between lines, then starts a fresh cursor for the next one.
      row.end(25);
      row = RowCursor(state);
      row.next(button_group_width(n, 8));
    }
    // `i` counts through the whole table and not within the line, so a button keeps its id however
    // the lines break. The first of a line is already placed by row.next and must not get
    // SameLine.
    for (std::size_t i = first; i < first + n; ++i) {
      if (i > first) ImGui::SameLine(0, 8);
      const ActionButton& b = kAlign[i];
      if (icon_action_button(window, "objalign" + std::to_string(i), b.icon, tr(state, b.tooltip), 23, 21)
              .clicked)
        send(state, "object.align", json::Value::object({{"edge", std::string(b.params)}, {"to", target}}));
    }
  }
  row.end(21);
}

// 6 points of space before "Invert" come on top of the spacing after the
// last mode button.
WrapRowLook wrap_panel_row_look() {
  // Reads the style in force at the call, so it needs a current ImGui context. With an item
  // spacing of 8 the space before "Invert" is 14.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  return WrapRowLook{26, 26, spacing, spacing + 6};
}

namespace {

// "Invert" over the wrap's invert flag, greyed while nothing wraps.
WidgetResponse invert_wrap_checkbox(AppState& state, uikit::Window& window, bool& invert, bool enabled) {
  // The response is held in a variable so that EndDisabled runs before the return; the two calls
  // must stay paired.
  ImGui::BeginDisabled(!enabled);
  const WidgetResponse r = check_box(window, "wrap_invert", invert, tr(state, "Invert"), rtl(state));
  ImGui::EndDisabled();
  return r;
}

}  // namespace

void text_wrap_row(AppState& state, uikit::Window& window, std::string_view mode, bool invert,
                           const WrapRowLook& look) {
  const std::span<const ActionButton> modes = text_wrap_actions();
  const std::string_view invert_text = tr(state, "Invert");
  // In a panel too narrow for the row, the mode buttons close up (down to
  // 1 point apart) and Invert goes on the next line.
  const float room = ImGui::GetContentRegionAvail().x;
  // The width of the row on one line: the buttons at their wanted gap, the space before "Invert",
  // and the check box with its translated label.
  const float full = button_group_width(modes.size(), look.gap, look.width) + look.before_invert +
                     check_box_width(window, invert_text);
  const bool narrow = full > room;
  // The room left after the buttons is shared among the gaps: five buttons 26 wide in 150 points
  // leave 20 for 4 gaps, so 5 each. If only "Invert" did not fit, the upper bound keeps the wanted
  // gap. The size test avoids dividing by zero, and look.gap must be at least 1 for std::clamp.
  const float gap =
      narrow && modes.size() > 1
          ? std::clamp(std::floor((room - modes.size() * look.width) / (modes.size() - 1)), 1.0f, look.gap)
          : look.gap;
  RowCursor row(state);
  row.next(button_group_width(modes.size(), gap, look.width));
  action_button_row(state, window, "wrapmode", modes, gap, text_wrap_action_index(mode), look.width, look.height);
  const bool enabled = mode != "none";
  if (narrow) {
    row.end(std::max(look.height, 21.0f));
    row = RowCursor(state);
    row.next(check_box_width(window, invert_text));
  } else {
    row.next(check_box_width(window, invert_text), look.before_invert);
  }
  // The check box changes this copy; the caller's value stays as it is, and the new one travels
  // only in the command.
  bool flag = invert;
  // The mode goes along unchanged with the new flag. Nothing is sent while the mode is "none",
  // even if the box reported a change.
  if (invert_wrap_checkbox(state, window, flag, enabled).changed && enabled)
    send(state, "object.textWrap", json::Value::object({{"mode", std::string(mode)}, {"invert", flag}}));
  row.end(std::max(look.height, 21.0f));
}

void appearance_actions_row(AppState& state, uikit::Window& window, bool shadow_on) {
  RowCursor row(state);
  row.next(23);
  if (icon_action_button(window, "appearance_fitting", "frame-dashed", tr(state, "Frame Fitting"), 23, 21)
          .clicked)
    open_panel(state, "textWrap");
  row.next(23, 10);
  // The button shows the state the caller passed and sends its opposite; nothing is flipped here.
  if (icon_toggle_button(window, "appearance_fx", "fx", shadow_on, tr(state, "Effects: Drop Shadow"), 23, 21).clicked)
    send(state, "object.dropShadow", json::Value::object({{"on", !shadow_on}}));
  row.end(21);
}

namespace {

// Where the two buttons of a quick-action row stand: side by side, each
// `width` wide and 10 apart, the first at the row's start (the right end in
// Arabic and Hebrew), where both labels fit their half with 4 points either
// side; else, in a narrow panel, one under the other, each as wide as the
// whole row. `first` and `second` put the cursor at a button and give its
// width.
class QuickPair {
 public:
  // Decides the layout once, from the labels as translated, so both buttons agree on it. Pass the
  // same labels that are drawn afterwards, and call first(), second() and end() in that order,
  // drawing each button right after its call.
  QuickPair(AppState& state, uikit::Window& window, float width, std::string_view a, std::string_view b)
      : state_(state), width_(width) {
    const uikit::TextFormat format = text_format(11, 0);
    const float widest = std::max(uikit::layout_bidi_text(window, tr(state, a), format)->width,
                                  uikit::layout_bidi_text(window, tr(state, b), format)->width);
    // The 8 is the 4 points on either side of the label. At a width of 90 a label of 82 still
    // stands side by side, and one of 83 stacks both buttons.
    stacked_ = widest + 8 > width;
  }
  float first() {
    if (stacked_) return whole_line();
    // The row is made here and not in the constructor; second() relies on it when the buttons
    // stand side by side.
    row_.emplace(state_);
    row_->next(width_);
    return width_;
  }
  float second() {
    if (stacked_) {
      // An item without height still moves ImGui's cursor down by the item spacing, which parts
      // the two stacked buttons.
      ImGui::Dummy(ImVec2(1, 0));
      return whole_line();
    }
    row_->next(width_, 10);
    return width_;
  }
  void end() const {
    // Stacked buttons have no shared row, so there is nothing to close.
    if (row_) row_->end(20);
  }

 private:
  float whole_line() const {
    // Two halves and the gap of 10 give back the full row: halves of 100 make 210, the width
    // show_quick_actions split.
    RowBlock(state_).at(0, 0, 2 * width_ + 10);
    return 2 * width_ + 10;
  }
  AppState& state_;
  float width_;
  bool stacked_ = false;
  // Empty until first() runs, and for good when the buttons are stacked.
  std::optional<RowCursor> row_;
};

}  // namespace

// `width` is the width of one button, not of the row. With two or more objects the second button
// groups them; with fewer it locks.
void arrange_group_lock_row(AppState& state, uikit::Window& window, float width, std::size_t count) {
  const char* second = count >= 2 ? "Group" : "Lock";
  QuickPair pair(state, window, width, "Arrange", second);
  const float first = pair.first();
  menu_button(state, window, "quick_arrange", "Arrange", first,
              [&](const std::string& popup) { arrange_menu(state, window, popup); });
  // Called only after the first button is drawn, because it moves the cursor to the second one's
  // place.
  const float other = pair.second();
  if (count >= 2) {
    if (flat_text_button(window, "quick_group", uikit::AccessibleName(tr(state, second)), tr(state, second), other).clicked)
      send(state, "object.group", json::Value::empty_object());
  } else if (flat_text_button(window, "quick_lock", uikit::AccessibleName(tr(state, second)), tr(state, second), other).clicked) {
    send(state, "object.lock", json::Value::empty_object());
  }
  pair.end();
}

void convert_shape_arrange_row(AppState& state, uikit::Window& window, float width) {
  QuickPair pair(state, window, width, "Convert Shape", "Arrange");
  const float first = pair.first();
  menu_button(state, window, "quick_convert", "Convert Shape", first,
              [&](const std::string& popup) { convert_shape_menu(state, window, popup); });
  const float second = pair.second();
  menu_button(state, window, "quick_arrange", "Arrange", second,
              [&](const std::string& popup) { arrange_menu(state, window, popup); });
  pair.end();
}

namespace {

struct PairButton {
  std::string_view id;
  std::string_view label;
};

// Two flat text buttons placed as a QuickPair places them; whether each was
// clicked.
std::pair<bool, bool> button_pair(AppState& state, uikit::Window& window, float width, PairButton a, PairButton b) {
  QuickPair pair(state, window, width, a.label, b.label);
  // pair.first() is an argument, so it has placed the cursor before the button is drawn. Both
  // results are stored and returned together, so a click on the first never skips drawing the
  // second.
  const bool first = flat_text_button(window, a.id, uikit::AccessibleName(tr(state, a.label)), tr(state, a.label), pair.first()).clicked;
  const bool second = flat_text_button(window, b.id, uikit::AccessibleName(tr(state, b.label)), tr(state, b.label), pair.second()).clicked;
  pair.end();
  return {first, second};
}

}  // namespace

void import_file_insert_page_row(AppState& state, uikit::Window& window, float width, std::uint64_t page) {
  const auto [import_clicked, insert_clicked] =
      button_pair(state, window, width, {"import_file", "Import File"}, {"insert_page", "Insert Page"});
  // The commands run after both buttons are drawn and the row is closed. With `page` 3, "Insert
  // Page" asks for one page after page 3.
  if (import_clicked) send(state, "app.placeDialog", json::Value::empty_object());
  if (insert_clicked) send(state, "layout.pages.insert", json::Value::object({{"after", page}, {"count", 1u}}));
}

void change_case_story_editor_row(AppState& state, uikit::Window& window, float width) {
  QuickPair pair(state, window, width, "Change Case", "Story Editor");
  const float first = pair.first();
  menu_button(state, window, "quick_case", "Change Case", first,
              [&](const std::string& popup) { show_change_case_menu(state, window, popup); });
  const float second = pair.second();
  if (flat_text_button(window, "quick_story_editor", uikit::AccessibleName(tr(state, "Story Editor")), tr(state, "Story Editor"), second).clicked)
    send(state, "app.storyEditor", json::Value::empty_object());
  pair.end();
}

// The order matters: editing text wins over the object it stands in, and a text frame over the
// kind label. The label is compared in English as item_kind_label gives it, so pass it
// untranslated.
QuickActions quick_actions_for(bool text_mode, bool first_is_text_frame, std::string_view first_kind_label) {
  if (text_mode) return QuickActions::text;
  if (first_is_text_frame) return QuickActions::text_frames;
  return first_kind_label == "<group>" ? QuickActions::group : QuickActions::other;
}

// Leaves 8 points free, so 218 gives 210. The floor of 60 keeps the halves that show_quick_actions
// makes from it at 25 or more.
float quick_action_width(float available) { return std::max(available - 8, 60.0f); }

void show_quick_actions(AppState& state, uikit::Window& window, QuickActions which, std::size_t count) {
  const float w = quick_action_width(ImGui::GetContentRegionAvail().x);
  const float h = (w - 10) / 2;
  // One button across the whole row that sends a command without parameters. The empty item first
  // adds spacing above it.
  auto full = [&](const char* id, const char* label, const char* command) {
    ImGui::Dummy(ImVec2(1, 0));
    RowBlock(state).at(0, 0, w);
    if (flat_text_button_wrapped(window, id, uikit::AccessibleName(tr(state, label)), tr(state, label), w).clicked)
      send(state, command, json::Value::empty_object());
  };
  // `count` matters only for groups and other objects, where it decides between "Group" and
  // "Lock".
  switch (which) {
    case QuickActions::text:
      change_case_story_editor_row(state, window, h);
      full("quick_placeholder", "Fill with Placeholder Text", "type.fillWithPlaceholder");
      break;
    case QuickActions::text_frames:
      convert_shape_arrange_row(state, window, h);
      full("quick_placeholder", "Fill with Placeholder Text", "type.fillWithPlaceholder");
      full("quick_story_editor", "Edit in Story Editor", "app.storyEditor");
      break;
    case QuickActions::group:
      arrange_group_lock_row(state, window, h, count);
      full("quick_ungroup", "Ungroup", "object.ungroup");
      break;
    case QuickActions::other:
      arrange_group_lock_row(state, window, h, count);
      ImGui::Dummy(ImVec2(1, 0));
      RowBlock(state).at(0, 0, w);
      // Placed by hand as `full` does it, because this button opens a menu instead of sending a
      // command.
      menu_button(state, window, "quick_convert", "Convert Shape", w,
                  [&](const std::string& popup) { convert_shape_menu(state, window, popup); });
      break;
  }
}

// Turns a typed number into a count that can be cast without overflow: 2.9 gives 2, while 0.5, NaN
// and either infinity give 1. Larger values stop at the greatest 32-bit number.
std::uint32_t typed_column_count(double typed) {
  if (!std::isfinite(typed) || typed < 1) return 1;
  return static_cast<std::uint32_t>(std::min(typed, 4294967295.0));
}

void show_text_frame_section(AppState& state, uikit::Window& window) {
  // Draws nothing without a document or a selection, when the first selected id is no longer
  // found, or when that item is not a text frame. Only the first item supplies the values shown.
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document || slot->selection.items.empty()) return;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  const doc::TextFrame* frame = item ? item->get().content.text() : nullptr;
  if (!frame) return;
  // Both values are copied out here, so the drawing below does not go back to the frame.
  const std::uint32_t columns = frame->options->columns;
  const double gutter = frame->options->gutter;
  const geom::Unit unit = display_unit(state);

  const BarColors c = bar_colors(window);
  RowBlock block(state);
  // The Options button stands beside the two fields where its label fits
  // in the room left there, and under them across the row where the label
  // is wider than that room (Ukrainian, Georgian, Japanese).
  constexpr float kOptionsX = 164;
  const std::string options(tr(state, "Options"));
  // With 260 points across, the button gets 260 - 8 - 164 = 88 beside the fields, or 252 on a line
  // of its own. The lower bound keeps the width positive in a very narrow panel.
  float options_width = std::max(block.across.width - 8 - kOptionsX, 1.0f);
  if (block.wrap_second_column(kOptionsX + 8 + laid_width(window, options, text_format(11, c.at(7))), kOptionsX, 0,
                               24))
    options_width = std::max(block.across.width - 8, 1.0f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Each icon is 19 wide with 3 points before its field, which gives the fields' starts at 22 and
  // 105. The second field ends at 159, 5 short of the Options button.
  for (const auto& [x, icon] : {std::pair{0.0f, "text-columns"}, std::pair{83.0f, "text-gutter"}}) {
    const ImVec2 at = block.point(x, 1, 19);
    paint_icon(dl, at, ImVec2(at.x + 19, at.y + 19), icon, c.at(11));
  }
  // The fields are shown by their icons; to assistive technology they are
  // named.
  std::optional<json::Value> params;
  block.at(22, 0, 54);
  SpinFieldSpec count = spin_spec("tfcols", columns, NumberFormat{"", 0}, 1, 40, 54);
  // An edit is only noted here and sent at the end, so the rest of the section is drawn from one
  // state of the document.
  if (auto v = committed(spin_field(window, count, uikit::AccessibleName(tr(state, "Columns")))))
    params = json::Value::object({{"columns", static_cast<std::uint64_t>(typed_column_count(*v))}});
  block.at(105, 0, 54);
  SpinFieldSpec space = spin_spec("tfgut", gutter, LengthFormat{unit}, 0, 1440, 54);
  if (auto v = committed(spin_field(window, space, uikit::AccessibleName(tr(state, "Gutter"))))) params = json::Value::object({{"gutter", finite_or_null(*v)}});
  block.at(kOptionsX, 0.5f, options_width);
  if (flat_text_button(window, "tf_options", uikit::AccessibleName(options), options, options_width).clicked)
    state.dialog = new_dialog(state, "textFrameOptions", json::Value::empty_object());
  block.end(21);
  // Sent after the block is closed, as the last step, so nothing read from the document above is
  // used once the command has run.
  if (params) send(state, "object.textFrameOptions", std::move(*params));
}

}  // namespace qw::desktop::properties
