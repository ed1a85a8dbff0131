#pragma once
// The copy of a story's text an edit makes, shared by the copy of a story
// and the typing that makes its copy with the typed text in place.
#include <cstddef>
#include <string>
#include <string_view>

namespace qw::doc {

// A copy of a story's text with `inserted` at `at` (cut to the text), made
// in one pass into the memory a copied story's text takes: with room after
// it, in a long text let go of before when one fits.
std::string copied_story_text(std::string_view text, std::size_t at, std::string_view inserted);

}  // namespace qw::doc
