#pragma once
// The one entry through which a story of a document becomes a laid-out
// result, and the frame chain it composes into.
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item_index.hpp"

namespace qw::compose {

// The story's text frames in thread order as composition sees them; frames
// that no longer exist or are not text frames are left out. Empty when the
// story does not exist.
std::vector<FrameSlot> build_frame_chain(const doc::Document& document, StoryId story);
// The same with the index of the document's items at hand (one that fits
// the document), so that composing many stories of one document finds
// its frames and their page numbers without walking its spreads each time.
std::vector<FrameSlot> build_frame_chain(const doc::Document& document, StoryId story, const doc::ItemIndex& index);

// Composes the story through its whole frame chain. Never fails: a missing
// story gives an empty result that carries the asked id.
ComposedStory compose_story(const doc::Document& document, StoryId story, const ComposeOptions& options);
ComposedStory compose_story(const doc::Document& document, StoryId story, const ComposeOptions& options,
                            const doc::ItemIndex& index);

}  // namespace qw::compose
