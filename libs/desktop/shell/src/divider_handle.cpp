#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop {

bool divider_spec_is_valid(const DividerSpec& spec) {
  const DockRect& r = spec.rect;
  if (!std::isfinite(r.min_x) || !std::isfinite(r.min_y) || !std::isfinite(r.max_x) || !std::isfinite(r.max_y))
    return false;
  if (r.max_x < r.min_x || r.max_y < r.min_y) return false;
  if (!(spec.sensing_margin >= 0 && spec.sensing_margin <= 4096)) return false;
  if (!(spec.step > 0) || !std::isfinite(spec.step)) return false;
  if (spec.range && !(spec.range->minimum <= spec.range->maximum)) return false;
  return true;
}

DockRect divider_sense_rect(const DividerSpec& spec) {
  DockRect r = spec.rect;
  if (spec.horizontal) {
    r.min_y -= spec.sensing_margin;
    r.max_y += spec.sensing_margin;
  } else {
    r.min_x -= spec.sensing_margin;
    r.max_x += spec.sensing_margin;
  }
  return r;
}

DividerResponse divider_handle(ImDrawList* painter, const DividerSpec& spec) {
  DividerResponse out;
  if (!divider_spec_is_valid(spec)) {
    // Senses nothing: a zero-sized item at the divider's corner.
    ImVec2 at(std::isfinite(spec.rect.min_x) ? spec.rect.min_x : 0.0f,
              std::isfinite(spec.rect.min_y) ? spec.rect.min_y : 0.0f);
    ImRect bb(at, at);
    ImGui::ItemAdd(bb, spec.id, nullptr, ImGuiItemFlags_Disabled);
    out.sense_rect = {at.x, at.y, at.x, at.y};
    return out;
  }
  out.sense_rect = divider_sense_rect(spec);
  ImRect bb(ImVec2(out.sense_rect.min_x, out.sense_rect.min_y), ImVec2(out.sense_rect.max_x, out.sense_rect.max_y));
  // Kept alive by hand too: a divider held across frames must count as seen
  // in each, or the toolkit lets go of it after the first.
  const bool shown = ImGui::ItemAdd(bb, spec.id);
  ImGui::KeepAliveID(spec.id);
  if (!shown) return out;

  bool hovered = false, held = false;
  out.clicked = ImGui::ButtonBehavior(bb, spec.id, &hovered, &held, ImGuiButtonFlags_PressedOnClickRelease);
  out.hovered = hovered;
  out.dragged = held;
  out.focused = ImGui::GetFocusID() == spec.id;

  const ImGuiIO& io = ImGui::GetIO();
  float delta = 0;
  if (held) delta = spec.horizontal ? io.MouseDelta.y : io.MouseDelta.x;
  if (out.focused) {
    claim_arrow_keys(spec.id);
    // Up and Left move the divider towards the start, Down and Right away.
    ImGuiKey back = spec.horizontal ? ImGuiKey_UpArrow : ImGuiKey_LeftArrow;
    ImGuiKey forth = spec.horizontal ? ImGuiKey_DownArrow : ImGuiKey_RightArrow;
    if (ImGui::IsKeyPressedMap(back)) delta -= spec.step;
    if (ImGui::IsKeyPressedMap(forth)) delta += spec.step;
  }
  if (uikit::WidgetStore* store = uikit::current_widget_store()) {
    // Assistive technology's requests step it as the keys do, or set it
    // within its range.
    for (const uikit::AccessRequest& r : uikit::take_access_requests(*store, spec.id)) {
      if (r.action == uikit::AccessAction::increment) delta += spec.step;
      else if (r.action == uikit::AccessAction::decrement) delta -= spec.step;
      else if (r.action == uikit::AccessAction::set_value && spec.range && std::isfinite(r.number))
        delta += static_cast<float>(std::clamp(r.number, static_cast<double>(spec.range->minimum),
                                               static_cast<double>(spec.range->maximum)) -
                                    spec.range->value);
    }
    const uikit::WidgetKind divider = uikit::kind::divider(spec.horizontal);
    uikit::Access access{.role = divider.role, .states = divider.states};
    if (spec.range) access.range = uikit::AccessRange{spec.range->value, spec.range->minimum, spec.range->maximum, spec.step};
    uikit::describe_item(*store, spec.id, access);
  }
  if (!std::isfinite(delta)) delta = 0;
  out.delta = delta;
  out.changed = delta != 0;

  if (hovered || held) ImGui::SetMouseCursor(spec.horizontal ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
  if (painter && (hovered || held || out.focused)) {
    ImU32 color = held ? spec.dragged_color : hovered ? spec.hovered_color : spec.focused_color;
    const DockRect& r = spec.rect;
    if (spec.horizontal) {
      float y = (r.min_y + r.max_y) * 0.5f;
      painter->AddLine(ImVec2(r.min_x, y), ImVec2(r.max_x, y), color, std::max(1.0f, r.height()));
    } else {
      float x = (r.min_x + r.max_x) * 0.5f;
      painter->AddLine(ImVec2(x, r.min_y), ImVec2(x, r.max_y), color, std::max(1.0f, r.width()));
    }
  }
  return out;
}

}  // namespace qw::desktop
