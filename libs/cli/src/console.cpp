/*
 * Writes and flushes in one step, so a failing stdout is noticed at that write and ends the
 * process there: with 0 when the reader has closed the pipe, else with 1 and a message on stderr.
 */
#include "qw/cli/console.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace qw::cli {

void write_out(Console& console, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), console.out) != text.size() || std::fflush(console.out) != 0) {
    // Saved first, since later calls may change errno.
    int e = errno;
    std::clearerr(console.out);
    exit_on_stdout_error(console, e);
  }
}

void write_err(Console& console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console.err);
  std::fflush(console.err);
}

void exit_on_stdout_error(Console& console, int error_number) {
  if (error_number == EPIPE) std::_Exit(0);
  write_err(console, fmt::format("omlayout-cli: can't write to stdout: {}\n", std::strerror(error_number)));
  std::_Exit(1);
}

}  // namespace qw::cli
