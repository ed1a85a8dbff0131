#pragma once
// Texts of more than a few words and the buttons beside them, as the About
// box, the licences and the credits show them: laid out through the
// right-to-left layout (Arabic and Hebrew shaped and in visual order),
// wrapped at the space they are given, each row standing from the left,
// centred or from the right.
#include <cstdint>
#include <string_view>

#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class RowAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };
// Where a text that reads from the right, or from the left, starts.
inline RowAlign reading_start(bool rtl) { return rtl ? RowAlign::Right : RowAlign::Left; }

// 0 text, 1 strong text, 2 weak text.
enum class ColorRole : std::uint8_t { Text = 0, Strong = 1, Weak = 2 };
// A text style of the interface theme in a colour of the palette, at a
// size of its own when `size` is given.
uikit::TextFormat style_format(uikit::Window& window, TextStyle style, ColorRole role, float size = 0);

// The text with each row moved to stand at `align` in `width` (never less
// than the text's own width).
uikit::BidiText align_rows(const uikit::BidiText& text, float width, RowAlign align);

// A paragraph at the cursor, wrapped at the available width: the block, as
// wide as its widest row, stands at the `align` side of the space, and its
// rows within it. With an `id` it can be clicked.
WidgetResponse show_mixed_direction_label(uikit::Window& window, std::string_view id, std::string_view text,
                          const uikit::TextFormat& format, RowAlign align);

enum class ButtonLook : std::uint8_t { Frameless = 0, Selected = 1, Standard = 2, Accent = 3 };
// A button as wide as its text and the frame's padding, at least
// min_width × min_height, the text centred in the button text style.
WidgetResponse mixed_direction_button(uikit::Window& window, std::string_view id, std::string_view text, ButtonLook look,
                           float min_width = 0, float min_height = 0);

}  // namespace qw::desktop
