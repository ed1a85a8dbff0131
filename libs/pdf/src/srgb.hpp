#pragma once
// The sRGB profile, made once per process.
#include <string>

namespace qw::pdf {

const std::string& srgb_profile();

}  // namespace qw::pdf
