#pragma once
// Text buttons sized to their caption, for panel rows: a push button that
// can be disabled (dimmed, and deaf to clicks), a selectable one that shows
// whether its option is the current one, and a small caption label. Each
// records its rectangle under its name, so tests and control clients can
// aim input at it. Captions are drawn as given: callers translate them.
#include <string_view>

#include <imgui.h>

#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A 20-point-high button as wide as its caption plus 8 points a side; the
// tooltip shows on hover when it is not empty. A disabled button never
// reports a click.
WidgetResponse text_button(uikit::Window& window, std::string_view name, std::string_view caption,
                           bool enabled = true, std::string_view tooltip = {});

// The same, drawn as the current option when `selected`.
WidgetResponse selectable_text_button(uikit::Window& window, std::string_view name, std::string_view caption,
                                      bool selected);

// A caption in the interface font at `size` points.
void caption_label(uikit::Window& window, std::string_view text, float size, ImU32 color);

}  // namespace qw::desktop
