#include "qw/uikit/accessible.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/elided_texts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <array>
#include <atomic>
#include <map>
#include <optional>

#include "qw/base/utf8.hpp"
#include "qw/uikit/open_popups.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_store.hpp"
#include "widget_records.hpp"

namespace qw::uikit {

std::string_view access_role_name(AccessRole role) {
  static constexpr std::array<std::string_view, 26> kNames = {
      "unknown",     "window",     "menu bar", "menu",     "menu item",  "button",     "toggle button",
      "check box",   "radio",      "text field", "spin field", "slider",   "combo box",  "list",
      "list item",   "tree item",  "tab",      "tab list", "dialog",     "alert",      "canvas",
      "status bar",  "panel",      "label",    "separator", "popup menu",
  };
  const auto i = static_cast<std::size_t>(role);
  return i < kNames.size() ? kNames[i] : "unknown";
}

std::vector<std::string_view> access_state_names(std::uint16_t states) {
  static constexpr std::array<std::string_view, 13> kNames = {
      "focused",   "selected",  "checked",    "disabled", "expanded",   "mixed",   "focusable",
      "selectable", "checkable", "expandable", "editable", "horizontal", "vertical",
  };
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (states & (1u << i)) out.push_back(kNames[i]);
  return out;
}

namespace {

ImGuiID current_layer() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  return g && g->CurrentWindow ? g->CurrentWindow->ID : 0;
}

AccessLayer& this_frames_layer(WidgetStore& store) {
  AccessLayer& layer = rects_of(store).layers[current_layer()];
  if (layer.frame != ImGui::GetFrameCount()) layer = AccessLayer{.frame = ImGui::GetFrameCount()};
  return layer;
}

}  // namespace

void describe_item(WidgetStore& store, ImGuiID item, const Access& access) {
  if (item) rects_of(store).items[item] = {access, ImGui::GetFrameCount()};
}

void describe_window(WidgetStore& store, const WidgetKind& kind, std::string_view label) {
  AccessLayer& layer = this_frames_layer(store);
  layer.role = kind.role;
  layer.label = std::string(label);
}

void record_popup_owner(WidgetStore& store, std::string_view owner) {
  this_frames_layer(store).owner = recorded_name(rects_of(store), owner);
}

void describe_window_as(WidgetStore& store, std::string_view pane) {
  this_frames_layer(store).pane = recorded_name(rects_of(store), pane);
}

void record_popup_id(WidgetStore& store, std::string_view id) { this_frames_layer(store).popup_id = std::string(id); }

std::vector<std::string> open_popup_names(const WidgetStore& store) {
  std::vector<std::string> names;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return names;
  const WidgetRects* all = find_rects(store);
  for (const ImGuiPopupData& popup : g->OpenPopupStack) {
    const ImGuiWindow* w = popup.Window;
    if (!w || (w->Flags & ImGuiWindowFlags_Modal)) continue;
    const AccessLayer* said = nullptr;
    if (all)
      if (auto it = all->layers.find(w->ID); it != all->layers.end() && recent_frame(it->second.frame)) said = &it->second;
    if (said && !said->owner.empty()) names.push_back(said->owner);
    else if (said && !said->popup_id.empty()) names.push_back(said->popup_id);
    else names.emplace_back(w->Name ? w->Name : "");
  }
  return names;
}

void begin_access_group(WidgetStore& store, std::string_view given, const WidgetKind& kind, std::string_view label) {
  WidgetRects& all = rects_of(store);
  const std::string name = recorded_name(all, given);
  std::string parent = all.open_groups.empty() ? std::string() : all.open_groups.back();
  // A group begun in another window does not hold this one.
  if (auto it = all.groups.find(parent); it == all.groups.end() || it->second.layer != current_layer()) parent.clear();
  all.groups[std::string(name)] =
      AccessGroup{kind.role, std::string(label), current_layer(), std::move(parent), ImGui::GetFrameCount()};
  all.open_groups.emplace_back(name);
}

void end_access_group(WidgetStore& store) {
  WidgetRects& all = rects_of(store);
  if (!all.open_groups.empty()) all.open_groups.pop_back();
}

