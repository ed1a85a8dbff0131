#pragma once
// The marker kinds whose records a story keeps in a list of their own.
#include "qw/doc/story.hpp"

namespace qw::doc {

// Calls f(marker, list) for each such kind, `list` the member of the
// story's extras that holds its records.
template <class F>
void for_each_marker_list(F&& f) {
  f(kFootnoteMarker, &StoryExtras::notes);
  f(kEndnoteMarker, &StoryExtras::endnotes);
  f(kTextAnchorMarker, &StoryExtras::anchors);
  f(kCrossRefMarker, &StoryExtras::xrefs);
  f(kIndexRefMarker, &StoryExtras::index_refs);
  f(kAnchoredObjectMarker, &StoryExtras::objects);
  f(kEditorialNoteMarker, &StoryExtras::editorial);
}

}  // namespace qw::doc
