#pragma once
// The generic press space as an ordinary ICC profile (v4.4, output class,
// CMYK data, Lab PCS, 16-bit lookup tables both ways), for exports that name
// it as their output intent and embed it.
#include <cstdint>
#include <ctime>
#include <vector>

#include "qw/color/press.hpp"

namespace qw::color {

// The profile bytes of the generic press model, built once per process on
// first use; every caller receives the same bytes.
const std::vector<std::uint8_t>& build_generic_cmyk_profile();

// The profile of `model` with the given creation time (UTC); what
// build_generic_cmyk_profile uses with the generic model and the current time.
std::vector<std::uint8_t> encode_press_icc_profile(const PressModel& model,
                                                   const std::tm& created_utc);

}  // namespace qw::color
