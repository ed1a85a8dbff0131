#pragma once
// Bidirectional text of a shaped paragraph: the string the Unicode
// bidirectional algorithm runs on (with overrides for characters that force
// a direction), and the reconciling of mirrored glyphs with the levels the
// algorithm gave.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qw/compose/shaped_char.hpp"

namespace qw::compose {

// The bidi string of the paragraph's glyphs; writes every glyph's bidi
// range (bidi_start, bidi_end). `text` holds the story's bytes from
// `text_base` on, the glyphs' characters among them.
std::string build_bidi_text(std::span<ShapedGlyph> glyphs, std::string_view text, std::uint64_t text_base = 0);

// Turns the glyph of a mirrorable character into the form its level
// wants: the mirrored counterpart at an odd level when it was shaped
// left-to-right, its own glyph at an even level when the engine mirrored
// it. `levels` holds one embedding level per byte of the bidi string.
void mirror_rtl_glyphs(std::span<ShapedGlyph> glyphs, std::span<const std::uint8_t> levels);

}  // namespace qw::compose
