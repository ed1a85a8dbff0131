#pragma once
// The label forms the panels and dialogs draw their texts with, each a
// typed way into `bidi_label`: a text in a format of its own, or a plain
// text in the window's text size and colour; and the caption a widget
// draws for a plain text.
#include <string_view>

#include "qw/uikit/bidi_layout.hpp"

#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::desktop {

// The label in a format of its own (a size, a colour, a family), as
// captions, headings and counts draw it, never cut.
WidgetResponse bidi_label_from_rich_text(uikit::Window& window, std::string_view text, const uikit::TextFormat& format);
// The label of a plain text: the window's text size and colour.
WidgetResponse bidi_label_from_str(uikit::Window& window, std::string_view text);

// A text job laid out as a widget's caption, its wrapping as the job says:
// shaped and in reading order where it holds right-to-left text, else as
// the toolkit lays it out.
uikit::BidiTextRef bidi_widget_text(uikit::Window& window, uikit::BidiJob job);
// The caption of a text in a format of its own, on one line.
uikit::BidiTextRef bidi_widget_text_from_rich_text(uikit::Window& window, std::string_view text,
                                                   const uikit::TextFormat& format);
// The caption of a label: with `elide`, one line cut with "…" at the
// available width.
uikit::BidiTextRef bidi_widget_text_for_label(uikit::Window& window, std::string_view text,
                                              const uikit::TextFormat& format, bool elide);
// A plain text's caption, in the window's text size and colour.
uikit::BidiTextRef bidi_widget_text_from_str(uikit::Window& window, std::string_view text);

}  // namespace qw::desktop
