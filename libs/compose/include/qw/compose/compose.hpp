#pragma once
// The one entry through which a story of a document becomes a laid-out
// result, and the frame chain it composes into.
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

// The story's text frames in thread order as composition sees them; frames
// that no longer exist or are not text frames are left out. Empty when the
// story does not exist.
std::vector<FrameSlot> build_frame_chain(const doc::Document& document, StoryId story);

// Composes the story through its whole frame chain. Never fails: a missing
// story gives an empty result that carries the asked id.
ComposedStory compose_story(const doc::Document& document, StoryId story, const ComposeOptions& options);

}  // namespace qw::compose
