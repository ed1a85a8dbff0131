#include "qw/uikit/shadows.hpp"

#include <algorithm>
#include <vector>

#include <imgui_internal.h>

#include "shown_windows.hpp"

namespace qw::uikit {

namespace {

constexpr WidgetStore::Id kPopupShadow = 0x5348414450505550ull;  // "SHADPPUP"
constexpr WidgetStore::Id kRequested = 0x5348414457494e44ull;    // "SHADWIND"

struct Requested {
  std::vector<std::pair<ImGuiID, Shadow>> windows;
};

// The draw list the toolkit renders last of `root` and its children.
ImDrawList* last_drawn_list(ImGuiWindow* root) {
  ImGuiWindow* last = root;
  for (int depth = 0; depth < 64; ++depth) {
    ImGuiWindow* child = nullptr;
    for (ImGuiWindow* c : last->DC.ChildWindows)
      if (shown(c)) child = c;
    if (!child) break;
    last = child;
  }
  return last->DrawList;
}

// The draw list rendered just before the root window `w`: the last one of
// the shown root window under it in the same layer, else the viewport's
// background.
ImDrawList* list_under(ImGuiContext& g, ImGuiWindow* w) {
  const bool tooltip = (w->Flags & ImGuiWindowFlags_Tooltip) != 0;
  for (int i = g.Windows.Size - 1, met = 0; i >= 0; --i) {
    ImGuiWindow* other = g.Windows[i];
    if (other == w) {
      met = 1;
      continue;
    }
    if (!met || !shown(other) || (other->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    if (((other->Flags & ImGuiWindowFlags_Tooltip) != 0) != tooltip) continue;
    return last_drawn_list(other);
  }
  return ImGui::GetBackgroundDrawList();
}

void cast(ImGuiContext& g, ImGuiWindow* w, const Shadow& s) {
  if ((s.color >> IM_COL32_A_SHIFT) == 0) return;
  ImDrawList* list = list_under(g, w);
  const ImVec2 min(w->Pos.x + s.offset.x - s.spread, w->Pos.y + s.offset.y - s.spread);
  const ImVec2 max(w->Pos.x + w->Size.x + s.offset.x + s.spread, w->Pos.y + w->Size.y + s.offset.y + s.spread);
  list->PushClipRectFullScreen();
  add_blurred_rect(list, min, max, w->WindowRounding + s.spread, s.blur, s.color);
  list->PopClipRect();
}

}  // namespace

void set_popup_shadow(WidgetStore& store, std::optional<Shadow> shadow) {
  if (shadow) store.insert<Shadow>(kPopupShadow, *shadow);
  else store.remove<Shadow>(kPopupShadow);
}

std::optional<Shadow> popup_shadow(WidgetStore& store) { return store.copy<Shadow>(kPopupShadow); }

void shadow_current_window(WidgetStore& store, const Shadow& shadow) {
  if (ImGuiWindow* w = ImGui::GetCurrentWindow()) store.get<Requested>(kRequested).windows.emplace_back(w->ID, shadow);
}

void add_blurred_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float rounding, float blur, ImU32 color) {
  // The toolkit's anti-aliased fill fades a shape's edge over a fringe of
  // its fringe scale, centred on the edge: widened to the blur, that fringe
  // is the shadow's soft edge.
  const float saved_fringe = list->_FringeScale;
  const ImDrawListFlags saved_flags = list->Flags;
  list->Flags |= ImDrawListFlags_AntiAliasedFill;
  list->_FringeScale = std::max(blur, saved_fringe);
  const float most = std::max(0.0f, std::min(max.x - min.x, max.y - min.y) / 2);
  list->PathRect(min, max, std::min(std::max(rounding, blur / 2), most));
  list->PathFillConvex(color);
  list->_FringeScale = saved_fringe;
  list->Flags = saved_flags;
}

void draw_window_shadows(WidgetStore& store) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  std::optional<Requested> requested = store.take<Requested>(kRequested);
  if (requested)
    for (const auto& [id, shadow] : requested->windows)
      if (ImGuiWindow* w = ImGui::FindWindowByID(id); shown(w) && !(w->Flags & ImGuiWindowFlags_ChildWindow))
        cast(*g, w, shadow);
  if (const Shadow* popup = store.find<Shadow>(kPopupShadow))
    for (ImGuiWindow* w : g->Windows)
      if (shown(w) && (w->Flags & ImGuiWindowFlags_Popup) && !(w->Flags & ImGuiWindowFlags_Modal) &&
          !(w->Flags & ImGuiWindowFlags_ChildWindow))
        cast(*g, w, *popup);
}

}  // namespace qw::uikit
