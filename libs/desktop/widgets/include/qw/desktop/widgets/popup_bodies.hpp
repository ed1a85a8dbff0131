#pragma once
// What panels and bars draw inside their popups: a scroll area that fills
// the popup's width, the page list behind the status bar's page field, an
// option row with an icon. Each only arranges a few widgets around what its
// caller gives it and keeps no state beyond the size it measured.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/pickers.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// Inside an open popup: the popup kept at least as wide as the width still
// available in it (an area with none left is not widened), then `contents`
// in a vertical scroll area named `id`, as tall as its contents were last
// frame but never taller than `max_height`, as wide as the popup.
void fill_width_scroll_popup(uikit::Window& window, std::string_view id, float max_height,
                             const std::function<void()>& contents);

// The body of a panel that a flyout or a floating window shows, below its
// header: the panel's `content` in a scroll area "body" 10 points in from
// each side of a window `width` wide, as tall as the content was last frame
// (kept under `height_id`) but at most `limit`, with 10 points below. In a
// flyout opened from an icon column (`flyout_side` given) the content is
// sized from that side before it is drawn.
struct PanelBodyArea {
  StateId height_id = 0;
  float width = 0;
  float limit = 0;
  std::optional<int> flyout_side;
};
void flyout_panel_body(uikit::Window& window, const PanelBodyArea& area, const std::function<void()>& content);

// The list of a panel that ends in a row of buttons (the swatches, layers,
// pages and styles panels): `rows` in a scroll area named `id` (its
// rectangle recorded under that name), as tall as the rows were last frame
// but no taller than leaves `footer_height` below it in the space the panel
// has, and at least `min_height`; so the footer drawn after it stays in
// view at the panel's foot whatever the list's length.
void list_above_footer(uikit::Window& window, std::string_view id, float footer_height,
                       const std::function<void()>& rows, float min_height = 44);

// The page list, inside the popup the caller opened: a row a page of
// `document`, named "page_list_<index>" and showing its number as the page
// field does (its position with absolute numbering, else as the document's
// sections format it), in a scroll area at most 300 points high; only the
// rows in view are drawn. The page clicked, if any (the popup then closes);
// the caller brings it into view.
inline constexpr float kPageListMaxHeight = 300;
std::string page_list_label(const doc::Document& document, std::size_t page, bool absolute_numbers);
// The page a number typed into the page box names: the page whose label
// (as page_list_label gives it) reads so, else with a plain number n the
// n-th page of the document; none when neither is there.
std::optional<std::uint64_t> page_from_typed(const doc::Document& document, std::string_view typed,
                                             bool absolute_numbers);
std::optional<std::uint64_t> page_list_popup_body(uikit::Window& window, const doc::Document& document,
                                                  bool absolute_numbers);

// The swatch picker of a fill or stroke chip, inside the popup the chip
// opened: the swatch menu of `document` offering `choice`, `current`
// marked. Whatever was picked this frame replaces what `picked` held, and a
// frame without a pick leaves it empty; a pick closes the popup.
struct SwatchPickerArgs {
  const doc::Document& document;
  std::string_view current;
  SwatchChoice choice = SwatchChoice::every;
};
void swatch_picker_popup_body(uikit::Window& window, const SwatchPickerArgs& args, std::optional<std::string>& picked);

// An entry a panel's menu prepares: the name its rectangle is recorded
// under, for real input aimed at it; the label and shortcut as shown (the
// caller translates them); whether it can be chosen; whether the label
// stands at the right (Arabic and Hebrew).
struct PreparedMenuEntry {
  std::string name;
  std::string label;
  std::string shortcut;
  bool enabled = true;
  bool right_to_left = false;
};
// Adds the entry to the open menu, shaped for right-to-left scripts and
// lined up with the toolkit's own entries; `clicked` when it was chosen,
// which closes the menu.
WidgetResponse add_prepared_widget(uikit::Window& window, const PreparedMenuEntry& entry);

// The one-word action of a small context menu ("Delete", "Accept"),
// recorded under `name` for real input: the toolkit's small button left to
// right; with `rtl` an entry shaped against the menu's right edge, as the
// other menus' entries are. True when chosen; the caller closes the menu.
bool context_menu_action(uikit::Window& window, std::string_view name, std::string_view label, bool rtl);

// An option of a list with icons: a 22 × 16 cell with the named icon in
// `colour`, then a selectable with the translated label (Arabic through the
// right-to-left layout), shown selected when `current` equals `value` byte
// for byte. Its rectangle is recorded under `id` with "true" or "false"
// for selected; the caller acts on a click.
WidgetResponse icon_option_row(uikit::Window& window, std::string_view id, std::string_view icon, ImU32 colour,
                               std::string_view current, std::string_view value, std::string_view language,
                               std::string_view label);

}  // namespace qw::desktop
