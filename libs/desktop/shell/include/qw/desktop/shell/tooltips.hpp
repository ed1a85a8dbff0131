#pragma once
// The hover text of a control, drawn as the toolkit draws tooltips; a text
// holding Arabic or Hebrew goes through the interface's right-to-left
// layout, so its letters are joined and in reading order.
#include <string_view>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// Shows `text` (already translated, or shown as stored) in a tooltip this
// frame; nothing for an empty text. Called while the control is hovered.
void show_tooltip(uikit::Window& window, std::string_view text);

// The tooltip of the control drawn last, which is also what a screen
// reader hears it is for (its description): said every frame while
// assistive technology listens, shown while `hovered`.
void control_tooltip(uikit::Window& window, std::string_view text, bool hovered);

}  // namespace qw::desktop
