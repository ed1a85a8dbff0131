#pragma once
// Small widgets that end in engine commands: the font family combo box, the
// swatch pickers that colour the selection's fill, stroke or text, and the
// button with a translated caption; with the helpers that read stroke type
// names. The widgets give back what was picked, or the command to run; the
// caller runs it through the interface's command path.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// ---- The font family combo box ----

// A family for menus: its name and, when known, its name in its own script;
// the group the font database orders it in (its script's language class),
// which menus keep together.
struct FontFamilyEntry {
  std::string family;
  std::optional<std::string> native_name;
  std::uint8_t group = 0;
  bool operator==(const FontFamilyEntry&) const = default;
};

// What the closed box shows: "—" for no family; the matching entry's own
// name unless names are to be shown in English, else its family name; the
// current text itself when no entry matches (a family no longer installed).
std::string font_family_access_label(std::span<const FontFamilyEntry> families, std::string_view current,
                            bool names_in_english);

// Draws the list inside the open popup; gives the family picked.
using FontListDrawer = std::function<std::optional<std::string>(std::span<const FontFamilyEntry> families,
                                                                std::string_view current)>;

inline constexpr float kFontComboPopupHeight = 440;
inline constexpr float kFontComboFaceHeight = 21;
// The face of the combo box: the dropdowns' own, or that face with a search
// icon and a small chevron before the family's name (the Properties panel's).
enum class FontFace : std::uint8_t { plain, search };
// The combo box: a dropdown face (its identity from `id`, `width` points
// wide, 21 high, as the other dropdowns) and below it its popup, at most 440
// points high; the family picked this frame, if any. The face is heard
// as `heard`.
std::optional<std::string> font_family_combo(uikit::Window& window, std::string_view id,
                                             const uikit::AccessibleName& heard, std::string_view current,
                                             float width, std::span<const FontFamilyEntry> families,
                                             bool names_in_english, const FontListDrawer& list,
                                             FontFace face = FontFace::plain);

// ---- Swatch pickers ----

enum class SwatchTarget : std::uint8_t {
  text_attribute,  // the colour of a named character attribute ("underline" → "underlineColor")
  object_fill,
  object_stroke,
  stroke_gap,
  text_fill,
};

// A command for the interface's command path.
struct PickedCommand {
  std::string id;
  json::Value params;
  bool operator==(const PickedCommand&) const = default;
};

// The command that applies the swatch to its target; `attribute` names the
// character attribute of `text_attribute`.
PickedCommand swatch_command(SwatchTarget target, std::string_view swatch, std::string_view attribute = {});

// The colours a swatch is shown with, 8-bit display RGB: a gradient's first
// and last stops, any other swatch its colour with the tint; none for a
// name the document lacks or "[None]".
using Rgb8 = std::array<std::uint8_t, 3>;
std::vector<Rgb8> swatch_preview_colors(const doc::Document& document, std::string_view swatch, float tint = 1);

// The document's shown swatches as a list of chips and names, the built-in
// ones ("[Paper]") by their names in `language`; the stored name picked
// this frame, if any. `current` is marked.
std::optional<std::string> show_swatch_chip_list(std::string_view id, const doc::Document& document,
                                                 std::string_view current, std::string_view language = {});

// Which swatches a menu offers: every swatch of the document ("[None]"
// and the unnamed colours applied directly too), or those the Swatches
// panel shows (the unnamed ones left out).
enum class SwatchChoice : std::uint8_t { every, shown };

// The swatch menu, inside a menu or popup the caller opened: the swatches
// of the document in its order, each row a chip and a name, as wide as the
// widest name needs (200 to 360 points) and scrolling past 320 points. A
// click closes the menu and gives the name; the caller applies it.
inline constexpr float kSwatchMenuMaxHeight = 320;
float swatch_menu_width(uikit::Window& window, const doc::Document& document,
                        SwatchChoice choice = SwatchChoice::every);
std::optional<std::string> show_swatch_menu(uikit::Window& window, const doc::Document& document,
                                            std::string_view current, SwatchChoice choice = SwatchChoice::every);
// The colours its rows are drawn in, from the stored palette: the name's
// text, the fill of the hovered row (the strong accent, (20, 115, 230) in
// the dark scheme) and of the current swatch's row (the selected-row fill,
// (45, 79, 124)); the dark scheme's before a theme was stored.
struct SwatchMenuColors {
  std::uint32_t text, highlight, selection;
};
SwatchMenuColors swatch_menu_colors(uikit::Window& window);
// One row of it, `width` points wide and 22 high, named "swatch_menu.<name>";
// true when clicked.
bool swatch_menu_row(uikit::Window& window, const doc::Document& document, std::string_view swatch,
                     std::string_view current, float width);

// The picker: nothing at all without an active document; else the list,
// and the command of the pick.
std::optional<PickedCommand> swatch_picker(std::string_view id, const doc::Document* active, SwatchTarget target,
                                           std::string_view current, std::string_view attribute = {});

// ---- Small helpers ----

// A button with the caption translated into `language`; right-to-left
// captions are shaped and ordered for display. True when clicked. Recorded
// under `name` where given, named by its caption.
bool translated_button(uikit::Window& window, std::string_view language, std::string_view caption,
                       std::string_view name = {});
// The width `translated_button` gives the button.
float translated_button_width(uikit::Window& window, std::string_view language, std::string_view caption);


}  // namespace qw::desktop