namespace {

// How far the vertices `ink.painter` drew from its first on pass the
// clipping they were drawn with, where nothing scrolls them into view: a
// window `w` (or one it stands in) with room to scroll that way brings
// what passes its own clipping into view, never what passes a clipping
// set by hand inside it (a list cell cut to its column), nor the clipping
// of another painter (the foreground's, the screen). Gives the letters'
// extent as well; none when nothing was drawn.
float ink_past_clip(const TextInk& ink, const ImGuiWindow* w, ImVec2& ink_min, ImVec2& ink_max) {
  const ImDrawList* dl = ink.painter;
  if (!dl || ink.first_vertex >= dl->VtxBuffer.Size) return 0;
  ink_min = ImVec2(FLT_MAX, FLT_MAX);
  ink_max = ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = ink.first_vertex; i < dl->VtxBuffer.Size; ++i) {
    const ImVec2 p = dl->VtxBuffer[i].pos;
    ink_min = ImVec2(std::min(ink_min.x, p.x), std::min(ink_min.y, p.y));
    ink_max = ImVec2(std::max(ink_max.x, p.x), std::max(ink_max.y, p.y));
  }
  bool scrolls_x = false, scrolls_y = false;
  for (const ImGuiWindow* at = w; at; at = at->ParentWindow) {
    scrolls_x = scrolls_x || (at->ScrollbarX && at->ScrollMax.x > 0);
    scrolls_y = scrolls_y || at->ScrollMax.y > 0;
    if (!(at->Flags & ImGuiWindowFlags_ChildWindow) || (at->Flags & ImGuiWindowFlags_Popup)) break;
  }
  // Side by side: what passes a side of the clipping that is the window's
  // own, where the window scrolls, is scrolled to.
  const ImVec4 clip = dl->_CmdHeader.ClipRect;
  const bool own = dl == w->DrawList;
  const ImRect& window_clip = w->ClipRect;
  auto side = [&](float past, bool windows_side, bool scrolls) {
    return past > 0 && !(own && windows_side && scrolls) ? past : 0.0f;
  };
  return std::max({side(clip.x - ink_min.x, clip.x <= window_clip.Min.x + 0.5f, scrolls_x),
                   side(ink_max.x - clip.z, clip.z >= window_clip.Max.x - 0.5f, scrolls_x),
                   side(clip.y - ink_min.y, clip.y <= window_clip.Min.y + 0.5f, scrolls_y),
                   side(ink_max.y - clip.w, clip.w >= window_clip.Max.y - 0.5f, scrolls_y)});
}

}  // namespace

void record_text(WidgetStore& store, std::string_view text, ImVec2 min, ImVec2 max, const TextInk& ink) {
  WidgetRects& all = rects_of(store);
  if (!all.keep_texts) return;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImGuiWindow* w = g ? g->CurrentWindow : nullptr;
  // A tooltip comes and goes with the pointer; what it says is the name of
  // what it is shown for.
  if (!w || (w->Flags & ImGuiWindowFlags_Tooltip)) return;
  if (text.find_first_not_of(" \t\n") == std::string_view::npos || !(min.x < max.x && min.y < max.y)) return;
  if (!ImGui::IsRectVisible(min, max)) return;
  const int frame = ImGui::GetFrameCount();
  if (all.texts_frame != frame) {
    all.texts.clear();
    all.texts_frame = frame;
  }
  // What shows is what the window's clipping and a clipping its painter
  // was given by hand (a list cell cut to its column) leave of it; the
  // latter cuts it for good, as nothing scrolls it into view.
  ImRect clip = w->ClipRect;
  float cut = cut_where_nothing_scrolls(min, max);
  if (w->DrawList && !w->DrawList->_ClipRectStack.empty()) {
    const ImVec4 by_hand = w->DrawList->_ClipRectStack.back();
    const ImRect hand(by_hand.x, by_hand.y, by_hand.z, by_hand.w);
    if (hand.Min.x > clip.Min.x + 0.5f || hand.Max.x < clip.Max.x - 0.5f) {
      cut = std::max({cut, hand.Min.x - min.x, max.x - hand.Max.x});
      clip.ClipWithFull(hand);
    }
  }
  auto inside = [&](ImVec2 p) {
    return ImVec2(std::clamp(p.x, clip.Min.x, std::max(clip.Min.x, clip.Max.x)),
                  std::clamp(p.y, clip.Min.y, std::max(clip.Min.y, clip.Max.y)));
  };
  PlainText& kept = all.texts.emplace_back(PlainText{std::string(text), min, max, w->ID, all.next_order++, inside(min),
                                                     inside(max), cut, current_root_window()});
  kept.ink_cut = ink_past_clip(ink, w, kept.ink_min, kept.ink_max);
}

void mark_last_text_elided(WidgetStore& store, std::string_view text) {
  WidgetRects& all = rects_of(store);
  if (!all.keep_texts || all.texts.empty() || all.texts_frame != ImGui::GetFrameCount()) return;
  if (all.texts.back().text == text) all.texts.back().elided = true;
}

void record_field_text(WidgetStore& store, FieldText text) {
  WidgetRects& all = rects_of(store);
  if (!all.keep_texts) return;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImGuiWindow* w = g ? g->CurrentWindow : nullptr;
  if (!w || (w->Flags & ImGuiWindowFlags_Tooltip)) return;
  if (text.text.find_first_not_of(" \t") == std::string::npos) return;
  const int frame = ImGui::GetFrameCount();
  if (all.field_texts_frame != frame) {
    all.field_texts.clear();
    all.field_texts_frame = frame;
  }
  text.name = recorded_name(all, text.name);
  text.cut = std::max({text.max.x - text.room_x1, text.room_x0 - text.min.x, 0.0f});
  text.layer = w->ID;
  text.root = current_root_window();
  all.field_texts.push_back(std::move(text));
}

