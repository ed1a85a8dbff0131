#pragma once
// The object-state group of the command table: a group becomes a
// multi-state object, one state per member, of which one shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> states_commands();

// The bodies: each edits a copy of the active document and installs it
// only when it succeeds.
engine::CommandResult apply_states_create(engine::Engine& engine, ItemId group);
engine::CommandResult apply_states_show(engine::Engine& engine, ItemId id, std::optional<std::uint64_t> index,
                                        const std::optional<std::string>& name);
engine::CommandResult apply_states_rename(engine::Engine& engine, ItemId id, std::uint64_t index, std::string name);
engine::CommandResult apply_states_release(engine::Engine& engine, ItemId id);

}  // namespace qw::commands
