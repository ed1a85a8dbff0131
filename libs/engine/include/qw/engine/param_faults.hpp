#pragma once
// The wrong-typed parameter noted for the command running on this thread
// (see ParamFaultScope in qw/engine/checks.hpp). Such a command is refused
// and keeps nothing it did to the documents; what it would write outside
// them is refused before it is written.
#include <optional>
#include <string>

namespace qw::engine {

std::optional<std::string> running_command_param_fault();

}  // namespace qw::engine