std::vector<FieldText> recent_field_texts(const WidgetStore& store) {
  const WidgetRects* all = find_rects(store);
  if (!all || !all->keep_texts || !recent_frame(all->field_texts_frame)) return {};
  return all->field_texts;
}

void keep_texts(WidgetStore& store, bool keep) { rects_of(store).keep_texts = keep; }

bool texts_kept(const WidgetStore& store) {
  const WidgetRects* all = find_rects(store);
  return all && all->keep_texts;
}

void record_drawn_states(WidgetStore& store, std::string_view name, std::uint16_t states) {
  WidgetRects& all = rects_of(store);
  if (!all.keep_texts || name.empty() || name.starts_with("##")) return;
  const int frame = ImGui::GetFrameCount();
  if (all.drawn_frame != frame) {
    all.drawn.clear();
    all.drawn_frame = frame;
  }
  std::string recorded = recorded_name(all, name);
  // A control scrolled or cut out of sight shows nothing to report.
  if (auto it = all.rects.find(recorded); it != all.rects.end() && it->second.frame == frame &&
                                          !(it->second.max.x > it->second.min.x && it->second.max.y > it->second.min.y))
    return;
  all.drawn[std::move(recorded)] |= states;
}

void record_drawn_states(std::string_view name, std::uint16_t states) {
  if (WidgetStore* store = current_widget_store()) record_drawn_states(*store, name, states);
}

std::map<std::string, std::uint16_t, std::less<>> drawn_states(const WidgetStore& store) {
  const WidgetRects* all = find_rects(store);
  if (!all || all->drawn_frame != ImGui::GetFrameCount()) return {};
  return all->drawn;
}

void describe_last_widget(WidgetStore& store, std::string_view description) {
  WidgetRects& all = rects_of(store);
  if (!all.keep_texts || description.empty() || all.last_record_frame != ImGui::GetFrameCount()) return;
  // Said of the widget recorded last only where it is the toolkit's last
  // item too: after a place painted by hand and recorded under no name the
  // record before is another control's.
  auto it = all.rects.find(all.last_record);
  if (it == all.rects.end() || it->second.frame != all.last_record_frame) return;
  const ImVec2 item_min = ImGui::GetItemRectMin(), item_max = ImGui::GetItemRectMax();
  const WidgetRect& r = it->second;
  auto near = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f; };
  if (near(r.drawn_min, item_min) && near(r.drawn_max, item_max)) it->second.description = std::string(description);
}

namespace {

std::atomic<AccessTextLookup> g_access_text_lookup{nullptr};

}  // namespace

void register_access_text_lookup(AccessTextLookup lookup) { g_access_text_lookup.store(lookup); }

std::string_view access_text(const WidgetStore& store, std::string_view english) {
  const AccessTextLookup lookup = g_access_text_lookup.load();
  return lookup ? lookup(store, english) : english;
}

std::string_view access_action_title(AccessAction action) {
  switch (action) {
    case AccessAction::press: return "Press";
    case AccessAction::focus: return "Focus";
    case AccessAction::increment: return "Increase";
    case AccessAction::decrement: return "Decrease";
    case AccessAction::set_value: return "Set Value";
  }
  return {};
}

std::string_view access_action_description(AccessAction action) {
  switch (action) {
    case AccessAction::press: return "Press the control";
    case AccessAction::focus: return "Move the keyboard focus to the control";
    case AccessAction::increment: return "Increase the value by a step";
    case AccessAction::decrement: return "Decrease the value by a step";
    case AccessAction::set_value: return "Set the value";
  }
  return {};
}

void record_reading_direction(WidgetStore& store, bool right_to_left) {
  rects_of(store).right_to_left = right_to_left;
}

void queue_access_requests(WidgetStore& store, std::vector<std::pair<ImGuiID, AccessRequest>> requests) {
  rects_of(store).requests = std::move(requests);
}

std::vector<AccessRequest> take_access_requests(WidgetStore& store, ImGuiID item) {
  std::vector<AccessRequest> out;
  std::vector<std::pair<ImGuiID, AccessRequest>>& queue = rects_of(store).requests;
  std::erase_if(queue, [&](std::pair<ImGuiID, AccessRequest>& r) {
    if (r.first != item) return false;
    out.push_back(std::move(r.second));
    return true;
  });
  return out;
}

bool access_role_takes_presses(AccessRole role) {
  switch (role) {
    case AccessRole::menu:
    case AccessRole::menu_item:
    case AccessRole::button:
    case AccessRole::toggle_button:
    case AccessRole::check_box:
    case AccessRole::radio:
    case AccessRole::combo_box:
    case AccessRole::list_item:
    case AccessRole::tree_item:
    case AccessRole::tab: return true;
    default: return false;
  }
}

