#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/elided_texts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/uikit/widget_store.hpp"
#include "widget_records.hpp"

namespace qw::uikit {

namespace {

const ImGuiID kRectsId = ImHashStr("qw.widget_rects");

bool recent(const WidgetRect& r) { return recent_frame(r.frame); }

bool marked(const WidgetRects& all, ImGuiID window) {
  const int frame = ImGui::GetFrameCount();
  return std::ranges::any_of(all.scroll_areas, [&](const auto& m) { return m.first == window && m.second == frame; });
}

// The visible inside of the window being drawn, when it is a scroll area or
// a child window within one, or a popup that scrolls (a drop-down's list
// taller than its room); none for another popup, a top-level window or a
// child window outside every scroll area. A child window's inside is
// already cut to its parent's, so the innermost window's is enough. A
// window the toolkit hides for a frame while it measures itself (a popup
// or dialog opening) has no size yet to cut by: what it records is kept as
// drawn until it shows.
std::optional<ImRect> scroll_clip(const WidgetRects& all) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImGuiWindow* current = g ? g->CurrentWindow : nullptr;
  if (!current || (current->RootWindow && current->RootWindow->Hidden)) return std::nullopt;
  for (const ImGuiWindow* w = current; w; w = w->ParentWindow) {
    if (w->Hidden) return std::nullopt;
    // The entries of a scrolled drop-down below its foot were given where
    // they would stand, and a click aimed there closed the list.
    const bool scrolling_popup = (w->Flags & ImGuiWindowFlags_Popup) && (w->ScrollMax.y > 0 || w->ScrollMax.x > 0);
    if (marked(all, w->ID) || scrolling_popup) return current->InnerClipRect;
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow) || (w->Flags & ImGuiWindowFlags_Popup)) break;
  }
  return std::nullopt;
}

// Cuts the rectangle to `visible`; one lying wholly outside it keeps its
// extent along the edge it is beyond and none across it.
void clip_to(const ImRect& visible, ImVec2& min, ImVec2& max) {
  auto clamp = [&](ImVec2 p) {
    return ImVec2(std::clamp(p.x, visible.Min.x, std::max(visible.Min.x, visible.Max.x)),
                  std::clamp(p.y, visible.Min.y, std::max(visible.Min.y, visible.Max.y)));
  };
  min = clamp(min);
  max = clamp(max);
}

// What the toolkit knows of the item it made last, added to `access`.
Access with_item_flags(Access access) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return access;
  if (g->LastItemData.InFlags & ImGuiItemFlags_Disabled) access.states |= access_state::disabled;
  if ((g->LastItemData.InFlags & ImGuiItemFlags_Inputable) && !(g->LastItemData.InFlags & ImGuiItemFlags_ReadOnly))
    access.states |= access_state::editable;
  return access;
}

}  // namespace

Access with_last_item_flags(const Access& access) { return with_item_flags(access); }

float cut_where_nothing_scrolls(ImVec2 min, ImVec2 max) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImGuiWindow* w = g ? g->CurrentWindow : nullptr;
  if (!w || (w->RootWindow && w->RootWindow->Hidden) || !(min.x < max.x || min.y < max.y)) return 0;
  bool x_done = false, y_done = false;
  float cut = 0;
  for (; w && !(x_done && y_done); w = w->ParentWindow) {
    if (w->Hidden) return 0;
    const ImRect& inside = w->InnerRect;
    const float past_x = std::max({inside.Min.x - min.x, max.x - inside.Max.x, 0.0f});
    const float past_y = std::max({inside.Min.y - min.y, max.y - inside.Max.y, 0.0f});
    // Across, only a window with a scroll bar that way scrolls: the toolkit
    // counts room to scroll to wherever something passes the right side.
    if (!x_done && past_x > 0) {
      if (w->ScrollMax.x <= 0 || !w->ScrollbarX) cut = std::max(cut, past_x);
      x_done = true;
    }
    if (!y_done && past_y > 0) {
      if (w->ScrollMax.y <= 0) cut = std::max(cut, past_y);
      y_done = true;
    }
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow) || (w->Flags & ImGuiWindowFlags_Popup)) break;
  }
  return cut;
}

