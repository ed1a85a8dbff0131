#include "qw/uikit/context_menus.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui_internal.h>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/open_popups.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "widget_records.hpp"

namespace qw::uikit {

namespace {

// The toolkit's window for a popup, made when it was first begun (the
// toolkit names it so).
ImGuiWindow* popup_window(ImGuiID popup) {
  char name[20];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", popup);
  return ImGui::FindWindowByName(name);
}

// The toolkit places a popup opened at the pointer once, on the frame it
// shows after the hidden frame in which it measured itself; later frames
// keep its top-left corner. A mirrored menu is placed on that frame too,
// and keeps its top-right corner should it grow or shrink afterwards.
void place_mirrored_menu(ImGuiWindow* menu, ImVec2 pointer) {
  if (menu->HiddenFramesCannotSkipItems > 0) {
    const ImRect area = ImGui::GetPopupAllowedExtentRect(menu);
    const ImVec2 size = ImGui::CalcWindowNextAutoFitSize(menu);
    ImGui::SetNextWindowPos(context_menu_position(pointer, size, area.Min, area.Max, true));
    return;
  }
  if (!menu->WasActive) return;
  const ImVec2 size = ImGui::CalcWindowNextAutoFitSize(menu);
  if (size.x == menu->Size.x) return;
  const ImRect area = ImGui::GetPopupAllowedExtentRect(menu);
  ImGui::SetNextWindowPos(ImVec2(std::max(menu->Pos.x + menu->Size.x - size.x, area.Min.x), menu->Pos.y));
}

// A popup its caller placed (below a face, beside a button) is moved in
// where it would run past the screen's edge, as the toolkit moves the
// popups it places itself. Its size is the one it showed with, or, on the
// hidden frame in which it measures itself, the size it will take.
// The rectangle the next popup hangs from (hang_next_popup_from), while
// the position it set is still the one waiting for the next window.
struct HangingFrom {
  ImVec2 pos{0, 0};
  float top = 0;
  int frame = -1;
};
HangingFrom g_hanging;

void keep_placed_popup_inside(ImGuiID popup) {
  ImGuiContext& g = *GImGui;
  const bool hanging = g_hanging.frame == g.FrameCount && g.NextWindowData.PosVal.x == g_hanging.pos.x &&
                       g.NextWindowData.PosVal.y == g_hanging.pos.y;
  g_hanging.frame = -1;
  if (!(g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasPos)) return;
  ImGuiWindow* window = popup_window(popup);
  if (!window) return;  // its first frame is hidden: it is placed on the next
  const ImVec2 size = window->WasActive && window->HiddenFramesCannotSkipItems == 0
                          ? window->Size
                          : ImGui::CalcWindowNextAutoFitSize(window);
  const ImRect area = ImGui::GetPopupAllowedExtentRect(window);
  const ImVec2 pivot = g.NextWindowData.PosPivotVal;
  ImVec2 top_left(g.NextWindowData.PosVal.x - pivot.x * size.x, g.NextWindowData.PosVal.y - pivot.y * size.y);
  // No room below but room above: it stands on its button, not over it.
  if (hanging && top_left.y + size.y > area.Max.y && g_hanging.top - size.y >= area.Min.y)
    top_left.y = g_hanging.top - size.y;
  top_left.x = std::clamp(top_left.x, area.Min.x, std::max(area.Min.x, area.Max.x - size.x));
  top_left.y = std::clamp(top_left.y, area.Min.y, std::max(area.Min.y, area.Max.y - size.y));
  g.NextWindowData.PosVal = ImVec2(top_left.x + pivot.x * size.x, top_left.y + pivot.y * size.y);
}

}  // namespace

void fit_next_submenu_below(float entry_top) {
  // The toolkit stands a child menu's top its margin above the entry, and
  // keeps popups its safe-area padding inside the screen.
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float foot = screen->Pos.y + screen->Size.y - ImGui::GetStyle().DisplaySafeAreaPadding.y;
  const float rows = 6 * ImGui::GetTextLineHeightWithSpacing() + 2 * kMenuMargin;
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, std::max(foot - (entry_top - kMenuMargin), rows)));
}

