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
// An optional byte-offset parameter of `command`: none when absent; refused
// when given as anything but a non-negative integer, since read as absent
// it would put the text or selection where no one asked. Null is refused
// too.
Result<std::optional<std::uint64_t>, engine::CommandError> offset_param(const engine::DeclaredView& params,
                                                                        std::string_view key, std::string_view command);
// The caret or range becomes the slot's only selection.
void set_text_selection(engine::DocumentSlot& slot, engine::TextCaret caret);
// The selection's caret in story `id` kept on text the story still has
// after its text was replaced: offsets inside its text, and a caret in a
// table cell or a footnote that went with the old text at `fallback`.
void keep_caret_in_story(engine::SelectionState& selection, const doc::Document& document, StoryId id,
                         std::size_t fallback);

// The composed text of a footnote or cell inside the story's composition,
// or the story's own composition.
const compose::ComposedStory& composed_text_of_target(const compose::ComposedStory& story,
                                                      const doc::TextSubTarget& sub);

}  // namespace qw::commands