ImGuiID current_root_window() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImGuiWindow* w = g ? g->CurrentWindow : nullptr;
  return w && w->RootWindow ? w->RootWindow->ID : 0;
}

WidgetRects& rects_of(WidgetStore& store) { return store.get<WidgetRects>(kRectsId); }
const WidgetRects* find_rects(const WidgetStore& store) { return store.find<WidgetRects>(kRectsId); }
bool recent_frame(int frame) { return frame >= ImGui::GetFrameCount() - 1; }

std::string recorded_name(const WidgetRects& all, std::string_view name) {
  std::string out = all.name_prefix;
  out += name;
  return out;
}

RecordedNamePrefix::RecordedNamePrefix(std::string_view prefix) : store_(current_widget_store()) {
  if (!store_) return;
  std::string& open = rects_of(*store_).name_prefix;
  outer_ = open.size();
  open += prefix;
}

RecordedNamePrefix::~RecordedNamePrefix() {
  if (store_) rects_of(*store_).name_prefix.resize(outer_);
}

namespace {

// The record of `name` for this frame, started empty when it is older.
WidgetRect& this_frames_record(WidgetRects& all, std::string_view name) {
  auto it = all.rects.find(name);
  if (it == all.rects.end()) it = all.rects.emplace(std::string(name), WidgetRect{}).first;
  if (it->second.frame != ImGui::GetFrameCount()) {
    it->second = WidgetRect{{0, 0}, {0, 0}, ImGui::GetFrameCount(), {}, {}};
    it->second.order = all.next_order++;
  }
  return it->second;
}

// Records what is given; `given_item` says whether its item was named by
// the caller or is the toolkit's last one (see `name_item`).
void record(WidgetStore& store, const Drawn& drawn, bool given_item);

// The rectangle of `name` recorded for this frame (see `record_rect`),
// under the name as given; its record.
WidgetRect& record_rect_as_named(WidgetRects& all, std::string_view name, ImVec2 min, ImVec2 max);

}  // namespace

WidgetStore* current_widget_store() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  return static_cast<WidgetStore*>(ImGui::GetIO().UserData);
}

LabelParts label_parts(std::string_view label) {
  const std::size_t mark = label.find("##");
  if (mark == std::string_view::npos) return {label, label};
  const std::size_t name_at = label.substr(mark, 3) == "###" ? mark + 3 : mark + 2;
  return {label.substr(name_at), label.substr(0, mark)};
}

AccessibleName::AccessibleName(std::string_view words)
    : words_(utf8::trim_white_space(label_parts(words).caption)) {}

AccessibleName::AccessibleName(Shown, std::string_view text) : words_(utf8::trim_white_space(text)) {}

AccessibleName AccessibleName::shown(std::string_view text) { return AccessibleName(Shown{}, text); }

void record_unnamed_control(WidgetStore& store, std::string_view name) {
  WidgetRects& all = rects_of(store);
  const int frame = ImGui::GetFrameCount();
  if (all.unnamed_frame != frame) {
    all.unnamed.clear();
    all.unnamed_frame = frame;
  }
  all.unnamed.push_back(recorded_name(all, name));
}

std::vector<std::string> unnamed_controls(const WidgetStore& store) {
  const WidgetRects* all = find_rects(store);
  if (!all || !recent_frame(all->unnamed_frame)) return {};
  return all->unnamed;
}

void record_last_item(std::string_view label, std::optional<std::string_view> value, const Access& access) {
  WidgetStore* store = current_widget_store();
  const LabelParts parts = label_parts(label);
  if (!store || parts.name.empty()) return;
  record(*store,
         {.name = parts.name,
          .rect = {{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}},
          .label = parts.caption.empty() ? std::nullopt : std::optional(parts.caption),
          .value = value,
          .access = with_item_flags(access),
          .item = ImGui::GetItemID()},
         false);
}

