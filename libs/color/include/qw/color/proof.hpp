#pragma once
// Soft proofing: how a page will look printed with a CMYK space, on a
// gamma-1.8 display or to viewers with protanopia or deuteranopia. Pages are
// drawn in display RGB and then passed pixel by pixel through a proof table,
// a 17×17×17 grid of simulated colours interpolated trilinearly.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/color/engine.hpp"
#include "qw/color/formulas.hpp"

namespace qw::color {

struct ProofTarget {
  struct WorkingCmyk {
    bool operator==(const WorkingCmyk&) const = default;
  };
  struct Cmyk {
    std::string profile;
    bool operator==(const Cmyk&) const = default;
  };
  struct LegacyMacRgb {
    bool operator==(const LegacyMacRgb&) const = default;
  };
  struct Srgb {
    bool operator==(const Srgb&) const = default;
  };
  struct MonitorRgb {
    bool operator==(const MonitorRgb&) const = default;
  };
  struct Protanopia {
    bool operator==(const Protanopia&) const = default;
  };
  struct Deuteranopia {
    bool operator==(const Deuteranopia&) const = default;
  };
  std::variant<WorkingCmyk, Cmyk, LegacyMacRgb, Srgb, MonitorRgb, Protanopia, Deuteranopia> value;
  bool operator==(const ProofTarget&) const = default;
};

struct ProofSetup {
  ProofTarget target;
  RenderingIntent intent = RenderingIntent::RelativeColorimetric;
  bool simulatePaper = false;
  std::optional<std::vector<std::string>> separations;  // not read by the conversions
  bool operator==(const ProofSetup&) const = default;
};

inline constexpr int kProofGrid = 17;

// Entry (i, j, k) at index 289 i + 17 j + k simulates (i/16, j/16, k/16).
struct ProofLut {
  std::array<Rgb, kProofGrid * kProofGrid * kProofGrid> entries;
};

// "workingCmyk", "cmyk:<name>", "legacyMacRgb", "srgb", "monitorRgb",
// "protanopia", "deuteranopia".
std::string proof_target_key(const ProofTarget& target);
std::optional<ProofTarget> parse_proof_target(std::string_view text);

Rgb simulate_proof_color(const ColorEngine& engine, Rgb rgb, const ProofSetup& setup);
// The cached table of these settings and set-up, or one built and cached.
std::shared_ptr<const ProofLut> proof_lut(const ColorEngine& engine, const ProofSetup& setup);
Rgb apply_proof_lut(const ProofLut& lut, Rgb rgb);

}  // namespace qw::color
