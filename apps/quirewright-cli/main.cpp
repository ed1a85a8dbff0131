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
  // Buffers from 256 KiB up (a document's text, the file being written) are
  // mapped on their own and returned when freed, and free memory past 256
  // KiB at the top of a pool goes back to the system. The allocator's own
  // rule raises both limits to the largest buffer freed so far: once the
  // 9 MB text of a 1 M-character document was freed, the export's memory
  // grew the heap beside the pages the text had given back.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024);
  std::vector<std::string> args(argv + 1, argv + argc);
  qw::cli::Console console;
  return qw::cli::run_cli(console, args);
}
