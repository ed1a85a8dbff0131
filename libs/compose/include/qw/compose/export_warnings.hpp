#pragma once
// What an export warns of a story, read from its composition while the
// export holds it: a story the export composed for its pages and let go
// after the last of them is not composed again for its warnings (once for
// the overset check and once more, kept in the cache, for the missing
// glyphs, so that every story of a long document was held together after
// its pages were written).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

class FrameStream;

struct StoryWarnings {
  // The story's composition key in the document they were read in: they
  // hold for another document state only where its key is the same.
  std::vector<std::uint64_t> key;
  // The warning substitution_overset_warnings gives for the story; empty
  // when it gives none.
  std::string substitution;
  // The characters without a glyph that missing_glyph_warnings counts.
  MissingGlyphs missing;
};

// By story id: the stories whose warnings are known, for the warning
// functions to take in place of composing them.
struct KnownStoryWarnings {
  std::unordered_map<std::uint64_t, StoryWarnings> stories;
  // The story's warnings when they hold for `document`.
  const StoryWarnings* find(const doc::Document& document, StoryId story) const;
};

// The key list a composition of the story without a page is kept under in
// the composition cache: two document states that give one list compose
// the story alike.
std::vector<std::uint64_t> story_composition_key(const doc::Document& document, StoryId story);

// The story's warnings from `composed`, its composition in `document` as
// the cache gives it.
StoryWarnings story_warnings(const doc::Document& document, StoryId story, const ComposedStory& composed);
// The same from a stream of the story's frames once every frame is taken,
// with `missing`, those the frames it handed over lack, in their order.
StoryWarnings streamed_story_warnings(const doc::Document& document, StoryId story, const FrameStream& stream,
                                      MissingGlyphs missing);

}  // namespace qw::compose
