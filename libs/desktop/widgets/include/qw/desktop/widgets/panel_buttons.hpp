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

// How a caption button is drawn: its face at rest (a raised fill with an
// outline, the outline only, or nothing until hovered), whether it can be
// pressed and shows the current option, its caption's size and the padding
// a side.
struct CaptionButtonLook {
  enum class Face { raised, outlined, flat };
  Face face = Face::outlined;
  bool enabled = true;
  bool selected = false;
  float size = 11;
  float padding = 8;
  // What assistive technology calls a button whose caption is a sign (⇋):
  // its hover text. Empty: its caption.
  std::string_view spoken;
};

// The one text button of the panels, at least 20 points high and as wide as
// its caption plus the padding; a disabled one is drawn dimmed, never
// reports a click and is still recorded under its name.
WidgetResponse caption_button(uikit::Window& window, std::string_view name, std::string_view caption,
                              const CaptionButtonLook& look);
// The width caption_button takes for `caption`.
float caption_button_width(uikit::Window& window, std::string_view caption, const CaptionButtonLook& look);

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
