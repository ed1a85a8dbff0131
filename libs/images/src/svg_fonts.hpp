#pragma once
// The font set that SVG text is drawn with.
#include <string_view>

namespace qw::images::detail {

// Makes the compiled-in faces available to the SVG renderer and points the
// generic families at them, once per process, before the first SVG is
// parsed.
void ensure_svg_font_set();

// The user stylesheet every SVG is read with: text that names no family is
// set in the default family.
std::string_view svg_default_stylesheet();

}  // namespace qw::images::detail
