#include "qw/base/jobs.hpp"
#include "qw/base/processors.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace qw {

unsigned usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0)
    if (const int n = CPU_COUNT(&set); n > 0) return static_cast<unsigned>(n);
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

void run_on_threads(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t most_threads) {
  const std::size_t threads =
      std::min<std::size_t>({usable_processors(), n, std::max<std::size_t>(most_threads, 1)});
  JobNumbers jobs;
  std::vector<std::thread> pool;
  if (threads > 1) pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    // A thread that cannot be started leaves its share to the others (the
    // threads started would otherwise be left unjoined, which ends the
    // program).
    try {
      pool.emplace_back([&] { jobs.take(fn, n); });
    } catch (const std::system_error&) {
      break;
    }
  }
  jobs.take(fn, n);
  for (std::thread& t : pool) t.join();
  jobs.rethrow_failure();
}

}  // namespace qw
