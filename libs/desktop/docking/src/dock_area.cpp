/*
 * Draws a dock layout with ImGui and turns pointer and keyboard input into docking actions; the
 * layout is only read, and the actions are handed to the caller in the result. A frame takes two
 * calls: show_docked_tree draws the tree and returns a pass, and show_floating_groups continues
 * that pass with the floating windows and then settles the drags. DockFrame carries drop regions,
 * widget ids and results through the drawing functions. Drags outlive a frame in the window's
 * widget store under ids made from the dock id, and cancel_dock_drags ends them.
 */
#include "qw/desktop/docking/dock_area.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

#include <imgui_internal.h>

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/docking_state.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::docking {
namespace {

// Handle sizes in points. The grip and close widths together also decide whether a floating header
// has room for its close button.
constexpr float kGripWidth = 12.0f;
constexpr float kCloseWidth = 20.0f;
constexpr float kCollapseWidth = 18.0f;
constexpr float kResizeGrip = 12.0f;
constexpr float kTabPadding = 24.0f;
constexpr float kMenuListHeight = 360.0f;

ImVec2 lo(const DockRect& r) { return {r.min_x, r.min_y}; }
ImVec2 hi(const DockRect& r) { return {r.max_x, r.max_y}; }
ImRect im(const DockRect& r) { return ImRect(lo(r), hi(r)); }
bool inside(const DockRect& r, ImVec2 p) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; }
FloatRect to_float(const DockRect& r) { return {r.min_x, r.min_y, r.width(), r.height()}; }

// Scales all four bytes, alpha included, and rounds to nearest: a byte of 200 at 0.15 becomes 30.
// The byte order does not matter because each one is treated alike.
ImU32 scaled(ImU32 c, float f) {
  auto channel = [&](int shift) {
    const float v = static_cast<float>((c >> shift) & 0xff) * f + 0.5f;
    return static_cast<ImU32>(std::clamp(v, 0.0f, 255.0f)) << shift;
  };
  return channel(0) | channel(8) | channel(16) | channel(24);
}

// The separator after each id keeps lists such as "ab", "c" and "a", "bc" apart. The key changes
// with the group's members or their order.
std::string joined(const std::vector<PanelId>& panels) {
  std::string out;
  for (const PanelId& p : panels) out += p + '\x1f';
  return out;
}

// What one call of show_dock_area builds up.
struct DockFrame {
  // The three references are borrowed for one call, so a DockFrame must not outlive the arguments
  // it was built from.
  uikit::Window& window;
  const DockLayout& layout;
  const DockAreaOptions& in;
  AreaMetrics metrics;
  // Kept in drawing order, the tree's regions before the floating ones, because find_drop_target
  // lets the last match win.
  std::vector<DropRegion> regions;
  OwnedInteractions owned;
  DockAreaResult result;
  // The way from the root to the node being drawn, false for a first child and true for a second.
  // It is empty at the root and while floating groups are drawn.
  std::vector<bool> path;

  uikit::WidgetStore& store() { return window.widget_store(); }
  // Derives the id from the dock, a kind and a value, so it does not depend on where the widget is
  // drawn. Asking again for the same widget gives the same id, which answer_panel_tab relies on.
  ImGuiID widget(std::string_view salt, std::string_view value) {
    const ImGuiID id = toolkit_id(state_id(state_id(in.dock_id, salt), value));
    if (add_owned_interaction(owned, id)) register_owned_interaction(store(), in.dock_id, id);
    return id;
  }
  PanelPermissions permissions(std::string_view panel) const {
    // Without a query the default PanelPermissions apply, as they do in group_shows_header.
    return in.permissions ? in.permissions(panel) : PanelPermissions{};
  }
  std::string title(std::string_view panel) const { return panel_display_title(in.language, panel); }
  // Queued, not applied: the rest of the frame is still drawn from the old layout.
  void add(DockingAction a) { result.actions.push_back(std::move(a)); }
};

// A menu's list of panels: `body` in a scroll area at most 360 high, wide
// enough for the widest title after its panel's icon, recorded under `name`.
void show_scrolling_list(DockFrame& f, const std::string& name, const std::vector<std::string>& titles,
                         const std::function<void()>& body) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float widest = 0;
  for (const std::string& t : titles) widest = std::max(widest, ImGui::CalcTextSize(t.c_str()).x);
  if (!titles.empty()) widest += icon_menu_item_lead();
  const float rows = static_cast<float>(titles.size());
  // Line heights plus the spacing between them: three rows of 16 with a spacing of 4 make 56.
  const float tall = rows * ImGui::GetTextLineHeight() + std::max(rows - 1, 0.0f) * style.ItemSpacing.y;
  // Held to at least 1 because ImGui reads a child size of 0 as "use the space that is left".
  const float height = std::min(std::max(tall, 1.0f), kMenuListHeight);
  const float width = widest + 2 * style.ItemSpacing.x + (tall > kMenuListHeight ? style.ScrollbarSize : 0);
  if (uikit::begin_child(uikit::made_as({.name = name}, uikit::kind::list()), name.c_str(),
                         ImVec2(std::max(width, 1.0f), height))) {
    mark_scroll_area(f.store());
    body();
  }
  // Called whether or not the child is visible, as ImGui requires for child windows.
  ImGui::EndChild();
}

// A row of a menu's list of panels: the panel's icon and its title,
// recorded under `id`; whether it was chosen.
bool panel_menu_row(DockFrame& f, const std::string& id, std::string_view panel, std::string_view title) {
  // A panel without a descriptor still gets a row, with an empty icon.
  const std::optional<PanelDescriptor> info = find_panel_info(panel);
  return shaped_icon_menu_item(f.window, id, info ? info->icon : std::string_view(), title, f.window.right_to_left());
}

// A handle's place and accessible name, recorded under `name`.
void record_handle(const std::string& name, const DockRect& rect, std::string_view label, ImGuiID item) {
  uikit::region({.name = name, .label = label}, lo(rect), hi(rect), item);
}

// A tab's title laid out in the interface font at the toolkit's size.
uikit::BidiTextRef tab_title(DockFrame& f, std::string_view panel, ImU32 color) {
  return uikit::layout_bidi_text(f.window, f.title(panel), text_format(f.window.font_size_points(), color));
}

// Two records per dock: one for a panel dragged by its tab, one for a floating group dragged by
// its grip.
StateId drag_record_id(StateId dock) { return state_id(dock, "drag"); }
StateId group_record_id(StateId dock) { return state_id(dock, "group-drag"); }

