#pragma once
// The program's version, the one every place shows: the desktop program's
// log, "--version", splash and About window, the command line and the MCP
// server.
#include <string_view>

namespace qw {

inline constexpr std::string_view kProductVersion = "0.8.1";

}  // namespace qw
