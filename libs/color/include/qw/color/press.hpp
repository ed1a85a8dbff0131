#pragma once
// The generic CMYK press model: a parametric four-colour offset press built
// from the L*a*b* colours of paper, inks and overprints, dot gain, the total
// ink limit and the black-generation rule. From it come the forward model
// (inks to colour), the separation (colour to inks), the gamut boundary and
// the gamut mapping.
//
// All arithmetic is 32-bit float; ink amounts are fractions 0..1. Lab values
// taken and given are paper-relative (paper maps to the D50 white), except
// the input of the absolute intent in press_map_lab.
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "qw/color/formulas.hpp"
#include "qw/color/settings.hpp"

namespace qw::color {

struct PressModelParams {
  std::string name;
  std::array<float, 4> dot_gain{};  // C, M, Y, K at a 50 % tint
  // Neugebauer primaries of C, M, Y indexed by the inks present
  // (bit 0 cyan, bit 1 magenta, bit 2 yellow).
  std::array<Lab, 8> primary_lab{};
  Lab black_lab;
  float total_ink_limit = 3.0f;
  float black_start = 0.1f;
  float black_max = 0.95f;
  float black_exponent = 1.25f;
  bool operator==(const PressModelParams&) const = default;
};

// The built-in parameters of "Omvex Rodove Generic CMYK (SWOP-like)".
PressModelParams generic_press_params();

inline constexpr int kGamutLightnessBins = 51;  // L* = 2·l
inline constexpr int kGamutHueBins = 72;        // 5° each

struct PressGamutBoundary {
  // Row-major by lightness bin: max_chroma[l * 72 + h].
  std::array<float, kGamutLightnessBins * kGamutHueBins> max_chroma{};
  std::array<float, kGamutHueBins> cusp_lightness{};
};

struct PressModel {
  PressModelParams params;
  std::array<Xyz, 8> primary_xyz{};
  std::array<Xyz, 8> primary_black_xyz{};  // the same with solid black over them
  Xyz paper_xyz;
  Xyz black_point;  // darkest printable colour, paper-relative XYZ

  // The gamut boundary, measured once on first use and shared by copies of
  // the model.
  const PressGamutBoundary& gamut() const;

  struct GamutSlot {
    std::once_flag once;
    std::unique_ptr<PressGamutBoundary> boundary;
  };
  std::shared_ptr<GamutSlot> gamut_slot = std::make_shared<GamutSlot>();
};

PressModel build_press_model(const PressModelParams& params);
// The model of the built-in parameters, built once per process.
const std::shared_ptr<const PressModel>& make_generic_press_model();

// Absolute XYZ of the printed inks (clamped to 0..1 before dot gain).
Xyz press_cmyk_to_xyz(const PressModel& model, Cmyk cmyk);
Lab press_cmyk_to_lab(const PressModel& model, Cmyk cmyk);
// Separation: every amount is 0 or from 0.0001 to 1, and the sum stays
// within the total ink limit.
Cmyk press_lab_to_cmyk(const PressModel& model, Lab target);
// Damped least-squares search of cyan, magenta and yellow at a fixed black.
std::array<float, 3> press_solve_cmy(const PressModel& model, Lab target,
                                     std::array<float, 3> start, float black);
double press_gamut_distance(const PressModel& model, Lab lab);

// Absolute XYZ to paper-relative XYZ and paper-relative Lab.
Xyz press_paper_relative(const PressModel& model, Xyz xyz);
Lab press_xyz_to_lab(const PressModel& model, Xyz xyz);

PressGamutBoundary build_press_gamut_boundary(const PressModel& model);
float press_max_chroma(const PressModel& model, float lightness, float hue_degrees);
// Brings a colour into the press space for `intent` before separation.
Lab press_map_lab(const PressModel& model, Lab lab, RenderingIntent intent, bool bpc);

}  // namespace qw::color
