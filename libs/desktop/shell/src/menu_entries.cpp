#include "qw/desktop/shell/menu_entries.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// The name an entry of id `id` is recorded under: the id up to a "##" in
// it, which keeps entries of the same name apart as toolkit items.
std::string_view recorded_name(std::string_view id) { return id.substr(0, id.find("##")); }

// The size menu entries are laid out at, as the menu bar's titles.
constexpr float kMenuTextSize = 12;
// Between the longest label of a menu and its shortcuts, with the item
// spacing.
constexpr float kShortcutGap = 10;

ImU32 menu_text_colour(uikit::Window& window, bool enabled) {
  if (!enabled) return ImGui::GetColorU32(ImGuiCol_TextDisabled);
  // The bars' text colour, the dark scheme's before a theme was stored.
  return load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark))[kPaletteText];
}

uikit::TextFormat menu_format(ImU32 colour) {
  uikit::TextFormat f;
  f.family = "proportional";
  f.size = kMenuTextSize;
  f.color = colour;
  return f;
}

// The width the toolkit keeps for its check mark or submenu arrow.
float menu_mark_width() { return std::floor(ImGui::GetFontSize() * 1.20f); }

// `max.x` is the right end of the row's content. Read from the right the
// row is mirrored: the label ends there as it starts at `min.x` otherwise,
// and the column kept for a check mark is at the left end.
void paint_menu_label(uikit::Window& window, const uikit::BidiText& label, ImVec2 min, ImVec2 max, bool rtl) {
  const float x = rtl ? max.x - label.width : min.x;
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), label,
                        ImVec2(std::round(x), std::round((min.y + max.y - label.height) / 2)));
}

// The toolkit draws a submenu entry's arrow at the row's right end,
// pointing right; for a submenu that opens leftwards the vertices it added
// there from `first` on are reflected across the row, so the arrow stands
// at the left end pointing left. The row's highlight reaches past both
// ends of the row and is left alone.
void mirror_submenu_arrow(ImDrawList* painter, int first, ImVec2 min, ImVec2 max) {
  const float from = max.x - menu_mark_width() - 1, to = max.x + 1;
  for (int i = first; i < painter->VtxBuffer.Size; ++i) {
    ImDrawVert& v = painter->VtxBuffer[i];
    if (v.pos.x > from && v.pos.x < to && v.pos.y >= min.y - 1 && v.pos.y <= max.y + 1)
      v.pos.x = min.x + max.x - v.pos.x;
  }
}

// A menu row at least `width` wide, as high as the toolkit's submenus,
// recorded under `id` and spoken as `label`: whether it was chosen, and
// where its content lies (from the cursor to the menu's content edge; the
// highlight reaches half the item spacing further out).
struct MenuRow {
  bool chosen = false;
  ImVec2 min, max;
};

MenuRow menu_row(std::string_view id, std::string_view label, float width, bool enabled, bool selected) {
  ImGuiSelectableFlags flags =
      ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover | ImGuiSelectableFlags_SpanAvailWidth;
  if (!enabled) flags |= ImGuiSelectableFlags_Disabled;
  const std::string name = uikit::hidden_label(id);
  const float left = ImGui::GetCursorScreenPos().x;
  const SpokenMenuText spoken = spoken_menu_text(label);
  MenuRow row;
  row.chosen =
      uikit::menu_entry({.name = recorded_name(id), .states = spoken.states},
                        uikit::AccessibleName::shown(spoken.words), name.c_str(), selected, flags, ImVec2(width, 0));
  row.min = ImVec2(left, ImGui::GetItemRectMin().y);
  row.max = ImVec2(ImGui::GetContentRegionMaxAbs().x, ImGui::GetItemRectMax().y);
  return row;
}

}  // namespace

