#include "qw/base/jobs.hpp"

#include "qw/base/cores.hpp"
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace qw {

void run_on_threads(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t most_threads) {
  const std::size_t threads =
      std::min<std::size_t>({usable_cores(), n, std::max<std::size_t>(most_threads, 1)});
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