// `edges`: where lines across the body end, when not inside the group's
// outline.
void draw_dock_body(DockFrame& f, std::string_view panel, DockRect body,
                    std::optional<std::pair<float, float>> edges = std::nullopt) {
  if (!rect_is_usable(body)) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(lo(body), hi(body), f.in.style.fill);
  uikit::region({.name = "dock.body." + std::string(panel)}, lo(body), hi(body));
  const float margin = kPanelBodyMargin;
  ImGui::SetCursorScreenPos(ImVec2(body.min_x + margin, body.min_y + margin));
  // At least 1 in each direction, so a tiny body does not turn into ImGui's "fill the rest" size.
  const ImVec2 size(std::max(body.width() - 2 * margin, 1.0f), std::max(body.height() - 2 * margin, 1.0f));
  // The child is named "body" for each panel, so the pushed id is what gives each its own window
  // and scroll position.
  ImGui::PushID(static_cast<int>(toolkit_id(state_id(state_id(f.in.dock_id, "body"), panel))));
  // Lines across the body stop inside the group's outline.
  const float outline = std::max(f.in.style.separator.width, 1.0f);
  if (!edges) edges = std::pair(body.min_x + outline, body.max_x - outline);
  set_panel_body_edges(f.window, "body", edges->first, edges->second);
  if (ImGui::BeginChild("body", size, false, ImGuiWindowFlags_NoBackground)) {
    mark_scroll_area(f.store());
    // A panel to assistive technology, named by its title as its tab is.
    uikit::describe_window(f.store(), uikit::kind::pane(), f.title(panel));
    if (f.in.draw_panel_body) f.in.draw_panel_body(panel);
  }
  ImGui::EndChild();
  ImGui::PopID();
  // The press lands in the child window, so hovering has to include children. This reports the
  // panel as activated without queueing an action, since a visible body belongs to a panel already
  // shown.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && inside(body, ImGui::GetIO().MousePos) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
    f.result.activated = PanelId(panel);
}

void show_tab_context_menu(DockFrame& f, std::string_view panel, const DockRect& group) {
  // An entry the permissions rule out is left out, not greyed: the test comes first in each
  // condition, so `item` is not called for it.
  const PanelPermissions p = f.permissions(panel);
  // Entries are shaped at the menus' label size, as the other menus' are;
  // read from the right they stand at the menu's right edge.
  const bool rtl = f.window.right_to_left();
  // Each entry recorded under "dock.tab_menu.<what>", for real input.
  auto item = [&](std::string_view label, std::string_view name) {
    const std::string id = "dock.tab_menu." + std::string(name);
    return shaped_menu_item(f.window, id, label, {}, true, rtl);
  };
  if (p.movable && p.floatable && item(f.in.style.float_label, "float")) {
    // The new window has the group's size and stands 24 points right and down from it, then is
    // fitted to the screen.
    DockRect moved{group.min_x + 24, group.min_y + 24, group.max_x + 24, group.max_y + 24};
    moved = constrain_floating_rect(moved, f.in.screen);
    f.add(action::Float{PanelId(panel), to_float(moved)});
  }
  const MenuEntryResponse grouping =
      shaped_begin_menu(f.window, "dock.tab_menu.group", f.in.style.move_to_group_label, true, rtl);
  if (grouping.open) {
    // Destinations are named by panel, so a group of three tabs offers up to three entries.
    // `others` and `titles` run in parallel.
    std::vector<PanelId> others;
    std::vector<std::string> titles;
    for (std::string_view other : collect_layout_entries(f.layout)) {
      if (other == panel || !f.permissions(other).accepts_tabs) continue;
      others.emplace_back(other);
      titles.push_back(f.title(other));
    }
    show_scrolling_list(f, "dock.tab_menu.group_list", titles, [&] {
      for (std::size_t i = 0; i < others.size(); ++i)
        if (panel_menu_row(f, "dock.tab_menu.group." + others[i], others[i], titles[i])) {
          f.add(action::Move{PanelId(panel), others[i], Placement::tab()});
          // The rows sit in a child window of the menu, so the popup is closed explicitly.
          ImGui::CloseCurrentPopup();
        }
    });
    // Belongs inside the `open` branch: EndMenu is called just for a menu that began.
    ImGui::EndMenu();
  }
  if (p.closable && item(f.in.style.close_label, "close")) f.add(action::Close{PanelId(panel)});
}

// The tab's context menu `menu`, when open.
void show_tab_context_menu_popup(DockFrame& f, const std::string& menu, std::string_view panel, const DockRect& group) {
  // EndPopup must be called only when the popup began, hence the early return.
  if (!uikit::begin_context_menu(f.window, menu.c_str())) return;
  show_tab_context_menu(f, panel, group);
  ImGui::EndPopup();
}

// The widget of a tab or stack header over `rect`, named by its title as
// shown, to assistive technology too.
uikit::Press sense_panel_tab(DockFrame& f, std::string_view panel, DockRect rect, bool active) {
  return uikit::button_at(uikit::made_as({.name = "dock.tab." + std::string(panel)}, uikit::kind::tab(active)),
                          uikit::AccessibleName::shown(f.title(panel)), f.widget("tab", panel), lo(rect), hi(rect),
                          ImGuiButtonFlags_MouseButtonLeft);
}

// What a tab's widget took: a click activates its panel, a drag carries
// `source` (the group or entry), a right click opens its menu.
void answer_panel_tab(DockFrame& f, std::string_view panel, DockRect rect, const uikit::Press& sensed, DockRect source) {
  const ImGuiID id = f.widget("tab", panel);
  if (ImGui::GetFocusID() == id) ImGui::GetWindowDrawList()->AddRect(lo(rect), hi(rect), f.in.accent);
  const PanelDragState* drag = f.store().find<PanelDragState>(drag_record_id(f.in.dock_id));
  // The release that ends a drag also looks like a click on the tab. The drag record is still
  // stored at this point, as panel_drag clears it later in the frame, and it keeps the drop from
  // activating the tab as well.
  if (sensed.pressed && !(drag && drag->panel == panel)) {
    f.result.activated = PanelId(panel);
    f.add(action::Activate{PanelId(panel)});
  }
  // Starts once the pointer has moved 2 points from the press, and not while another panel drag of
  // this dock is running.
  if (f.permissions(panel).movable && sensed.held && !drag && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f)) {
    const ImVec2 press = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
    // The drag is measured from the press, so the record starts there.
    if (begin_panel_drag(f.store(), f.in.dock_id, PanelId(panel), ImGui::GetIO().MousePos, source))
      if (PanelDragState* d = f.store().find<PanelDragState>(drag_record_id(f.in.dock_id))) {
        // Measuring from the press makes the distance test at the drop count the whole movement,
        // including the part before the drag began.
        d->start = press;
        // The pointer's offset inside the source, clamped to its size; panel_drag uses it to hold
        // a floated panel at the same spot.
        d->grab = ImVec2(std::clamp(press.x - source.min_x, 0.0f, source.width()),
                         std::clamp(press.y - source.min_y, 0.0f, source.height()));
      }
  }
  const std::string menu = "dock-tab-menu-" + std::string(panel);
  // Opens on the button's release; the popup's name holds the panel id, so each tab has its own
  // menu.
  if (sensed.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) ImGui::OpenPopup(menu.c_str());
  show_tab_context_menu_popup(f, menu, panel, source);
}