namespace {

bool is_menu_layer(const ImGuiWindow* w, const AccessLayer* said) {
  if (said && (said->role == AccessRole::menu || said->role == AccessRole::popup_menu)) return true;
  if (said && !said->owner.empty()) return true;
  return w && (w->Flags & ImGuiWindowFlags_ChildMenu);
}

// A window's own name, without what follows "##"; none for the toolkit's
// hidden ones.
std::string window_caption(const ImGuiWindow* w) {
  if (!w || !w->Name) return {};
  std::string_view name(w->Name);
  if (std::size_t mark = name.find("##"); mark != std::string_view::npos) name = name.substr(0, mark);
  // A child window's name is its parent's, a slash, and the id it was
  // begun with (and the toolkit's number for it): an id, no name for
  // anyone to hear. It is named only as it was described.
  if (w->Flags & ImGuiWindowFlags_ChildWindow) return {};
  return std::string(name);
}

// A selectable that says no role is what it stands in makes it: a row of
// a list or of a drop-down's list, a tab of a tab list, an entry of a menu;
// standing alone (Portrait beside Landscape), a toggle button, checked
// while it is the one selected.
void take_role_from_holder(AccessNode& node, AccessRole holder, bool in_menu) {
  const bool selected = node.states & access_state::selected;
  switch (holder) {
    case AccessRole::list:
    case AccessRole::combo_box: node.role = AccessRole::list_item; return;
    case AccessRole::tab_list: node.role = AccessRole::tab; return;
    default: break;
  }
  node.states &= static_cast<std::uint16_t>(~(access_state::selectable | access_state::selected));
  if (in_menu || holder == AccessRole::menu || holder == AccessRole::popup_menu) {
    node.role = AccessRole::menu_item;
    if (selected) node.states |= access_state::checked;
    return;
  }
  node.role = AccessRole::toggle_button;
  node.states |= access_state::checkable | (selected ? access_state::checked : 0);
}

struct Builder {
  const WidgetRects& all;
  const ImGuiContext& g;
  AccessTree tree;
  std::map<std::string, int, std::less<>> by_record;  // node of each record
  std::map<ImGuiID, int> by_layer;                     // node of each toolkit window
  std::map<std::string, int, std::less<>> by_group;
  std::vector<std::pair<std::uint64_t, std::string_view>> order;
  // The recorded widgets' rectangles in each toolkit window, and whether
  // each holds another, once asked.
  struct Cover {
    ImRect rect;
    const std::string* name;
    std::optional<bool> holds_another;
  };
  std::map<ImGuiID, std::vector<Cover>> covers;
  std::map<std::string, std::string, std::less<>> captions;  // texts drawn in each widget

  const AccessLayer* said(ImGuiID layer) const {
    auto it = all.layers.find(layer);
    return it != all.layers.end() && recent_frame(it->second.frame) ? &it->second : nullptr;
  }

  int add(AccessNode node) {
    tree.nodes.push_back(std::move(node));
    return static_cast<int>(tree.nodes.size()) - 1;
  }

  // The node that holds what is drawn in toolkit window `id`: the widget
  // whose menu it is or that it is (see `describe_window_as`), else a node of
  // its own under the window it is part of.
  int layer_node(ImGuiID id) {
    if (auto it = by_layer.find(id); it != by_layer.end()) return it->second;
    const ImGuiWindow* w = ImGui::FindWindowByID(id);
    const AccessLayer* s = said(id);
    if (s && !s->owner.empty())
      if (auto owner = all.rects.find(s->owner); owner != all.rects.end() && recent_frame(owner->second.frame)) {
        if (const int at = record_node(owner->first, owner->second); at >= 0) {
          tree.nodes[static_cast<std::size_t>(at)].states |= access_state::expanded;
          by_layer[id] = at;
          return at;
        }
      }
    if (s && !s->pane.empty())
      if (auto pane = all.rects.find(s->pane); pane != all.rects.end() && recent_frame(pane->second.frame))
        if (const int at = record_node(pane->first, pane->second); at >= 0) {
          by_layer[id] = at;
          return at;
        }
    int parent = 0;
    const bool child =
        w && (w->Flags & ImGuiWindowFlags_ChildWindow) && !(w->Flags & ImGuiWindowFlags_Popup) && w->ParentWindow;
    if (child) parent = layer_node(w->ParentWindow->ID);
    // A child window nothing describes (the scroll area of a bar, a column
    // or a list) is no pane of its own, which would have no name to be
    // heard by: what it holds stands in the window it is part of.
    if (child && (!s || (s->role == AccessRole::unknown && s->label.empty()))) {
      by_layer[id] = parent;
      return parent;
    }
    AccessNode node;
    node.id = "window:" + std::string(w && w->Name ? w->Name : "");
    node.parent = parent;
    if (s && s->role != AccessRole::unknown) node.role = s->role;
    else if (w && (w->Flags & ImGuiWindowFlags_Modal)) node.role = AccessRole::dialog;
    else if (is_menu_layer(w, s) || (w && (w->Flags & ImGuiWindowFlags_Popup))) node.role = AccessRole::popup_menu;
    else node.role = AccessRole::panel;
    node.name = s && !s->label.empty() ? s->label : window_caption(w);
    if (w) {
      node.min = w->Pos;
      node.max = ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y);
    }
    const int at = add(std::move(node));
    by_layer[id] = at;
    return at;
  }

