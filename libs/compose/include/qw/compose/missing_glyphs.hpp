#pragma once
// The characters a composition could not draw: a glyph the face lacks is
// set as its missing-glyph box (glyph 0), and the text it stands for shows
// nowhere on the page. Preflight reports them; every export names them.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

class CompositionCache;
struct KnownStoryWarnings;

// Calls `visit` with each composed frame of the story (with the story's
// composition and text), then walks the notes and table cells composed in
// that frame one level deeper, to at most 16 levels.
using ComposedFrameVisit =
    std::function<void(const ComposedStory& composition, const ComposedFrame& frame, std::string_view text)>;
void walk_composed_frames(const ComposedStory& story, std::string_view text, int depth,
                          const ComposedFrameVisit& visit);

// Characters without a glyph, grouped by font face in the order the faces
// are met, each character once in the order met. Controls, white space,
// the text model's markers and text in a family that is not installed
// (which the missing-font reports name) do not count.
using MissingGlyphs = std::vector<std::pair<FaceRef, std::vector<char32_t>>>;
// Those of one frame's lines, whose text is `text`, added to `missing`.
void frame_missing_glyphs(const ComposedStory& composed, const ComposedFrame& frame, std::string_view text,
                          MissingGlyphs& missing);
// Those of the composed story and of the notes and table cells it carries.
void collect_missing_glyphs(const ComposedStory& story, std::string_view text, int depth, MissingGlyphs& missing);
void add_missing_glyphs(MissingGlyphs& into, const MissingGlyphs& found);

// The warning of an export for each face whose characters are missing in
// the document's stories: "font `{family} {style}` lacks {n} character(s)
// of the text set in it ({the first 20}): they show as missing-glyph
// boxes". The same for the listed stories only, in the order given. A
// story in `known` is taken from there, not composed.
std::vector<std::string> missing_glyph_warnings(CompositionCache& cache, const doc::Document& document,
                                                const KnownStoryWarnings* known = nullptr);
std::vector<std::string> missing_glyph_warnings(CompositionCache& cache, const doc::Document& document,
                                                std::span<const StoryId> stories,
                                                const KnownStoryWarnings* known = nullptr);

}  // namespace qw::compose
