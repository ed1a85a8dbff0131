#pragma once
// The desktop program's per-user configuration folder, and the control
// token inside it that every client of the control connection sends.
//
// The folder is QUIREWRIGHT_CONFIG_DIR when set (set but empty: there is
// none, and with it no control connection), else $XDG_CONFIG_HOME/omlayout,
// else $HOME/.config/omlayout. It is read from the environment at every
// call and never created here.
//
// The token file holds a random secret written by the desktop program when
// its control server starts, readable by its owner alone. Both sides read
// it with read_control_token: a file that is missing, not a regular file,
// open to its group or others, or empty gives no token.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/result.hpp"

namespace qw::engine {

std::optional<std::filesystem::path> resolve_config_dir();

inline constexpr std::string_view kControlTokenFile = "control-token";
// The control server's reply to a request without the current token.
inline constexpr std::string_view kBadControlTokenText = "bad or missing control token";

// The port the control server took, written beside the token when it
// starts, so that a client finds a program started again on another port.
inline constexpr std::string_view kControlPortFile = "control-port";

// The token of `folder`/control-token, trimmed of ASCII white space. Errors
// name the file.
Result<std::string, std::string> read_control_token(const std::filesystem::path& folder);
// The same for the configuration folder.
Result<std::string, std::string> read_control_token();
// The port in the configuration folder's control-port file, when there is
// one that reads as a port (1 to 65535).
std::optional<std::uint16_t> read_control_port();

}  // namespace qw::engine
