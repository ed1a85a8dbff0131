#pragma once
// The font family picker drawn inside a font family combo's popup: a
// search field, a favourites-only toggle and one row a family with its
// star and a preview of the family, picked by click or by the keyboard
// (Down, Up, Enter; Escape closes). The favourites are preferences, saved
// with "prefs.set" when a star is clicked.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/pickers.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// What the picker keeps between frames (under "font_menu_state"): the
// search, the favourites-only toggle, the keyboard highlight (an index into
// the filtered list) and the frame it was last drawn in.
struct FontPickerMemory {
  std::string search;
  bool favorites_only = false;
  std::optional<std::size_t> highlight;
  std::optional<int> last_frame;
};

// The colours the picker's rows are drawn in, from the stored palette (the
// dark scheme's before a theme was stored).
struct FontPickerColors {
  std::uint32_t text, weak, hover, accent, selection;
};
FontPickerColors font_picker_colors(uikit::Window& window);

// The name a family is shown by: its own name unless names are to be
// shown in English, else its family name.
const std::string& font_display_name(const FontFamilyEntry& entry, bool names_in_english);

// The indices of the entries that pass: the lower-cased search occurs in
// the lower-cased family name or own name (any entry for an empty search);
// with `favorites_only`, only families among `favorites` (exact names).
std::vector<std::size_t> filter_font_families(std::span<const FontFamilyEntry> entries, std::string_view search,
                                              bool favorites_only, std::span<const std::string> favorites);

enum class PickerKey : std::uint8_t { down, up, enter, escape };
// The highlight after a key over a filtered list of `rows`: none for an
// empty list; Down from none highlights row 0, other keys leave none.
std::optional<std::size_t> move_font_highlight(std::optional<std::size_t> highlight, std::size_t rows, PickerKey key);

// The word a family's preview shows: "Sample" in the interface's language
// where the family has its letters, else in English, and for a family
// without Latin letters in the first language whose word it has.
std::string font_preview_sample(std::string_view language, std::string_view family);

// A star clicked: removes every occurrence of the family, or appends it.
void toggle_favorite_font(std::vector<std::string>& favorites, std::string_view family);

// The picker's body inside the caller's open popup, at least 300 points
// (or `min_width`) wide; closes the popup on a pick or Escape and gives the
// family picked (its name, never its display name).
std::optional<std::string> show_font_family_combo(AppState& state, uikit::Window& window,
                                                  std::span<const FontFamilyEntry> entries, std::string_view current,
                                                  float min_width = 0);

// The font family combo of the interface with this picker as its list,
// named `id` for tests and control clients (its face's rectangle and text)
// and by the family it shows to assistive technology (font_family_access_label: "—"
// for none, the family's own name unless names are shown in English).
std::optional<std::string> font_family_picker_combo(AppState& state, uikit::Window& window, std::string_view id,
                                                    std::string_view current, float width,
                                                    FontFace face = FontFace::plain);

}  // namespace qw::desktop
