#pragma once
// The plain texts of a frame that were drawn cut short with "…": a label
// laid out to a width (or a number of rows) it did not fit in. Kept as the
// plain texts are (see `keep_texts`), for the checks of the layout: an
// interface text cut so is a label a person cannot read whole.
#include <string_view>
#include <vector>

#include "qw/uikit/widget_rects.hpp"

namespace qw::uikit {

class WidgetStore;

// Marks the plain text recorded last in this frame, when it says `text`,
// as drawn cut short.
void mark_last_text_elided(WidgetStore& store, std::string_view text);
// The plain texts of the last frame drawn cut short, each with what it
// says whole.
std::vector<DrawnText> recent_elided_texts(const WidgetStore& store);

}  // namespace qw::uikit
