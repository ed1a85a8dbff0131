#pragma once
// The characters the toolkit's widgets draw beyond their fonts' glyphs.
#include <string_view>

namespace qw::uikit {

// The characters of `shown`, drawn by a widget this frame, that the
// current widget font has no glyph for (a field's 漢字 in a language whose
// translations never show it): the window builds its widget fonts again
// with them, each once, so that a field draws what it holds.
void note_widget_characters(std::string_view shown);

}  // namespace qw::uikit
