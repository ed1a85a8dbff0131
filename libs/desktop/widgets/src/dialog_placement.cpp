#include "qw/desktop/widgets/dialog_placement.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Frames in which a window opened takes the size of what it holds.
constexpr int kSettlingFrames = 3;

// The offset moved as little as brings a window of `size` whole onto the
// screen, where it fits there; its top and left edges win where it does not.
ImVec2 keep_whole_on_screen(ImVec2 offset, ImVec2 size, const ImRect& screen) {
  const ImVec2 centred((screen.Min.x + screen.Max.x) / 2 - size.x / 2, (screen.Min.y + screen.Max.y) / 2 - size.y / 2);
  offset.x = std::max(std::min(offset.x, screen.Max.x - size.x - centred.x), screen.Min.x - centred.x);
  offset.y = std::max(std::min(offset.y, screen.Max.y - size.y - centred.y), screen.Min.y - centred.y);
  return offset;
}

}  // namespace

ImVec2 place_dialog(DialogDragState& s, std::uint64_t frame, const ImRect& screen, std::optional<ImVec2> size) {
  const float width = screen.GetWidth(), height = screen.GetHeight();
  const std::uint64_t after_last =
      s.last_frame == std::numeric_limits<std::uint64_t>::max() ? s.last_frame : s.last_frame + 1;
  if (after_last < frame || width != s.screen_width || height != s.screen_height) {
    s = DialogDragState{};
    s.screen_width = width;
    s.screen_height = height;
    s.last_frame = frame;
    return s.offset;
  }
  s.last_frame = frame;
  // The first frames size the window to what it holds; after them a change
  // of size is the dialog growing, which keeps the window's corner.
  const bool settled = ++s.frames_placed > kSettlingFrames;
  const std::optional<ImVec2> was = std::exchange(s.size, size);
  if (settled && size && was && (size->x != was->x || size->y != was->y)) {
    s.offset.x += (size->x - was->x) / 2;
    s.offset.y += (size->y - was->y) / 2;
    s.offset = keep_whole_on_screen(s.offset, *size, screen);
  }
  if (!size || (s.offset.x == 0 && s.offset.y == 0)) return s.offset;
  const float keep_x = std::min(size->x, 100.f), keep_y = std::min(size->y, s.title_depth);
  const ImVec2 centred((screen.Min.x + screen.Max.x) / 2 - size->x / 2, (screen.Min.y + screen.Max.y) / 2 - size->y / 2);
  // The upper bound first, then the lower one, which wins where they cross.
  ImVec2 o = s.offset;
  o.x = std::min(o.x, screen.Max.x - keep_x - centred.x);
  o.y = std::min(o.y, screen.Max.y - keep_y - centred.y);
  o.x = std::max(o.x, screen.Min.x + keep_x - size->x - centred.x);
  o.y = std::max(o.y, screen.Min.y - centred.y);
  s.offset = o;
  return o;
}

ImGuiID dialog_window_id() { return ImHashStr("dialog"); }

ImGuiID dialog_drag_id(std::string_view dialog_id) {
  return ImHashStr(dialog_id.data(), dialog_id.size(), dialog_window_id());
}

void dialog_modal_area(uikit::Window& window, const char* window_name, ImGuiID drag_id) {
  DialogDragState& s = window.widget_store().get<DialogDragState>(drag_id);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImRect screen(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y));
  std::optional<ImVec2> size;
  if (const ImGuiWindow* known = ImGui::FindWindowByName(window_name)) size = known->Size;
  const ImVec2 offset = place_dialog(s, static_cast<std::uint64_t>(ImGui::GetFrameCount()), screen, size);
  const ImVec2 centre((screen.Min.x + screen.Max.x) / 2 + offset.x, (screen.Min.y + screen.Max.y) / 2 + offset.y);
  // Once settled the window is placed by its corner, so a window that
  // grows in this frame grows from there at once, not a frame later.
  if (s.frames_placed > kSettlingFrames && s.size)
    ImGui::SetNextWindowPos(ImVec2(centre.x - s.size->x / 2, centre.y - s.size->y / 2), ImGuiCond_Always);
  else
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}

void dialog_title_drag(uikit::Window& window, ImGuiID drag_id, const ImRect& title_strip) {
  ImGuiWindow* host = ImGui::GetCurrentWindow();
  ImRect strip = title_strip;
  strip.ClipWith(host->ClipRect);
  const ImGuiID id = ImHashStr("title_drag", 0, drag_id);
  bool hovered = false, held = false;
  // Kept alive by hand: the toolkit lets go of a held item that is only
  // added, after its first frame.
  ImGui::KeepAliveID(id);
  // The strip moves while held; a press alone does nothing.
  if (ImGui::ItemAdd(strip, id, nullptr, ImGuiItemFlags_NoNav))
    (void)ImGui::ButtonBehavior(strip, id, &hovered, &held, ImGuiButtonFlags_NoNavFocus);
  DialogDragState& s = window.widget_store().get<DialogDragState>(drag_id);
  // The pointer's movement since the frame before, counted from the frame
  // after the press: the press's own frame may carry a move from anywhere
  // (no frame is drawn for a pointer moving over an idle window).
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (held && s.dragging) {
    s.offset.x += pointer.x - s.drag_pointer.x;
    s.offset.y += pointer.y - s.drag_pointer.y;
  }
  s.dragging = held;
  s.drag_pointer = pointer;
  s.title_depth = std::max(title_strip.Max.y - host->Pos.y, 0.f);
  if (held) window.set_frame_cursor(uikit::Cursor::grabbing);
  else if (hovered) window.set_frame_cursor(uikit::Cursor::grab);
}

}  // namespace qw::desktop
