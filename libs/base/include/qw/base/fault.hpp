#pragma once
// A broken invariant (an index out of range, an offset inside a UTF-8
// character, a record that should exist but does not) throws InternalFault.
// It never crosses a subsystem boundary: the engine's guard catches it and
// reports an internal error with the document left as it was.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace qw {

class InternalFault : public std::runtime_error {
 public:
  explicit InternalFault(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void internal_fault(const std::string& what);

// Checked element access for data that came from a file or a command.
template <class Container>
decltype(auto) at(Container& c, std::size_t i) {
  if (i >= c.size()) internal_fault("index " + std::to_string(i) + " out of range " + std::to_string(c.size()));
  return c[i];
}

}  // namespace qw
