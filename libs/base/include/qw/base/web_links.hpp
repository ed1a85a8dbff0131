#pragma once
// The maker's web addresses, settings of the build. Every place that shows
// them (the command line's help, version and links texts, the MCP server's
// instructions and "app.links") reads these, so they never drift apart.
#include <string_view>

namespace qw::links {

// The maker's desktop-software site (also its community).
inline constexpr std::string_view kDesktopSite = "https://desktop.omvex.com/";
// The maker's main web site.
inline constexpr std::string_view kMakerSite = "https://omvex.com/";
// This program's page on the desktop-software site, which also serves as its
// repository and issue tracker.
inline constexpr std::string_view kProductPage = "https://desktop.omvex.com/rodove";

}  // namespace qw::links
