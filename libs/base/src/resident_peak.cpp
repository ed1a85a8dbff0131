#include "qw/base/resident_peak.hpp"

#include <fstream>
#include <string>
#include <string_view>

namespace qw {
namespace {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:").
std::optional<std::uint64_t> status_kb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> resident_peak_growth(const std::function<void()>& run) {
  bool reset_done = false;
  {
    // "5" starts the high-water mark again from what the process holds now.
    std::ofstream reset("/proc/self/clear_refs");
    if (reset) {
      reset << "5";
      reset_done = static_cast<bool>(reset.flush());
    }
  }
  const std::optional<std::uint64_t> before = status_kb("VmRSS:");
  // The work runs whether or not its peak can be measured.
  run();
  const std::optional<std::uint64_t> peak = status_kb("VmHWM:");
  if (!reset_done || !before || !peak) return std::nullopt;
  return (*peak > *before ? *peak - *before : 0) * 1024;
}

}  // namespace qw