// One tab or stack header; `source` is the group or entry a drag takes.
void draw_panel_tab(DockFrame& f, std::string_view panel, DockRect rect, bool active, DockRect source) {
  // A tab without area is not sensed either, so it cannot take clicks or focus.
  if (!rect_is_usable(rect)) return;
  const ImRect bb = im(rect);
  // Sensed before drawing, because the fill depends on the hover state of this same frame.
  const uikit::Press sensed = sense_panel_tab(f, panel, rect, active);
  const bool hovered = sensed.hovered;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(bb.Min, bb.Max, active || hovered ? f.in.style.active_tab_fill : f.in.style.tab_fill);
  // The title through the right-to-left layout: Arabic titles are shaped
  // and ordered like every other interface text. One longer than its tab
  // (a long translation in a narrow dock) ends in "…", its whole title
  // shown on hover.
  const ImU32 title_color = active ? f.in.style.text : f.in.inactive_text;
  uikit::BidiTextRef title = tab_title(f, panel, title_color);
  // Leaves 4 points on each side of the title.
  const float title_room = std::max(rect.width() - 8, 0.0f);
  const bool elided = title->width > title_room;
  if (elided)
    title = uikit::layout_truncated_label(f.window, f.title(panel),
                                           text_format(f.window.font_size_points(), title_color), title_room);
  // Centred, but never starting closer than 4 points to the left edge, and rounded to whole
  // coordinates.
  const ImVec2 at(std::max(rect.min_x + 4, std::round((rect.min_x + rect.max_x - title->width) / 2)),
                  std::round((rect.min_y + rect.max_y - title->height) / 2));
  dl->PushClipRect(bb.Min, bb.Max, true);
  uikit::draw_bidi_text(f.window, dl, *title, at);
  dl->PopClipRect();
  if (elided && hovered) show_tooltip(f.window, f.title(panel));
  // Comes last so that the focus outline is drawn over the fill and the title.
  answer_panel_tab(f, panel, rect, sensed, source);
}

// A floating group's grip at `x` in its header bar, that drags the group
// where its panels may move. Its width.
float draw_floating_grip(DockFrame& f, const std::vector<PanelId>& panels, DockRect rect, const DockRect& bar, float x) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float w = std::min(kGripWidth, bar.width());
  const DockRect grip{x, bar.min_y, x + w, bar.max_y};
  // The id covers the whole list of panels, so a group whose panels change gets a new grip widget.
  const ImGuiID id = f.widget("move-group", joined(panels));
  const uikit::Press press = uikit::button_at({.name = "dock.grip." + panels.front()},
                                              uikit::AccessibleName::shown(f.in.style.move_window_label), id, lo(grip),
                                              hi(grip), ImGuiButtonFlags_MouseButtonLeft);
  const bool hovered = press.hovered, held = press.held;
  if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const float cx = (grip.min_x + grip.max_x) / 2, cy = (grip.min_y + grip.max_y) / 2;
  dl->AddLine(ImVec2(cx, cy - 5), ImVec2(cx, cy + 5), f.in.style.separator.color, std::max(f.in.style.separator.width, 1.0f));
  // One panel that may not move holds the whole window in place. The grip is still drawn and its
  // width still returned, so the tabs keep their position.
  const bool movable = std::all_of(panels.begin(), panels.end(), [&](const PanelId& p) { return f.permissions(p).movable; });
  if (!movable) return w;
  ImVec2 change(0, 0);
  if (held) {
    const StateId rid = group_record_id(f.in.dock_id);
    // The threshold of 0 starts the drag with the press itself. The record keeps the window's
    // rectangle from before any movement, which group_drag restores on a cancel.
    if (!f.store().find<GroupDragState>(rid) && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f))
      f.store().insert(rid, GroupDragState{panels.front(), to_float(rect)});
    // In the frame that brings Escape, with any modifiers, the window no longer follows the
    // pointer; group_drag handles the cancel afterwards.
    if (f.store().find<GroupDragState>(rid) && !uikit::has_key_press(f.window.frame_events(), uikit::kKeyEscape, [](const uikit::Modifiers&) { return true; }))
      change = ImGui::GetIO().MouseDelta;
  }
  if (take_grip_focus_request(f.store(), panels.front())) ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
  // Focused, the grip takes the arrow keys and moves the window by 8
  // points a key, with the pointer's movement of the same frame; so does
  // a tab of the window's title bar clicked last (its title, where a
  // person takes hold of a window).
  ImGuiID title = ImGui::GetFocusID() == id ? id : 0;
  // The tabs are asked just when the grip has no focus, and the first focused one wins.
  for (const PanelId& p : panels)
    if (const ImGuiID tab = f.widget("tab", p); title == 0 && ImGui::GetFocusID() == tab) title = tab;
  if (title != 0) {
    lock_handle_arrow_keys(title);
    keyboard_nudge(f.window.frame_events(), ImGui::GetIO(), change.x, change.y);
    if (title == id && !held) dl->AddRect(lo(grip), hi(grip), f.in.accent, 0, 0, 1.0f);
  }
  // Pointer and key movement go into one action, counted from the rectangle as drawn, after it was
  // fitted to its limits and the screen.
  if (change.x != 0 || change.y != 0) {
    DockRect moved{rect.min_x + change.x, rect.min_y + change.y, rect.max_x + change.x, rect.max_y + change.y};
    // The first panel stands for the group, since the action finds a group by any of its members.
    f.add(action::MoveFloating{panels.front(), to_float(constrain_floating_rect(moved, f.in.screen))});
  }
  return w;
}

// A floating window's "×" at the end of its header bar, which closes the
// panel it shows.
void draw_floating_close(DockFrame& f, const PanelId& panel, const DockRect& close) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiID id = f.widget("close-floating", panel);
  const uikit::Press press = uikit::button_at(
      {.name = "dock.close." + panel}, uikit::AccessibleName::shown(f.in.style.close_label), id, lo(close), hi(close));
  // Closes this one panel; the group stays while it has others.
  if (press.pressed) f.add(action::Close{panel});
  control_tooltip(f.window, f.in.style.close_label, press.hovered);
  const ImVec2 size = ImGui::CalcTextSize("\u00d7");
  dl->AddText(ImVec2((close.min_x + close.max_x - size.x) / 2, (close.min_y + close.max_y - size.y) / 2),
              f.in.style.text, "\u00d7");
}

