#pragma once
// What an export warns of a story, read from its composition while the
// export holds it: a story the export composed for its pages and let go
// after the last of them is not composed again for its warnings (once for
// the overset check and once more, kept in the cache, for the missing
// glyphs, so that every story of a long document was held together after
// its pages were written).
#include <array>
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

// A digest of a story's composition key (the key list a composition of
// the story without a page is kept under in the composition cache): two
// document states that give one digest compose the story alike.
using StoryKeyDigest = std::array<std::uint64_t, 2>;
StoryKeyDigest story_composition_digest(const doc::Document& document, StoryId story);

struct StoryWarnings {
  // The digest of the story's composition key in the document they were
  // read in: they hold for another document state only where it is the same.
  StoryKeyDigest key{};
  // The warning substitution_overset_warnings gives for the story; empty
  // when it gives none.
  std::string substitution;
  // The characters without a glyph that missing_glyph_warnings counts.
  MissingGlyphs missing;
};

// By story id: the stories whose warnings are known, for the warning
// functions to take in place of composing them. A story with nothing to
// say is kept as its key's digest alone: an export of a merged document
// lets go of hundreds of thousands of stories, each of which held its
// whole key and an empty warning record.
struct KnownStoryWarnings {
  // Keeps the story's warnings unless some are kept for it already.
  void add(std::uint64_t story, StoryWarnings warnings);
  // The story's warnings when they hold for `document`.
  const StoryWarnings* find(const doc::Document& document, StoryId story) const;
  // The story's warnings as kept, whatever document they were read in.
  const StoryWarnings* kept(std::uint64_t story) const;
  std::size_t size() const { return quiet_.size() + said_.size(); }
  bool empty() const { return size() == 0; }

 private:
  std::unordered_map<std::uint64_t, StoryKeyDigest> quiet_;
  std::unordered_map<std::uint64_t, StoryWarnings> said_;
};

// The story's warnings from `composed`, its composition in `document` as
// the cache gives it.
StoryWarnings story_warnings(const doc::Document& document, StoryId story, const ComposedStory& composed);
// The same from a stream of the story's frames once every frame is taken,
// with `missing`, those the frames it handed over lack, in their order.
StoryWarnings streamed_story_warnings(const doc::Document& document, StoryId story, const FrameStream& stream,
                                      MissingGlyphs missing);

}  // namespace qw::compose
