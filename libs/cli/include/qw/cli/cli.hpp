#pragma once
// quirewright-cli, shown to users as omlayout-cli: the entry point, the
// sub-command dispatch and the exit rules. Every sub-command answers
// success or one error text; the dispatch prints a failure as
// "omlayout-cli: {}" on standard error and turns it into exit status 1.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/base/version.hpp"
#include "qw/cli/console.hpp"

namespace qw::cli {

inline constexpr std::string_view kVersion = kProductVersion;

// The outcome of a sub-command: nothing, or the error text.
using Outcome = Result<void, std::string>;
using Args = std::span<const std::string>;

// The whole program: dispatches on the first argument and answers the exit
// status, 0 or 1. Ignores the broken-pipe signal first, so that writing into
// a closed pipe fails with an error instead of ending the process.
int run_cli(Console& console, Args args);

// Prints a failure as "omlayout-cli: {}" on standard error; true when the
// outcome was a failure.
bool report_error(Console& console, const Outcome& outcome);

// A count or index as the options take it: one optional "+", then decimal
// digits whose value fits 64 bits unsigned.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// The usage text, without a line feed after its last line.
std::string_view usage_text();

// The sub-commands, each given the arguments after its name.
Outcome subcommand_run(Console& console, Args args);
Outcome subcommand_script(Console& console, Args args);
Outcome subcommand_app(Console& console, Args args);
Outcome list_commands(Console& console, Args args);
Outcome describe_command(Console& console, Args args);
Outcome run_perf(Console& console, Args args);
Outcome run_bench(Console& console, Args args);
// Serves MCP on the console's input and output until the input ends.
Outcome run_mcp_subcommand(Console& console, Args args);

}  // namespace qw::cli
