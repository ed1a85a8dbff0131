#pragma once
// Math expressions: "math.insert" places a formula as a graphic frame whose
// picture is its SVG (inline at the text insertion point, or on a spread)
// or typesets an existing one again; "math.svg" only typesets.
#include <string_view>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The two rows, in table order.
std::vector<engine::CommandDescriptor> math_commands();
// The formula's item at (x, y), named "Math" with the formula as its
// alternative text, its picture an SVG asset interned in the document; takes
// two ids (asset, then item) and adds the item to no spread. A formula
// wider or taller than the largest page is refused (`command` names the
// refusal), before anything is interned.
Result<doc::Item, engine::CommandError> make_math_item(std::string_view command, doc::Document& doc,
                                                       std::string_view latex, double size, LayerId layer, double x,
                                                       double y);

}  // namespace qw::commands
