#pragma once
// Menus that open at the pointer: a secondary click's context menu, or a
// button's menu given no place of its own. The toolkit opens such a menu
// with its top-left corner at the pointer, extending rightwards, and where
// that would run past the right edge it tries below, above and left of the
// pointer in turn. In a window that reads from the right
// (`Window::right_to_left`) the same menu opens with its top-right corner
// at the pointer, extending leftwards, and near the left edge takes the
// toolkit's way round mirrored; its submenus open to its left, and to its
// right only where there is no room on the left, as they open to the right
// and flip left in a window reading from the left. Left to right, these
// are the toolkit's own BeginPopup and BeginMenu, untouched.
#include <imgui.h>

namespace qw::uikit {

class Window;
class WidgetStore;

// The inner margin of every menu, between its edge and its entries, on
// each side.
inline constexpr float kMenuMargin = 4;

// In place of ImGui::BeginPopup(id, flags) for a menu (a dialog is not
// one): the toolkit gives a popup the window padding of the moment it is
// begun, none inside a panel that pushed its own and the style's
// elsewhere, where a menu keeps kMenuMargin wherever it opens. Ended with
// ImGui::EndPopup as that is.
bool begin_menu_popup(const char* id, ImGuiWindowFlags flags = 0);

// Places the popup begun next with begin_menu_popup below the rectangle
// [min, max], hanging from its left edge (with `right_to_left` its right
// edge); where the popup is taller than the room below and fits above, it
// stands on the rectangle's top instead. Kept inside the screen sideways.
void hang_next_popup_from(ImVec2 min, ImVec2 max, bool right_to_left);

// In place of ImGui::BeginMenu(label, enabled), its child menu keeping
// kMenuMargin as begin_menu_popup's do. Ended with ImGui::EndMenu.
bool begin_menu(const char* label, bool enabled = true);

// Closes the menu or drop-down on top, as Escape does, and gives focus back
// to what lies under it. A child menu closed so stays shut while the
// pointer rests on the entry that opened it: the toolkit opens a child
// menu under the pointer at once, so Escape never reached the menu under
// it and the next click, closing the menus, was spent.
void close_top_popup_by_key(WidgetStore& store);

// In place of ImGui::BeginPopup(id, flags) for a menu opened at the
// pointer (ImGui::OpenPopup while the pointer is where it should open),
// with a menu's margin; ended with ImGui::EndPopup as that is.
bool begin_context_menu(Window& window, const char* id, ImGuiWindowFlags flags = 0);

// The item spacing of the style as it stands under every pushed change. A
// menu that a row opens while the rows are drawn touching (spacing 0)
// pushes it for its entries, which would otherwise touch too and run into
// their separators.
ImVec2 unpushed_item_spacing();

// The style of a row of menu titles, the menu bar's, while it lives: its
// buttons' inner margin `padding`, and its spacing between items, inside an
// item and of an indent all 0, so the titles abut and nothing but the
// titles' own margins parts them.
class MenuRowStyle {
 public:
  explicit MenuRowStyle(ImVec2 padding);
  ~MenuRowStyle();
  MenuRowStyle(const MenuRowStyle&) = delete;
  MenuRowStyle& operator=(const MenuRowStyle&) = delete;
};

// The interface's own inner margin and spacing, under any a row pushed
// (MenuRowStyle's), while it lives: for the entries of a menu that row
// opens, which are laid out as every other menu's.
class MenuBodyStyle {
 public:
  MenuBodyStyle();
  ~MenuBodyStyle();
  MenuBodyStyle(const MenuBodyStyle&) = delete;
  MenuBodyStyle& operator=(const MenuBodyStyle&) = delete;
};

// Right before the toolkit's BeginMenu (or what wraps it) inside a menu
// (the menu bar's or a context menu): the submenu opens towards the
// reading start of `window`. Gives whether it opens leftwards, which it
// does only in a window reading from the right; anywhere else it does
// nothing.
bool place_next_submenu(Window& window);

// Right before the toolkit's BeginMenu (or what wraps it) for an entry whose
// row begins at `entry_top`: the child menu is at most as tall as the room
// from there to the foot of the screen (or a few rows, where less is left)
// and scrolls what does not fit. Taller, the toolkit would move it up, to
// the top of the screen once it is taller than the screen, away from its
// entry.
void fit_next_submenu_below(float entry_top);

// Where a menu of `size` opened at `pointer` stands (its top-left corner)
// inside the rectangle a popup may take, by the toolkit's own rule or,
// `right_to_left`, that rule mirrored across the pointer.
ImVec2 context_menu_position(ImVec2 pointer, ImVec2 size, ImVec2 area_min, ImVec2 area_max, bool right_to_left);

}  // namespace qw::uikit
