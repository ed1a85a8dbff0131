#pragma once
// Seconds since 1970-01-01 00:00:00 UTC as a date and time of the
// proleptic Gregorian calendar (negative seconds count back from 1970).
#include <cstdint>

namespace qw {

struct UtcTime {
  std::int64_t year = 1970;
  unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const UtcTime&) const = default;
};

UtcTime utc_from_seconds(std::int64_t seconds);

}  // namespace qw