// An entry for each panel of `hidden` (titled `titles`): a pick shows it.
void list_hidden_tabs(DockFrame& f, std::span<const PanelId> hidden, const std::vector<std::string>& titles) {
  // `titles` must run parallel to `hidden`, because both are read with the same index.
  for (std::size_t k = 0; k < hidden.size(); ++k) {
    const PanelId& p = hidden[k];
    if (panel_menu_row(f, "dock.overflow." + p, p, titles[k])) {
      f.add(action::Activate{p});
      // Reported along with the action, so the caller learns which panel was picked.
      f.result.activated = p;
      ImGui::CloseCurrentPopup();
    }
  }
}

// The overflow menu `menu`, when open: the panels whose tabs are not
// `shown`, in a scrolled list.
void show_tab_overflow_menu(DockFrame& f, const std::string& menu, const std::vector<PanelId>& panels,
                            const std::vector<bool>& shown) {
  // The hidden panels are gathered only while the menu is open.
  if (!uikit::begin_menu_popup(menu.c_str())) return;
  std::vector<PanelId> hidden;
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (!shown[i]) {
      hidden.push_back(panels[i]);
      titles.push_back(f.title(panels[i]));
    }
  show_scrolling_list(f, "dock.overflow_list", titles, [&] { list_hidden_tabs(f, hidden, titles); });
  ImGui::EndPopup();
}

// The "…" button in `button` of a header whose tabs don't all fit, and
// the menu of the panels whose tabs are not `shown`.
void draw_tab_overflow(DockFrame& f, const std::vector<PanelId>& panels, std::size_t active, const std::vector<bool>& shown,
                       const DockRect& button) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The button and its menu are named after the active panel, which sets the groups of one dock
  // apart. `active` must be a valid index.
  const ImGuiID id = f.widget("overflow", panels[active]);
  const std::string menu = "dock-overflow-" + panels[active];
  if (uikit::button_at({.name = "dock.overflow"}, uikit::AccessibleName::shown(f.in.style.overflow_label), id,
                       lo(button), hi(button))
          .pressed)
    ImGui::OpenPopup(menu.c_str());
  const ImVec2 size = ImGui::CalcTextSize("\xe2\x80\xa6");
  dl->AddText(ImVec2((button.min_x + button.max_x - size.x) / 2, (button.min_y + button.max_y - size.y) / 2),
              f.in.style.text, "\xe2\x80\xa6");
  // Called each frame, not just on a click, because an open popup has to be submitted again to
  // stay open.
  show_tab_overflow_menu(f, menu, panels, shown);
}

// The group filling the docked tree where the dock column stood: its tab
// strip drawn as the column draws its own, from the column's edge, with
// the column's menu button; the body where the column's was, unframed.
void draw_column_group(DockFrame& f, const std::vector<PanelId>& panels, std::size_t active, DockRect rect,
                       DropRegion region) {
  // Dereferenced unchecked: draw_tab_group comes here only when a column is set.
  const DockAreaOptions::ColumnStrip& column = *f.in.column;
  const float bar_bottom = std::min(rect.min_y + kColumnTabHeight, rect.max_y);
  // The strip may start further left than the group when the column's edge lies there.
  const DockRect strip{std::min(column.min_x, rect.min_x), rect.min_y, rect.max_x, bar_bottom};
  std::vector<std::string> titles;
  for (const PanelId& p : panels) titles.push_back(f.title(p));
  std::vector<ColumnTab> tabs;
  for (std::size_t i = 0; i < panels.size(); ++i) tabs.push_back({titles[i], i == active});
  // `tabs` and `panels` share their order, so the index given to the callback is valid for both. A
  // drag from such a tab takes the whole group's rectangle as its source.
  const ColumnTabPlaces places = draw_column_tabs(
      f.window, column.palette, strip, tabs, active,
      [&](std::size_t i, DockRect tab) {
        answer_panel_tab(f, panels[i], tab, sense_panel_tab(f, panels[i], tab, i == active), rect);
      },
      column.menu_label, [&] {
        if (column.menu) column.menu(panels[active]);
      });
  // The tabs shown, then those without room, each in panel order.
  std::vector<bool> shown(panels.size(), false);
  // Assigns and tests in one step: `shown` records whether the tab got a place.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if ((shown[i] = places.tabs[i].has_value())) region.tabs.emplace_back(panels[i], places.tabs[i]);
  // Hidden tabs are listed without a rectangle, so find_drop_target still knows that the group
  // holds them.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (!shown[i]) region.tabs.emplace_back(panels[i], std::nullopt);
  if (places.overflow) draw_tab_overflow(f, panels, active, shown, *places.overflow);
  region.header = strip;
  region.tabs_from_right = f.window.right_to_left();
  // The active panel speaks for the whole group, as it is also the region's anchor.
  region.accepts_tabs = f.permissions(panels[active]).accepts_tabs;
  f.regions.push_back(std::move(region));
  // The body's lines run from the column's edge, over the gap the dock's
  // edge handle keeps, as they did in the column.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(strip.min_x, bar_bottom), ImVec2(rect.min_x, rect.max_y),
                                            f.in.style.fill);
  draw_dock_body(f, panels[active], DockRect{rect.min_x, bar_bottom, rect.max_x, rect.max_y},
                 std::pair(strip.min_x, rect.max_x));
}

