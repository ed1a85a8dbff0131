#pragma once
// The layers panel: the active document's layers, topmost first, and under
// each open layer its items on the spread in view, topmost first. Eyes and
// locks toggle, a click makes a layer active or selects an item, a double
// click renames an item, and a secondary click on a layer opens its menu.
// Every change is a command through the interface's command path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::layers {

struct LayerCommand {
  std::string label;  // English; empty for a separator
  std::string id;
  json::Value params;
  bool operator==(const LayerCommand&) const = default;
};

// The text of an item's row: its name, else what it is in angle brackets
// ("<Hello world>" from a text frame's first words, "<group>", "<ellipse>"),
// what it is in the interface language `language` ("<Gruppe>").
std::string layer_item_label(const doc::Document& document, const doc::Item& item, std::string_view language = {});
// The first text a rename starts with: the name, else the label without
// its angle brackets.
std::string rename_start_text(const doc::Document& document, const doc::Item& item, std::string_view language = {});

// The context menu of a layer row, separators as entries without a label.
std::vector<LayerCommand> layer_context_entries(const doc::Layer& layer, std::optional<std::uint64_t> active_layer);

// The spread the panel lists items of: the one holding the page at the
// view's centre (page 0 without a view); none without spreads.
std::optional<std::size_t> layers_panel_spread(const doc::Document& document, std::size_t page);
// The top-level items of the spread on `layer`, topmost first.
std::vector<doc::ItemRef> layer_items_on_spread(const doc::Spread& spread, std::uint64_t layer);

// "Page: 3, 2 Layers".
std::string layers_footer_text(const AppState& state, const doc::Document& document, std::size_t page);

void show_layers_panel(AppState& state, uikit::Window& window);
// Registers the panel body for "layers".
void install_layers_panel(AppState& state);

}  // namespace qw::desktop::layers
