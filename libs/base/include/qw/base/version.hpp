#pragma once
// The program's version, the one every place shows: "--version", the
// desktop program's splash and About window, the command line and the MCP
// server. (The desktop program's log-file line and its graphics start-up
// record carry the package version beside it.)
#include <string_view>

namespace qw {

inline constexpr std::string_view kProductVersion = "0.8.1";

}  // namespace qw
