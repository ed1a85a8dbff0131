#pragma once
// The desktop program's entry: its constants, its command line, and the
// start-up that gathers what the application needs before the window runner
// takes over.
//
//   quirewright [--sample] [--control PORT] [--automation-read-root DIR]
//               [--automation-write-root DIR] [--version] [FILE...]
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/version.hpp"
#include "qw/base/web_links.hpp"
#include "qw/desktop/app/gpu.hpp"

namespace qw::desktop {

inline constexpr std::string_view kProductName = "Omvex Rodove";
inline constexpr std::string_view kDisplayVersion = kProductVersion;
// The package version the graphics start-up record (gpu.json) is kept
// under: a record of another version is tried afresh. What a person reads
// (the log, --version, the splash, About) names the display version.
inline constexpr std::string_view kPackageVersion = "0.8.0";
inline constexpr std::string_view kReleaseStage = "Alpha";
inline constexpr std::string_view kApplicationId = "com.omvex.omlayout";
inline constexpr std::string_view kProductPage = links::kProductPage;
inline constexpr int kWindowWidth = 1440, kWindowHeight = 900;
inline constexpr int kWindowMinWidth = 900, kWindowMinHeight = 560;
inline constexpr const char* kControlPortVariable = "QUIREWRIGHT_CONTROL_PORT";

// The two lines "--version" prints.
std::string version_text();

// A port from `value` (trimmed of white space; one leading "+" allowed; 0
// to 65535); otherwise the warning "NAME: VALUE is not a port number; the
// control channel is off" is logged and none returned. No value: none,
// silently.
std::optional<std::uint16_t> parse_control_port(std::string_view name, std::optional<std::string_view> value);

struct CommandLine {
  std::vector<std::string> files;  // in the order given
  std::optional<std::uint16_t> control_port;
  bool open_sample = false;
  bool version = false;  // print the version and end; nothing after it was read
  // The folders control requests may read from and write to; none: the
  // folder the program started in.
  std::optional<std::string> read_root;
  std::optional<std::string> write_root;
};

// The arguments after the program's name. Options are compared exactly; a
// value option always takes the next argument; everything else is a file.
CommandLine parse_command_line(std::span<const std::string> args, std::optional<std::uint16_t> environment_port);

// What start-up hands to the application.
struct StartupOptions {
  std::vector<std::string> files;
  std::optional<GpuStartup> gpu;
  std::optional<std::uint16_t> control_port;
  bool open_sample = false;
  std::string read_root;
  std::string write_root;
};

// The program: the process's exit status.
int run_desktop_program(int argc, char** argv);

}  // namespace qw::desktop