ImVec2 context_menu_position(ImVec2 pointer, ImVec2 size, ImVec2 area_min, ImVec2 area_max, bool right_to_left) {
  // The toolkit keeps a 2 × 2 square around the pointer free.
  ImGuiDir direction = ImGuiDir_None;
  if (!right_to_left)
    return ImFloor(ImGui::FindBestWindowPosForPopupEx(
        pointer, size, &direction, ImRect(area_min, area_max),
        ImRect(pointer.x - 1, pointer.y - 1, pointer.x + 1, pointer.y + 1), ImGuiPopupPositionPolicy_Default));
  // Mirrored across x = 0, the rule places the menu's top-left corner,
  // which is the top-right corner of the menu as shown.
  const ImVec2 mirrored = ImGui::FindBestWindowPosForPopupEx(
      ImVec2(-pointer.x, pointer.y), size, &direction, ImRect(-area_max.x, area_min.y, -area_min.x, area_max.y),
      ImRect(-pointer.x - 1, pointer.y - 1, -pointer.x + 1, pointer.y + 1), ImGuiPopupPositionPolicy_Default);
  return ImFloor(ImVec2(-(mirrored.x + size.x), mirrored.y));
}

namespace {

// The first push of a style value still open holds the value it replaced:
// the style's own, under every pushed change.
const ImGuiStyleMod* first_push_of(ImGuiStyleVar var) {
  for (const ImGuiStyleMod& mod : ImGui::GetCurrentContext()->StyleVarStack)
    if (mod.VarIdx == var) return &mod;
  return nullptr;
}

ImVec2 unpushed_vector(ImGuiStyleVar var, ImVec2 now) {
  const ImGuiStyleMod* mod = first_push_of(var);
  return mod ? ImVec2(mod->BackupFloat[0], mod->BackupFloat[1]) : now;
}

float unpushed_float(ImGuiStyleVar var, float now) {
  const ImGuiStyleMod* mod = first_push_of(var);
  return mod ? mod->BackupFloat[0] : now;
}

}  // namespace

ImVec2 unpushed_item_spacing() { return unpushed_vector(ImGuiStyleVar_ItemSpacing, ImGui::GetStyle().ItemSpacing); }

MenuRowStyle::MenuRowStyle(ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_IndentSpacing, 0.0f);
}

MenuRowStyle::~MenuRowStyle() { ImGui::PopStyleVar(4); }

MenuBodyStyle::MenuBodyStyle() {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, unpushed_vector(ImGuiStyleVar_FramePadding, style.FramePadding));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, unpushed_item_spacing());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing,
                      unpushed_vector(ImGuiStyleVar_ItemInnerSpacing, style.ItemInnerSpacing));
  ImGui::PushStyleVar(ImGuiStyleVar_IndentSpacing, unpushed_float(ImGuiStyleVar_IndentSpacing, style.IndentSpacing));
}

MenuBodyStyle::~MenuBodyStyle() { ImGui::PopStyleVar(4); }

void hang_next_popup_from(ImVec2 min, ImVec2 max, bool right_to_left) {
  if (right_to_left)
    ImGui::SetNextWindowPos(ImVec2(max.x, max.y), ImGuiCond_Always, ImVec2(1, 0));
  else
    ImGui::SetNextWindowPos(ImVec2(min.x, max.y));
  g_hanging = {GImGui->NextWindowData.PosVal, min.y, GImGui->FrameCount};
}

bool begin_menu_popup(const char* id, ImGuiWindowFlags flags) {
  keep_placed_popup_inside(ImGui::GetID(id));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMenuMargin, kMenuMargin));
  // The toolkit takes the gap between a menu's labels and its shortcuts
  // from the item spacing as the menu begins: a menu opened from rows
  // that touch (the tools panel's footer) got none, and its longest label
  // ran into the shortcut beside it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, unpushed_item_spacing());
  const bool open = ImGui::BeginPopup(id, flags);
  ImGui::PopStyleVar(2);
  if (WidgetStore* store = current_widget_store(); open && store) record_popup_id(*store, id);
  return open;
}

