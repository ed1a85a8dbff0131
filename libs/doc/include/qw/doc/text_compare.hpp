#pragma once
// Where two versions of a long text begin to differ, from either end.
#include <cstddef>
#include <string_view>

namespace qw::doc {

// How many bytes (at most `limit`, which neither text may be shorter than)
// two texts share from their start, or from their end, compared from
// `known` on: the first `known` bytes are taken to agree.
std::size_t same_bytes(std::string_view a, std::string_view b, std::size_t limit, bool from_end,
                       std::size_t known = 0);

}  // namespace qw::doc
