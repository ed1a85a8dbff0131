#include "qw/desktop/widgets/panel_buttons.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"

namespace qw::desktop {

namespace {

constexpr float kMinButtonHeight = 20;

}  // namespace

float caption_button_width(uikit::Window& window, std::string_view caption, const CaptionButtonLook& look) {
  return std::ceil(uikit::layout_bidi_text(window, caption, text_format(look.size, 0))->width) + 2 * look.padding;
}

WidgetResponse caption_button(uikit::Window& window, std::string_view name, std::string_view caption,
                              const CaptionButtonLook& look) {
  using Face = CaptionButtonLook::Face;
  const BarColors c = bar_colors(window);
  const uikit::TextFormat format = text_format(look.size, look.enabled ? c.at(7) : c.at(10));
  // A caption wider than the window has room for goes on two lines; a
  // line that has nowhere to break and still runs past the room (a long
  // address naming a hyperlink) ends in "…" at the window's edge, where it
  // was cut off there. The whole caption names the button.
  const float room = room_to_window_end() - 2 * look.padding;
  auto [lines, width, height] = laid_lines_within(window, caption, format, room);
  for (uikit::BidiTextRef& line : lines)
    if (line->width > room + 0.5f && line->job) {
      line = uikit::layout_truncated_label(window, line->job->text, format, std::max(room, 1.0f));
      width = 0;
    }
  if (width == 0)
    for (const uikit::BidiTextRef& line : lines) width = std::max(width, line->width);
  // Named by its caption.
  ImGui::BeginDisabled(!look.enabled);
  WidgetResponse r = allocate(name.empty() ? std::string_view("##caption") : name, std::ceil(width) + 2 * look.padding,
                              std::max(kMinButtonHeight, std::ceil(height) + 6),
                              {.heard = uikit::AccessibleName::shown(look.spoken.empty() ? caption : look.spoken),
                               .kind = uikit::kind::push_button(look.enabled)});
  ImGui::EndDisabled();
  if (!look.enabled) r.clicked = r.secondary = r.double_clicked = r.held = r.hovered = false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (look.selected)
    dl->AddRectFilled(r.min, r.max, c.at(24), 2.0f);
  else if (r.held)
    dl->AddRectFilled(r.min, r.max, c.at(kPalettePressed + 1), 2.0f);
  else if (r.hovered)
    dl->AddRectFilled(r.min, r.max, c.at(kPaletteHover + 1), 2.0f);
  else if (look.face == Face::raised)
    dl->AddRectFilled(r.min, r.max, c.at(kPaletteRaised + 1), 2.0f);
  if (look.face != Face::flat || look.selected)
    dl->AddRect(r.min, r.max, look.selected ? c.at(25) : c.at(kPaletteWidgetOutline + 1), 2.0f);
  float y = (r.min.y + r.max.y - height) / 2;
  for (const uikit::BidiTextRef& line : lines) {
    uikit::draw_bidi_text(window, dl, *line, ImVec2(std::round((r.min.x + r.max.x - line->width) / 2), std::round(y)));
    y += line->height;
  }
  return r;
}

WidgetResponse text_button(uikit::Window& window, std::string_view name, std::string_view caption, bool enabled,
                           std::string_view tooltip) {
  CaptionButtonLook look;
  look.enabled = enabled;
  WidgetResponse r = caption_button(window, name, caption, look);
  control_tooltip(window, tooltip, r.hovered);
  return r;
}

WidgetResponse selectable_text_button(uikit::Window& window, std::string_view name, std::string_view caption,
                                      bool selected) {
  CaptionButtonLook look;
  look.selected = selected;
  return caption_button(window, name, caption, look);
}

void caption_label(uikit::Window& window, std::string_view text, float size, ImU32 color) {
  // A label: what the pointer did over it is not asked.
  (void)bidi_label_from_rich_text(window, text, text_format(size, color));
}

}  // namespace qw::desktop
