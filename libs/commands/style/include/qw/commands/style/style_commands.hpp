#pragma once
// The style, swatch, colour and font commands: the rows of their groups in
// the command table, and the availability check the colour commands use.
#include <optional>
#include <string>
#include <vector>

#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// Styles, swatches and colour: the style module's rows, in table order.
std::vector<engine::CommandDescriptor> style_commands();
// "color.settings", "color.loadProfile", "color.convert".
std::vector<engine::CommandDescriptor> color_settings_commands();
// "list.define", "list.delete".
std::vector<engine::CommandDescriptor> list_commands();
// "strokeStyle.list", "strokeStyle.new", "strokeStyle.delete" (the rows the
// group of stroke styles and scripts holds before "script.run").
std::vector<engine::CommandDescriptor> stroke_style_commands();
// "font.list", "font.replace".
std::vector<engine::CommandDescriptor> font_commands();

// Available with a document open that has a text selection or insertion
// point, a table-cell selection or a selected item: "nothing selected"
// otherwise.
std::optional<std::string> check_colour_target(const engine::Engine& engine);

}  // namespace qw::commands
