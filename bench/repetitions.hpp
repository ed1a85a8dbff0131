#pragma once
// The "min" statistic the timed benchmarks report beside the median of their
// repetitions: on a shared machine the fastest run is the steadiest figure.
#include <algorithm>
#include <vector>

namespace qw::bench {

inline double min_of_repetitions(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace qw::bench
