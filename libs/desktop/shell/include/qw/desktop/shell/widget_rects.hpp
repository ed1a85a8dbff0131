#pragma once
// The record of where the named widgets were drawn is the toolkit's: its
// widget calls make it as they draw. The desktop reads it, and records the
// places it paints itself under the same names through the toolkit's
// builders (qw/uikit/widgets.hpp), which record each widget as they make it.
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop {

using uikit::find_widget_rect;
using uikit::mark_scroll_area;
using uikit::recent_widget_rects;
using uikit::WidgetRect;

}  // namespace qw::desktop