  int group_node(const std::string& name) {
    if (auto it = by_group.find(name); it != by_group.end()) return it->second;
    auto it = all.groups.find(name);
    if (it == all.groups.end() || !recent_frame(it->second.frame)) return -1;
    int parent = it->second.parent.empty() ? -1 : group_node(it->second.parent);
    if (parent < 0) parent = layer_node(it->second.layer);
    AccessNode node;
    node.id = name;
    node.parent = parent;
    node.role = it->second.role;
    node.name = it->second.label;
    node.min = ImVec2(FLT_MAX, FLT_MAX);
    node.max = ImVec2(-FLT_MAX, -FLT_MAX);
    const int at = add(std::move(node));
    by_group[name] = at;
    return at;
  }

  // The smallest widget recorded in toolkit window `layer` whose rectangle
  // holds `at`, leaving out those that hold another widget (a dialog's
  // body, a row made of parts): the one a text drawn there belongs to.
  const std::string* widget_at(ImGuiID layer, ImVec2 at) {
    if (covers.empty())
      for (const auto& [name, r] : all.rects)
        if (recent_frame(r.frame) && r.min.x < r.max.x && r.min.y < r.max.y)
          covers[r.layer].push_back({ImRect(r.min, r.max), &name, std::nullopt});
    auto in = covers.find(layer);
    if (in == covers.end()) return nullptr;
    Cover* best = nullptr;
    for (Cover& c : in->second) {
      if (!c.rect.Contains(at) || (best && best->rect.GetArea() <= c.rect.GetArea())) continue;
      if (!c.holds_another) {
        c.holds_another = std::ranges::any_of(in->second, [&](const Cover& other) {
          return &other != &c && c.rect.Contains(other.rect.GetCenter()) && other.rect.GetArea() < c.rect.GetArea();
        });
      }
      if (!*c.holds_another) best = &c;
    }
    return best ? best->name : nullptr;
  }

  // A plain text as a label under the window it was drawn in, unless it
  // was drawn inside a widget (see `widget_at`): it is then that widget's
  // caption, its name when it gives none. The widget is found from what
  // shows of the text, as a widget's rectangle is what shows of it: a
  // label half scrolled out of its area was a second label of the same
  // words beside the one recorded, and named the field after it.
  int text_node(const PlainText& t, std::map<std::string, int, std::less<>>& ids) {
    const ImVec2 shown_centre((t.shown_min.x + t.shown_max.x) / 2, (t.shown_min.y + t.shown_max.y) / 2);
    if (const std::string* widget = widget_at(t.layer, shown_centre)) {
      std::string& caption = captions[*widget];
      caption += (caption.empty() ? "" : " ") + t.text;
      return -1;
    }
    const ImGuiWindow* w = ImGui::FindWindowByID(t.layer);
    // By its window and its text, the second of the same text in a window
    // with its count: kept from frame to frame while the texts stay.
    std::string id = "text:" + std::string(w && w->Name ? w->Name : "") + ":" + t.text;
    if (const int seen = ids[id]++; seen > 0) id += "#" + std::to_string(seen + 1);
    AccessNode node;
    node.id = std::move(id);
    node.parent = layer_node(t.layer);
    node.role = AccessRole::label;
    node.name = t.text;
    node.min = t.min;
    node.max = t.max;
    return add(std::move(node));
  }

  // A widget that gives no name of its own is named by the texts drawn in
  // it (a style row by its style). What a field or a drop-down shows is
  // its value, not its name: it is named by its label (see
  // `name_fields_by_their_labels`).
  void name_by_captions() {
    for (const auto& [widget, caption] : captions)
      if (auto at = by_record.find(widget); at != by_record.end() && at->second >= 0)
        if (AccessNode& n = tree.nodes[static_cast<std::size_t>(at->second)];
            n.name.empty() && n.role != AccessRole::combo_box && n.role != AccessRole::text_field &&
            n.role != AccessRole::spin_field)
          n.name = utf8::trim_white_space(caption);
  }

