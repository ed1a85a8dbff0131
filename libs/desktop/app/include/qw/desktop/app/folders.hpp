#pragma once
// Where the desktop program keeps its per-user files.
//
// The configuration folder (prefs.json, ui.json, gpu.json, the control
// token and the "logs" folder) is resolve_config_dir of the engine:
// QUIREWRIGHT_CONFIG_DIR when set and not empty (that path itself, a
// relative one against the current folder at each use), none when set but
// empty, else $XDG_CONFIG_HOME/omlayout, else $HOME/.config/omlayout. Every
// call reads the environment again; nothing is created.
//
// The recovery folder of this run: "Recovery" inside QUIREWRIGHT_CONFIG_DIR
// when that is set and not empty, none (recovery off) when it is set but
// empty, else the engine's default recovery base; inside it, a run folder
// this process alone holds.
#include <filesystem>
#include <optional>
#include <string>

#include "qw/engine/config_folder.hpp"

namespace qw::desktop {

using engine::resolve_config_dir;

// The recovery base before a run folder is claimed in it, or none.
std::optional<std::string> recovery_root();
// Claims this run's recovery folder; none (with a warning logged under
// "quirewright::profile") when recovery is off or the run cannot be isolated.
std::optional<std::string> choose_recovery_dir();

// QUIREWRIGHT_NO_PREFS is present (any value, also empty): the program
// neither reads nor writes prefs.json, ui.json and gpu.json.
bool preference_files_disabled();

}  // namespace qw::desktop
