#pragma once
// The options of placed video and sound: reading them and setting them on
// frames, with an optional poster image.
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// "media.options": set play-on-load, loop, controls and the poster of the
// selected or named media frames; null.
engine::CommandResult cmd_media_options(engine::Engine& engine, const engine::DeclaredView& params);
// "media.get": {kind, name, playOnPageLoad, loop, controls, poster}.
engine::CommandResult cmd_media_get(engine::Engine& engine, const engine::DeclaredView& params);

// The two media rows, in table order.
std::vector<engine::CommandDescriptor> media_commands();

}  // namespace qw::commands
