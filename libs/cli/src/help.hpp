#pragma once
// The usage text of each sub-command, printed by `omlayout-cli SUB --help`,
// and the rule that finds such a request among the sub-command's arguments.
#include <optional>
#include <span>
#include <string_view>

#include "qw/cli/cli.hpp"

namespace qw::cli {

// The script sub-command's usage, which also describes the script format
// and the references to earlier results that `run --cmd` shares.
std::string_view script_usage_text();

// The usage text of the sub-command, without a line feed after its last
// line; nothing for a name that has none (links, version, help).
std::optional<std::string_view> subcommand_usage(std::string_view name);

// Whether "-h" or "--help" stands among the arguments as an option of its
// own, not as the value of an option in `value_options` before it.
bool asks_for_help(Args args, std::span<const std::string_view> value_options);

// The options of the sub-command that take the next argument as their
// value.
std::span<const std::string_view> value_options_of(std::string_view name);

}  // namespace qw::cli
