#include "qw/desktop/shell/canvas_windows.hpp"

#include <imgui_internal.h>

namespace qw::desktop {

namespace {

constexpr const char* kNames[2] = {"canvas", "canvas##second"};

}  // namespace

const char* canvas_window_name(std::uint8_t view) { return kNames[view == 0 ? 0 : 1]; }

bool is_canvas_window(ImGuiID id) {
  // A toolkit window's id is the hash of its whole name.
  return id != 0 && (id == ImHashStr(kNames[0]) || id == ImHashStr(kNames[1]));
}

}  // namespace qw::desktop
