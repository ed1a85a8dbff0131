#pragma once
// The XML structure group of the command table: the document's tags, tags
// on frames and on text, the style-to-tag map and the DTD.
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The rows of the group whose handlers exist, in table order.
std::vector<engine::CommandDescriptor> xml_commands();

// Not empty; begins with a letter (Unicode Alphabetic) or "_"; continues
// with letters, digits (Nd, Nl, No), "-", "." or "_". No colon.
bool is_valid_xml_name(std::string_view name);

}  // namespace qw::commands
