/*
 * Turns plain strings into laid-out bidirectional text and draws it as a label or a button. Both
 * widgets follow one path: build a text format, lay the text out, reserve an item with allocate,
 * then paint only if that item is visible. Colours and fonts come from the window's widget store
 * and the current ImGui style, so they are looked up again on each call.
 */
#include "qw/desktop/widgets/text_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <imgui.h>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

uikit::TextFormat style_format(uikit::Window& window, TextStyle style, ColorRole role, float size) {
  const TextStyles styles = load_text_styles(window.widget_store());
  const TextStyleFont& font = styles[static_cast<std::size_t>(style)];
  // The palette may be absent; Strong and Weak then fall back to ImGui's own text colours. Any
  // other role keeps the ImGui text colour even when a palette is loaded.
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
  if (role == ColorRole::Strong)
    color = palette ? (*palette)[kPaletteStrongText] : ImGui::GetColorU32(ImGuiCol_Text);
  else if (role == ColorRole::Weak)
    color = palette ? (*palette)[kPaletteWeakText] : ImGui::GetColorU32(ImGuiCol_TextDisabled);
  uikit::TextFormat format;
  format.family = std::string(font.family);
  // A size of zero or less selects the style's own size.
  format.size = size > 0 ? size : font.size;
  format.color = color;
  return format;
}

// Works on a copy, so a shared layout can be passed in unchanged. The block can widen to `width`
// but never narrows: with a block of 100 and a row of 61, room is 39, giving x 0, 20 or 39 for
// left, centre and right.
uikit::BidiText align_rows(const uikit::BidiText& text, float width, RowAlign align) {
  uikit::BidiText out = text;
  out.width = std::max(text.width, width);
  for (uikit::TextRow& row : out.rows) {
    const float room = out.width - row.width;
    row.x = align == RowAlign::Left ? 0 : align == RowAlign::Centre ? std::round(room / 2) : room;
  }
  return out;
}

WidgetResponse show_mixed_direction_label(uikit::Window& window, std::string_view id, std::string_view text,
                          const uikit::TextFormat& format, RowAlign align) {
  // The floor of 10 keeps the wrap width positive in a column with no room left.
  const float avail = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
  uikit::BidiJob job = uikit::single_line_layout_job(std::string(text), format);
  job.max_width = avail;
  job.break_on_newline = true;
  uikit::BidiTextRef laid = bidi_widget_text(window, std::move(job));
  const float w = std::min(laid->width, avail);
  const float offset = align == RowAlign::Left ? 0 : align == RowAlign::Centre ? std::round((avail - w) / 2) : avail - w;
  // The item covers just the text, so the cursor moves instead: with 200 available and text 80
  // wide, centring shifts it by 60.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
  WidgetResponse r =
      allocate(id, w, std::max(laid->height, format.size), {.heard = uikit::AccessibleName::shown(text)});
  // Space is already reserved here, so skipping the paint leaves the layout and response
  // unchanged.
  if (ImGui::IsItemVisible())
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), align_rows(*laid, w, align), r.min);
  return r;
}

WidgetResponse mixed_direction_button(uikit::Window& window, std::string_view id, std::string_view text, ButtonLook look,
                           float min_width, float min_height) {
  const ImGuiStyle& style = ImGui::GetStyle();
  uikit::TextFormat format = style_format(window, TextStyle::Button, ColorRole::Text);
  if (look == ButtonLook::Accent) format.color = IM_COL32(255, 255, 255, 255);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, format);
  const float w = std::max(laid->width + 2 * style.FramePadding.x, min_width);
  const float h = std::max({laid->height + 2 * style.FramePadding.y, ImGui::GetFrameHeight(), min_height});
  WidgetResponse r = allocate(id, w, h, {.heard = uikit::AccessibleName::shown(text)});
  if (!ImGui::IsItemVisible()) return r;

  // This queries the last submitted item, so no other item may come between allocate and here.
  const bool pressed = ImGui::IsItemActive();
  // Zero has no alpha, which the mask tests below take as nothing to draw.
  ImU32 fill = 0, outline = 0;
  const ImU32 border = ImGui::GetColorU32(ImGuiCol_Border);
  const ImU32 state_fill =
      ImGui::GetColorU32(pressed ? ImGuiCol_ButtonActive : r.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
  switch (look) {
    case ButtonLook::Accent:
      fill = pressed ? IM_COL32(2, 112, 169, 217) : r.hovered ? IM_COL32(14, 154, 223, 255) : IM_COL32(2, 132, 199, 255);
      break;
    case ButtonLook::Selected:
      outline = border;
      fill = ImGui::GetColorU32(ImGuiCol_Header);
      break;
    case ButtonLook::Frameless:
      // Until hovered, this look shows its text alone.
      if (r.hovered) {
        outline = border;
        fill = state_fill;
      }
      break;
    case ButtonLook::Standard:
      outline = border;
      fill = state_fill;
      break;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (fill & IM_COL32_A_MASK) dl->AddRectFilled(r.min, r.max, fill, style.FrameRounding);
  if (outline & IM_COL32_A_MASK) dl->AddRect(r.min, r.max, outline, style.FrameRounding);
  uikit::draw_bidi_text(window, dl, *laid,
                        ImVec2(std::round((r.min.x + r.max.x - laid->width) / 2),
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
  return r;
}

}  // namespace qw::desktop
