#pragma once
// A pass that reads every story of a document once (an export) releases
// what it composed into the cache as soon as it has read it, so that its
// peak holds the stories it is reading rather than all of them; what the
// cache held before the pass began (what a window shows) stays.
#include <cstdint>
#include <unordered_set>

#include "qw/base/ids.hpp"
#include "qw/compose/composition_cache.hpp"

namespace qw::compose {

// The stories whose compositions on document spreads a cache held when a
// pass began.
struct HeldStories {
  std::unordered_set<std::uint64_t> stories;
};

HeldStories stories_held(CompositionCache& cache);

// As compose_story_cached, for a pass that reads the composition once and
// releases it: it keeps no paragraphs' shaped characters for a composition
// after it (what a story edited next would resume from).
ComposedStoryRef compose_story_once(CompositionCache& cache, const doc::Document& document, StoryId story);

// Drops the cache's composition of the story on document spreads unless it
// was held before the pass; its memory returns once its last reader lets go,
// and a later reader composes it again.
void release_story(CompositionCache& cache, const HeldStories& before, StoryId story);

}  // namespace qw::compose
