#pragma once
// The toolkit windows the canvas views are drawn in: one for the main view
// and one for the second (the split view draws both in one frame, so their
// widgets and kept images never meet). What floats over the canvas asks
// whether the pointer is over one of them or over something of its own.
#include <cstdint>

#include <imgui.h>

namespace qw::desktop {

// The name of the toolkit window of view `view` (0 the main view, 1 the
// second).
const char* canvas_window_name(std::uint8_t view);
// Whether the toolkit window `id` is one of the canvas views' windows.
bool is_canvas_window(ImGuiID id);

}  // namespace qw::desktop
