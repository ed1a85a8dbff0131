#pragma once
// Tracked changes: switching tracking on and off, listing the tracked
// insertions and deletions (each one marked character run), and accepting
// or rejecting them one at a time or all at once.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "qw/doc/story.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the track changes group, in table order.
std::vector<engine::CommandDescriptor> change_commands();

// The ranges of the runs marked `mark`, highest start first.
std::vector<std::pair<std::size_t, std::size_t>> change_mark_ranges(const std::vector<doc::CharRun>& runs,
                                                                    doc::ChangeMark mark);
// Unsets the change mark of the runs in [start, end).
void clear_change_marks(doc::Story& story, std::size_t start, std::size_t end);
// Settles every change of the story: accepting drops deleted text and
// keeps inserted text, rejecting the other way round. The number of
// changes settled.
std::uint64_t resolve_story_changes(doc::Story& story, bool accept);

engine::CommandResult cmd_changes_track(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_changes_list(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_changes_accept(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_changes_reject(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_changes_accept_all(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_changes_reject_all(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
