#include "qw/uikit/widgets.hpp"

#include <imgui_internal.h>

#include "qw/uikit/painter.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

Status shaped_text(Window& window, const LayoutJob& job, ImU32 color) {
  auto layout = window.layout_cached(job);
  if (!layout) return std::unexpected(layout.error());
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2((*layout)->width, (*layout)->height));
  return draw_text(window, ImGui::GetWindowDrawList(), **layout, at, color, job.size_px);
}

bool shaped_button(Window& window, const char* id, const LayoutJob& caption) {
  auto layout = window.layout_cached(caption);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImVec2 text_size = layout ? ImVec2((*layout)->width, (*layout)->height) : ImVec2(0, caption.size_px);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size(text_size.x + style.FramePadding.x * 2, text_size.y + style.FramePadding.y * 2);
  bool clicked = ImGui::InvisibleButton(id, size);
  ImGuiCol col = ImGui::IsItemActive() ? ImGuiCol_ButtonActive : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                                        : ImGuiCol_Button;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(col), style.FrameRounding);
  if (layout)
    (void)draw_text(window, dl, **layout, ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y),
                    ImGui::GetColorU32(ImGuiCol_Text), caption.size_px);
  return clicked;
}

bool three_state_checkbox(const char* label, bool checked, bool mixed) {
  bool shown = checked && !mixed;
  if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool clicked = ImGui::Checkbox(label, &shown);
  if (mixed) ImGui::PopItemFlag();
  return clicked;
}

}  // namespace qw::uikit
