/*
 * Answers CMYK display colours from a coarse grid converted once through the colour engine,
 * blending nearby grid entries in place of a full conversion for each lookup. One table is kept
 * behind a mutex and rebuilt when the colour settings differ from those it was built for. Callers
 * hold a shared reference, so a replaced table lives on until its last user lets go.
 */
#include "qw/render/cmyk_display.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"

namespace qw::render {
namespace {

struct Slot {
  std::mutex mutex;
  std::optional<color::ColorSettings> key;
  CmykDisplayTableRef table;
};

Slot& slot() {
  static Slot s;
  return s;
}

CmykDisplayTableRef build_table() {
  const color::ColorEngineRef engine = color::get_color_engine();
  auto table = std::make_shared<CmykDisplayTable>();
  table->entries.resize(kCmykTableEntries);
  for (std::size_t e = 0; e < kCmykTableEntries; ++e) {
    // The inks are the base-nine digits of e, c slowest: e = 1000 has digits 1, 3, 3, 1, so c and
    // k are 0.125, m and y 0.375.
    const color::Cmyk ink{static_cast<float>(e / 729) * 0.125f,
                          static_cast<float>(e / 81 % 9) * 0.125f,
                          static_cast<float>(e / 9 % 9) * 0.125f,
                          static_cast<float>(e % 9) * 0.125f};
    // As a CMYK colour is converted for display: paper shows as white.
    table->entries[e] = color::convert_cmyk_to_rgb(engine->cmyk, ink, false);
  }
  return table;
}

}  // namespace

CmykDisplayTableRef cmyk_display_table() {
  const color::ColorSettings settings = color::get_color_settings();
  Slot& s = slot();
  // Held through a build, so that renderers asking at once build it once.
  std::lock_guard lock(s.mutex);
  if (s.key && *s.key == settings && s.table) return s.table;
  s.table = build_table();
  s.key = settings;
  return s.table;
}

color::Rgb cmyk_table_lookup(const CmykDisplayTable& table, float c, float m, float y, float k) {
  const float in[4] = {c, m, y, k};
  int cell[4];
  float frac[4];
  for (int ch = 0; ch < 4; ++ch) {
    // NaN is taken as no ink.
    const float v = std::isnan(in[ch]) ? 0.0f : std::clamp(in[ch], 0.0f, 1.0f);
    const float p = v * 8.0f;
    // Full ink gives p = 8 and is held to cell 7 with fraction 1, so cell + 1 stays within the
    // nine steps.
    cell[ch] = std::min(static_cast<int>(std::floor(p)), 7);
    frac[ch] = p - static_cast<float>(cell[ch]);
  }
  static constexpr std::size_t kStride[4] = {729, 81, 9, 1};
  color::Rgb sum{0, 0, 0};
  for (int n = 0; n < 16; ++n) {
    float weight = 1.0f;
    std::size_t index = 0;
    for (int ch = 0; ch < 4; ++ch) {
      // Bits of n choose the lower or upper step for each ink, and the sixteen weights add up to
      // 1.
      const int bit = (n >> (3 - ch)) & 1;
      weight *= bit ? frac[ch] : 1.0f - frac[ch];
      index += static_cast<std::size_t>(cell[ch] + bit) * kStride[ch];
    }
    if (weight == 0.0f || index >= table.entries.size()) continue;
    const color::Rgb& e = table.entries[index];
    sum.r += weight * e.r;
    sum.g += weight * e.g;
    sum.b += weight * e.b;
  }
  return sum;
}

}  // namespace qw::render
