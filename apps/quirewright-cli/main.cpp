// quirewright-cli: the command-line program, shown to users as omlayout-cli.
#include <malloc.h>

#include <string>
#include <vector>

#include "qw/cli/cli.hpp"

int main(int argc, char** argv) {
  // Composition and export share their work among as many threads as the
  // machine has; a memory pool for each of them keeps what each freed to
  // itself (a 1 M-character export held 4 MB more at its peak), while four
  // pools serve them as fast.
  mallopt(M_ARENA_MAX, 4);
  std::vector<std::string> args(argv + 1, argv + argc);
  qw::cli::Console console;
  return qw::cli::run_cli(console, args);
}