  int record_node(const std::string& name, const WidgetRect& r) {
    if (auto it = by_record.find(name); it != by_record.end()) return it->second;
    // Taken before the parent is made, so that a menu holding its own
    // entries does not come round to itself.
    by_record[name] = -1;
    int parent = r.group.empty() ? -1 : group_node(r.group);
    if (parent < 0) parent = r.layer ? layer_node(r.layer) : 0;
    const ImGuiWindow* w = r.layer ? ImGui::FindWindowByID(r.layer) : nullptr;
    Access access = r.access;
    if (auto described = all.items.find(r.item);
        r.item && described != all.items.end() && recent_frame(described->second.second)) {
      const Access& d = described->second.first;
      if (access.role == AccessRole::unknown) access.role = d.role;
      access.states |= d.states;
      if (!access.range) access.range = d.range;
    }
    AccessNode node;
    node.id = name;
    node.parent = parent;
    node.min = r.min;
    node.max = r.max;
    // Named by its words: the spaces a caption is padded with to widen
    // its button ("  OK  ") are not read.
    if (r.label) node.name = utf8::trim_white_space(*r.label);
    if (r.description) node.description = utf8::trim_white_space(*r.description);
    node.value = r.value.value_or(std::string());
    node.range = access.range;
    node.states = access.states;
    node.role = access.role;
    if (node.role == AccessRole::unknown && (node.states & access_state::selectable))
      take_role_from_holder(node, parent >= 0 ? tree.nodes[static_cast<std::size_t>(parent)].role : AccessRole::window,
                            is_menu_layer(w, said(r.layer)));
    if (node.role == AccessRole::unknown) {
      if (node.value == "true" || node.value == "false" || node.value == "mixed") node.role = AccessRole::check_box;
      else if (is_menu_layer(w, said(r.layer))) node.role = AccessRole::menu_item;
      else if (node.states & access_state::editable) node.role = AccessRole::text_field;
      else if (r.item) node.role = AccessRole::button;
      else node.role = AccessRole::label;
    }
    if (node.role == AccessRole::menu || node.role == AccessRole::combo_box) node.states |= access_state::expandable;
    if (node.role == AccessRole::check_box) {
      node.states |= access_state::checkable;
      if (node.value == "true") node.states |= access_state::checked;
      if (node.value == "mixed") node.states |= access_state::mixed;
      if (node.value == "true" || node.value == "false" || node.value == "mixed") node.value.clear();
    }
    if (node.role == AccessRole::text_field || node.role == AccessRole::spin_field)
      if (!(node.states & access_state::disabled)) node.states |= access_state::editable;
    const bool interactive = r.item && !(node.states & access_state::disabled);
    if (interactive) {
      node.states |= access_state::focusable;
      node.actions |= access_action::focus;
      if (access_role_takes_presses(node.role)) node.actions |= access_action::press;
      if (node.states & access_state::editable) node.actions |= access_action::set_value;
      if (node.range) node.actions |= access_action::increment | access_action::decrement | access_action::set_value;
      if (node.role == AccessRole::separator) node.actions |= access_action::increment | access_action::decrement;
      // Focused where the keys go: a field only while it is typed into (the
      // toolkit keeps its focus on a field left by Enter, while what is
      // typed next goes to the story or the canvas); a handle, a list or a
      // button while it holds the toolkit's focus in the window in front.
      const bool typed_into = node.states & access_state::editable;
      if (r.item == g.ActiveId ||
          (!typed_into && r.item == g.NavId && g.NavWindow && w && g.NavWindow->RootWindow == w->RootWindow))
        node.states |= access_state::focused;
    } else if (r.item && access_role_takes_presses(node.role)) {
      // A greyed button still says what it would do, as a toolkit's
      // insensitive button lists its click: the press is listed and
      // refused while the button is greyed.
      node.actions |= access_action::press;
    }
    // A label or a pane that takes the focus (a title dragged to float its
    // panel, a body scrolled) is read, not worked: it is focused through
    // its component and lists no action.
    if (node.role == AccessRole::label || node.role == AccessRole::panel) node.actions = 0;
    const int at = add(std::move(node));
    by_record[name] = at;
    // A group covers what it holds.
    for (int p = tree.nodes[static_cast<std::size_t>(at)].parent; p > 0; p = tree.nodes[static_cast<std::size_t>(p)].parent) {
      AccessNode& group = tree.nodes[static_cast<std::size_t>(p)];
      if (!by_group.contains(group.id)) break;
      group.min = ImVec2(std::min(group.min.x, r.min.x), std::min(group.min.y, r.min.y));
      group.max = ImVec2(std::max(group.max.x, r.max.x), std::max(group.max.y, r.max.y));
    }
    return at;
  }
};

// A button that says no name (a swatch chip beside "Color:") is named by
// its label as a field is.
bool named_by_label(const AccessNode& node) {
  const AccessRole role = node.role;
  return role == AccessRole::text_field || role == AccessRole::spin_field || role == AccessRole::combo_box ||
         role == AccessRole::slider || role == AccessRole::list ||
         (node.name.empty() && (role == AccessRole::button || role == AccessRole::toggle_button));
}

