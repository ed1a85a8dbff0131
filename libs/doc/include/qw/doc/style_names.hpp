#pragma once
// A free name for a new named record (a style or a swatch): the wanted
// name when no entry bears it, else "<wanted> N" for the first free N from
// 2 on. Names compare byte for byte.
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace qw::doc {

template <class T>
std::string free_record_name(std::span<const T> entries, std::string_view wanted) {
  auto taken = [&](std::string_view name) {
    return std::ranges::any_of(entries, [&](const T& e) { return e.name == name; });
  };
  if (!taken(wanted)) return std::string(wanted);
  for (std::size_t n = 2; n < std::numeric_limits<std::size_t>::max(); ++n) {
    std::string candidate = fmt::format("{} {}", wanted, n);
    if (!taken(candidate)) return candidate;
  }
  return fmt::format("{} copy", wanted);
}

}  // namespace qw::doc
