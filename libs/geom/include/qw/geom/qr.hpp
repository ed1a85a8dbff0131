#pragma once
// QR codes as path data: the dark modules of the symbol as filled
// rectangles, one per horizontal run, inside a target rectangle.
#include <optional>
#include <string_view>
#include <vector>

#include "qw/geom/path.hpp"

namespace qw::geom {

// The symbol of a text: `size` modules per side, row 0 at the top.
struct QrSymbol {
  int version = 0;
  int size = 0;
  std::vector<bool> dark;  // row-major
  bool is_dark(int column, int row) const { return dark[std::size_t(row) * std::size_t(size) + std::size_t(column)]; }
};

// Level M or higher while the version stays the smallest that holds the
// text at M; none when the text fits in no version (the empty text fits
// version 1).
std::optional<QrSymbol> encode_qr_symbol(std::string_view text);

// None when the text does not fit in a symbol. The symbol is centred in
// `rect` with a quiet zone of two modules on every side.
std::optional<PathData> build_qr_code_paths(std::string_view text, const Box& rect);

}  // namespace qw::geom
