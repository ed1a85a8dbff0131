#pragma once
// Labels and buttons whose text mixes right-to-left Arabic with Latin text
// and digits. The toolkit's widgets do not order the runs of a line by
// direction, so the text is cut into direction runs here, broken into lines
// that never split a phrase of the other direction, the runs of each line
// put into visual order, and each run drawn as a piece of its own. Only
// Arabic script counts as right to left. Nothing is cached.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class DirectionClass : std::uint8_t { LeftToRight, RightToLeft, Neutral };
DirectionClass direction_class(char32_t c);
// U+0600–06FF, 0750–077F, 08A0–08FF, FB50–FDFF and FE70–FEFF.
bool is_arabic_char(char32_t c);

struct DirectionRun {
  std::string text;
  bool rtl = false;
  bool is_space = false;  // a single U+0020
  bool operator==(const DirectionRun&) const = default;
};
// One line's runs in logical order: neutrals between two runs of one
// direction take it, others the paragraph's; every space is a run of its
// own, and a right-to-left run is wholly Arabic-range or wholly not.
std::vector<DirectionRun> split_direction_runs(std::string_view line, bool rtl);
// The runs' indices in visual order (the bidi algorithm's reordering of
// levels, applied to whole runs).
std::vector<std::size_t> visual_run_order(const std::vector<DirectionRun>& runs, bool rtl);
// ( ) < > [ ] { } « » swapped; nothing else.
std::string mirror_brackets(std::string_view text);
// The text reversed code point by code point, each mirrored.
std::string reverse_mirrored(std::string_view text);

// A family and size of the interface fonts.
struct MixedFont {
  std::string family = "proportional";
  float size = 13;
};

// Lays a single line of text out in one font, without wrapping.
using TextLayouter = std::function<Res<std::shared_ptr<const uikit::TextLayout>>(const uikit::LayoutJob&)>;

struct MixedPiece {
  std::string text;  // as laid out
  std::shared_ptr<const uikit::TextLayout> layout;
  float width = 0;
  float height = 0;
  float x = 0;  // from the line's start
};
struct MixedLine {
  std::vector<MixedPiece> pieces;  // visual order
  float width = 0;
  float height = 0;
};
struct MixedLayout {
  std::vector<MixedLine> lines;
  float width = 0;
  float height = 0;
  float font_size = 13;
};
// Breaks at line feeds and, greedily, at spaces of the paragraph's
// direction once a line would pass `wrap_width`.
Res<MixedLayout> layout_mixed_text(const TextLayouter& layouter, std::string_view text, bool rtl,
                                   const MixedFont& font, float wrap_width);

// The window's cached text layout.
TextLayouter window_text_layouter(uikit::Window& window);

enum class LineAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };
void paint_mixed_lines(uikit::Window& window, ImDrawList* painter, const MixedLayout& layout, ImVec2 min, ImVec2 max,
                       LineAlign align, ImU32 color);

// 0 text, 1 strong text, 2 weak text.
enum class ColorRole : std::uint8_t { Text = 0, Strong = 1, Weak = 2 };
enum class ButtonLook : std::uint8_t { Frameless = 0, Selected = 1, Standard = 2, Accent = 3 };

struct MixedResponse {
  bool clicked = false;
  bool hovered = false;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
};
// A label as wide as its text (the whole available width when centred),
// wrapped at the available width, at least 10.
MixedResponse show_mixed_direction_label(uikit::Window& window, std::string_view text, bool rtl, const MixedFont& font,
                                         ColorRole role, LineAlign align);
// A button of at least the minimum size and the interaction height; the
// text in the button text style. `id` names it for the toolkit.
MixedResponse mixed_direction_button(uikit::Window& window, const char* id, std::string_view text, bool rtl,
                                     ButtonLook look, float min_width, float min_height);

// The font of a text style of the interface theme.
MixedFont text_style_font(uikit::Window& window, int style);

}  // namespace qw::desktop
