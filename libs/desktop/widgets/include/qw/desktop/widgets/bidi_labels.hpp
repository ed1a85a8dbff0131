#pragma once
// The label forms the panels and dialogs draw their texts with, each a
// typed way into `bidi_label`: a text in a format of its own, or a plain
// text in the window's text size and colour.
#include <string_view>

#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::desktop {

// The label in a format of its own (a size, a colour, a family), as
// captions, headings and counts draw it, never cut.
WidgetResponse bidi_label_from_rich_text(uikit::Window& window, std::string_view text, const uikit::TextFormat& format);
// The label of a plain text: the window's text size and colour.
WidgetResponse bidi_label_from_str(uikit::Window& window, std::string_view text);

}  // namespace qw::desktop
