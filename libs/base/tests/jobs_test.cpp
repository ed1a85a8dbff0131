#include "qw/base/jobs.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace qw {
namespace {

TEST(RunOnThreads, EveryJobRunsOnce) {
  for (std::size_t n : {0u, 1u, 7u, 100u}) {
    std::vector<std::atomic<int>> runs(n);
    run_on_threads(n, [&](std::size_t i) { runs[i].fetch_add(1); }, 8);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i << " of " << n;
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space bytes this process has mapped.
std::size_t mapped_bytes() {
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// With no room left for a thread's stack the jobs still all run, on the
// threads that could start: a thread that failed to start used to leave the
// ones started before it unjoined, which ends the program.
TEST(RunOnThreads, ThreadsThatCannotStartLeaveTheirJobsToTheOthers) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no threads are started";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for small allocations, none for another 8 MB stack after the
    // first thread or two.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = mapped_bytes() + 12u * 1024 * 1024;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    std::atomic<int> done{0};
    run_on_threads(64, [&](std::size_t) { done.fetch_add(1); }, 8);
    _exit(done.load() == 64 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace qw
