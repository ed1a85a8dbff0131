#pragma once
// Where two versions of a long text begin to differ, from either end.
#include <cstddef>
#include <string_view>

#include "qw/doc/piece_text.hpp"

namespace qw::doc {

// How many bytes (at most `limit`, which neither text may be shorter than)
// two texts share from their start, or from their end, compared from
// `known` on: the first `known` bytes are taken to agree.
std::size_t same_bytes(std::string_view a, std::string_view b, std::size_t limit, bool from_end,
                       std::size_t known = 0);
// The same for texts of pieces: the pieces both hold at the same place are
// not read.
inline std::size_t same_bytes(const PieceText& a, const PieceText& b, std::size_t limit, bool from_end,
                              std::size_t known = 0) {
  return a.same_bytes_as(b, limit, from_end, known);
}

}  // namespace qw::doc