// The side the labels of a field's line stand on, in a window that reads
// from the right: a line that starts with a label at its left end and ends
// with a widget is laid out from the left (a dialog not mirrored), its
// labels standing before their fields whatever their script; one that
// ends with a label at its right end and starts with a widget is mirrored,
// its labels standing after their fields ("X:" as well as "العرض:"). Any
// other line says nothing.
enum class LabelSide { by_text, left, right };

LabelSide line_label_side(const AccessTree& tree, const std::vector<int>& drawn, const AccessNode& field) {
  const AccessNode* leftmost = &field;
  const AccessNode* rightmost = &field;
  for (int i : drawn) {
    const AccessNode& o = tree.nodes[static_cast<std::size_t>(i)];
    if (!(o.min.y < field.max.y && field.min.y < o.max.y) || (o.role == AccessRole::label && o.name.empty())) continue;
    if (o.min.x < leftmost->min.x) leftmost = &o;
    if (o.max.x > rightmost->max.x) rightmost = &o;
  }
  const bool label_at_left = leftmost->role == AccessRole::label;
  const bool label_at_right = rightmost->role == AccessRole::label;
  if (label_at_left && !label_at_right) return LabelSide::left;
  if (label_at_right && !label_at_left) return LabelSide::right;
  return LabelSide::by_text;
}

// The labels of a field's line that could name it: the nearest on each
// side with no other widget between it and the field, by index; with
// `by_script`, only those on the side their text reads from (a
// left-to-right label before the field, an Arabic one after it).
struct BesideLabels {
  int left = -1, right = -1;
};

BesideLabels labels_beside(const AccessTree& tree, const std::vector<int>& drawn, const AccessNode& field,
                           bool by_script) {
  auto node = [&](int i) -> const AccessNode& { return tree.nodes[static_cast<std::size_t>(i)]; };
  auto on_line = [&](const AccessNode& o) { return o.min.y < field.max.y && field.min.y < o.max.y; };
  BesideLabels out;
  float nearest_left = FLT_MAX, nearest_right = FLT_MAX;
  for (int other : drawn) {
    const AccessNode& label = node(other);
    if (label.role != AccessRole::label || label.name.empty() || !on_line(label)) continue;
    for (const bool from_right : {false, true}) {
      if (by_script && from_right != holds_right_to_left(label.name)) continue;
      const float gap = from_right ? label.min.x - field.max.x : field.min.x - label.max.x;
      float& nearest = from_right ? nearest_right : nearest_left;
      if (gap < -1 || gap >= nearest) continue;
      // The stretch between the label and the field, which another widget
      // of the line must not stand in.
      const float from = from_right ? field.max.x : label.max.x, to = from_right ? label.min.x : field.min.x;
      const bool between = std::ranges::any_of(drawn, [&](int w) {
        const AccessNode& o = node(w);
        if (w == other || &o == &field || o.role == AccessRole::label || !on_line(o)) return false;
        const float centre = (o.min.x + o.max.x) / 2;
        return centre > from && centre < to;
      });
      if (between) continue;
      nearest = gap;
      (from_right ? out.right : out.left) = other;
    }
  }
  return out;
}

// Which label beside a field names it. Left to right, the nearer of those
// on the side their text reads from. Right to left, an Arabic label before
// a Latin one (a unit, "pt", "%") where one of each stands beside it; else
// the one on the line's side (see line_label_side); and where the line says
// nothing, the one after the field (a mirrored block's "R" right of its
// field, beside a colour picker) or else a Latin one before it.
int naming_label(const AccessTree& tree, const std::vector<int>& drawn, const AccessNode& field, bool right_to_left) {
  auto node = [&](int i) -> const AccessNode& { return tree.nodes[static_cast<std::size_t>(i)]; };
  if (!right_to_left) {
    const BesideLabels b = labels_beside(tree, drawn, field, true);
    if (b.left < 0 || b.right < 0) return b.left >= 0 ? b.left : b.right;
    return node(b.right).min.x - field.max.x < field.min.x - node(b.left).max.x ? b.right : b.left;
  }
  const LabelSide side = line_label_side(tree, drawn, field);
  const BesideLabels b = labels_beside(tree, drawn, field, false);
  auto arabic = [&](int i) { return holds_right_to_left(node(i).name); };
  if (side == LabelSide::by_text) return b.right >= 0 ? b.right : b.left >= 0 && !arabic(b.left) ? b.left : -1;
  if (b.left >= 0 && b.right >= 0 && arabic(b.left) != arabic(b.right)) return arabic(b.left) ? b.left : b.right;
  return side == LabelSide::left ? b.left : b.right;
}

