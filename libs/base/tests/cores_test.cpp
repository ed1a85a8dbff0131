/*
 * Checks how the usable processor count is reached: cgroup quota texts must become a whole number
 * of cores or none, and the count must follow the calling thread's affinity mask. The first test
 * hands plain strings to the two parsers. The second pins a short-lived thread, so the mask of the
 * thread running the tests stays as it was.
 */
#include "qw/base/cores.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace qw {
namespace {

TEST(UsableCores, CgroupQuotasRoundUpToWholeProcessors) {
  struct Case {
    const char* text;
    std::optional<unsigned> cores;
  };
  // Quota, then period: 250000 / 100000 is 2.5 and rounds up to 3.
  const Case v2[] = {
      {"max 100000\n", std::nullopt}, {"200000 100000\n", 2u}, {"250000 100000", 3u}, {"1000 100000", 1u},
      {"0 100000", std::nullopt},     {"-1 100000", std::nullopt}, {"100000 0", std::nullopt},
      {"100000", std::nullopt},       {"", std::nullopt},          {"1.5 1", std::nullopt},
  };
  for (const Case& c : v2) EXPECT_EQ(cores_from_cpu_max(c.text), c.cores) << '"' << c.text << '"';
  EXPECT_EQ(cores_from_cfs_quota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(cores_from_cfs_quota("300000\n", "100000\n"), 3u);
  EXPECT_EQ(cores_from_cfs_quota("50000", "100000"), 1u);
  EXPECT_EQ(cores_from_cfs_quota("x", "100000"), std::nullopt);
}

// The affinity mask is the calling thread's: one pinned to a processor
// counts one, while the machine may have many.
TEST(UsableCores, FollowTheAffinityMask) {
  unsigned pinned = 0, unpinned = 0;
  std::thread([&] {
    unpinned = count_usable_cores();
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    CPU_ZERO(&mask);
    CPU_SET(first, &mask);
    ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
    pinned = count_usable_cores();
  }).join();
  EXPECT_EQ(pinned, 1u);
  EXPECT_GE(unpinned, 1u);
  // hardware_concurrency() may return 0 when it cannot tell, hence the floor of 1.
  EXPECT_LE(unpinned, std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace
}  // namespace qw
