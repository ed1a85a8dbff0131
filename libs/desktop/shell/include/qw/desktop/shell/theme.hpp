#pragma once
// The interface's five colour schemes, the palette every panel, bar, dialog
// and the canvas chrome take their colours from, and the theme that maps
// the palette onto the toolkit's widget style and sets the text styles.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "qw/desktop/shell/ui_state.hpp"

namespace qw::uikit {
class WidgetStore;
class Window;
}  // namespace qw::uikit

namespace qw::desktop {


// The palette entries by their role; the others are read by the panels and
// bars that own them, by number.
enum PaletteEntry : std::size_t {
  kPaletteBase = 0,
  kPalettePanel = 1,         // window and panel fill, fill of non-interactive widgets
  kPaletteFaint = 2,         // faint background (striped rows)
  kPaletteDeep = 3,          // text fields, fill of inactive widgets
  kPaletteRaised = 4,
  kPaletteBorder = 5,        // window outline, outline of non-interactive widgets
  kPaletteText = 6,          // the text colour of all widgets
  kPaletteStrongText = 7,    // selection outline, icon of a selected icon button
  kPaletteWeakText = 8,
  kPaletteDisabled = 9,
  kPaletteIcon = 10,
  kPaletteHover = 11,        // hovered and open widgets, hovered icon button
  kPalettePressed = 12,      // pressed widgets, selected icon button
  kPaletteLink = 13,
  kPaletteAccent = 14,       // selection background
  kPaletteSelectedRow = 15,  // fill of a selected or current row (lists, the swatch menu)
  kPaletteCentralArea = 16,  // the central area's fill, under the pages
  kPaletteWidgetOutline = 22,  // outline of inactive, hovered and pressed widgets
  kPaletteDivider = 26,      // the lines between the document panels' rows
  kPalettePopup = 27,        // fill of a label following the pointer
};

// 31 colours (the toolkit's packed RGBA, straight alpha), then two settings.
struct UiPalette {
  std::array<ImU32, 31> colors{};
  std::uint8_t widget_corner_radius = 1;  // points
  bool dark_base = true;                  // start from the toolkit's dark style
  ImU32 operator[](std::size_t entry) const { return colors[entry]; }
  bool operator==(const UiPalette&) const = default;
};

// The scheme's column of the palette table; a value outside the five
// schemes gives the settings' default, MediumLight.
UiPalette build_ui_palette(Brightness brightness);

// The level a brightness name gives ("dark", "mediumDark" or "medium dark",
// "mediumLight", "light", "highContrast"), with ASCII letters in any case;
// none for any other text (other spacing, hyphens, surrounding blanks).
std::optional<Brightness> parse_brightness_name(std::string_view text);

// The text styles the theme installs: a size in points and a font family of
// the interface fonts ("proportional", "semibold", "monospace").
enum class TextStyle : std::uint8_t { Small = 0, Body = 1, Button = 2, Heading = 3, Monospace = 4 };
struct TextStyleFont {
  float size = 11;
  std::string_view family = "proportional";
  bool operator==(const TextStyleFont&) const = default;
};
using TextStyles = std::array<TextStyleFont, 5>;
// The five text styles, by TextStyle.
const TextStyles& interface_text_styles();

// Stores the palette in the palette slot (replacing the previous one), sets
// the text styles and maps the palette onto `style`.
void apply_ui_theme(uikit::WidgetStore& store, ImGuiStyle& style, const UiPalette& palette);
// The same on a window: its storage and its toolkit context's style.
void apply_ui_theme(uikit::Window& window, const UiPalette& palette);

// The last palette the theme stored; nothing before the first application,
// when callers use their own built-in colours.
std::optional<UiPalette> load_ui_palette(uikit::WidgetStore& store);
// The text styles stored by the theme, or the built-in ones before it ran.
TextStyles load_text_styles(uikit::WidgetStore& store);

}  // namespace qw::desktop