void draw_tab_group(DockFrame& f, const std::vector<PanelId>& panels, std::size_t active, DockRect rect, bool floating) {
  // Guards the indexing by `active` below.
  if (panels.empty() || active >= panels.size() || !rect_is_usable(rect)) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DropRegion region;
  // A drop on this group is expressed relative to the panel it shows.
  region.anchor = panels[active];
  region.group = rect;
  region.docked = !floating;
  // Without a header the region lists no tabs and accepts none. In the docked tree its edges can
  // still take a drop, while its centre cannot.
  if (!group_shows_header(panels, f.in.permissions)) {
    draw_dock_body(f, panels[active], rect);
    region.accepts_tabs = false;
    f.regions.push_back(std::move(region));
    return;
  }
  // An empty path means there is no split above, so this group fills the docked tree.
  if (!floating && f.path.empty() && f.in.column) {
    draw_column_group(f, panels, active, rect, std::move(region));
    return;
  }
  // Cut short in a group lower than the header, which leaves the body without height, and
  // draw_dock_body then draws nothing.
  const DockRect bar{rect.min_x, rect.min_y, rect.max_x, std::min(rect.min_y + f.metrics.header_height, rect.max_y)};
  dl->AddRectFilled(lo(bar), hi(bar), f.in.style.tab_fill);
  // The header reads from its reading edge: the grip, the tabs and the
  // overflow button after them, the "×" at the far end. In Arabic and
  // Hebrew the reading edge is the right one.
  const bool mirrored = f.window.right_to_left();
  float start = bar.min_x, end = bar.max_x;  // the room left for the tabs
  if (floating) {
    const float grip = std::min(kGripWidth, bar.width());
    // The returned width comes off the reading edge, the right one when mirrored.
    if (mirrored) end -= draw_floating_grip(f, panels, rect, bar, bar.max_x - grip);
    else start += draw_floating_grip(f, panels, rect, bar, bar.min_x);
  }
  // A floating window's "×" closes the panel it shows.
  if (floating && f.permissions(panels[active]).closable && bar.width() > kGripWidth + kCloseWidth) {
    // Taken from the far end before the tabs are fitted, so the tabs cannot run under the button.
    const DockRect close = mirrored ? DockRect{start, bar.min_y, start + kCloseWidth, bar.max_y}
                                    : DockRect{end - kCloseWidth, bar.min_y, end, bar.max_y};
    if (mirrored) start += kCloseWidth;
    else end -= kCloseWidth;
    draw_floating_close(f, panels[active], close);
  }
  // A tab gives up its padding down to 4 points a side, never its title's
  // letters: the tabs that don't fit then go behind the overflow button.
  std::vector<float> wanted, least;
  // A title 50.3 wide asks for 74.3 and can shrink to 51 + 8 = 59. Measured with the same layout
  // that draws the title, so a tab at its least width still holds it whole.
  for (const PanelId& p : panels) {
    const float title = tab_title(f, p, f.in.style.text)->width;
    wanted.push_back(title + kTabPadding);
    least.push_back(std::ceil(title) + 8);
  }
  const TabFit fit = fit_whole_tabs(wanted, least, active, end - start);
  std::vector<bool> shown(panels.size(), false);
  // Hands out places from the reading edge: rightwards from `start`, or leftwards from `end` when
  // mirrored. Each `take` returns the left side of the next place.
  uikit::EdgeCursor cursor{mirrored ? end : start, mirrored};
  for (const auto& [i, w] : fit.visible) {
    const float x = cursor.take(w);
    const DockRect tab{x, bar.min_y, x + w, bar.max_y};
    draw_panel_tab(f, panels[i], tab, i == active, rect);
    region.tabs.emplace_back(panels[i], tab);
    shown[i] = true;
  }
  // Placed straight after the last visible tab; fit_whole_tabs has already taken the button's
  // width from their room.
  if (fit.overflow) {
    const float x = cursor.take(fit.button);
    draw_tab_overflow(f, panels, active, shown, DockRect{x, bar.min_y, x + fit.button, bar.max_y});
  }
  // Added after the visible ones, without a rectangle, for the same reason as in
  // draw_column_group.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (!shown[i]) region.tabs.emplace_back(panels[i], std::nullopt);
  region.header = bar;
  region.tabs_from_right = mirrored;
  region.accepts_tabs = f.permissions(panels[active]).accepts_tabs;
  f.regions.push_back(std::move(region));
  draw_dock_body(f, panels[active], DockRect{rect.min_x, bar.max_y, rect.max_x, rect.max_y});
  // The outline comes last so that the header and body fills do not cover it.
  dl->AddRect(lo(rect), hi(rect), f.in.style.separator.color, 0, 0, std::max(f.in.style.separator.width, 1.0f));
}

// Settings shared by split dividers and stack seams. `horizontal` describes the line itself, not
// the split it belongs to.
DividerSpec divider(DockFrame& f, DockRect rect, ImGuiID id, bool horizontal) {
  DividerSpec d;
  d.rect = rect;
  d.id = id;
  d.horizontal = horizontal;
  d.sensing_margin = 3;
  d.step = 8;
  d.label = f.in.style.resize_label;
  d.hovered_color = d.dragged_color = d.focused_color = f.in.accent;
  return d;
}

// Turns a path into text for ids and names: first child, then its second child, gives "01". An
// empty path needs a word of its own.
std::string path_key(const std::vector<bool>& path) {
  std::string s;
  for (bool b : path) s += b ? '1' : '0';
  return s.empty() ? "root" : s;
}

// Declared ahead because draw_split and draw_dock_node call each other.
void draw_dock_node(DockFrame& f, const Node& node, DockRect rect);

void draw_split(DockFrame& f, const SplitNode& s, DockRect rect) {
  // A first layout from the stored size, needed to learn the space available and the extent the
  // first side asks for.
  auto g = split_rect(rect, s.axis, s.size.kind, s.size.value, f.metrics.gap, 0);
  if (!g) return;
  const NodeLimits a = node_size_limits(*s.first, f.metrics, f.in.permissions);
  const NodeLimits b = node_size_limits(*s.second, f.metrics, f.in.permissions);
  const bool h = s.axis == SplitAxis::Horizontal;
  // The limits come from the whole subtree on each side, measured along the split's axis.
  auto [lower, upper] = split_extent_bounds(g->available, h ? a.min_width : a.min_height, h ? b.min_width : b.min_height,
                                            h ? a.max_width : a.max_height, h ? b.max_width : b.max_height);
  const float extent = std::clamp(g->first_extent, lower, upper);
  // Laid out again with the clamped extent. The stored size is not rewritten, so the split returns
  // to it when there is room again.
  g = split_rect(rect, s.axis, SplitKind::FixedFirst, extent, f.metrics.gap, 0);
  if (!g) return;
  // The path must lead to the child while it is drawn and be restored afterwards, because ids and
  // ResizeSplit actions below and above are built from it.
  f.path.push_back(false);
  draw_dock_node(f, *s.first, g->first);
  f.path.back() = true;
  draw_dock_node(f, *s.second, g->second);
  f.path.pop_back();
  // The path is back at this split here, so it names the split and not one of its children.
  const ImGuiID id = f.widget("split", path_key(f.path));
  // Sides next to each other are divided by an upright line, hence the negation.
  DividerResponse r = divider_handle(ImGui::GetWindowDrawList(), divider(f, g->divider, id, !h));
  record_handle("dock.split." + path_key(f.path), g->divider, f.in.style.resize_label, id);
  // Uses the extent as drawn, so a drag begins where the divider is seen even when the stored size
  // was clamped.
  const SplitGeometry geometry{g->first_extent, g->available};
  if (r.changed && r.delta != 0)
    if (const auto value = divider_drag_value(geometry, s.size.kind, r.delta, lower, upper))
      f.add(action::ResizeSplit{f.path, SplitSize{value->first, value->second}});
}

