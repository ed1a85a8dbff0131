/*
 * Previews a colour as another output would show it: through inks and back, through a 1.8 gamma,
 * or through a colour blindness matrix. simulate_proof_color does this for one colour; proof_lut
 * runs it over a regular RGB grid and keeps the resulting tables in one process-wide list behind a
 * mutex; apply_proof_lut then blends neighbouring grid entries for a given colour. The grid loops
 * and the lookup share one index layout, so they must change together. A cached table is found by
 * the text of its settings and setup, not by profile contents.
 */
#include "qw/color/proof.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "proof_cache.hpp"
#include "qw/color/convert.hpp"

namespace qw::color {

namespace {

// NaN passes through unchanged, since both comparisons inside std::clamp are false for it.
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A quoted, escaped text so that distinct names give distinct keys.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // The backslash is escaped too, otherwise a name ending in one would hide the closing quote.
    // For example a"b becomes "a\"b".
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string intent_debug(RenderingIntent intent) {
  switch (intent) {
    case RenderingIntent::Perceptual: return "Perceptual";
    case RenderingIntent::RelativeColorimetric: return "RelativeColorimetric";
    case RenderingIntent::Saturation: return "Saturation";
    case RenderingIntent::AbsoluteColorimetric: return "AbsoluteColorimetric";
  }
  return "?";
}

// Everything that can change the simulated colours has to appear in this key, or proof_lut would
// hand out a table built for another setup.
std::string cache_key(const ColorSettings& settings, const ProofSetup& setup) {
  std::string target = proof_target_key(setup.target);
  // proof_target_key appends the profile name raw, so a name holding '|' could run into the next
  // field; the quoted form prevents that.
  if (const auto* cmyk = std::get_if<ProofTarget::Cmyk>(&setup.target.value))
    target = "Cmyk(" + quoted(cmyk->profile) + ")";
  return fmt::format("ColorSettings {{ rgb: {}, cmyk: {}, intent: {}, bpc: {} }}|{}|{}|{}",
                     quoted(settings.rgb), quoted(settings.cmyk), intent_debug(settings.intent),
                     settings.bpc, target, intent_debug(setup.intent), setup.simulatePaper);
}

// The intent governs the way into ink and the paper flag the way back. What the inks cannot hold
// is lost between the two steps, and that loss is the preview.
Rgb simulate_with(const CmykEngine& cmyk, Rgb rgb, const ProofSetup& setup,
                  const ColorSettings& settings) {
  Cmyk inks = convert_rgb_to_cmyk(cmyk, rgb, setup.intent, settings);
  return convert_cmyk_to_rgb(cmyk, inks, setup.simulatePaper);
}

Rgb color_blind(Rgb rgb, const float (&m)[3][3]) {
  float r = srgb_decode(rgb.r), g = srgb_decode(rgb.g), b = srgb_decode(rgb.b);
  // Negative coefficients can push a result out of range, so it is clamped before encoding: linear
  // red (1, 0, 0) gives -0.003882 for blue under kProtanopia, which becomes 0.
  auto row = [&](int i) { return srgb_encode(clamp01(m[i][0] * r + m[i][1] * g + m[i][2] * b)); };
  return {row(0), row(1), row(2)};
}

// Machado, Oliveira and Fernandes (2009), severity 1, on linear light.
constexpr float kProtanopia[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                                     {0.114503f, 0.786281f, 0.099216f},
                                     {-0.003882f, -0.048116f, 1.051998f}};
// Each row sums to about 1, as in the table above, so greys stay as they are.
constexpr float kDeuteranopia[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                       {0.280085f, 0.672501f, 0.047413f},
                                       {-0.01182f, 0.04294f, 0.968881f}};

// Entries stand in the order they were built, oldest first, and are touched with the mutex held.
// The shared pointers let a caller keep using a table after it has left the list.
struct ProofCache {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::shared_ptr<const ProofLut>>> entries;
};

// A function-local static is built on first use, and the language makes that safe across threads.
ProofCache& proof_cache() {
  static ProofCache cache;
  return cache;
}

constexpr std::size_t kProofCacheSize = 8;

}  // namespace

namespace detail {

// Waits for a table that is being built, as proof_lut holds the same mutex, and then drops that
// one as well.
void clear_proof_cache() {
  auto& cache = proof_cache();
  std::lock_guard lock(cache.mutex);
  cache.entries.clear();
}

}  // namespace detail

// parse_proof_target reads each of these texts back to the same target, so the two must be kept in
// step. A new alternative needs its own branch here, because the last else takes whatever is left.
std::string proof_target_key(const ProofTarget& target) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ProofTarget::WorkingCmyk>)
          return "workingCmyk";
        else if constexpr (std::is_same_v<T, ProofTarget::Cmyk>)
          return "cmyk:" + v.profile;
        else if constexpr (std::is_same_v<T, ProofTarget::LegacyMacRgb>)
          return "legacyMacRgb";
        else if constexpr (std::is_same_v<T, ProofTarget::Srgb>)
          return "srgb";
        else if constexpr (std::is_same_v<T, ProofTarget::MonitorRgb>)
          return "monitorRgb";
        else if constexpr (std::is_same_v<T, ProofTarget::Protanopia>)
          return "protanopia";
        else
          return "deuteranopia";
      },
      target.value);
}

