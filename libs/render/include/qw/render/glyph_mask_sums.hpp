#pragma once
// The sums of glyph groups' masks that fill_glyph_masks keeps for the
// pictures to come (a line's glyphs of one style added up once and drawn
// from again in every tile and view that places them the same way).
#include <cstddef>

namespace qw::render {

// Their bytes. A sum goes as soon as the mask cache it was made from drops
// masks (evicted past its bytes, let go of as unused, cleared): it is taken
// only while that cache keeps what it kept when the sum was made.
std::size_t kept_group_coverage_bytes();

}  // namespace qw::render
