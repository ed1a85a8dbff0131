#pragma once
// The run sub-command: one in-process engine driven option by option
// (open, run commands, export), strictly in the order given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/cli/cli.hpp"

namespace qw::cli {

// The first of --page, --scale and --pdf-options that no --export or
// --all-pages follows, or nothing. Such an option would silently do
// nothing, so the run refuses it before anything runs.
std::optional<std::string> pending_export_option(Args args);

// The first --export name whose ending the program does not export, as
// its error; checked before anything runs, so a typing slip in the last
// export name leaves no earlier file written either.
Outcome check_export_names(Args args);

// A decimal number that is finite and above 0.
std::optional<double> parse_scale(std::string_view text);

}  // namespace qw::cli
