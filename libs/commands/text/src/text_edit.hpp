#pragma once
// What the text handlers share: the text a caret indexes, the model's
// missing-story error and the replacement of the slot's selection.
#include <cstdint>
#include <limits>

#include "qw/compose/composed_story.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {

using engine::kFootnoteCellTable;

doc::TextSubTarget sub_target_of(const engine::TextCaret& caret);
// "no such story s<id>".
engine::CommandError no_such_story(StoryId id);
// The caret or range becomes the slot's only selection.
void set_text_selection(engine::DocumentSlot& slot, engine::TextCaret caret);

// The composed text of a footnote or cell inside the story's composition,
// or the story's own composition.
const compose::ComposedStory& composed_text_of_target(const compose::ComposedStory& story,
                                                      const doc::TextSubTarget& sub);

}  // namespace qw::commands
