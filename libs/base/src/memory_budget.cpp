/*
 * Sets how much memory reading an input may take, in proportion to its size but with a fixed
 * minimum, and words the refusal.
 */
#include "qw/base/memory_budget.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace qw {

std::uint64_t budget_limit_for(std::uint64_t input_bytes) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // Dividing first detects the overflow, so a huge input gets the largest limit and not a small,
  // wrapped one.
  const std::uint64_t scaled =
      input_bytes > most / kBudgetBytesPerInputByte ? most : input_bytes * kBudgetBytesPerInputByte;
  return std::max(scaled, kBudgetFloor);
}

MemoryBudget::MemoryBudget(std::string_view what, std::uint64_t input_bytes)
    : MemoryBudget(what, input_bytes, budget_limit_for(input_bytes)) {}

MemoryBudget::MemoryBudget(std::string_view what, std::uint64_t input_bytes, std::uint64_t limit)
    : what_(what), input_(input_bytes), limit_(limit) {}

std::string MemoryBudget::refusal() const {
  return fmt::format("{} would take more than {} bytes of memory to read, too much for its {} bytes; it was not read",
                     what_, limit_, input_);
}

}  // namespace qw
