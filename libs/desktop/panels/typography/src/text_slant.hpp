#pragma once
// The interface has no italic face: text drawn where one is wanted leans
// as an oblique face leans its letters.
#include <imgui.h>

namespace qw::desktop {

// Leans the vertices drawn from `first` on by 12 degrees about the line
// `baseline_y`.
inline void slant_vertices(ImDrawList* dl, int first, float baseline_y) {
  constexpr float kLean = 0.2126f;  // tan 12°
  for (int i = first; i < dl->VtxBuffer.Size; ++i) dl->VtxBuffer[i].pos.x += (baseline_y - dl->VtxBuffer[i].pos.y) * kLean;
}

}  // namespace qw::desktop
