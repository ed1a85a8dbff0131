#pragma once
// The Swatches panel: the active document's swatches as a list with
// colour groups that open and close, a header with the fill/stroke proxy,
// the formatting-affects-text toggles and the tint field, and a footer
// with the new, new-group and delete buttons and the panel menu. A click on
// a row applies the swatch to the side the proxy has in front.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/color/swatch.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/doc/document.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

// The swatch last clicked in the list, with the document it was clicked
// in: the footer deletes it only in that document.
struct PickedSwatch {
  std::uint64_t document = 0;
  std::string name;
  bool operator==(const PickedSwatch&) const = default;
};

// One line of the list: a swatch (its index in the document) at the top
// level or inside a group, or a group's header.
struct SwatchListLine {
  enum class Kind : std::uint8_t { swatch, group } kind = Kind::swatch;
  std::size_t index = 0;  // of the swatch or of the group
  float indent = 0;
  bool operator==(const SwatchListLine&) const = default;
};
// The lines in their order: unhidden swatches and gradients in no group, then each group
// with, when open, the first swatch of each member name.
std::vector<SwatchListLine> swatch_list_lines(const doc::Document& document,
                                              const std::function<bool(std::string_view group)>& is_open);

// The grey text at a row's right: "Gradient", a tint's percentage, the
// colour model ("● " before a spot colour), nothing for the others.
std::string swatch_kind_text(const color::Swatch& swatch, std::string_view language);

// The command the tint field sends for a typed value (clamped to 0..100).
struct PanelCommand {
  std::string id;
  json::Value params;
  bool operator==(const PanelCommand&) const = default;
};
PanelCommand swatch_tint_command(double typed, bool stroke_front, PaintTarget target);

// The picked swatch the footer may delete: the same document, a swatch of
// that name (first match) that is not locked.
std::optional<std::string> deletable_picked_swatch(const doc::Document& document, std::uint64_t document_uid,
                                                   const std::optional<PickedSwatch>& picked);

void show_swatches_panel(AppState& state, uikit::Window& window);

// The 20 × 20 folder button of the footer: hover background and glyph from
// the palette, the label as hover text and accessible name; runs nothing.
WidgetResponse new_color_group_button(uikit::Window& window, std::string_view label);

// Registers the Swatches, Color and Gradient bodies with the dock.
void install_swatches_family(AppState& state);

}  // namespace qw::desktop::panels
