#pragma once
// prefs.json and ui.json in the configuration folder: read once while the
// application is created, written once at exit. gpu.json is read the same
// way (gpu.hpp), so that one that does not read is kept as gpu.json.bad.
//
// Both are indented JSON (two spaces a level, one member or element a
// line, no line feed after the final brace) with their keys in declared
// order: the engine's 23 preferences, the interface state's 58 keys (three
// left out when they hold nothing).
//
// Reading never loses what the user saved:
//  - a missing file gives the defaults, silently;
//  - a file that is not one JSON value of the record's form (bad text, a
//    key given twice, not an object or array) is set aside as NAME.bad and
//    the defaults are used, with a warning;
//  - a key whose value does not read is dropped with a warning and the
//    rest loads; the file as it was is copied to NAME.bad.
// Writing goes through a temporary file in the folder renamed over the old
// one; a file on disk that no longer reads is set aside as NAME.bad first,
// and when that fails nothing is written over it.
//
//   ConfigLoad<engine::Prefs> prefs = load_prefs_file(folder);     // start-up
//   ConfigLoad<UiState> ui = load_ui_state_file(folder);
//   save_ui_state_file(folder, state.ui); save_prefs_file(folder, engine.prefs);  // exit
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/engine/prefs.hpp"

namespace qw::desktop {

inline constexpr std::string_view kPrefsFileName = "prefs.json";
inline constexpr std::string_view kUiStateFileName = "ui.json";
inline constexpr std::string_view kGpuFileName = "gpu.json";
inline constexpr std::string_view kSetAsideSuffix = ".bad";

template <class T>
struct ConfigLoad {
  T value;
  bool from_file = false;              // some of it came from the file
  std::vector<std::string> warnings;   // also logged under "quirewright::profile"
};

// The text of prefs.json (a number that is not finite is written as null).
std::string serialize_prefs(const engine::Prefs& prefs);

// What the loaders do with a file's bytes, without the file: the record,
// and the reasons for what was dropped. `set_aside` is true when the text
// as a whole does not read.
template <class T>
struct ConfigRead {
  T value;
  std::vector<std::string> dropped;  // "`key`: why"
  bool set_aside = false;
  std::string why;  // when set aside
};
ConfigRead<engine::Prefs> load_prefs_json(std::string_view bytes);
ConfigRead<UiState> parse_ui_state(std::string_view bytes);

// Reads NAME in the folder as above, its text through `read` (a missing
// file gives `defaults`), and logs each warning under `log_target`. Made
// for the records of this folder: engine::Prefs, UiState and GpuState.
template <class T>
ConfigLoad<T> load_config_file(const std::filesystem::path& folder, std::string_view name, T defaults,
                               const std::function<ConfigRead<T>(std::string_view)>& read,
                               std::string_view log_target);

ConfigLoad<engine::Prefs> load_prefs_file(const std::filesystem::path& folder);
ConfigLoad<UiState> load_ui_state_file(const std::filesystem::path& folder);

// Create the folder when needed, then write atomically.
Status save_prefs_file(const std::filesystem::path& folder, const engine::Prefs& prefs);
Status save_ui_state_file(const std::filesystem::path& folder, const UiState& state);

}  // namespace qw::desktop
