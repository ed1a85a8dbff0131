#pragma once
// A character style laid over a byte range of story text. Where several
// spans cover a position, the last one in the list applies.
#include <cstdint>
#include <string>

namespace qw::compose {

struct OverlaySpan {
  std::uint64_t start = 0, end = 0;
  std::string style;
  bool operator==(const OverlaySpan&) const = default;
};

}  // namespace qw::compose
