#pragma once
// The colour spaces the PDF/X-4 check counts as device RGB.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDFObjectHandle.hh>

namespace qw::pdf::objects {

// The name DeviceRGB or RGB, or an indexed space over one of them.
bool is_rgb_colour_space(QPDFObjectHandle space);

}  // namespace qw::pdf::objects