namespace {

// A child menu closed by a key, and where the pointer stood then.
struct KeyClosedMenu {
  ImGuiID popup = 0;
  ImVec2 pointer{0, 0};
};

const ImGuiID kKeyClosedMenuId = ImHashStr("qw.key_closed_menu");

// Set by place_next_submenu for the child menu begun next: it opens to the
// left of its menu.
struct LeftwardsSubmenu {};
const ImGuiID kLeftwardsSubmenuId = ImHashStr("qw.leftwards_submenu");

// The toolkit window an entry's child menu was shown in, kept under the
// entry's item.
struct SubmenuWindow {
  ImGuiID window = 0;
};
ImGuiID submenu_window_key(ImGuiID item) { return ImHashStr("qw.submenu_window", 0, item); }

// How far the child menu of the entry `item`, in the menu now current,
// must stand over that menu to be whole in the window: where it fits
// beside the menu on neither side (a wide menu in a narrow window), the
// toolkit moved it in over the menu from the entry's own left edge, so
// that it covered the entry that opened it and every label beside it. It
// stands over the menu's trailing edge instead (the right one, or the left
// one for a menu read from the right, `leftwards`), where the shortcuts
// and arrows stand, by what that side lacks. 0 where it fits beside the
// menu, where that would cover more than half the menu, and where the
// child menu is not known yet (the toolkit measures a menu in a frame it
// keeps hidden).
float submenu_overlap(WidgetStore* store, ImGuiID item, bool leftwards) {
  const SubmenuWindow* kept = store ? store->find<SubmenuWindow>(submenu_window_key(item)) : nullptr;
  ImGuiWindow* child = kept ? ImGui::FindWindowByID(kept->window) : nullptr;
  if (!child) return 0;
  const ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const float width = ImGui::CalcWindowNextAutoFitSize(child).x;
  const ImRect area = ImGui::GetPopupAllowedExtentRect(child);
  const float right = area.Max.x - (menu->Pos.x + menu->Size.x - menu->ScrollbarSizes.x);
  const float left = menu->Pos.x - area.Min.x;
  if (width <= right || width <= left) return 0;
  const float lack = std::ceil(width - (leftwards ? left : right));
  return lack <= menu->Size.x / 2 ? lack : 0;
}

}  // namespace

void close_top_popup_by_key(WidgetStore& store) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->OpenPopupStack.Size == 0) return;
  store.insert(kKeyClosedMenuId, KeyClosedMenu{g->OpenPopupStack.back().PopupId, g->IO.MousePos});
  ImGui::ClosePopupToLevel(g->OpenPopupStack.Size - 1, true);
}

namespace {

// The toolkit's BeginMenu with a menu's margin; an entry recorded this
// frame under `name` is a menu and, open, owns the child menu now current.
bool begin_recorded_menu(const char* label, bool enabled, std::string_view name);

}  // namespace

bool begin_menu(const char* label, bool enabled) {
  return begin_recorded_menu(label, enabled, label_parts(label).name);
}

bool begin_menu(const RecordedAs& entry, const AccessibleName& heard, const char* id, bool enabled, ImVec2 min,
                ImVec2 max) {
  const RecordedAs as = heard_as(entry, heard);
  // Recorded before the child menu may begin, while the entry's menu is
  // current.
  if (WidgetStore* store = current_widget_store(); store && !as.name.empty())
    record_drawn(*store, {.name = as.name,
                          .rect = {{min, max}},
                          .label = as.label,
                          .value = as.value,
                          .access = Access{.role = as.role != AccessRole::unknown ? as.role : kind::menu_title().role,
                                           .states = as.states}});
  return begin_recorded_menu(id, enabled, as.name);
}

