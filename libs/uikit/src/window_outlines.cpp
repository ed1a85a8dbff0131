#include "qw/uikit/window_outlines.hpp"

#include <algorithm>
#include <vector>

#include <imgui_internal.h>

#include "shown_windows.hpp"

namespace qw::uikit {

namespace {

constexpr WidgetStore::Id kOutline = 0x4f55544c57494e44ull;  // "OUTLWIND"
constexpr WidgetStore::Id kKept = 0x4f55544c4b455054ull;     // "OUTLKEPT"

struct Kept {
  std::vector<ImGuiID> windows;
};

constexpr ImU32 kRgb = ~IM_COL32_A_MASK;

ImU32 alpha_of(ImU32 c) { return (c & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT; }

bool same_place(const ImDrawVert& a, const ImDrawVert& b) {
  return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y;
}

// The run of `drawn` from `at` is the outline `expected` (drawn opaque in
// `rgb`), drawn in `rgb` at one alpha: its vertices stand where the
// outline's do, each as opaque or as clear as the outline's.
bool is_outline(const ImVector<ImDrawVert>& drawn, int at, const ImVector<ImDrawVert>& expected, ImU32 rgb) {
  ImU32 alpha = 0;
  for (int k = 0; k < expected.Size; ++k) {
    const ImDrawVert& v = drawn[at + k];
    const ImDrawVert& e = expected[k];
    if (!same_place(v, e) || (v.col & kRgb) != rgb) return false;
    const ImU32 a = alpha_of(v.col);
    if ((alpha_of(e.col) == 0) != (a == 0)) return false;
    if (a != 0 && alpha != 0 && a != alpha) return false;
    if (a != 0) alpha = a;
  }
  return true;
}

// Recolours the outline a window drew into `list` as it began in `rgb`:
// the rectangle of its position and size, at its rounding and border
// width, drawn as the toolkit draws it. Answers whether it was found.
bool recolour(ImDrawList* list, const ImGuiWindow* w, ImU32 rgb, ImU32 outline) {
  ImDrawList expected(list->_Data);
  expected._ResetForNewFrame();
  expected.Flags = list->Flags;
  expected._FringeScale = list->_FringeScale;
  expected.AddRect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y), rgb | IM_COL32_A_MASK, w->WindowRounding,
                   0, w->WindowBorderSize);
  const ImVector<ImDrawVert>& want = expected.VtxBuffer;
  ImVector<ImDrawVert>& drawn = list->VtxBuffer;
  if (want.Size == 0) return false;
  for (int i = 0; i + want.Size <= drawn.Size; ++i) {
    if (!same_place(drawn[i], want[0]) || !is_outline(drawn, i, want, rgb)) continue;
    const ImU32 opacity = alpha_of(outline);
    for (int k = 0; k < want.Size; ++k) {
      ImU32& col = drawn[i + k].col;
      const ImU32 a = (alpha_of(col) * opacity + 127) / 255;
      col = (outline & kRgb) | (a << IM_COL32_A_SHIFT);
    }
    return true;
  }
  return false;
}

}  // namespace

void set_window_outline(WidgetStore& store, std::optional<ImU32> color) {
  if (color) store.insert<ImU32>(kOutline, *color);
  else store.remove<ImU32>(kOutline);
}

std::optional<ImU32> window_outline(WidgetStore& store) { return store.copy<ImU32>(kOutline); }

void keep_window_outline(WidgetStore& store) {
  if (ImGuiWindow* w = ImGui::GetCurrentWindow()) store.get<Kept>(kKept).windows.push_back(w->ID);
}

void outline_windows(WidgetStore& store) {
  const std::optional<Kept> kept = store.take<Kept>(kKept);
  ImGuiContext* g = ImGui::GetCurrentContext();
  const ImU32* outline = store.find<ImU32>(kOutline);
  if (!g || !outline) return;
  const ImU32 rgb = ImGui::ColorConvertFloat4ToU32(g->Style.Colors[ImGuiCol_Border]) & kRgb;
  if ((*outline & kRgb) == rgb && alpha_of(*outline) == 255) return;
  for (ImGuiWindow* w : g->Windows) {
    if (!shown(w) || w->Collapsed || w->WindowBorderSize <= 0 || (w->Flags & ImGuiWindowFlags_NoBackground)) continue;
    if (kept && std::find(kept->windows.begin(), kept->windows.end(), w->ID) != kept->windows.end()) continue;
    // A child area without decorations of its own is outlined in its
    // parent's drawing.
    if (!recolour(w->DrawList, w, rgb, *outline) && (w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow)
      recolour(w->ParentWindow->DrawList, w, rgb, *outline);
  }
}

}  // namespace qw::uikit