SpokenMenuText spoken_menu_text(std::string_view drawn) {
  SpokenMenuText out{drawn, 0};
  // A direction mark set before the text for its layout is not spoken.
  for (std::string_view mark : {std::string_view("\u200F"), std::string_view("\u200E")})
    if (out.words.starts_with(mark)) out.words.remove_prefix(mark.size());
  constexpr std::string_view kTick = "\u2713";
  if (out.words.starts_with(kTick)) {
    out.words.remove_prefix(kTick.size());
    out.states = uikit::access_state::checkable | uikit::access_state::checked;
  } else if (out.words.starts_with("  ")) {
    out.states = uikit::access_state::checkable;
  }
  while (out.words.starts_with(' ')) out.words.remove_prefix(1);
  while (out.words.ends_with(' ')) out.words.remove_suffix(1);
  return out;
}

bool shaped_menu_item(uikit::Window& window, std::string_view id, std::string_view label, std::string_view shortcut,
                      bool enabled, bool rtl, bool selected) {
  const ImU32 colour = menu_text_colour(window, enabled);
  uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, menu_format(colour));
  uikit::BidiTextRef keys;
  if (!shortcut.empty()) keys = uikit::layout_bidi_text(window, shortcut, menu_format(colour));
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const float shortcut_w = keys ? keys->width : 0;
  // A label with a shortcut keeps a gap of its own before the shortcut
  // column, beside the toolkit's item spacing: in a menu as wide as its
  // widest entry (a submenu) that spacing alone, less the rounding of where
  // each is drawn, left under 4 points ("Fit Content Proportionally").
  const float label_w = keys ? text->width + kShortcutGap : text->width;
  const float min_w = menu->DC.MenuColumns.DeclColumns(0, label_w, shortcut_w, menu_mark_width());
  const MenuRow row = menu_row(id, label, min_w, enabled, selected);
  paint_menu_label(window, *text, row.min, row.max, rtl);
  if (keys) {
    const float stretch = std::max(0.0f, row.max.x - row.min.x - min_w);
    const float x = rtl ? row.min.x : row.min.x + menu->DC.MenuColumns.OffsetShortcut + stretch;
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *keys,
                          ImVec2(std::round(x), std::round((row.min.y + row.max.y - keys->height) / 2)));
  }
  return row.chosen && enabled;
}

float icon_menu_item_lead() { return ImGui::GetFontSize() + ImGui::GetStyle().ItemInnerSpacing.x; }

bool shaped_icon_menu_item(uikit::Window& window, std::string_view id, std::string_view icon, std::string_view label,
                           bool rtl) {
  uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, menu_format(menu_text_colour(window, true)));
  ImGuiWindow* menu = ImGui::GetCurrentWindow();
  const float lead = icon_menu_item_lead();
  const float min_w = menu->DC.MenuColumns.DeclColumns(0, lead + text->width, 0, menu_mark_width());
  const MenuRow row = menu_row(id, label, min_w, true, false);
  const ImVec2 min = row.min, max = row.max;
  // The icon a square of the font's size, centred on the row's height.
  const float side = ImGui::GetFontSize();
  const float x = rtl ? max.x - side : min.x;
  const float y = std::round((min.y + max.y - side) / 2);
  const ImU32 ink = load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark))[kPaletteIcon];
  paint_icon(ImGui::GetWindowDrawList(), ImVec2(x, y), ImVec2(x + side, y + side), icon, ink);
  paint_menu_label(window, *text, ImVec2(min.x + (rtl ? 0 : lead), min.y), ImVec2(max.x - (rtl ? lead : 0), max.y), rtl);
  return row.chosen;
}

