#include "qw/desktop/shell/tooltips.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void show_tooltip(uikit::Window& window, std::string_view text) {
  if (text.empty()) return;
  if (!uikit::text_has_bidi(text)) {
    ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
    return;
  }
  ImGui::BeginTooltip();
  uikit::TextFormat format;
  format.size = window.font_size_points();
  format.color = ImGui::GetColorU32(ImGuiCol_Text);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, std::string(text), format);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(laid->width, std::max(laid->height, ImGui::GetTextLineHeight())));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, at);
  ImGui::EndTooltip();
}

}  // namespace qw::desktop
