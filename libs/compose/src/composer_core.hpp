#pragma once
// The composer core: sets the paragraphs of one story into a chain of frame
// slots. The note and table-cell composers call it with one synthetic slot.
#include <span>

#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

ComposedStory compose_into_slots(const doc::Document& document, const doc::Story& story,
                                 std::span<const FrameSlot> slots, const ComposeOptions& options,
                                 fonts::FontDatabase& fonts);

// The one slot of a text set inside a host frame (a note, a table cell):
// default frame options, the host's page and frame, and a content box of
// the given width and height at the origin.
FrameSlot hosted_slot(const FrameSlot& host, double width, double height);

}  // namespace qw::compose