// A field that says no name of its own is named by its label, as a screen
// reader reads a labelled field ("Pages" for the pages field): the label
// beside it on its line that naming_label picks, with no other widget
// between them (the "W:" before a width field does not name the page
// count field after it); else the label drawn just before it, when that
// stands above it. Arabic labels in a row laid out from the left named the
// field before them: Document Setup's width was "Height".
void name_fields_by_their_labels(AccessTree& tree, const std::map<int, std::vector<int>>& drawn_in,
                                 bool right_to_left) {
  auto node = [&](int i) -> AccessNode& { return tree.nodes[static_cast<std::size_t>(i)]; };
  for (const auto& [parent, drawn] : drawn_in)
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      AccessNode& field = node(drawn[k]);
      if (!named_by_label(field)) continue;
      int best_at = naming_label(tree, drawn, field, right_to_left);
      if (best_at < 0 && k > 0) {
        const AccessNode& above = node(drawn[k - 1]);
        if (above.role == AccessRole::label && !above.name.empty() && above.max.y <= field.min.y + 1 &&
            above.min.x < field.max.x && field.min.x < above.max.x)
          best_at = drawn[k - 1];
      }
      if (best_at < 0) continue;
      AccessNode& best = node(best_at);
      // A field with a name of its own is labelled by the label only when
      // the label says that name.
      if (!field.name.empty() && field.name != best.name) continue;
      if (field.name.empty()) field.name = best.name;
      field.labelled_by = best.id;
      best.label_for.push_back(field.id);
    }
}

}  // namespace

AccessTree build_access_tree(const WidgetStore& store, std::string_view title, ImVec2 size) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const WidgetRects* all = find_rects(store);
  AccessTree tree;
  tree.nodes.push_back(AccessNode{.id = "window", .role = AccessRole::window, .name = std::string(title), .max = size});
  for (std::size_t i = 0; i < kAccessActions; ++i) {
    const auto action = static_cast<AccessAction>(i);
    tree.action_titles[i] = std::string(access_text(store, access_action_title(action)));
    tree.action_descriptions[i] = std::string(access_text(store, access_action_description(action)));
  }
  if (!g || !all) return tree;
  Builder b{*all, *g, std::move(tree), {}, {}, {}, {}, {}, {}};
  // The widgets of the newest frame drawn, in the order they were drawn,
  // which is the order they read in. The tree is published as a frame
  // ends: a widget the frame before drew and this one did not is gone (the
  // frame's position fields stayed in the tree as showing once text was
  // selected, while the window idled, and lent their place to the labels
  // drawn there since).
  int newest = std::numeric_limits<int>::min();
  for (const auto& [name, r] : all->rects)
    if (recent_frame(r.frame)) newest = std::max(newest, r.frame);
  for (const auto& [name, r] : all->rects)
    if (r.frame == newest && r.max.x > r.min.x && r.max.y > r.min.y && !name.empty())
      b.order.emplace_back(r.order, name);
  std::map<int, std::vector<int>> drawn_in;  // parent → its widgets in drawing order
  // The plain texts, while kept, among the widgets in drawing order; they
  // go by no name there (no record has an empty one).
  const bool texts = all->keep_texts && recent_frame(all->texts_frame);
  if (texts)
    for (std::size_t i = 0; i < all->texts.size(); ++i) b.order.emplace_back(all->texts[i].order, std::string_view());
  std::sort(b.order.begin(), b.order.end());
  std::map<std::string, int, std::less<>> text_ids;
  std::size_t next_text = 0;
  for (const auto& [order, name] : b.order) {
    int at = -1;
    if (name.empty()) {
      // Texts are kept in drawing order, as they come here.
      at = b.text_node(all->texts[next_text++], text_ids);
    } else {
      auto it = all->rects.find(name);
      at = b.record_node(it->first, it->second);
    }
    if (at >= 0) drawn_in[b.tree.nodes[static_cast<std::size_t>(at)].parent].push_back(at);
  }
  b.name_by_captions();
  name_fields_by_their_labels(b.tree, drawn_in, all->right_to_left);
  // Parents are made before their children, except a menu's owner made
  // after its entries' window asked for it: put every node after its parent.
  std::vector<AccessNode>& nodes = b.tree.nodes;
  std::vector<int> placed(nodes.size(), -1);
  std::vector<AccessNode> ordered;
  ordered.reserve(nodes.size());
  std::vector<std::vector<int>> children(nodes.size());
  for (std::size_t i = 1; i < nodes.size(); ++i)
    if (nodes[i].parent >= 0) children[static_cast<std::size_t>(nodes[i].parent)].push_back(static_cast<int>(i));
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    placed[static_cast<std::size_t>(at)] = static_cast<int>(ordered.size());
    ordered.push_back(std::move(nodes[static_cast<std::size_t>(at)]));
    const std::vector<int>& kids = children[static_cast<std::size_t>(at)];
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
  }
  for (AccessNode& n : ordered)
    if (n.parent >= 0) n.parent = placed[static_cast<std::size_t>(n.parent)];
  b.tree.nodes = std::move(ordered);
  return std::move(b.tree);
}

}  // namespace qw::uikit
