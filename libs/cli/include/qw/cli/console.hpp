#pragma once
// The standard streams of one run of the command-line program. JSON meant
// for programs goes to `out`; progress lines, warnings and errors to `err`.
// Every write to `out` is flushed at once, so that a failed write (a full
// disk, a reader that went away) is seen where it happens.
#include <cstdio>
#include <string_view>

namespace qw::cli {

struct Console {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// Writes to standard output; a failed write ends the program through
// `exit_on_stdout_error`.
void write_out(Console& console, std::string_view text);
// Writes to standard error; failures there have nowhere to be reported.
void write_err(Console& console, std::string_view text);

// A broken pipe ends the program quietly with status 0; any other error
// prints "omlayout-cli: can't write to stdout: {}" and ends it with 1.
[[noreturn]] void exit_on_stdout_error(Console& console, int error_number);

}  // namespace qw::cli
