#pragma once
// What the interface remembers between frames but never saves: values in
// the window's storage under (id, value type). Ids are made from the short
// fixed key texts of each owner ("canvas_pointer_down", "group-drag"), so
// they are the same in every run and never 0.
//
//   const StateId id = state_id("layers_rename");
//   set_or_clear(store, id, rename);            // store while editing, remove when done
//   if (auto r = store.copy<LayersRename>(id)) ...
#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "qw/uikit/widget_store.hpp"

namespace qw::desktop {

using StateId = uikit::WidgetStore::Id;

// The id of a key text: a hash with fixed seeds, 1 for a hash of 0.
StateId state_id(std::string_view key);
// A child of `parent` (each docking area, each floating window has its own).
StateId state_id(StateId parent, std::string_view key);
// A key text with a number (a layer id, the window byte of a canvas key).
StateId state_id(std::string_view key, std::uint64_t number);

// The toolkit's widget id for an interface id (the toolkit's ids are 32
// bits); never 0.
ImGuiID toolkit_id(StateId id);

// Stores `value` under `id` when present, else removes the value of its
// type: the edit buffers and drags that live only while they go on.
template <class T>
void set_or_clear(uikit::WidgetStore& store, StateId id, std::optional<T> value) {
  if (value)
    store.insert(id, std::move(*value));
  else
    store.remove<T>(id);
}

// ---- Windows moved by their title bar ----

// Where a title-dragged window sits relative to the centre of its screen.
struct WindowDragOffset {
  float dx = 0, dy = 0;
  std::uint64_t frame = 0;         // of the last use
  float width = 0, height = 0;     // of the available rectangle then
  float extra = 0;                 // how far the title bar reaches below the top limit
  bool operator==(const WindowDragOffset&) const = default;
};

// The offset of a window moved by its title bar, for the frame numbered
// `frame`: reset to (0, 0) when the window was not shown in the previous
// frame or its screen changed size; with a content size, clamped so that at
// least 100 points of its width (all of it when narrower) and its top edge
// stay inside `available`.
ImVec2 window_drag_offset(uikit::WidgetStore& store, StateId id, std::uint64_t frame, ImVec2 available_min,
                          ImVec2 available_max, std::optional<ImVec2> content_size);

// Adds a frame's pointer movement to a title-dragged window's offset (the
// record under `id`, made when missing) and notes how far `edge` lies past
// `limit`.
void title_bar_drag_update(uikit::WidgetStore& store, StateId id, ImVec2 delta, float edge, float limit);

// The rectangle the toolkit remembered for a floating area (a window, a
// popup) in the previous frame, by the area's name; nothing for an area
// never shown.
struct AreaRect {
  ImVec2 min, max;
};
std::optional<AreaRect> area_rect(std::string_view area);

}  // namespace qw::desktop