std::optional<ProofTarget> parse_proof_target(std::string_view text) {
  constexpr std::string_view kCmykPrefix = "cmyk:";
  // With the colon the rest is a profile name, kept as written and possibly empty; plain "cmyk"
  // further down means the working space.
  if (text.starts_with(kCmykPrefix))
    return ProofTarget{ProofTarget::Cmyk{std::string(text.substr(kCmykPrefix.size()))}};
  if (text == "cmyk" || text == "workingCmyk") return ProofTarget{ProofTarget::WorkingCmyk{}};
  if (text == "srgb" || text == "sRGB") return ProofTarget{ProofTarget::Srgb{}};
  if (text == "macRgb" || text == "legacyMacRgb") return ProofTarget{ProofTarget::LegacyMacRgb{}};
  if (text == "monitor" || text == "monitorRgb") return ProofTarget{ProofTarget::MonitorRgb{}};
  if (text == "protanopia") return ProofTarget{ProofTarget::Protanopia{}};
  if (text == "deuteranopia") return ProofTarget{ProofTarget::Deuteranopia{}};
  return std::nullopt;
}

Rgb simulate_proof_color(const ColorEngine& engine, Rgb rgb, const ProofSetup& setup) {
  Rgb c{clamp01(rgb.r), clamp01(rgb.g), clamp01(rgb.b)};
  const auto& target = setup.target.value;
  if (std::holds_alternative<ProofTarget::WorkingCmyk>(target))
    return simulate_with(engine.cmyk, c, setup, engine.settings);
  if (const auto* cmyk = std::get_if<ProofTarget::Cmyk>(&target)) {
    auto other = build_cmyk_engine(cmyk->profile);
    // A profile that yields no engine leaves the colour clamped but otherwise unproofed, with no
    // error reported.
    if (!other) return c;
    return simulate_with(*other, c, setup, engine.settings);
  }
  if (std::holds_alternative<ProofTarget::LegacyMacRgb>(target)) {
    // Reads the value as gamma 1.8 and encodes the linear result for sRGB; 0.5 becomes about 0.287
    // linear before encoding.
    auto ch = [](float v) { return srgb_encode(std::pow(v, 1.8f)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
  }
  if (std::holds_alternative<ProofTarget::Protanopia>(target)) return color_blind(c, kProtanopia);
  if (std::holds_alternative<ProofTarget::Deuteranopia>(target))
    return color_blind(c, kDeuteranopia);
  // Srgb and MonitorRgb end here: the clamped colour is already the answer.
  return c;
}

std::shared_ptr<const ProofLut> proof_lut(const ColorEngine& engine, const ProofSetup& setup) {
  std::string key = cache_key(engine.settings, setup);
  auto& cache = proof_cache();
  // Held while a missing table is built, so no table is built twice at once.
  std::lock_guard lock(cache.mutex);
  for (const auto& [k, lut] : cache.entries)
    if (k == key) return lut;
  auto lut = std::make_shared<ProofLut>();
  std::size_t n = 0;
  // Red varies slowest and blue fastest, which is the order apply_proof_lut indexes by. The step
  // 0.0625 is 1/16 and exact in a float, so index 16 lands exactly on 1.0.
  for (int i = 0; i < kProofGrid; ++i)
    for (int j = 0; j < kProofGrid; ++j)
      for (int k = 0; k < kProofGrid; ++k)
        lut->entries[n++] =
            simulate_proof_color(engine,
                                 {static_cast<float>(i) * 0.0625f, static_cast<float>(j) * 0.0625f,
                                  static_cast<float>(k) * 0.0625f},
                                 setup);
  // Makes room by dropping the table built longest ago; a hit does not move an entry, so recent
  // use does not protect it.
  if (cache.entries.size() >= kProofCacheSize) cache.entries.erase(cache.entries.begin());
  cache.entries.emplace_back(std::move(key), lut);
  return lut;
}

// Trilinear interpolation: finds the grid cell around the colour and sums its eight corners,
// weighted by closeness.
Rgb apply_proof_lut(const ProofLut& lut, Rgb rgb) {
  int cell[3];
  float frac[3];
  const float in[3] = {rgb.r, rgb.g, rgb.b};
  for (int ch = 0; ch < 3; ++ch) {
    float v = clamp01(in[ch]);
    // Must come before the cast below, because converting NaN to int is undefined.
    if (!(v >= 0)) v = 0;  // not a number
    v *= 16.0f;
    // Capped at 15 so that the upper corner still exists: an input of 1 gives cell 15 with
    // fraction 1, not cell 16. An input of 0.3 scales to 4.8, hence cell 4 and fraction 0.8.
    cell[ch] = std::min(static_cast<int>(v), 15);
    frac[ch] = v - static_cast<float>(cell[ch]);
  }
  Rgb out{0, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose the lower or upper neighbour in red, green and blue.
    int di = (corner >> 2) & 1, dj = (corner >> 1) & 1, dk = corner & 1;
    float w =
        (di ? frac[0] : 1 - frac[0]) * (dj ? frac[1] : 1 - frac[1]) * (dk ? frac[2] : 1 - frac[2]);
    if (w == 0) continue;
    // 289 is 17 * 17, so this fits a table of 17 samples per channel. White reaches 16 * 289 + 16
    // * 17 + 16 = 4912, the last of 4913 entries.
    const Rgb& e = lut.entries[(cell[0] + di) * 289 + (cell[1] + dj) * 17 + (cell[2] + dk)];
    out.r += w * e.r;
    out.g += w * e.g;
    out.b += w * e.b;
  }
  return out;
}

}  // namespace qw::color
