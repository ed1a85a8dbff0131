#pragma once
// The growth of the process's resident set while some work runs, read from
// the kernel's high-water mark (Linux), for tests and benchmarks of peak
// memory.
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace qw::images {

inline std::optional<std::uint64_t> status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size()));
  return std::nullopt;
}

// The growth of the resident set's high-water mark while `run` runs, in
// bytes; none where the mark cannot be reset.
inline std::optional<std::uint64_t> peak_growth(const std::function<void()>& run) {
  {
    std::ofstream reset("/proc/self/clear_refs");
    if (!reset) return std::nullopt;
    reset << "5";
    if (!reset.flush()) return std::nullopt;
  }
  auto before = status_kb("VmRSS:");
  run();
  auto peak = status_kb("VmHWM:");
  if (!before || !peak) return std::nullopt;
  return (*peak > *before ? *peak - *before : 0) * 1024;
}

}  // namespace qw::images
