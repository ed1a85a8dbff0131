#pragma once
// Entries of an open menu whose label and shortcut go through the
// right-to-left layout, so that Arabic is shaped and ordered; with `rtl`
// the label stands at the right edge and the shortcut at the left. They
// line up with the toolkit's own entries of the same menu and are drawn in
// the interface palette's text colour. Every menu of the interface, from
// the canvas's rulers up, shares them.
#include <cstdint>
#include <string_view>

#include <imgui.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A menu entry's text as it is drawn, with the check column in front
// ("\u2713 " for a ticked entry, spaces for one that can be ticked),
// as assistive technology is told of it: the words alone, and the
// entry's checkable and checked states (none for an entry without the
// column).
struct SpokenMenuText {
  std::string_view words;
  std::uint16_t states = 0;
};
SpokenMenuText spoken_menu_text(std::string_view drawn);

// Whether the entry was chosen (which closes the menu); a `selected`
// entry is shown highlighted, as the toolkit's selected rows are, and is
// checked to assistive technology. Recorded under `id` up to a "##" in it
// (what follows keeps entries of one name apart), a menu item named by the
// words of its label (see `spoken_menu_text`).
bool shaped_menu_item(uikit::Window& window, std::string_view id, std::string_view label, std::string_view shortcut,
                      bool enabled, bool rtl, bool selected = false);

// An entry that stands for an object with an icon (a panel in a list of
// panels): the icon `icon` at the reading start, a square as high as the
// row, then the label, shaped; read from the right the row is mirrored.
// Recorded as `shaped_menu_item` records an entry; whether it was chosen.
bool shaped_icon_menu_item(uikit::Window& window, std::string_view id, std::string_view icon, std::string_view label,
                           bool rtl);
// The width such an entry keeps before its label for the icon.
float icon_menu_item_lead();

// A row of a list of choices, `size` points, outside a menu's columns:
// its label shaped at the row's reading start and `trailing` (a shortcut
// or a kind, in the disabled text colour) at its other end, 4 points in;
// whether it was clicked. Recorded under `id` as `shaped_menu_item` is, a
// list item named by its label.
bool shaped_list_row(uikit::Window& window, std::string_view id, std::string_view label, std::string_view trailing,
                     ImVec2 size, bool rtl);

// An entry of a menu, recorded under `name` for real input, a menu item
// named by its words: left to right the toolkit's own widget, a row (one
// that leaves the menu open when chosen) or a small button as the menu has
// it, giving whether it was chosen; with `rtl` a shaped entry against the
// menu's right edge instead.
enum class MenuEntryLook { row, row_kept_open, small_button };
bool mirrored_menu_entry(uikit::Window& window, std::string_view name, std::string_view label, bool rtl,
                         MenuEntryLook look = MenuEntryLook::row, bool selected = false);

// A submenu entry: whether its child menu is open, to be ended with
// ImGui::EndMenu. Inside a context menu begun with
// uikit::begin_context_menu its child menu opens towards the reading start,
// and with `rtl` the entry's arrow stands at its left end, pointing left.
// The entry's row is recorded under `id`, a menu named by its label.
struct MenuEntryResponse {
  bool open = false;
  ImVec2 min{0, 0};  // the entry's row in its menu
  ImVec2 max{0, 0};
};
MenuEntryResponse shaped_begin_menu(uikit::Window& window, std::string_view id, std::string_view label, bool enabled,
                                    bool rtl);

}  // namespace qw::desktop
