#pragma once
// Small controls that panel sections draw inside their rows: a text that
// reads as a link to a fuller panel or dialog, a one-row switch of equal
// text segments, and a heading that folds the rows under it. Only the
// heading keeps state (whether it is open); the caller acts on the click.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/desktop/widgets/bar_widgets.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A clickable text `width` wide and 21 high at size 11, underlined 6.5
// below its middle, dim until hovered. Its rectangle is recorded under `id`.
WidgetResponse link_label(uikit::Window& window, std::string_view id, std::string_view text, float width);

// The segments of a switch `width` wide from `left`: n equal parts side by
// side (none for an empty list).
std::vector<std::pair<float, float>> segment_spans(float left, float width, std::size_t count);

struct SegmentClick {
  bool clicked = false;
  std::size_t index = 0;
  bool operator==(const SegmentClick&) const = default;
};
// The switch, 20 high (32 where a text too wide for its segment is broken
// at a space onto two lines, a word still too wide set at 10 points): the
// segment `selected` filled and its text in the
// accent colour, separators between segments and an outline round it. The
// texts are drawn as given (the caller translates them); each segment is
// recorded as "seg:" followed by its text. A click on the selected segment
// is reported too. With `rtl` the first segment stands at the right end.
SegmentClick segmented_control(uikit::Window& window, std::span<const std::string> texts, std::size_t selected,
                               float width, bool rtl = false);

// A heading across the available width that opens and closes the rows
// under it, the arrow and the text from the reading edge (the right one
// with `rtl`), its text shaped as the other labels are. Whether it is open
// is kept in the window under `id` (open at first when `default_open`);
// its rectangle is recorded under `id`. True while open.
bool collapsing_heading(uikit::Window& window, std::string_view id, std::string_view text, bool default_open,
                        bool rtl = false);

}  // namespace qw::desktop
