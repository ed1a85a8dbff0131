// quirewright-cli: the command-line program, shown to users as omlayout-cli.
#include <malloc.h>

#include <string>
#include <vector>

#include "qw/cli/cli.hpp"

int main(int argc, char** argv) {
  // Composition, export and the opening of a package share their work
  // among as many threads as the machine has; a memory pool for each of
  // them keeps what each freed to itself (a 1 M-character export held 4 MB
  // more at its peak, sixteen pools 2 MB more). Eight serve them as fast
  // as one each: with four, threads waited for the pools, and opening the
  // 1,000-page document took a third longer.
  mallopt(M_ARENA_MAX, 8);
  // The mapping and trimming thresholds are the allocator's own: with the
  // page images recycled, fixing both at 256 KiB saved about 1 MiB of the
  // 1 M-character export's 72 MiB peak and cost a tenth of the perf run's
  // processor time (twice its system time), each freed buffer from 256 KiB
  // up being mapped afresh and faulted in again.
  std::vector<std::string> args(argv + 1, argv + argc);
  qw::cli::Console console;
  return qw::cli::run_cli(console, args);
}
