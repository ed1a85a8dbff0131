#pragma once
// The colours the document panels draw their rows with, by role, taken from
// the stored palette (the dark scheme's before a theme was stored).
#include <imgui.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct PanelColors {
  ImU32 selection;     // the fill of a selected or current row
  ImU32 hover;         // the fill of a hovered row
  ImU32 text;
  ImU32 bright;        // names on rows
  ImU32 weak;          // counts and hints
  ImU32 dim;           // the toggles of a hidden layer's items
  ImU32 icon;
  ImU32 line;          // column lines and page-icon outlines
  ImU32 divider;
  ImU32 popup;         // the fill of a label following the pointer
  ImU32 popup_border;
  ImU32 accent;
};

PanelColors panel_colors(uikit::Window& window);

}  // namespace qw::desktop
