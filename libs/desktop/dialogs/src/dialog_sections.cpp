#include "dialog_sections.hpp"

#include <imgui.h>

#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// A group box's frame: 8 points inside it on every side, a 1-point line
// with corners of radius 2, no fill.
constexpr float kGroupMargin = 8;
constexpr float kGroupRounding = 2;

ImU32 palette_colour(DialogFrame& frame, int entry, ImU32 otherwise) {
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  return palette ? (*palette)[static_cast<std::size_t>(entry)] : otherwise;
}

}  // namespace

// The title above the frame, then the contents inside it.
void begin_dialog_section(DialogFrame& frame, std::string_view heading) {
  ImGui::BeginGroup();
  dialog_heading(frame, heading);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x + kGroupMargin, at.y + kGroupMargin));
  ImGui::BeginGroup();
}

void end_dialog_section(DialogFrame& frame) {
  ImGui::EndGroup();
  const ImVec2 min(ImGui::GetItemRectMin().x - kGroupMargin, ImGui::GetItemRectMin().y - kGroupMargin);
  const ImVec2 max(ImGui::GetItemRectMax().x + kGroupMargin, ImGui::GetItemRectMax().y + kGroupMargin);
  ImGui::GetWindowDrawList()->AddRect(min, max, palette_colour(frame, kPaletteBorder, IM_COL32(30, 30, 30, 255)),
                                      kGroupRounding, 0, 1.0f);
  // The frame takes its place in the layout.
  ImGui::SetCursorScreenPos(min);
  ImGui::Dummy(ImVec2(max.x - min.x, max.y - min.y));
  ImGui::EndGroup();
}

void dialog_note(DialogFrame& frame, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, palette_colour(frame, kPaletteWeakText, IM_COL32(163, 163, 163, 255)));
  uikit::text(text);
  ImGui::PopStyleColor();
}

bool begin_fitted_grid(std::string_view id, int columns) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  const std::string name(id);
  const bool open = ImGui::BeginTable(name.c_str(), columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX);
  if (!open) ImGui::PopStyleVar();
  return open;
}

std::optional<std::string> entry_combo(DialogFrame& frame, std::string_view name, const std::string& face,
                                       std::span<const std::string> values, std::span<const std::string> labels,
                                       std::string_view current, float width) {
  ImGui::SetNextItemWidth(width);
  const std::string id = "##" + std::string(name);
  const bool open = uikit::begin_combo(id.c_str(), face.c_str());
  if (!open) return std::nullopt;
  std::optional<std::string> picked;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (dialog_selectable(frame, std::string(name) + "_" + std::to_string(i), labels[i], values[i] == current, true))
      picked = values[i];
  ImGui::EndCombo();
  return picked;
}

bool dialog_button(DialogFrame& frame, std::string_view name, std::string_view english) {
  return dialog_text_button(frame, name, tr(frame, english));
}

void dialog_label_cell(DialogFrame& frame, std::string_view english) {
  dialog_grid_cell();
  dialog_label(frame, english);
  dialog_grid_cell();
}

}  // namespace qw::desktop
