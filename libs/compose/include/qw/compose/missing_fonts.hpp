#pragma once
// The font families that a document's text is set in and that are not
// installed: its text is drawn in the fallback face then.
#include <span>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::compose {

class CompositionCache;

// In order of first use; a composite font counts through its entries. Only
// families of characters count: a style that names a family no text is set
// in, or the format of an empty paragraph, is no use of it.
std::vector<std::string> missing_font_families(const doc::Document& document);
// The same for the listed stories only (an export of some pages: the
// stories those pages show), in the order given.
std::vector<std::string> missing_font_families(const doc::Document& document, std::span<const StoryId> stories);

// A warning for each text frame that is left without a line only because
// its text is set in the fallback face: the first character that did not
// fit is in a family that is not installed, and a face whose ascent is
// three quarters of its size (what the first baseline is estimated with)
// would have fitted the frame's height, where the fallback face's does not.
std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document);
std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document,
                                                       std::span<const StoryId> stories);

}  // namespace qw::compose
