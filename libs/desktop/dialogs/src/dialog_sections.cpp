/*
 * Draws framed sections, muted notes, choice lists and labelled fields for dialogs, anew each
 * frame through ImGui and the shared dialog helpers. A section wraps its contents in an ImGui
 * group and draws its frame only once the group's size is known, so a begin needs its matching end
 * in the same frame. Where `mirrored` is set on the DialogFrame, sections and notes take extra
 * steps to keep to the right edge. Labelled fields come in as callbacks that are handed the
 * label's words as their accessible name.
 */
#include "dialog_sections.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>

#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// A group box's frame: 8 points inside it on every side, a 1-point line
// with corners of radius 2, no fill.
constexpr float kGroupMargin = 8;
constexpr float kGroupRounding = 2;

// `entry` indexes the palette with no range check here, so pass one of the palette constants;
// `otherwise` is the colour while the store yields no palette.
ImU32 palette_colour(DialogFrame& frame, int entry, ImU32 otherwise) {
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  return palette ? (*palette)[static_cast<std::size_t>(entry)] : otherwise;
}

}  // namespace

// The title above the frame, then the contents inside it.
void begin_dialog_section(DialogFrame& frame, std::string_view heading) {
  begin_dialog_block(frame, heading);
  dialog_heading(frame, heading);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The group starts 8 points in and down so that the end can grow its rectangle back: from (100,
  // 50) the contents start at (108, 58).
  ImGui::SetCursorScreenPos(ImVec2(at.x + kGroupMargin, at.y + kGroupMargin));
  // Mirrored, the contents end inside the frame's right side.
  if (frame.mirrored) narrow_dialog_block(kGroupMargin);
  ImGui::BeginGroup();
}

void end_dialog_section(DialogFrame& frame) {
  ImGui::EndGroup();
  // The negative inset cancels the one made at the beginning, and has to come before the block
  // itself ends.
  if (frame.mirrored) narrow_dialog_block(-kGroupMargin);
  // The item rectangle is that of the group just ended, so no other item may come in between. A
  // group from (108, 58) to (208, 98) gives a frame from (100, 50) to (216, 106).
  const ImVec2 min(ImGui::GetItemRectMin().x - kGroupMargin, ImGui::GetItemRectMin().y - kGroupMargin);
  const ImVec2 max(ImGui::GetItemRectMax().x + kGroupMargin, ImGui::GetItemRectMax().y + kGroupMargin);
  ImGui::GetWindowDrawList()->AddRect(min, max, palette_colour(frame, kPaletteBorder, IM_COL32(30, 30, 30, 255)),
                                      kGroupRounding, 0, 1.0f);
  // The frame takes its place in the layout.
  ImGui::SetCursorScreenPos(min);
  // `AddRect` only paints; without this dummy of the full size the next item would be placed from
  // the group's bottom, ignoring the lower margin.
  ImGui::Dummy(ImVec2(max.x - min.x, max.y - min.y));
  end_dialog_block(frame);
}

// `contents` runs once, before this returns, so it may capture locals by reference; it must not be
// empty, since calling an empty `std::function` throws.
void dialog_group_box(DialogFrame& frame, std::string_view title, const std::function<void()>& contents) {
  begin_dialog_section(frame, title);
  contents();
  end_dialog_section(frame);
}

void dialog_note(DialogFrame& frame, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, palette_colour(frame, kPaletteWeakText, IM_COL32(163, 163, 163, 255)));
  if (frame.mirrored) {
    dialog_label_text(frame, text);
  } else if (has_arabic_text(text)) {
    dialog_text(frame, text);
  } else {
    uikit::text(text);
  }
  ImGui::PopStyleColor();
}

void dialog_note(DialogFrame& frame, std::string_view text, float size) {
  const uikit::TextFormat format = text_format(size, palette_colour(frame, kPaletteWeakText, IM_COL32(163, 163, 163, 255)));
  // Moves the cursor by the space left over: 300 available and a text 120 wide shift it 180. A
  // text wider than the space is not shifted at all.
  if (frame.mirrored)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                         std::max(0.f, ImGui::GetContentRegionAvail().x - uikit::layout_bidi_text(frame.window, text, format)->width));
  const WidgetResponse shown = bidi_label(frame.window, text, format);
  uikit::region({.name = "dialog_note", .label = text, .value = text}, shown.min, shown.max);
}

bool begin_entry_combo(DialogFrame& frame, std::string_view name, const uikit::AccessibleName& heard,
                       const std::string& face, float width) {
  ImGui::SetNextItemWidth(width);
  const std::string id = "##" + std::string(name);
  return begin_face_combo(frame, {.name = uikit::label_parts(id).name}, heard, id, face);
}

std::optional<std::string> show_entry_choices(DialogFrame& frame, std::string_view name,
                                              std::span<const std::string> values, std::span<const std::string> labels,
                                              std::string_view current) {
  std::optional<std::string> picked;
  // `labels` needs at least as many entries as `values`. The loop goes on after a pick, so the
  // whole list is still drawn that frame.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (dialog_selectable(frame, std::string(name) + "_" + std::to_string(i), labels[i], values[i] == current, true))
      picked = values[i];
  return picked;
}

std::optional<std::string> entry_combo(DialogFrame& frame, std::string_view name, const uikit::AccessibleName& heard,
                                       const std::string& face, std::span<const std::string> values,
                                       std::span<const std::string> labels, std::string_view current, float width) {
  // ImGui wants `EndCombo` only after a begin that returned true, hence the early return. An empty
  // result therefore means either a closed list or an open one with nothing picked.
  if (!begin_entry_combo(frame, name, heard, face, width)) return std::nullopt;
  std::optional<std::string> picked = show_entry_choices(frame, name, values, labels, current);
  ImGui::EndCombo();
  return picked;
}

bool dialog_button(DialogFrame& frame, std::string_view name, std::string_view english) {
  return dialog_text_button(frame, name, tr(frame, english));
}

void dialog_label_line(DialogFrame& frame, std::string_view id, std::string_view english, const LabelledField& field,
                       std::string_view name) {
  const uikit::AccessibleName heard = dialog_heard(frame, english);
  // Both lambdas hold references to locals and parameters, so they are good only while this call
  // runs.
  const std::array<std::function<void()>, 2> items = {[&] { dialog_label(frame, english, name); },
                                                       [&] { field(heard); }};
  dialog_line(frame, id, items);
}

void dialog_label_pairs(DialogFrame& frame, std::string_view id, std::string_view first_label,
                        const LabelledField& first_field, std::string_view second_label,
                        const LabelledField& second_field, float gap) {
  // The suffixes keep the three lines apart: for `id` "size" the inner ones are "size_1" and
  // "size_2", the outer one "size".
  const std::array<std::function<void()>, 2> pairs = {
      [&] { dialog_label_line(frame, std::string(id) + "_1", first_label, first_field); },
      [&] { dialog_label_line(frame, std::string(id) + "_2", second_label, second_field); }};
  dialog_line(frame, id, pairs, gap);
}

uikit::AccessibleName dialog_label_cell(DialogFrame& frame, std::string_view english, std::string_view name) {
  dialog_grid_cell();
  dialog_label(frame, english, name);
  // This second cell is still the current one on return, so the caller draws its field before
  // starting another cell.
  dialog_grid_cell();
  return dialog_heard(frame, english);
}

}  // namespace qw::desktop
