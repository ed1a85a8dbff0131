// Display RGB to CIE L*a*b* through LittleCMS's own sRGB and D50 Lab
// profiles, so that reported Lab values agree with other ICC tools.
#include <lcms2.h>

#include <memory>

#include "qw/color/convert.hpp"

namespace qw::color {
namespace {

struct SrgbToLab {
  cmsHTRANSFORM transform = nullptr;
  SrgbToLab() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);  // D50
    if (srgb && lab)
      transform = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (srgb) cmsCloseProfile(srgb);
    if (lab) cmsCloseProfile(lab);
  }
  ~SrgbToLab() {
    if (transform) cmsDeleteTransform(transform);
  }
  SrgbToLab(const SrgbToLab&) = delete;
  SrgbToLab& operator=(const SrgbToLab&) = delete;
};

}  // namespace

Lab display_rgb_to_lab_icc(Rgb rgb) {
  // Built once; a LittleCMS transform may be used from several threads.
  static const SrgbToLab converter;
  if (!converter.transform) return display_rgb_to_lab(rgb);
  const double in[3] = {rgb.r, rgb.g, rgb.b};
  cmsCIELab out{};
  cmsDoTransform(converter.transform, in, &out, 1);
  return {static_cast<float>(out.L), static_cast<float>(out.a), static_cast<float>(out.b)};
}

}  // namespace qw::color
