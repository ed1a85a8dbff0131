#pragma once
// How many processors this process may keep busy at once, so that thread
// pools fit the machine it is given rather than the machine it runs on: a
// run pinned to three processors or held to a CPU quota by its container
// starts no more threads than it can run.
#include <optional>
#include <string_view>

namespace qw {

// The processors the process may run on: the machine's online processors,
// fewer when its affinity mask leaves some out, and fewer again under a
// cgroup CPU quota (rounded up: a quota of 2.5 processors is 3). At least
// 1. Found once, the first time it is asked, and kept.
unsigned usable_cores();

// The same, found again now (for a process whose affinity has changed).
unsigned count_usable_cores();

// The whole processors a cgroup v2 `cpu.max` text ("150000 100000")
// grants, rounded up; none for "max …" or a text that is not one.
std::optional<unsigned> cores_from_cpu_max(std::string_view text);

// The same for cgroup v1's `cpu.cfs_quota_us` and `cpu.cfs_period_us`
// texts; none for a quota of -1.
std::optional<unsigned> cores_from_cfs_quota(std::string_view quota, std::string_view period);

}  // namespace qw
