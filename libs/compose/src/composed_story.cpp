// Equality of composed frames, where placed tables and notes are complete.
#include "qw/compose/composed_story.hpp"

#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::compose {

bool ComposedFrame::operator==(const ComposedFrame& o) const {
  return lines == o.lines && rects == o.rects && note_rules == o.note_rules && columns == o.columns &&
         same_records(tables, o.tables) && same_records(notes, o.notes) && anchors == o.anchors &&
         frame_id == o.frame_id && text_start == o.text_start && text_end == o.text_end &&
         used_height == o.used_height && vertical == o.vertical;
}

}  // namespace qw::compose
