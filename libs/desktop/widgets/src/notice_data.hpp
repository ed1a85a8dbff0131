#pragma once
// The notice texts compiled in from files of the build machine.
#include <span>
#include <string_view>

namespace qw::desktop {

struct PackageNotice {
  std::string_view component;
  std::string_view package;
  std::string_view copyright;  // the package's Debian copyright file
};
std::span<const PackageNotice> package_notices();
std::string_view apache_licence_text();

}  // namespace qw::desktop
