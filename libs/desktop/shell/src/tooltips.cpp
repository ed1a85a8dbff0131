/*
 * Shows a tooltip for a control and records the same text as the control's accessible description.
 * Text without bidirectional content goes to the toolkit's plain text widget; other text is laid
 * out first and then painted by hand at the cursor.
 */
#include "qw/desktop/shell/tooltips.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void show_tooltip(uikit::Window& window, std::string_view text) {
  if (text.empty()) return;
  // Drawn as a plain text of its window, so assistive technology reads it.
  if (!uikit::text_has_bidi(text)) {
    ImGui::BeginTooltip();
    uikit::text(text);
    ImGui::EndTooltip();
    return;
  }
  ImGui::BeginTooltip();
  uikit::TextFormat format;
  format.size = window.font_size_points();
  format.color = ImGui::GetColorU32(ImGuiCol_Text);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, std::string(text), format);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Painting into the draw list takes up no layout space, so this reserves it and gives the
  // tooltip its size. The position is read beforehand because the reservation moves the cursor.
  ImGui::Dummy(ImVec2(laid->width, std::max(laid->height, ImGui::GetTextLineHeight())));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, at);
  ImGui::EndTooltip();
}

void control_tooltip(uikit::Window& window, std::string_view text, bool hovered) {
  // Done on every call, hovered or not, so the description does not depend on the pointer.
  uikit::describe_last_widget(window.widget_store(), text);
  if (hovered) show_tooltip(window, text);
}

}  // namespace qw::desktop
