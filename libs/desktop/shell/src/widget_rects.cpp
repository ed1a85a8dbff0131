/*
 * Remembers where named widgets were drawn, with an optional value and label, in one map held by
 * the widget store. Drawing code writes records stamped with ImGui's frame count; the lookups
 * return those from the current or previous frame and treat older ones as absent. Rectangle, value
 * and label may arrive in either order within a frame, since each writer keeps what the others
 * stored in it. An ImGui context must be current, because the frame count comes from it.
 */
#include "qw/desktop/shell/widget_rects.hpp"

#include <imgui_internal.h>

#include "qw/uikit/widget_store.hpp"

namespace qw::desktop {

namespace {

struct WidgetRects {
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, WidgetRect, std::less<>> rects;
};

const ImGuiID kRectsId = ImHashStr("qw.widget_rects");

WidgetRects& rects_of(uikit::WidgetStore& store) { return store.get<WidgetRects>(kRectsId); }

// In frame 100, stamps 99 and 100 pass and 98 fails, so a widget not yet redrawn in this frame can
// still be found.
bool recent(const WidgetRect& r) { return r.frame >= ImGui::GetFrameCount() - 1; }

}  // namespace

void record_widget_rect(uikit::WidgetStore& store, std::string_view name, ImVec2 min, ImVec2 max) {
  WidgetRects& all = rects_of(store);
  // Forget what was not drawn lately, so the map holds what is on screen.
  if (all.rects.size() > 256) std::erase_if(all.rects, [](const auto& e) { return !recent(e.second); });
  auto it = all.rects.find(name);
  if (it == all.rects.end()) it = all.rects.emplace(std::string(name), WidgetRect{}).first;
  // A value or label recorded earlier in this frame stays; older ones go.
  const bool same_frame = it->second.frame == ImGui::GetFrameCount();
  // Moved out before the record is overwritten below, which would otherwise lose them.
  std::optional<std::string> value = same_frame ? std::move(it->second.value) : std::nullopt;
  std::optional<std::string> label = same_frame ? std::move(it->second.label) : std::nullopt;
  it->second = WidgetRect{min, max, ImGui::GetFrameCount(), std::move(value), std::move(label)};
}

namespace {

// The record of `name` for this frame, started empty when it is older.
WidgetRect& this_frames_record(uikit::WidgetStore& store, std::string_view name) {
  WidgetRects& all = rects_of(store);
  auto it = all.rects.find(name);
  if (it == all.rects.end()) it = all.rects.emplace(std::string(name), WidgetRect{}).first;
  // The rectangle stays zero until record_widget_rect runs in this frame, yet the lookups already
  // return the record.
  if (it->second.frame != ImGui::GetFrameCount()) it->second = WidgetRect{{0, 0}, {0, 0}, ImGui::GetFrameCount(), {}, {}};
  return it->second;
}

}  // namespace

void record_widget_value(uikit::WidgetStore& store, std::string_view name, std::string_view value) {
  this_frames_record(store, name).value = std::string(value);
}

void record_widget_label(uikit::WidgetStore& store, std::string_view name, std::string_view label) {
  this_frames_record(store, name).label = std::string(label);
}

std::map<std::string, WidgetRect> recent_widget_rects(const uikit::WidgetStore& store) {
  std::map<std::string, WidgetRect> out;
  // A store without records yields an empty map.
  if (const WidgetRects* all = store.find<WidgetRects>(kRectsId))
    for (const auto& [name, r] : all->rects)
      if (recent(r)) out.emplace(name, r);
  return out;
}

std::optional<WidgetRect> find_widget_rect(const uikit::WidgetStore& store, std::string_view name) {
  const WidgetRects* all = store.find<WidgetRects>(kRectsId);
  if (!all) return std::nullopt;
  auto it = all->rects.find(name);
  if (it == all->rects.end() || !recent(it->second)) return std::nullopt;
  return it->second;
}

}  // namespace qw::desktop
