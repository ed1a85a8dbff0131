#pragma once
// Widgets whose text goes through the interface's own shaping, for
// captions Dear ImGui's font cannot show (right-to-left and CJK scripts).
#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {

class Window;

// A text item at the cursor, as large as its layout.
Status shaped_text(Window& window, const LayoutJob& job, ImU32 color);
// A button with a shaped caption; true on the frame it is clicked. A
// right-to-left caption is shown in its visual order and, with a wrap
// width, elided with "…".
bool shaped_button(Window& window, const char* id, const LayoutJob& caption);

// A checkbox that can also show a mixed state (a value not set, or set
// differently across a selection): drawn with the toolkit's mixed mark when
// `mixed`, else ticked when `checked`. True on the frame it is clicked; what
// a click means is the caller's.
bool three_state_checkbox(const char* label, bool checked, bool mixed);

}  // namespace qw::uikit
