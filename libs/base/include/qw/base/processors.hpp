#pragma once
// How many threads can run at once.

namespace qw {

// The processors this process may run on: those of its affinity mask (a
// program started with taskset, or in a container limited to some cores,
// has fewer than the machine), else the machine's. At least 1. Threads
// beyond them only wait for one another's cores.
unsigned usable_processors();

}  // namespace qw