void record_last_item_as(std::string_view name, std::optional<std::string_view> value, const Access& access) {
  if (WidgetStore* store = current_widget_store())
    record(*store,
           {.name = name,
            .rect = {{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}},
            .value = value,
            .access = with_item_flags(access),
            .item = ImGui::GetItemID()},
           false);
}

namespace {

// A toolkit item is known by one name: the one its widget gave last this
// frame. A primitive records the item under its own id (a row's "row")
// before the widget that made it names it (by its swatch); the item's
// earlier record of this frame goes, so a client finds it once, by the
// widget's name. Only an item given by name does that: the toolkit's last
// item (`record_last_item`) may be one a group took over from a widget in
// it, which keeps its own record. Another item recorded under a name
// already taken this frame is a clash (see `widget_name_clashes`).
void name_item(WidgetRects& all, std::string_view name, ImGuiID item, bool given) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const int frame = ImGui::GetFrameCount();
  if (all.item_names_frame != frame) {
    // The names stay from frame to frame, each taken again by its item's
    // first record, so that a frame like the last makes none of them anew;
    // those of items not drawn lately go once there are many.
    if (all.item_names.size() > WidgetRects::kMostItemNames)
      std::erase_if(all.item_names, [&](const auto& e) { return e.second.frame < frame - 1; });
    all.clashes.clear();
    all.item_names_frame = frame;
  }
  auto [known, added] = all.item_names.try_emplace(item);
  WidgetRects::ItemName& named = known->second;
  if (added || named.frame != frame) {
    named.name.assign(name);
    named.frame = frame;
  } else if (named.name != name && given) {
    if (auto earlier = all.rects.find(named.name);
        earlier != all.rects.end() && earlier->second.frame == frame && earlier->second.item == item)
      all.rects.erase(earlier);
    named.name.assign(name);
  }
  if (auto taken = all.rects.find(name); taken != all.rects.end() && taken->second.frame == frame &&
                                         taken->second.item && taken->second.item != item)
    all.clashes.push_back({std::string(name), taken->second.item, item, taken->second.layer,
                           g && g->CurrentWindow ? g->CurrentWindow->ID : 0});
}

void record(WidgetStore& store, const Drawn& drawn, bool given_item) {
  // The widget's record is looked up once: a panel records hundreds a
  // frame, each with its rectangle, caption, value and role.
  WidgetRects& all = rects_of(store);
  const std::string name = recorded_name(all, drawn.name);
  if (drawn.item) name_item(all, name, drawn.item, given_item);
  if (!drawn.rect && !drawn.label && !drawn.value && !drawn.access && !drawn.item) return;
  WidgetRect& r = drawn.rect ? record_rect_as_named(all, name, drawn.rect->min, drawn.rect->max)
                             : this_frames_record(all, name);
  if (drawn.label) r.label = std::string(*drawn.label);
  if (drawn.value) r.value = std::string(*drawn.value);
  if (drawn.access) {
    // Said twice in a frame (a label recorded apart from the rectangle),
    // the role said last wins and the states add up.
    if (drawn.access->role != AccessRole::unknown) r.access.role = drawn.access->role;
    r.access.states |= drawn.access->states;
    if (drawn.access->range) r.access.range = drawn.access->range;
  }
  if (drawn.item) r.item = drawn.item;
  all.last_record = name;
  all.last_record_frame = ImGui::GetFrameCount();
}

}  // namespace

void record_drawn(WidgetStore& store, const Drawn& drawn) { record(store, drawn, true); }

void mark_scroll_area(WidgetStore& store) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || !g->CurrentWindow) return;
  WidgetRects& all = rects_of(store);
  const int frame = ImGui::GetFrameCount();
  std::erase_if(all.scroll_areas, [&](const auto& m) { return m.second != frame; });
  if (!marked(all, g->CurrentWindow->ID)) all.scroll_areas.emplace_back(g->CurrentWindow->ID, frame);
}

