#pragma once
// The recovery rows of the file group: listing, writing and reopening the
// recovery entries of a folder (`dir`, else the session recovery folder).
#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// [{uid, path, title, saved}] of the folder; problems with the folder give [].
engine::CommandResult cmd_file_recovery_list(engine::Engine& engine, const engine::DeclaredView& params);
// {saved: the number of unsaved documents written}.
engine::CommandResult cmd_file_recovery_save(engine::Engine& engine, const engine::DeclaredView& params);
// {opened: the indices of the reopened documents}.
engine::CommandResult cmd_file_recovery_open(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
