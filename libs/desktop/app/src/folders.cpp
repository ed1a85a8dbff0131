/*
 * Decides where recovery data goes, if anywhere: choose_recovery_dir takes the root from
 * recovery_root and has the engine isolate this run beneath it.
 */
#include "qw/desktop/app/folders.hpp"

#include <cstdlib>

#include "qw/base/log.hpp"
#include "qw/engine/recovery.hpp"

namespace qw::desktop {

std::optional<std::string> recovery_root() {
  if (const char* dir = std::getenv("QUIREWRIGHT_CONFIG_DIR")) {
    // Set but empty turns recovery off; unset falls through to the engine's default.
    if (*dir == '\0') return std::nullopt;
    return (std::filesystem::path(dir) / "Recovery").string();
  }
  return engine::default_recovery_base();
}

std::optional<std::string> choose_recovery_dir() {
  std::optional<std::string> root = recovery_root();
  if (!root) return std::nullopt;
  auto run = engine::isolate_recovery_run(*root);
  if (!run) {
    log::warn("quirewright::profile", "recovery is unavailable because this run cannot be isolated: {}",
              run.error().display());
    return std::nullopt;
  }
  return *run;
}

// Presence alone counts, so even "0" or an empty value disables the files.
bool preference_files_disabled() { return std::getenv("QUIREWRIGHT_NO_PREFS") != nullptr; }

}  // namespace qw::desktop
