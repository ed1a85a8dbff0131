// The composer core's frame: one composed frame per slot with its columns.
// Setting the paragraphs into the slots is not built yet, so the whole text
// is reported as overset.
#include "qw/compose/composer_core.hpp"

#include "qw/compose/columns.hpp"

namespace qw::compose {

ComposedStory compose_into_slots(const doc::Document&, const doc::Story& story, std::span<const FrameSlot> slots,
                                 const ComposeOptions&, fonts::FontDatabase&) {
  ComposedStory out;
  out.story = story.id;
  out.rev = story.rev;
  out.text_length = story.text.size();
  for (const FrameSlot& slot : slots) {
    ComposedFrame frame;
    frame.frame_id = slot.frame_id;
    frame.columns = slot_columns(slot);
    frame.vertical = slot.vertical;
    out.frames.push_back(std::move(frame));
  }
  if (!story.text.empty()) out.overset = 0;
  return out;
}

}  // namespace qw::compose
