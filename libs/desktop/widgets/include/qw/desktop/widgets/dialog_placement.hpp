#pragma once
// Where the interface's modal windows stand: centred on the screen and
// shifted by an offset that dragging the dialog's title strip changes. A
// window may be dragged off the left and right until only 100 points of it
// (or all of a narrower one) remain, never above the screen's top, and
// down only until its title strip reaches the bottom. The offset is kept
// per window in the window's widget store and goes back to the centre
// whenever the window was not shown in the frame before or the screen
// changed size. A window that grows or shrinks once it has been shown
// keeps its top left corner where it stands, moved only as far as keeps it
// on the screen: centred again, it jumped away from the pointer on its way
// to OK. The toolkit's own window dragging is never used.
#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct DialogDragState {
  ImVec2 offset{0, 0};
  std::uint64_t last_frame = 0;
  float screen_width = 0, screen_height = 0;
  // From the window's top edge to the bottom of its title strip.
  float title_depth = 0;
  // While the title strip is held: the pointer at the frame before.
  bool dragging = false;
  ImVec2 drag_pointer{0, 0};
  // The window's size when last placed, and for how many frames it has
  // been placed since it opened.
  std::optional<ImVec2> size;
  int frames_placed = 0;
};

// The offset to place the window with this frame (`frame` the interface's
// frame counter, `size` the window's size when the toolkit knows it from
// an earlier frame), stored back in the state.
ImVec2 place_dialog(DialogDragState& state, std::uint64_t frame, const ImRect& screen, std::optional<ImVec2> size);

// The modal window id of a dialog and its drag-state id: every dialog kind
// keeps its own offset.
ImGuiID dialog_window_id();
ImGuiID dialog_drag_id(std::string_view dialog_id);

// Places the next window (the modal one named `window_name`) for this
// frame: its centre at the screen's centre plus the offset.
void dialog_modal_area(uikit::Window& window, const char* window_name, ImGuiID drag_id);

// Inside the modal window, after its title: drags of the strip move the
// window from the next frame on, with the grab cursors.
void dialog_title_drag(uikit::Window& window, ImGuiID drag_id, const ImRect& title_strip);

}  // namespace qw::desktop