void draw_stack(DockFrame& f, const StackNode& k, DockRect rect) {
  // There is one row for each entry, which the loop depends on when it indexes `g.rows`.
  const StackGeometry g = stack_geometry(k, rect, f.metrics);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < k.entries.size(); ++i) {
    const StackEntry& e = k.entries[i];
    const StackRow& row = g.rows[i];
    // An open entry counts as active. The drag source is the whole entry, body included, while the
    // header is what senses the press.
    draw_panel_tab(f, e.panel, row.header, e.open, row.entry);
    // Lies over the right end of the header and never reaches past its left edge.
    const DockRect button{std::max(row.header.max_x - kCollapseWidth, row.header.min_x), row.header.min_y,
                          row.header.max_x, row.header.max_y};
    if (rect_is_usable(button)) {
      const ImGuiID id = f.widget("collapse", e.panel);
      // Named by the panel it shows or hides, expanded while it shows.
      const uikit::Press press =
          uikit::button_at({.name = "dock.collapse." + e.panel,
                            .states = static_cast<std::uint16_t>(uikit::access_state::expandable |
                                                                 (e.open ? uikit::access_state::expanded : 0))},
                           uikit::AccessibleName::shown(f.title(e.panel)), id, lo(button), hi(button));
      // Asks for the opposite of the state drawn.
      if (press.pressed) f.add(action::SetStackOpen{e.panel, !e.open});
      const char* glyph = e.open ? "\xe2\x88\x92" : "+";
      const ImVec2 size = ImGui::CalcTextSize(glyph);
      dl->AddText(ImVec2((button.min_x + button.max_x - size.x) / 2, (button.min_y + button.max_y - size.y) / 2),
                  f.in.style.text, glyph);
    }
    if (e.open) draw_dock_body(f, e.panel, DockRect{row.entry.min_x, row.header.max_y, row.entry.max_x, row.entry.max_y});
    DropRegion region;
    region.anchor = e.panel;
    // Each entry is a region of its own with itself as the sole tab, so a panel dragged over its
    // own entry finds no target.
    region.tabs.emplace_back(e.panel, row.header);
    region.group = row.entry;
    region.header = row.header;
    region.accepts_tabs = f.permissions(e.panel).accepts_tabs;
    f.regions.push_back(std::move(region));
  }
  const PanelSizeLimits limits = panel_size_limits();
  for (const StackSeam& seam : g.seams) {
    // A seam is named by its upper entry, which is unique because a row owns at most one seam.
    const ImGuiID id = f.widget("stack-resize", k.entries[seam.upper].panel);
    DividerResponse r = divider_handle(dl, divider(f, seam.rect, id, true));
    record_handle("dock.seam." + k.entries[seam.upper].panel, seam.rect, f.in.style.resize_label, id);
    if (!r.changed) continue;
    // The two heights belong together: their sum is the old one, so both actions must be applied
    // for the other rows to stay put.
    if (auto heights = stack_seam_heights(k, seam, r.delta, f.metrics, limits.min_height, limits.min_height)) {
      f.add(action::ResizeStack{k.entries[seam.upper].panel, heights->first});
      f.add(action::ResizeStack{k.entries[seam.lower].panel, heights->second});
    }
  }
}

void draw_dock_node(DockFrame& f, const Node& node, DockRect rect) {
  // A node without usable area is skipped with everything below it, so it leaves neither widgets
  // nor drop regions.
  if (!rect_is_usable(rect)) return;
  if (const SplitNode* s = node.as_split()) draw_split(f, *s, rect);
  else if (const StackNode* k = node.as_stack()) draw_stack(f, *k, rect);
  else draw_tab_group(f, node.as_tabs()->panels, node.as_tabs()->active, rect, false);
}

std::string floating_window_name(StateId dock, const Floating& g) {
  // Named by the first panel, so the ImGui window stays the same while that panel leads the group,
  // even if others come and go. Needs a non-empty group. The leading "##" keeps the name out of
  // sight.
  return "##floating-" + std::to_string(toolkit_id(state_id(state_id(dock, "floating"), g.panels.front())));
}

