#include "qw/base/jobs.hpp"

#include <algorithm>
#include <thread>
#include <vector>

namespace qw {

void run_on_threads(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t most_threads) {
  const std::size_t threads =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), n, std::max<std::size_t>(most_threads, 1)});
  JobNumbers jobs;
  std::vector<std::thread> pool;
  if (threads > 1) pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back([&] { jobs.take(fn, n); });
  jobs.take(fn, n);
  for (std::thread& t : pool) t.join();
  jobs.rethrow_failure();
}

}  // namespace qw
