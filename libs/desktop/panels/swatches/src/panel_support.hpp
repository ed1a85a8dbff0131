#pragma once
// What the colour panels share: the palette, chips of swatches, and running
// a command from a panel.
#include <cstdint>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/doc/document.hpp"
#include "qw/uikit/bidi_layout.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

UiPalette panel_palette(uikit::Window& window);
ImU32 rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// A swatch's chip (at tint 1) painted into the square.
void paint_swatch_chip(ImDrawList* painter, const doc::Document& document, std::string_view swatch, ImVec2 min,
                       ImVec2 max);

// Runs through the interface's command path; the panels ignore the result
// (a failure is on the status line).
void run_panel_command(AppState& state, std::string_view id, json::Value params);

}  // namespace qw::desktop::panels
