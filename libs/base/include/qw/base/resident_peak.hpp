#pragma once
// How much the process's resident memory peaked above where it stood while
// a piece of work ran, as Linux keeps it (/proc/self/status and
// /proc/self/clear_refs): what a memory bound of a decoder or a command is
// held to.
#include <cstdint>
#include <functional>
#include <optional>

namespace qw {

// The growth of the resident set's high-water mark while `run` runs, in
// bytes; none where the mark cannot be reset or read (`run` runs all the
// same).
std::optional<std::uint64_t> resident_peak_growth(const std::function<void()>& run);

}  // namespace qw