namespace {

bool begin_recorded_menu(const char* label, bool enabled, std::string_view name) {
  // The toolkit also places the child menu by this padding, so that its
  // first entry stands level with the entry that opened it.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMenuMargin, kMenuMargin));
  // The toolkit lays a child menu over its menu's edge by the inner
  // spacing; opened to the left (no room on the right) it then covered the
  // menu's margin beside the entry that opened it, and a click just left
  // of that entry chose the child's first entry (Apply Parent's [None]).
  // Without the overlap a child menu stands beside its menu, on either
  // side, unless it fits on neither (see submenu_overlap).
  const ImGuiID item = ImGui::GetID(label);
  WidgetStore* store = current_widget_store();
  const bool leftwards = store && store->find<LeftwardsSubmenu>(kLeftwardsSubmenuId);
  if (leftwards) store->remove<LeftwardsSubmenu>(kLeftwardsSubmenuId);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing,
                      ImVec2(submenu_overlap(store, item, leftwards), ImGui::GetStyle().ItemInnerSpacing.y));
  // Closed by a key with the pointer on its entry, the child menu is not
  // opened again by the pointer resting there; moved, it is.
  bool kept_shut = false;
  if (const KeyClosedMenu* closed = store ? store->find<KeyClosedMenu>(kKeyClosedMenuId) : nullptr;
      closed && closed->popup == item) {
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    kept_shut = std::abs(pointer.x - closed->pointer.x) < 0.5f && std::abs(pointer.y - closed->pointer.y) < 0.5f &&
                !ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    if (!kept_shut) store->remove<KeyClosedMenu>(kKeyClosedMenuId);
  }
  bool open = ImGui::BeginMenu(label, enabled);
  if (open && store) store->insert(submenu_window_key(item), SubmenuWindow{ImGui::GetCurrentWindow()->ID});
  // The toolkit places a child menu every frame, first on the side it took
  // the frame before, then right, below, above and left of its menu (below
  // and above never fit a child menu, which keeps clear of its menu's
  // width): told it took the left, it stays there while that fits and
  // flips right when it does not. A menu just opened is placed before it
  // shows, on its first frame, which the toolkit keeps hidden.
  if (open && leftwards) ImGui::GetCurrentWindow()->AutoPosLastDirection = ImGuiDir_Left;
  if (open && kept_shut) {
    // Opened by the hover alone in this frame: shut again before it shows
    // (the toolkit hides a popup's first frame), without the menus under it.
    const ImGuiContext* g = ImGui::GetCurrentContext();
    ImGui::ClosePopupToLevel(g->BeginPopupStack.Size - 1, false);
    ImGui::EndMenu();
    open = false;
  }
  ImGui::PopStyleVar(2);
  // An entry recorded by its caller is a menu and, open, owns the child
  // menu now current. Shut, the entry is the item made last.
  const std::optional<WidgetRect> recorded = store ? find_widget_rect(*store, name) : std::nullopt;
  if (recorded && recorded->frame == ImGui::GetFrameCount()) {
    if (!open) {
      if (name == label_parts(label).name) record_last_item(label, std::nullopt, access_of_kind(kind::menu_title()));
      else record_last_item_as(name, std::nullopt, access_of_kind(kind::menu_title()));
    } else {
      record_drawn(*store, {.name = name, .access = access_of_kind(kind::menu_title()), .item = item});
      record_popup_owner(*store, name);
    }
  }
  return open;
}

}  // namespace

bool begin_context_menu(Window& window, const char* id, ImGuiWindowFlags flags) {
  if (!window.right_to_left()) return begin_menu_popup(id, flags);
  ImGuiContext& g = *GImGui;
  const ImGuiID popup = ImGui::GetID(id);
  if (ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None))
    if (ImGuiWindow* menu = popup_window(popup))
      place_mirrored_menu(menu, g.OpenPopupStack[g.BeginPopupStack.Size].OpenPopupPos);
  return begin_menu_popup(id, flags);
}

bool place_next_submenu(Window& window) {
  if (!window.right_to_left()) return false;
  // Every menu of a window read from the right, the menu bar's as well as
  // the context menus: their submenus open towards the reading start. The
  // child menu is told so once it has begun (see begin_recorded_menu): the
  // toolkit's window for it is not known before, and one looked for by the
  // name of its depth was another, so that the menu bar's submenus opened
  // to the right.
  ImGuiContext& g = *GImGui;
  if (g.BeginPopupStack.empty()) return false;
  window.widget_store().insert(kLeftwardsSubmenuId, LeftwardsSubmenu{});
  return true;
}

}  // namespace qw::uikit
