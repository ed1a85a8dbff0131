#pragma once
// The CMYK-to-RGB display table: the colour engine's CMYK conversion sampled
// on a 9 × 9 × 9 × 9 grid, read back with quadrilinear interpolation, so
// that CMYK compositing can show ink amounts without one engine conversion
// a pixel. One table serves the process; it is rebuilt when the colour
// settings change.
#include <array>
#include <memory>
#include <vector>

#include "qw/color/formulas.hpp"

namespace qw::render {

inline constexpr int kCmykGridSteps = 9;
inline constexpr std::size_t kCmykTableEntries = 9 * 9 * 9 * 9;

// Entry i·729 + j·81 + k·9 + l holds the display RGB of C = i/8, M = j/8,
// Y = k/8, K = l/8.
struct CmykDisplayTable {
  std::vector<color::Rgb> entries;
};

using CmykDisplayTableRef = std::shared_ptr<const CmykDisplayTable>;

// The table of the current process-wide colour settings; the same table
// while the settings stay the same. Holders keep a table valid after the
// settings change.
CmykDisplayTableRef cmyk_display_table();

// Display RGB of the inks (each clamped to 0…1), interpolated between the 16
// grid points around them. The result is not clamped.
color::Rgb cmyk_table_lookup(const CmykDisplayTable& table, float c, float m, float y, float k);

}  // namespace qw::render
