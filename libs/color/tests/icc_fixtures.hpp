/*
 * Builds small ICC profiles in memory with Little CMS and returns them as bytes, ready for the
 * profile loader. Each builder passes its handle to save_profile, which serialises and closes it.
 */
#pragma once
// ICC profiles made by the ICC library for the tests.
#include <lcms2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qw::color::testing {

// Takes ownership of the handle, so callers must not use it afterwards. The first save has no
// buffer and just reports the size needed.
inline std::vector<std::uint8_t> save_profile(cmsHPROFILE h) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(h, bytes.data(), &size);
  cmsCloseProfile(h);
  return bytes;
}

// An RGB profile (Rec. 709 primaries, gamma 2.2) whose description holds the
// given (language, country, text) entries; no entries leaves no description.
inline std::vector<std::uint8_t> rgb_profile(
    const std::vector<std::pair<std::string, std::string>>& entries, double version = 4.3) {
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
  // Safe to free already, because the profile keeps its own copy of the curve.
  cmsFreeToneCurve(gamma);
  cmsSetProfileVersion(h, version);
  if (entries.empty()) {
    // Writing a null pointer removes the tag.
    cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
  } else {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 2);
    // Locales look like "en_US": characters 0 and 1 are the language, 3 and 4 the country. One
    // shorter than three characters makes substr throw.
    for (const auto& [locale, text] : entries)
      cmsMLUsetASCII(mlu, locale.substr(0, 2).c_str(), locale.substr(3, 2).c_str(), text.c_str());
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
  }
  return save_profile(h);
}

inline std::vector<std::uint8_t> described_rgb_profile(const std::string& text) {
  return rgb_profile({{"en_US", text}});
}

inline std::vector<std::uint8_t> gray_profile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  cmsFreeToneCurve(gamma);
  return save_profile(h);
}

inline std::vector<std::uint8_t> lab_profile() {
  return save_profile(cmsCreateLab4Profile(nullptr));
}

}  // namespace qw::color::testing
