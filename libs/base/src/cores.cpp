/*
 * Works out how many processors the process may use: the least of the hardware's count, the
 * scheduler's affinity mask and the CPU quotas of its control groups. The quota path reads
 * /proc/self/cgroup, turns each relevant entry into folders, and passes the quota files found
 * there through the two text parsers to one rounding function. A source that is absent or
 * unreadable sets no limit. The result is computed once and then kept.
 */
#include "qw/base/ascii.hpp"
#include "qw/base/cores.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qw {
namespace {

// The number must fill the trimmed text, so "max", "12x" and an empty text give none.
std::optional<std::int64_t> whole_number(std::string_view text) {
  text = trim_ascii_space(text);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<unsigned> cores_from_quota(std::int64_t quota, std::int64_t period) {
  // A quota of -1 is how cgroup v1 says "no limit", so it must give none rather than a count.
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Rounds up, so that a part of a processor counts as one: 150000 over 100000 gives 249999 /
  // 100000 = 2.
  const std::int64_t cores = (quota + period - 1) / period;
  return static_cast<unsigned>(std::clamp<std::int64_t>(cores, 1, 1 << 20));
}

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  // Read to the end rather than by size, since files under /proc report a size of 0.
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cgroup folders of the process that may hold a CPU quota, the
// process's own first and then each above it, up to the mount's root (a
// container that sees its cgroup as the root finds the quota there).
std::vector<std::string> cgroup_folders(std::string_view mount, std::string path) {
  std::vector<std::string> out;
  while (true) {
    // The path "/a/b" gives the mount followed by "/a/b", then by "/a", then the mount alone.
    out.push_back(std::string(mount) + (path == "/" ? "" : path));
    if (path.empty() || path == "/") break;
    const auto slash = path.find_last_of('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return out;
}

// The tightest CPU quota over the process's cgroups, v2 and v1, in whole
// processors; none when no cgroup holds one.
std::optional<unsigned> cgroup_cores() {
  const std::optional<std::string> groups = file_text("/proc/self/cgroup");
  if (!groups) return std::nullopt;
  std::optional<unsigned> least;
  // A quota on a parent group also binds its children, so the smallest one found counts.
  auto take = [&](std::optional<unsigned> cores) {
    if (cores) least = least ? std::min(*least, *cores) : *cores;
  };
  std::istringstream lines(*groups);
  std::string line;
  while (std::getline(lines, line)) {
    // "hierarchy:controllers:path"; v2's entry has no controllers.
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    // The path runs to the end of the line, so a colon within it is kept.
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      for (const std::string& folder : cgroup_folders("/sys/fs/cgroup", path))
        if (auto text = file_text(folder + "/cpu.max")) take(cores_from_cpu_max(*text));
      continue;
    }
    bool cpu = false;
    std::istringstream names(controllers);
    // Whole names are compared, so "cpuset" or "cpuacct" alone does not count as "cpu".
    for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    // The v1 controller may be mounted under its own name or a joined one; folders that do not
    // exist yield no text and are passed over.
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu"})
      for (const std::string& folder : cgroup_folders(mount, path)) {
        const auto quota = file_text(folder + "/cpu.cfs_quota_us");
        const auto period = file_text(folder + "/cpu.cfs_period_us");
        if (quota && period) take(cores_from_cfs_quota(*quota, *period));
      }
  }
  return least;
}

}  // namespace

std::optional<unsigned> cores_from_cpu_max(std::string_view text) {
  text = trim_ascii_space(text);
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // "200000 100000" gives 2 processors; "max 100000" has no numeric quota and so gives none.
  const auto quota = whole_number(text.substr(0, space)), period = whole_number(text.substr(space + 1));
  if (!quota || !period) return std::nullopt;
  return cores_from_quota(*quota, *period);
}

std::optional<unsigned> cores_from_cfs_quota(std::string_view quota, std::string_view period) {
  const auto q = whole_number(quota), p = whole_number(period);
  if (!q || !p) return std::nullopt;
  return cores_from_quota(*q, *p);
}

unsigned count_usable_cores() {
  // May be 0 when the count is unknown, which is why the steps below replace a 0 instead of taking
  // the minimum with it.
  unsigned cores = std::thread::hardware_concurrency();
  // If the call fails, for instance because the kernel's mask is larger than cpu_set_t, the
  // hardware count stands.
  if (cpu_set_t mask; sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int allowed = CPU_COUNT(&mask);
    if (allowed > 0) cores = cores == 0 ? static_cast<unsigned>(allowed) : std::min(cores, static_cast<unsigned>(allowed));
  }
  if (const std::optional<unsigned> quota = cgroup_cores()) cores = cores == 0 ? *quota : std::min(cores, *quota);
  return std::max(cores, 1u);
}

unsigned usable_cores() {
  // Initialised on the first call, even with several threads calling; later changes to the mask or
  // quota are not seen.
  static const unsigned cores = count_usable_cores();
  return cores;
}

}  // namespace qw