namespace {

WidgetRect& record_rect_as_named(WidgetRects& all, std::string_view name, ImVec2 min, ImVec2 max) {
  const ImVec2 drawn_min = min, drawn_max = max;
  const float cut = cut_where_nothing_scrolls(min, max);
  // An empty rectangle names no place to cut.
  if (min.x < max.x && min.y < max.y)
    if (std::optional<ImRect> visible = scroll_clip(all)) clip_to(*visible, min, max);
  // Forget what was not drawn lately, so the map holds what is on screen;
  // a panel records hundreds a frame, and a walk of the map for each
  // would find nothing more to forget after the frame's first.
  if (all.rects.size() > 256 && all.rects_swept_frame != ImGui::GetFrameCount()) {
    std::erase_if(all.rects, [](const auto& e) { return !recent(e.second); });
    all.rects_swept_frame = ImGui::GetFrameCount();
  }
  auto it = all.rects.find(name);
  if (it == all.rects.end()) it = all.rects.emplace(std::string(name), WidgetRect{}).first;
  // A value, label or access recorded earlier in this frame stays; older
  // ones go.
  const bool same_frame = it->second.frame == ImGui::GetFrameCount();
  WidgetRect r{min, max, ImGui::GetFrameCount(), {}, {}};
  if (same_frame) {
    r.value = std::move(it->second.value);
    r.label = std::move(it->second.label);
    r.description = std::move(it->second.description);
    r.access = it->second.access;
    r.item = it->second.item;
  }
  const ImGuiContext* g = ImGui::GetCurrentContext();
  r.layer = g && g->CurrentWindow ? g->CurrentWindow->ID : 0;
  r.drawn_min = drawn_min;
  r.drawn_max = drawn_max;
  r.cut = cut;
  r.root = current_root_window();
  // The innermost group begun in the window it is drawn in.
  for (auto open = all.open_groups.rbegin(); open != all.open_groups.rend(); ++open)
    if (auto group = all.groups.find(*open); group != all.groups.end() && group->second.layer == r.layer) {
      r.group = *open;
      break;
    }
  r.order = all.next_order++;
  it->second = std::move(r);
  return it->second;
}

}  // namespace


void record_widget_label(WidgetStore& store, std::string_view name, std::string_view label) {
  WidgetRects& all = rects_of(store);
  this_frames_record(all, recorded_name(all, name)).label = std::string(label);
}

std::vector<NameClash> widget_name_clashes(const WidgetStore& store) {
  const WidgetRects* all = find_rects(store);
  return all ? all->clashes : std::vector<NameClash>{};
}

std::map<std::string, WidgetRect> recent_widget_rects(const WidgetStore& store) {
  std::map<std::string, WidgetRect> out;
  if (const WidgetRects* all = find_rects(store))
    for (const auto& [name, r] : all->rects)
      if (recent(r)) out.emplace(name, r);
  return out;
}

std::vector<DrawnText> recent_plain_texts(const WidgetStore& store) {
  std::vector<DrawnText> out;
  const WidgetRects* all = find_rects(store);
  if (!all || !all->keep_texts || !recent_frame(all->texts_frame)) return out;
  for (const PlainText& t : all->texts)
    out.push_back({t.text, t.min, t.max, t.shown_min, t.shown_max, t.cut, t.layer, t.root,
                   t.ink_min.x < t.ink_max.x ? std::optional(std::pair(t.ink_min, t.ink_max)) : std::nullopt,
                   t.ink_cut});
  return out;
}

std::vector<DrawnText> recent_elided_texts(const WidgetStore& store) {
  std::vector<DrawnText> out;
  const WidgetRects* all = find_rects(store);
  if (!all || !all->keep_texts || !recent_frame(all->texts_frame)) return out;
  for (const PlainText& t : all->texts)
    if (t.elided) out.push_back({t.text, t.min, t.max, t.shown_min, t.shown_max, t.cut, t.layer, t.root, std::nullopt, 0});
  return out;
}

std::optional<WidgetRect> find_widget_rect(const WidgetStore& store, std::string_view name) {
  const WidgetRects* all = find_rects(store);
  if (!all) return std::nullopt;
  auto it = all->rects.find(name);
  if (it == all->rects.end() || !recent(it->second)) return std::nullopt;
  return it->second;
}

}  // namespace qw::uikit