void draw_floating(DockFrame& f) {
  if (!rect_is_usable(f.in.screen)) return;
  // The internal context is needed for its window list, which runs from back to front.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  std::vector<std::pair<std::size_t, std::size_t>> order;  // (layer position, group index)
  for (std::size_t i = 0; i < f.layout.floating.size(); ++i) {
    // A window that does not exist yet sorts last, matching its appearance in front below.
    std::size_t key = SIZE_MAX;
    if (!f.layout.floating[i].panels.empty())
      if (ImGuiWindow* w = ImGui::FindWindowByName(floating_window_name(f.in.dock_id, f.layout.floating[i]).c_str()))
        for (int k = 0; k < g.Windows.Size; ++k)
          if (g.Windows[k] == w) key = static_cast<std::size_t>(k);
    order.emplace_back(key, i);
  }
  // Groups are drawn from back to front so that their regions are added in stacking order, which
  // lets the frontmost window win a drop. Ties keep the layout's order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, index] : order) {
    const Floating& group = f.layout.floating[index];
    // A group without a valid active panel gets no window.
    if (group.panels.empty() || group.active >= group.panels.size()) continue;
    const NodeLimits l = tabs_limits(group.panels, f.metrics, f.in.permissions);
    // The stored size is held to the group's limits for drawing, then the rectangle is fitted to
    // the screen; the layout keeps its own values.
    const float w = std::min(std::max(group.rect.width, l.min_width), l.max_width);
    const float h = std::min(std::max(group.rect.height, l.min_height), l.max_height);
    const DockRect rect = constrain_floating_rect({group.rect.x, group.rect.y, group.rect.x + w, group.rect.y + h}, f.in.screen);
    const std::string name = floating_window_name(f.in.dock_id, group);
    const bool raise = f.in.raise && std::find(group.panels.begin(), group.panels.end(), *f.in.raise) != group.panels.end();
    ImGui::SetNextWindowPos(lo(rect));
    ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
    if (raise) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    // Popped right after Begin, which has read them by then, so that the panels' own child windows
    // do not inherit them.
    ImGui::PopStyleVar(2);
    // A window drawn for the first time comes in front of the ones made
    // before it in the frame.
    if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (raise) {
      f.result.activated = *f.in.raise;
      // Builds the same id as DockFrame::widget does for a tab, so the two have to change
      // together.
      ImGui::SetFocusID(toolkit_id(state_id(state_id(f.in.dock_id, "tab"), *f.in.raise)), ImGui::GetCurrentWindow());
    }
    draw_tab_group(f, group.panels, group.active, rect, true);
    // The resize grip in the bottom-right corner.
    const DockRect grip{std::max(rect.max_x - kResizeGrip, rect.min_x), std::max(rect.max_y - kResizeGrip, rect.min_y),
                        rect.max_x, rect.max_y};
    // Derived in three steps, with "resize" last, so it differs from the id behind the window's
    // name. Registered by hand in the way DockFrame::widget does it.
    const ImGuiID gid = toolkit_id(state_id(state_id(state_id(f.in.dock_id, "floating"), group.panels.front()), "resize"));
    if (add_owned_interaction(f.owned, gid)) register_owned_interaction(f.store(), f.in.dock_id, gid);
    const uikit::Press sensed =
        uikit::button_at({.name = "dock.resize." + group.panels.front()},
                         uikit::AccessibleName::shown(f.in.style.resize_window_label), gid, lo(grip), hi(grip));
    const bool hovered = sensed.hovered, held = sensed.held;
    const bool focused = ImGui::GetFocusID() == gid;
    // Pointer movement while held, to which the arrow keys of a focused grip are added.
    ImVec2 change = held ? ImGui::GetIO().MouseDelta : ImVec2(0, 0);
    if (focused) {
      lock_handle_arrow_keys(gid);
      keyboard_nudge(f.window.frame_events(), ImGui::GetIO(), change.x, change.y);
    }
    if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
    if (hovered || held || focused)
      ImGui::GetWindowDrawList()->AddLine(lo(grip), hi(rect), f.in.accent, 2.0f);
    if (change.x != 0 || change.y != 0) {
      // A dragged window stays at least 40 wide and 20 taller than its header. The maximum is
      // applied after the minimum and the screen size last, so on a small screen the screen wins.
      const float min_w = std::max(l.min_width, 40.0f), min_h = std::max(l.min_height, f.metrics.header_height + 20);
      float nw = std::min(std::min(std::max(rect.width() + change.x, min_w), l.max_width), f.in.screen.width());
      float nh = std::min(std::min(std::max(rect.height() + change.y, min_h), l.max_height), f.in.screen.height());
      // The top-left corner stays where it was drawn, and only the size changes.
      f.add(action::MoveFloating{group.panels.front(), FloatRect{rect.min_x, rect.min_y, nw, nh}});
    }
    // End pairs with Begin whatever Begin returned, as ImGui requires.
    ImGui::End();
  }
}

void group_drag(DockFrame& f) {
  // Settles a floating group's drag. The movement itself was queued by draw_floating_grip; here
  // the drag is cancelled, reported as hovering, or reported as dropped.
  const StateId rid = group_record_id(f.in.dock_id);
  const GroupDragState* d = f.store().find<GroupDragState>(rid);
  if (!d) return;
  // Copied because the record is removed from the store below while its values are still needed.
  const GroupDragState drag = *d;
  // The group is recognised by its first panel, and the drag ends if that changed or a panel in it
  // may no longer move.
  const bool exists = std::any_of(f.layout.floating.begin(), f.layout.floating.end(), [&](const Floating& g) {
    return !g.panels.empty() && g.panels.front() == drag.panel &&
           std::all_of(g.panels.begin(), g.panels.end(), [&](const PanelId& p) { return f.permissions(p).movable; });
  });
  if (!exists) {
    f.store().remove<GroupDragState>(rid);
    return;
  }
  ImGuiIO& io = ImGui::GetIO();
  std::vector<uikit::Event>& events = f.window.frame_events();
  // A drag cancelled (Escape, or the window losing the focus) puts the
  // window back, and its grip lets go of the pointer: still held, it took
  // the drag up again at the pointer's next move.
  if (memory_area_query(events, io)) {
    cancel_dock_drags(f.window, f.in.dock_id);
    // Queued after any movement of the same frame, so applied in order it has the last word.
    f.add(action::MoveFloating{drag.panel, drag.start});
    return;
  }
  const bool focused = f.window.has_focus();
  const ImVec2 p = io.MousePos;
  // ImGui marks an unknown pointer position with a special value, which must not count as being
  // over anything.
  const bool known = ImGui::IsMousePosValid(&p);
  auto outside_excluded = [&] {
    return known && std::none_of(f.in.excluded.begin(), f.in.excluded.end(), [&](const DockRect& r) { return inside(r, p); });
  };
  // Still held: report the hover and keep the record for the next frame.
  if (focused && io.MouseDown[ImGuiMouseButton_Left]) {
    if (outside_excluded()) f.result.hovering_group = drag.panel;
    return;
  }
  if (!focused) {
    cancel_dock_drags(f.window, f.in.dock_id);
    f.add(action::MoveFloating{drag.panel, drag.start});
    return;
  }
  // The record goes before the drop is reported, so one drag yields at most one drop.
  f.store().remove<GroupDragState>(rid);
  if (io.MouseReleased[ImGuiMouseButton_Left] && outside_excluded()) f.result.dropped_group = std::pair{drag.panel, p};
}

bool in_floating_group(const DockLayout& l, std::string_view panel) {
  return std::any_of(l.floating.begin(), l.floating.end(), [&](const Floating& g) {
    return std::find(g.panels.begin(), g.panels.end(), panel) != g.panels.end();
  });
}

