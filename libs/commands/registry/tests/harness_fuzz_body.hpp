#pragma once
// One input of the command harness's fuzz target: the bytes are the choices
// of one sequence of commands from the harness's fixture (see
// qw/commands/harness.hpp); a sequence that breaks what users rely on is
// printed as a command script and ends the run.
#include <cstddef>
#include <cstdint>

#include "qw/commands/harness.hpp"

namespace qw::commands::test {

inline void fuzz_harness_one(const std::uint8_t* data, std::size_t size) { harness::fuzz_one(data, size); }

}  // namespace qw::commands::test
