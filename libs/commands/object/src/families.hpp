#pragma once
// The object group's rows come from one list per family of commands; the
// group builder puts them in table order.
#include <vector>

#include "qw/engine/command.hpp"

namespace qw::commands::object_detail {

std::vector<engine::CommandDescriptor> creation_rows();
std::vector<engine::CommandDescriptor> transform_rows();
std::vector<engine::CommandDescriptor> arrange_rows();
std::vector<engine::CommandDescriptor> flag_rows();
std::vector<engine::CommandDescriptor> text_frame_rows();
std::vector<engine::CommandDescriptor> paint_rows();
std::vector<engine::CommandDescriptor> metadata_rows();
std::vector<engine::CommandDescriptor> fitting_rows();

}  // namespace qw::commands::object_detail
