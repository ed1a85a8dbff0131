#pragma once
// The maker's web addresses, settings of the build. Every place that shows
// them (the command line's help, version and links texts, the MCP server's
// instructions, "app.links", the desktop's Help menu and start page) reads
// these, so they never drift apart. The macros are for texts joined at
// compile time.
#include <string_view>

namespace qw::links {

// The maker's desktop-software site (also its community).
#define QW_LINK_DESKTOP_SITE "https://desktop.omvex.com/"
inline constexpr std::string_view kDesktopSite = QW_LINK_DESKTOP_SITE;
// The maker's main web site.
#define QW_LINK_MAKER_SITE "https://omvex.com/"
inline constexpr std::string_view kMakerSite = QW_LINK_MAKER_SITE;
// This program's page on the desktop-software site, which also serves as its
// repository and issue tracker.
#define QW_LINK_PRODUCT_PAGE "https://desktop.omvex.com/products/omlayout/"
inline constexpr std::string_view kProductPage = QW_LINK_PRODUCT_PAGE;

}  // namespace qw::links
