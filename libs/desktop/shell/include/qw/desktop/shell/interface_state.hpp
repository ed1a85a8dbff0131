#pragma once
// What the interface remembers between frames but never saves: values in
// the window's storage under (id, value type). Ids are made from the short
// fixed key texts of each owner ("canvas_pointer_down", "drag"), so
// they are the same in every run and never 0.
//
//   const StateId id = state_id("layers_rename");
//   store.insert(id, rename);                   // while editing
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

}  // namespace qw::desktop
