#pragma once
// How many commands on this thread were refused before their handler ran
// (not available right now, an id that names no object): a parameter check
// made before a command and asked after it tells from it that the command
// ignored nothing, as it never read its parameters.
#include <cstdint>

namespace qw::engine {

std::uint64_t unrun_refusals_on_this_thread();

}  // namespace qw::engine
