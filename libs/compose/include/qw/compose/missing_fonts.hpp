#pragma once
// The font families that a document's text is set in and that are not
// installed: its text is drawn in the fallback face then.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::compose {

class CompositionCache;
struct KnownStoryWarnings;

// In order of first use; a composite font counts through its entries. Only
// families of characters count: a style that names a family no text is set
// in, or the format of an empty paragraph, is no use of it.
std::vector<std::string> missing_font_families(const doc::Document& document);
// The same for the listed stories only (an export of some pages: the
// stories those pages show), in the order given.
std::vector<std::string> missing_font_families(const doc::Document& document, std::span<const StoryId> stories);

// Where a walk over a story's paragraphs in order stands in its character
// runs: the run it reached and that run's first byte.
struct RunCursor {
  std::size_t index = 0;
  std::uint64_t start = 0;
};

// The families missing_font_families counts for one paragraph of `story`:
// those of the runs holding characters of `text` [start, end) (its line
// feed aside) under the paragraph's resolved attributes `para`, each once
// in the order met, added to `families`. `runs` moves forward to the first
// run that reaches past the paragraph's start, so a walk over the
// paragraphs in order reads each run about once.
void paragraph_font_families(const doc::Document& document, const doc::Story& story, const doc::ResolvedParagraph& para,
                             std::uint64_t start, std::uint64_t end, RunCursor& runs, std::vector<std::string>& families);

// Of the families listed (in text order, as paragraph_font_families gives
// them), those that are not installed, each once in the order given; a
// composite font counts through its entries.
std::vector<std::string> missing_of_families(const doc::Document& document, std::span<const std::string> families);

// A warning for each text frame that is left without a line only because
// its text is set in the fallback face: the first character that did not
// fit is in a family that is not installed, and a face whose ascent is
// three quarters of its size (what the first baseline is estimated with)
// would have fitted the frame's height, where the fallback face's does not.
// A story in `known` is taken from there, not composed.
std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document,
                                                       const KnownStoryWarnings* known = nullptr);
std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document,
                                                       std::span<const StoryId> stories,
                                                       const KnownStoryWarnings* known = nullptr);

// A warning for each story whose text does not all fit its frames, naming
// its last frame and what is not shown; where the fallback face is why, the
// warning substitution_overset_warnings gives in its place.
std::vector<std::string> overset_story_warnings(CompositionCache& cache, const doc::Document& document);

}  // namespace qw::compose
