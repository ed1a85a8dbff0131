// Soft proofing of a finished canvas picture through the colour engine's
// proof table.
#include <algorithm>
#include <cmath>

#include "qw/color/engine.hpp"
#include "qw/color/proof.hpp"
#include "qw/images/placed.hpp"

namespace qw::images {

// Runs each pixel that is not fully transparent through the proof table, in place: alpha is
// divided out, the colour looked up, then alpha multiplied back in and itself left unchanged. When
// no table can be had, the picture stays as it was.
void soft_proof_image(std::span<std::uint8_t> rgba, const color::ProofSetup& setup) {
  const color::ColorEngineRef engine = color::get_color_engine();
  const auto lut = color::proof_lut(*engine, setup);
  if (!lut) return;
  for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
    std::uint8_t* p = rgba.data() + i;
    const unsigned a = p[3];
    if (a == 0) continue;
    float straight[3];
    for (int c = 0; c < 3; ++c)
      straight[c] = std::min(255.0f, std::round(p[c] * 255.0f / float(a))) / 255.0f;
    const color::Rgb proofed = color::apply_proof_lut(*lut, {straight[0], straight[1], straight[2]});
    const float out[3] = {proofed.r, proofed.g, proofed.b};
    for (int c = 0; c < 3; ++c) {
      const unsigned v = static_cast<unsigned>(std::clamp(std::round(out[c] * 255.0f), 0.0f, 255.0f));
      // Adding 127 rounds to nearest: v 128 at alpha 128 gives 16511 / 255 = 64.
      p[c] = static_cast<std::uint8_t>((v * a + 127) / 255);
    }
  }
}

}  // namespace qw::images