void panel_drag(DockFrame& f) {
  const PanelDragState* d = f.store().find<PanelDragState>(drag_record_id(f.in.dock_id));
  if (!d) return;
  // A copy again, since the cancel below clears the record and the drop still needs its values.
  const PanelDragState drag = *d;
  ImGuiIO& io = ImGui::GetIO();
  const bool released = io.MouseReleased[ImGuiMouseButton_Left];
  // In the frame of the release the button is already up, so `released` keeps the drop from being
  // taken for a lost drag.
  if (!f.window.has_focus() || memory_area_query(f.window.frame_events(), io) ||
      !layout_contains_panel(f.layout, drag.panel) || (!io.MouseDown[ImGuiMouseButton_Left] && !released)) {
    cancel_dock_drags(f.window, f.in.dock_id);
    return;
  }
  const ImVec2 p = io.MousePos;
  if (!ImGui::IsMousePosValid(&p) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
      std::any_of(f.in.excluded.begin(), f.in.excluded.end(), [&](const DockRect& r) { return inside(r, p); })) {
    // Released over an excluded area or at no valid position, the panel stays where it was. Still
    // held, there is just no preview this frame.
    if (released) cancel_dock_drags(f.window, f.in.dock_id);
    return;
  }
  // Needs the regions of the tree and of all floating windows, so it runs after both have been
  // drawn.
  const std::optional<DropTarget> target = find_drop_target(f.regions, p, drag.panel);
  const PanelPermissions perm = f.permissions(drag.panel);
  const DockRect source = drag.rect;
  // Keeps the source's size and the point that was grabbed: grabbed at 10, 5 with the pointer at
  // 300, 200, the corner goes to 290, 195.
  DockRect floated{p.x - drag.grab.x, p.y - drag.grab.y, p.x - drag.grab.x + source.width(),
                   p.y - drag.grab.y + source.height()};
  const PanelId dragged[] = {drag.panel};
  floated = fit_torn_off_rect(floated, f.in.screen, tabs_limits(dragged, f.metrics, f.in.permissions).min_height);
  // While the button is held this draws a preview and queues nothing. The foreground list puts it
  // above the floating windows.
  if (!released) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    if (target) {
      const DockRect r = target->preview;
      fg->AddRectFilled(ImVec2(r.min_x + 1, r.min_y + 1), ImVec2(r.max_x - 1, r.max_y - 1), scaled(f.in.accent, 0.15f));
      fg->AddRect(ImVec2(r.min_x + 1, r.min_y + 1), ImVec2(r.max_x - 1, r.max_y - 1), f.in.accent, 0, 0, 2.0f);
      if (target->bar) fg->AddRectFilled(lo(*target->bar), hi(*target->bar), f.in.accent);
    } else if (perm.floatable) {
      fg->AddRect(lo(floated), hi(floated), f.in.accent, 0, 0, 2.0f);
    }
    return;
  }
  // The stored drag ends before the outcome is worked out, so each return below leaves it
  // finished.
  cancel_dock_drags(f.window, f.in.dock_id);
  const float dx = p.x - drag.start.x, dy = p.y - drag.start.y;
  // Less than 2 points between press and release is treated as no drag.
  if (std::sqrt(dx * dx + dy * dy) < 2.0f) return;
  std::optional<DockingAction> a;
  // A target comes first. Without one the panel floats, but a docked panel has to be released
  // outside its source, while one already floating may be let go anywhere.
  if (target) a = action::Move{drag.panel, target->anchor, target->placement};
  else if (perm.floatable && (!inside(source, p) || in_floating_group(f.layout, drag.panel)))
    a = action::Float{drag.panel, to_float(floated)};
  if (!a) return;
  // Tried on a copy first, so a drop that the rules or permissions refuse is silently given up and
  // never reaches the caller.
  DockLayout trial = f.layout;
  if (apply_docking_action_checked(trial, *a, f.in.permissions)) return;
  f.add(std::move(*a));
  f.result.activated = drag.panel;
}

AreaMetrics frame_metrics(const DockAreaOptions& in) {
  // Filled by position, so the values have to follow the order of AreaMetrics' members.
  return AreaMetrics{in.style.tab_height, 4.0f, in.style.min_entry_height};
}

bool style_is_usable(const DockStyle& s) {
  // The comparison also turns away negative sizes. The tab height must be above zero as well,
  // because the headers are built from it.
  auto ok = [](float v) { return std::isfinite(v) && v >= 0 && v <= 4096; };
  return ok(s.tab_height) && s.tab_height > 0 && ok(s.panel_spacing) && ok(s.min_entry_height) && ok(s.separator.width);
}

}  // namespace

void cancel_dock_drags(uikit::Window& window, StateId dock_id) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  std::optional<std::uint64_t> dragged;
  // The item ImGui holds active is passed along, so that reset_docking_interaction can say whether
  // it has to let go.
  if (g && g->ActiveId) dragged = g->ActiveId;
  window.widget_store().remove<GroupDragState>(group_record_id(dock_id));
  // Clearing the active item makes a held tab or grip release the pointer; otherwise it would
  // start the drag again while the button is still down.
  if (reset_docking_interaction(window.widget_store(), dock_id, dragged)) ImGui::ClearActiveID();
}

// The first half of a frame. The returned pass must go to show_floating_groups in the same frame,
// since the drags are settled and the widget ids stored there.
DockAreaPass show_docked_tree(uikit::Window& window, const DockLayout& layout, const DockAreaOptions& in) {
  // Rounds to steps of 1/32, which a float holds exactly: 10.03 becomes 321/32 = 10.03125.
  auto snap = [](float v) { return std::round(v * 32.0f) * 0.03125f; };
  std::optional<DockingError> error = validate_layout(layout);
  std::optional<DockRect> area;
  if (in.tree_rect) area = DockRect{snap(in.tree_rect->min_x), snap(in.tree_rect->min_y), snap(in.tree_rect->max_x),
                                    snap(in.tree_rect->max_y)};
  // A layout error takes precedence over bad geometry.
  if (!error && (!style_is_usable(in.style) || (area && !rect_is_usable(*area)))) error = DockingError::InvalidGeometry;
  if (error) {
    // With an error nothing is drawn, so a running drag would have no widget left to finish it.
    cancel_dock_drags(window, in.dock_id);
    DockAreaPass failed;
    failed.result.error = error;
    return failed;
  }
  DockFrame f{window, layout, in, frame_metrics(in), {}, {}, {}, {}};
  // Without a root or an area the tree is skipped and the pass has no regions, but floating groups
  // can still be shown.
  if (layout.root && area) {
    draw_dock_node(f, *layout.root, *area);
    uikit::region({.name = "dock.area"}, lo(*area), hi(*area));
  }
  return DockAreaPass{std::move(f.regions), std::move(f.owned), std::move(f.result)};
}

DockAreaResult show_floating_groups(uikit::Window& window, const DockLayout& layout, const DockAreaOptions& in,
                                    DockAreaPass pass) {
  // An error from the first half ends the frame here, before any window is opened.
  if (pass.result.error) return std::move(pass.result);
  // Continues with the regions, ids and results of the first half, so the floating regions are
  // added behind the tree's.
  DockFrame f{window, layout, in, frame_metrics(in), std::move(pass.regions), std::move(pass.owned),
          std::move(pass.result), {}};
  // The order matters: the windows add their regions and queue their movement, then the drags are
  // judged against the complete picture.
  draw_floating(f);
  group_drag(f);
  panel_drag(f);
  // Stored last, when the widgets of both halves have been added to the list.
  store_owned_interactions(f.store(), in.dock_id, std::move(f.owned));
  return std::move(f.result);
}

}  // namespace qw::desktop::docking
