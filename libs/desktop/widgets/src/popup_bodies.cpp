#include "qw/desktop/widgets/popup_bodies.hpp"

#include <algorithm>
#include <string>

#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

WidgetResponse icon_option_row(uikit::Window& window, std::string_view id, std::string_view icon, ImU32 colour,
                               std::string_view current, std::string_view value, std::string_view language,
                               std::string_view label) {
  const WidgetResponse cell = allocate({}, 22, 16);
  paint_icon(ImGui::GetWindowDrawList(), cell.min, cell.max, icon, colour);
  ImGui::SameLine(0, 4);
  const uikit::BidiTextRef text = uikit::layout_bidi_text(
      window, translate_ui_text(language, label), text_format(ImGui::GetFontSize(), ImGui::GetColorU32(ImGuiCol_Text)));
  const std::string hidden = "##" + std::string(id);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  WidgetResponse r;
  r.clicked = ImGui::Selectable(hidden.c_str(), current == value, ImGuiSelectableFlags_None,
                                ImVec2(std::max(text->width, 1.f), 16));
  r.hovered = ImGui::IsItemHovered();
  r.min = ImGui::GetItemRectMin();
  r.max = ImGui::GetItemRectMax();
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *text, ImVec2(at.x, r.min.y + (16 - text->height) / 2));
  record_widget_rect(window.widget_store(), id, r.min, r.max);
  record_widget_value(window.widget_store(), id, current == value ? "true" : "false");
  return r;
}

}  // namespace qw::desktop