bool shaped_list_row(uikit::Window& window, std::string_view id, std::string_view label, std::string_view trailing,
                     ImVec2 size, bool rtl) {
  const uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, menu_format(menu_text_colour(window, true)));
  uikit::BidiTextRef right;
  if (!trailing.empty())
    right = uikit::layout_bidi_text(window, trailing, menu_format(ImGui::GetColorU32(ImGuiCol_TextDisabled)));
  const ImVec2 min = ImGui::GetCursorScreenPos(), max(min.x + size.x, min.y + size.y);
  const std::string name = uikit::hidden_label(id);
  const bool clicked =
      uikit::selectable({.name = recorded_name(id)}, uikit::AccessibleName::shown(label), name.c_str(), false, 0, size);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // Read from the right, the row is the mirror of the row read from the left.
  auto paint = [&](const uikit::BidiText& t, float inset, bool at_left) {
    const float x = at_left ? min.x + inset : max.x - inset - t.width;
    uikit::draw_bidi_text(window, painter, t, ImVec2(std::round(x), std::round((min.y + max.y - t.height) / 2)));
  };
  paint(*text, 0, !rtl);
  if (right) paint(*right, 4, rtl);
  return clicked;
}

MenuEntryResponse shaped_begin_menu(uikit::Window& window, std::string_view id, std::string_view label, bool enabled,
                                    bool rtl) {
  uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, menu_format(menu_text_colour(window, enabled)));
  // The toolkit's submenu entry, without a label of its own: the label's
  // width is declared for it and the shaped label painted over it. An open
  // submenu leaves the child menu current, so the row is taken before.
  ImGui::GetCurrentWindow()->DC.MenuColumns.DeclColumns(0, text->width, 0, menu_mark_width());
  ImDrawList* painter = ImGui::GetWindowDrawList();
  MenuEntryResponse r;
  r.min = ImGui::GetCursorScreenPos();
  r.max = ImVec2(r.min.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f), r.min.y + ImGui::GetFontSize());
  const std::string name = uikit::hidden_label(id);
  const bool leftwards = uikit::place_next_submenu(window);
  const int first_vertex = painter->VtxBuffer.Size;
  r.open = uikit::begin_menu({.name = recorded_name(id)}, uikit::AccessibleName::shown(spoken_menu_text(label).words),
                             name.c_str(), enabled, r.min, r.max);
  if (leftwards && rtl) mirror_submenu_arrow(painter, first_vertex, r.min, r.max);
  // Read from the right, the label ends at the row's right end unless the
  // arrow stands there (a submenu that opens rightwards).
  const float x = rtl ? r.max.x - (leftwards ? 0 : menu_mark_width()) - text->width : r.min.x;
  uikit::draw_bidi_text(window, painter, *text,
                        ImVec2(std::round(x), std::round((r.min.y + r.max.y - text->height) / 2)));
  return r;
}

bool mirrored_menu_entry(uikit::Window& window, std::string_view name, std::string_view label, bool rtl,
                         MenuEntryLook look, bool selected) {
  if (rtl) return shaped_menu_item(window, name, label, {}, true, true, selected);
  // The toolkit's own entry, named by its words, its check column told as
  // its state.
  const SpokenMenuText spoken = spoken_menu_text(label);
  const uikit::RecordedAs as =
      uikit::made_as({.name = name, .label = spoken.words, .states = spoken.states}, uikit::kind::menu_entry());
  const uikit::AccessibleName heard(spoken.words);
  // A direction mark set before the label for the shaped layout is not
  // the toolkit's to draw.
  std::string_view caption = label;
  for (std::string_view mark : {std::string_view("\u200F"), std::string_view("\u200E")})
    if (caption.starts_with(mark)) caption.remove_prefix(mark.size());
  const std::string shown(caption);
  switch (look) {
    case MenuEntryLook::small_button: return uikit::small_button(as, heard, shown.c_str());
    case MenuEntryLook::row_kept_open:
      return uikit::menu_entry(as, uikit::AccessibleName::shown(shown), uikit::Caption{shown, name}, selected,
                               ImGuiSelectableFlags_DontClosePopups);
    case MenuEntryLook::row: break;
  }
  return uikit::menu_entry(as, uikit::AccessibleName::shown(shown), uikit::Caption{shown, name}, selected);
}

}  // namespace qw::desktop
