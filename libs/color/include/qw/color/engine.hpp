#pragma once
// The process-wide colour engine: built from the colour settings, it holds
// the working RGB profile and the CMYK conversion the settings name. Readers
// take a shared reference to the installed engine and keep it for as long as
// they convert; installing new settings swaps the whole engine.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/color/errors.hpp"
#include "qw/color/press.hpp"
#include "qw/color/profile.hpp"
#include "qw/color/settings.hpp"

namespace qw::color {

// How CMYK values are converted.
struct CmykEngine {
  struct Generic {
    std::shared_ptr<const PressModel> model;
    bool operator==(const Generic&) const = default;
  };
  struct Device {
    bool operator==(const Device&) const = default;
  };
  struct Icc {
    ProfileRef profile;
    bool operator==(const Icc&) const = default;
  };
  std::variant<Generic, Device, Icc> value;

  bool is_device() const { return std::holds_alternative<Device>(value); }
  bool operator==(const CmykEngine&) const = default;
};

struct ColorEngine {
  CmykEngine cmyk;
  ColorSettings settings;  // with the legacy generic CMYK name replaced
  ProfileRef rgb_profile;  // null when the working RGB space is sRGB
};

using ColorEngineRef = std::shared_ptr<const ColorEngine>;

ColorResult<ColorEngine> build_color_engine(const ColorSettings& settings);
ColorResult<CmykEngine> build_cmyk_engine(std::string_view name);
ColorEngine default_color_engine();

// Builds the engine and makes it the process-wide one; a failure changes
// nothing.
ColorResult<void> install_color_settings(const ColorSettings& settings);
ColorEngineRef get_color_engine();
ColorSettings get_color_settings();

// Flags of the installed engine that let the commonest conversions skip it.
bool rgb_is_srgb();
bool cmyk_is_device();

// The built-in spaces, then every loaded profile in registry order.
std::vector<ProfileInfo> list_color_profiles();

}  // namespace qw::color
