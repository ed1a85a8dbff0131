#include "qw/desktop/widgets/panel_buttons.hpp"

#include <cmath>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr float kButtonHeight = 20;
constexpr float kButtonPadding = 8;

WidgetResponse caption_button(uikit::Window& window, std::string_view name, std::string_view caption, bool enabled,
                              bool selected) {
  const BarColors c = bar_colors(window);
  const ImU32 text_color = enabled ? c.at(7) : c.at(10);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, caption, text_format(11, text_color));
  ImGui::BeginDisabled(!enabled);
  WidgetResponse r = allocate(name.empty() ? std::string_view("##caption") : name,
                              std::ceil(laid->width) + 2 * kButtonPadding, kButtonHeight);
  ImGui::EndDisabled();
  if (!enabled) r.clicked = r.secondary = r.double_clicked = r.held = r.hovered = false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (selected)
    dl->AddRectFilled(r.min, r.max, c.at(24), 2.0f);
  else if (r.held)
    dl->AddRectFilled(r.min, r.max, c.at(24), 2.0f);
  else if (r.hovered)
    dl->AddRectFilled(r.min, r.max, c.at(12), 2.0f);
  dl->AddRect(r.min, r.max, selected ? c.at(25) : c.at(23), 2.0f);
  uikit::draw_bidi_text(window, dl, *laid,
                        ImVec2(std::round((r.min.x + r.max.x - laid->width) / 2),
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
  if (!name.empty()) record_widget_rect(window.widget_store(), name, r.min, r.max);
  return r;
}

}  // namespace

WidgetResponse text_button(uikit::Window& window, std::string_view name, std::string_view caption, bool enabled,
                           std::string_view tooltip) {
  WidgetResponse r = caption_button(window, name, caption, enabled, false);
  if (r.hovered && !tooltip.empty()) ImGui::SetTooltip("%.*s", static_cast<int>(tooltip.size()), tooltip.data());
  return r;
}

WidgetResponse selectable_text_button(uikit::Window& window, std::string_view name, std::string_view caption,
                                      bool selected) {
  return caption_button(window, name, caption, true, selected);
}

void caption_label(uikit::Window& window, std::string_view text, float size, ImU32 color) {
  bidi_label(window, text, text_format(size, color));
}

}  // namespace qw::desktop
